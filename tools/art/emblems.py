"""The flying saucer sprite and the title logo, in coloured chalk."""

import math

import cairo

import artkit as k
import shapes
import sprites

HULL_COL = (0.78, 0.83, 0.92)
RIM_COL = (0.50, 0.56, 0.74)
DOME_COL = (0.50, 0.88, 0.98)
BEAM_COL = (0.55, 1.0, 0.6)


def chalk_saucer(sk, cx, cy, s, width=3.0, amp=0.8, angle=0.0, pilot=True,
                 lights=True, alpha=1.0):
    """Draw a saucer into a Sketch: coloured chalk fills, white chalk lines."""
    def ops(d):
        o = k.transform_ops(k.parse_path(d), s, s, cx, cy)
        return k.rotate_ops(o, angle, cx, cy) if angle else o

    def fill(d, colour, a):
        o = ops(d)
        sk.draw(lambda c: (k.ops_to_path(c, o), c.set_source_rgba(*colour, a * alpha), c.fill()))

    fill(shapes.DOME, DOME_COL, 0.45)
    if pilot:
        fill(shapes.PILOT, k.GREEN, 0.85)
        for ex, rot in ((-0.07, 25), (0.07, -25)):
            px, py = cx + ex * s, cy - 0.30 * s
            if angle:
                a = math.radians(angle)
                dx, dy = px - cx, py - cy
                px, py = cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a)
            sk.draw(lambda c, px=px, py=py, rot=rot: (
                k.ellipse(c, px, py, 0.05 * s, 0.035 * s, rot + angle),
                c.set_source_rgba(0.02, 0.03, 0.06, alpha), c.fill()))
    fill(shapes.HULL, HULL_COL, 0.8)
    fill(shapes.RIM, RIM_COL, 0.85)
    sk.stroke_ops(ops(shapes.DOME), width * 0.8, k.CHALK, alpha, amp=amp)
    sk.stroke_ops(ops(shapes.HULL), width, k.CHALK, alpha, amp=amp)
    sk.stroke_ops(ops(shapes.RIM), width * 0.8, k.CHALK, alpha * 0.9, amp=amp)
    sk.stroke_ops(ops(shapes.BAND), width * 0.6, k.CHALK, alpha * 0.8, amp=amp)
    sk.stroke_ops(ops("M -0.30 -0.50 C -0.20 -0.55 -0.08 -0.57 0.04 -0.57"),
                  width * 0.6, k.WHITE, alpha, amp=amp * 0.5)
    if lights:
        for (x, y) in shapes.saucer_lights():
            o = ops("M %f %f L %f %f" % (x, y, x + 0.0001, y))
            sk.stroke_ops(o, 0.11 * s, k.YELLOW, alpha, passes=1, amp=0)


def ufo():
    w, h = 130, 102
    sk = k.Sketch(w, h, 31)
    cx, cy, s = 65, 40, 60

    def beam(c):
        g = cairo.LinearGradient(0, cy + 0.3 * s, 0, h)
        g.add_color_stop_rgba(0, *BEAM_COL, 0.45)
        g.add_color_stop_rgba(1, *BEAM_COL, 0.0)
        c.move_to(cx - 0.35 * s, cy + 0.35 * s)
        c.line_to(cx + 0.35 * s, cy + 0.35 * s)
        c.line_to(cx + 0.78 * s, h)
        c.line_to(cx - 0.78 * s, h)
        c.close_path()
        c.set_source(g)
        c.fill()
    beam_layer = k.chalk(k.blur(k.render(w, h, beam), 1.5), 37, rough=0.0,
                         speckle=0.3, streak=0.3, cell=3.0)
    chalk_saucer(sk, cx, cy, s, width=3.2, amp=0.5)
    lay = k.over(beam_layer, sk.result(rough=0.35, speckle=0.15, streak=0.12, pressure=0.0))
    # the lights shine
    def bulbs(c):
        for (x, y) in shapes.saucer_lights():
            c.arc(cx + x * s, cy + y * s, 0.06 * s, 0, 2 * math.pi)
            c.close_path()
        c.set_source_rgb(*k.YELLOW)
        c.fill()
    lights = k.render(w, h, bulbs)
    glow = k.halo(lights, k.YELLOW, 3.0, strength=0.9)
    return k.over(k.over(lay, k.scale_alpha(glow, 0.6)), lights)


# ---------------------------------------------------------------- logo

def logo():
    w, h = 789, 125
    seed = 4242
    f1, f2 = k.Font.get("spartan"), k.Font.get("bebas")
    t1, t2 = "ZORVATH", "BLACKJACK"
    sx1 = 0.84
    sx2 = 0.94
    cap = 80.0
    for _ in range(2):
        tr1, tr2 = 0.03 * cap, 0.06 * cap
        b1 = f1.ink_box(t1, cap, tr1, sx1)
        b2 = f2.ink_box(t2, cap * 1.18, tr2, sx2)
        gap = 0.36 * cap
        total = (b1[2] - b1[0]) + gap + (b2[2] - b2[0])
        cap *= (w - 96) / total
    x1 = (w - total) / 2 - b1[0]
    base = h / 2 + cap / 2 - 4
    x2 = x1 + b1[2] + gap - b2[0]
    jit = k.wobble(seed, 1.4, 30)

    def word1(c):
        ops, _ = f1.outline(t1, cap, tr1, sx1)
        k.ops_to_path(c, ops, x1, base, jit)
        c.set_source_rgb(1, 1, 1)
        c.fill()

    def word2(c):
        ops, _ = f2.outline(t2, cap * 1.18, tr2, sx2)
        k.ops_to_path(c, ops, x2, base + cap * 0.09, jit)
        c.set_source_rgb(1, 1, 1)
        c.fill()

    s1 = k.render(w, h, word1)
    s2 = k.render(w, h, word2)
    green = k.tint(s1, k.GREEN)
    white = s2
    # the O of ZORVATH wears a planet's ring
    ops, _ = f1.outline("Z", cap, tr1, sx1)
    zw = f1.gs[f1.glyph("Z")].width * cap / f1.cap * sx1 + tr1 + f1.kern(f1.glyph("Z"), f1.glyph("O")) * cap / f1.cap * sx1
    ow = f1.gs[f1.glyph("O")].width * cap / f1.cap * sx1
    ocx, ocy = x1 + zw + ow / 2, base - cap / 2
    ring_back = k.render(w, h, lambda c: _ring(c, ocx, ocy, cap, True))
    ring_front = k.render(w, h, lambda c: _ring(c, ocx, ocy, cap, False))
    solid = k.over(k.over(k.over(ring_back, green), white), ring_front)
    # a chalk swoosh under BLACKJACK and a few stars
    right = x2 + b2[2]
    sk = k.Sketch(w, h, seed + 1)
    sk.stroke("M %f %f C %f %f %f %f %f %f" % (x2 + 4, base + 22, x2 + 120, base + 14,
                                               x2 + 250, base + 16, right + 4, base + 8),
              width=4.0, colour=k.CYAN, amp=1.0)
    for (sx, sy, r) in ((x1 + b1[0] - 26, 34, 9), (x1 + b1[0] - 12, 96, 5), (right + 24, 30, 8),
                        (right + 14, 98, 4.5)):
        sk.draw(lambda c, sx=sx, sy=sy, r=r: (_twinkle(c, sx, sy, r), c.set_source_rgb(*k.YELLOW), c.fill()))
    deco = sk.layer()
    solid = k.over(solid, deco)
    chalked = k.chalk(solid, seed, rough=0.45, speckle=0.16, streak=0.14, cell=2.0, pressure=0.1)
    edge = sprites.dark_edge(solid, 3, 3.0, 0.8)
    return k.over(edge, chalked)


def _ring(c, cx, cy, cap, back):
    c.save()
    if back:
        c.rectangle(0, 0, 2000, cy)
    else:
        c.rectangle(0, cy, 2000, 200)
    c.clip()
    k.ellipse(c, cx, cy + 2, 0.75 * cap, 0.17 * cap, -14)
    c.set_line_width(0.075 * cap)
    c.set_source_rgb(*k.YELLOW)
    c.stroke()
    c.restore()


def _twinkle(c, x, y, r):
    c.move_to(x, y - r)
    c.curve_to(x + 0.15 * r, y - 0.15 * r, x + 0.15 * r, y - 0.15 * r, x + r, y)
    c.curve_to(x + 0.15 * r, y + 0.15 * r, x + 0.15 * r, y + 0.15 * r, x, y + r)
    c.curve_to(x - 0.15 * r, y + 0.15 * r, x - 0.15 * r, y + 0.15 * r, x - r, y)
    c.curve_to(x - 0.15 * r, y - 0.15 * r, x - 0.15 * r, y - 0.15 * r, x, y - r)
    c.close_path()
