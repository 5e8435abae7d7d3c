"""Shapes shared by several pictures: the four suit pips and the saucer."""

import math

import cairo

import artkit as k

# Suit outlines in a unit box: centred on (0, 0), about 1 high.
HEART = ("M 0 0.50 C -0.10 0.36 -0.50 0.10 -0.50 -0.19 "
         "C -0.50 -0.42 -0.35 -0.52 -0.23 -0.52 C -0.11 -0.52 -0.03 -0.45 0 -0.33 "
         "C 0.03 -0.45 0.11 -0.52 0.23 -0.52 C 0.35 -0.52 0.50 -0.42 0.50 -0.19 "
         "C 0.50 0.10 0.10 0.36 0 0.50 Z")
DIAMOND = ("M 0 -0.52 C 0.11 -0.33 0.24 -0.16 0.39 0 C 0.24 0.16 0.11 0.33 0 0.52 "
           "C -0.11 0.33 -0.24 0.16 -0.39 0 C -0.24 -0.16 -0.11 -0.33 0 -0.52 Z")
SPADE = ("M 0 -0.52 C 0.10 -0.36 0.50 -0.14 0.50 0.12 C 0.50 0.31 0.37 0.40 0.24 0.40 "
         "C 0.14 0.40 0.07 0.36 0.03 0.29 C 0.05 0.40 0.10 0.47 0.18 0.52 "
         "L -0.18 0.52 C -0.10 0.47 -0.05 0.40 -0.03 0.29 "
         "C -0.07 0.36 -0.14 0.40 -0.24 0.40 C -0.37 0.40 -0.50 0.31 -0.50 0.12 "
         "C -0.50 -0.14 -0.10 -0.36 0 -0.52 Z")
CLUB_STEM = ("M 0.03 0.08 C 0.03 0.32 0.09 0.45 0.19 0.52 L -0.19 0.52 "
             "C -0.09 0.45 -0.03 0.32 -0.03 0.08 Z")
CLUB_LOBES = ((0.0, -0.25, 0.235), (-0.255, 0.115, 0.235), (0.255, 0.115, 0.235))

SUITS = ("club", "diamond", "heart", "spade")


def pip_path(ctx, suit, cx, cy, size, rot=0.0):
    """Add the outline of a suit pip of height size centred on (cx, cy),
    turned by rot degrees, to the context's path."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(rot))
    ctx.scale(size, size)
    if suit == "club":
        for (x, y, r) in CLUB_LOBES:
            ctx.new_sub_path()
            ctx.arc(x, y, r, 0, 2 * math.pi)
        ctx.new_sub_path()
        ctx.move_to(0, -0.1)
        ctx.line_to(0.2, 0.1)
        ctx.line_to(0, 0.2)
        ctx.line_to(-0.2, 0.1)
        ctx.close_path()
        k.path(ctx, CLUB_STEM)
    else:
        k.path(ctx, {"heart": HEART, "diamond": DIAMOND, "spade": SPADE}[suit])
    ctx.restore()


def pip(ctx, suit, cx, cy, size, colour, rot=0.0):
    """Fill a suit pip (the parts of a club are unioned by the
    non-zero rule, since every part winds the same way)."""
    ctx.save()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    pip_path(ctx, suit, cx, cy, size, rot)
    ctx.set_source_rgb(*colour)
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- saucer

# saucer outlines in a unit box: 2 wide, centred on the hull
DOME = ("M -0.48 -0.08 C -0.46 -0.42 -0.26 -0.62 0 -0.62 "
        "C 0.26 -0.62 0.46 -0.42 0.48 -0.08 Z")
PILOT = ("M -0.16 -0.08 C -0.18 -0.22 -0.17 -0.42 0 -0.44 "
         "C 0.17 -0.42 0.18 -0.22 0.16 -0.08 Z")
HULL = ("M -1 0.05 C -0.9 -0.16 -0.5 -0.22 0 -0.22 C 0.5 -0.22 0.9 -0.16 1 0.05 "
        "C 0.9 0.20 0.5 0.26 0 0.26 C -0.5 0.26 -0.9 0.20 -1 0.05 Z")
RIM = ("M -0.62 0.20 C -0.45 0.40 -0.25 0.44 0 0.44 C 0.25 0.44 0.45 0.40 0.62 0.20 "
       "C 0.4 0.25 -0.4 0.25 -0.62 0.20 Z")
BAND = "M -0.93 0.05 C -0.5 0.13 0.5 0.13 0.93 0.05"


def saucer_lights():
    """Centres of the seven lights along the band."""
    out = []
    for i in range(-3, 4):
        x = i * 0.24
        out.append((x, 0.02 + 0.085 * math.cos(x * 1.2) + 0.08 - abs(x) * 0.03))
    return out


def saucer(ctx, cx, cy, s, hull=(0.80, 0.84, 0.90), dome=(0.55, 0.90, 0.98),
           rim=(0.45, 0.50, 0.62), lights=(1.0, 0.86, 0.38), ink=(0.07, 0.08, 0.14),
           line=1.0, pilot=(0.56, 0.92, 0.48)):
    """A flying saucer in flat colours with ink outlines, about 2*s wide
    and 1.3*s high, centred on (cx, cy)."""
    c = ctx
    c.save()
    c.translate(cx, cy)
    c.scale(s, s)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    lw = line / s

    def fill_stroke(colour):
        c.set_source_rgb(*colour)
        c.fill_preserve()
        c.set_source_rgb(*ink)
        c.set_line_width(lw)
        c.stroke()

    # dome with the pilot inside
    k.path(c, DOME)
    c.set_source_rgb(*dome)
    c.fill_preserve()
    c.save()
    c.clip()
    k.path(c, PILOT)
    c.set_source_rgb(*pilot)
    c.fill()
    for ex in (-0.07, 0.07):
        k.ellipse(c, ex, -0.30, 0.05, 0.035, 25 if ex < 0 else -25)
        c.set_source_rgb(*ink)
        c.fill()
    c.move_to(-0.22, -0.52)
    c.curve_to(-0.10, -0.56, 0.0, -0.58, 0.10, -0.57)
    c.set_source_rgba(1, 1, 1, 0.8)
    c.set_line_width(0.05)
    c.stroke()
    c.restore()
    k.path(c, DOME)
    c.set_source_rgb(*ink)
    c.set_line_width(lw)
    c.stroke()
    # hull: upper disc and lower rim
    k.path(c, HULL)
    fill_stroke(hull)
    k.path(c, RIM)
    fill_stroke(rim)
    # band and lights
    k.path(c, BAND)
    c.set_source_rgb(*ink)
    c.set_line_width(lw * 0.8)
    c.stroke()
    for (x, y) in saucer_lights():
        c.arc(x, y, 0.055, 0, 2 * math.pi)
        c.set_source_rgb(*lights)
        c.fill()
    c.restore()
