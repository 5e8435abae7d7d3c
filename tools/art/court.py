"""Jack, queen and king: alien courtiers, drawn as the upper half of a
framed, double-headed figure that is repeated turned by 180 degrees."""

import math

import cairo

import artkit as k
import shapes

# the frame on the card (x, y, w, h); each half is drawn in a local box
# of FW x FH/2 whose origin is the frame's top left corner
FX, FY, FW, FH = 31.0, 13.0, 107.0, 219.0
SCALE = FH / 2 / 96.0
HALF = FH / 2

INK = (0.09, 0.09, 0.15)
GOLD = k.rgb("#f4c235")
GOLD_DARK = k.rgb("#c98e12")
BLUE = k.rgb("#2c55b5")
RED = k.RED
WHITE = (1, 1, 1)
GROUND = k.rgb("#eef3ff")
SPECK = k.rgb("#a9bdf0")

SKIN = {
    11: k.rgb("#9be063"),   # jack: young, bright green
    12: k.rgb("#7fd8c8"),   # queen: sea green
    13: k.rgb("#86cf5a"),   # king: deep green
}
SKIN_SHADE = {
    11: k.rgb("#6fbb3c"),
    12: k.rgb("#52b2a4"),
    13: k.rgb("#5ea83a"),
}


def palette(suit):
    red = suit in ("heart", "diamond")
    main = RED if red else BLUE
    other = BLUE if red else RED
    return main, other


def shape(c, d, fill=None, lw=1.1, ink=INK, dx=0.0, dy=0.0):
    """Fill a path string and outline it in ink."""
    k.path(c, d, dx, dy)
    if fill is not None:
        c.set_source_rgb(*fill)
        if lw:
            c.fill_preserve()
        else:
            c.fill()
    if lw:
        c.set_source_rgb(*ink)
        c.set_line_width(lw)
        c.stroke()


def line(c, d, lw=1.0, colour=INK):
    k.path(c, d)
    c.set_source_rgb(*colour)
    c.set_line_width(lw)
    c.stroke()


def dot(c, x, y, r, fill, lw=0.0):
    c.arc(x, y, r, 0, 2 * math.pi)
    c.set_source_rgb(*fill)
    if lw:
        c.fill_preserve()
        c.set_source_rgb(*INK)
        c.set_line_width(lw)
        c.stroke()
    else:
        c.fill()


def mirror_x(d, axis=FW / 2):
    """Mirror a path string around the vertical line x = axis (only for
    paths written with absolute commands and plain number pairs)."""
    ops = k.parse_path(d)
    out = []
    for op in ops:
        if op[0] == "Z":
            out.append("Z")
            continue
        pts = " ".join("%.2f %.2f" % (2 * axis - p[0], p[1]) for p in op[1:])
        out.append(op[0] + " " + pts)
    return " ".join(out)


def eyes(c, skin_shade, lashes=False, y=0.0, size=1.0):
    left = ("M 37 {a} C 39 {b} 47.5 {b} 51.5 {c} C 50 {d} 41 {d} 37 {a} Z")
    ys = dict(a=37 + y, b=30.5 + y, c=38.5 + y, d=45.5 + y)
    dl = left.format(**ys)
    for d in (dl, mirror_x(dl)):
        shape(c, d, INK, lw=0.8)
    dot(c, 44.5, 35.6 + y, 1.7, WHITE)
    dot(c, 64.5, 35.6 + y, 1.7, WHITE)
    dot(c, 47.5, 40.5 + y, 0.8, WHITE)
    dot(c, 61.5, 40.5 + y, 0.8, WHITE)
    if lashes:
        for d in ("M 37.5 36 L 33.5 33.5", "M 39.5 33.5 L 36.5 29.5", "M 42.5 32 L 41 27.8"):
            line(c, d, 1.0)
            line(c, mirror_x(d), 1.0)


def robe_pattern(c, d, colour, step=7.0, r=1.3):
    """Small dots scattered in a grid inside a closed path."""
    c.save()
    k.path(c, d)
    c.clip()
    for j in range(0, 20):
        for i in range(0, 20):
            x = i * step + (step / 2 if j % 2 else 0)
            y = 60 + j * step * 0.8
            c.arc(x, y, r, 0, 2 * math.pi)
            c.close_path()
    c.set_source_rgb(*colour)
    c.fill()
    c.restore()


# ---------------------------------------------------------------- pieces

def body(c, colour, top=68.0):
    """Square shoulders reaching the frame's sides at the divider."""
    d = ("M -6 96 L -6 86 C 0 %.1f 24 %.1f 53.5 %.1f C 83 %.1f 107 %.1f 113 86 "
         "L 113 96 Z" % (top + 8, top, top, top, top + 8))
    shape(c, d, colour)
    return d


def sleeve_and_hand(c, x, colour, cuff, skin, hand_y=76.0):
    """A forearm rising from the divider with a three-fingered hand at
    (x, hand_y) closed round a staff."""
    shape(c, "M %.1f 96 C %.1f 90 %.1f 86 %.1f %.1f L %.1f %.1f C %.1f 88 %.1f 92 %.1f 96 Z"
          % (x - 10, x - 10, x - 8, x - 7, hand_y + 5, x + 7, hand_y + 6, x + 7, x + 8, x + 9),
          colour)
    shape(c, "M %.1f %.1f L %.1f %.1f L %.1f %.1f L %.1f %.1f Z"
          % (x - 7.5, hand_y + 4, x + 7.5, hand_y + 5, x + 7.2, hand_y + 9, x - 8, hand_y + 8),
          cuff, lw=0.9)
    shape(c, "M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f "
             "C %.1f %.1f %.1f %.1f %.1f %.1f Z"
          % (x - 7, hand_y + 1, x - 7, hand_y - 5, x - 2, hand_y - 7, x + 2, hand_y - 6.5,
             x + 6, hand_y - 6, x + 8, hand_y - 3, x + 7, hand_y + 1,
             x + 6, hand_y + 5, x - 5, hand_y + 6, x - 7, hand_y + 1), skin, lw=0.9)
    for fx in (-3.5, 0.5, 4.0):
        line(c, "M %.1f %.1f C %.1f %.1f %.1f %.1f %.1f %.1f"
             % (x + fx - 1, hand_y - 5, x + fx + 1, hand_y - 3, x + fx + 1, hand_y,
                x + fx, hand_y + 2.5), 0.7)


def head_shape(top, bottom, half_w, cx=53.5):
    mid = top + (bottom - top) * 0.52
    return ("M {cx} {t} C {r1} {t} {r2} {m1} {r3} {m} C {r4} {m2} {r5} {b} {cx} {b} "
            "C {l5} {b} {l4} {m2} {l3} {m} C {l2} {m1} {l1} {t} {cx} {t} Z").format(
        cx=cx, t=top, b=bottom, m=mid,
        m1=top + (mid - top) * 0.42, m2=mid + (bottom - mid) * 0.5,
        r1=cx + half_w * 0.72, r2=cx + half_w * 1.03, r3=cx + half_w,
        r4=cx + half_w * 0.96, r5=cx + half_w * 0.45,
        l1=cx - half_w * 0.72, l2=cx - half_w * 1.03, l3=cx - half_w,
        l4=cx - half_w * 0.96, l5=cx - half_w * 0.45)


def head(c, top, bottom, half_w, skin, shade):
    d = head_shape(top, bottom, half_w)
    shape(c, d, skin, lw=1.2)
    c.save()
    k.path(c, d)
    c.clip()
    shape(c, head_shape(top + 3, bottom + 2, half_w, 53.5 + half_w * 0.32), skin, lw=0)
    c.restore()
    c.save()
    k.path(c, d)
    c.clip()
    k.path(c, d)
    c.set_source_rgb(*shade)
    c.set_line_width(7)
    c.stroke()
    shape(c, head_shape(top + 2, bottom - 3, half_w - 2.5, 53.5 - 1.2), skin, lw=0)
    c.restore()
    k.path(c, d)
    c.set_source_rgb(*INK)
    c.set_line_width(1.2)
    c.stroke()


# ---------------------------------------------------------------- king

def king(c, suit):
    main, other = palette(suit)
    skin, shade = SKIN[13], SKIN_SHADE[13]
    robe = body(c, main, 69)
    robe_pattern(c, robe, GOLD, 8, 1.1)
    shape(c, "M 46 71 L 61 71 L 64 96 L 43 96 Z", GOLD)
    for y in (80, 90):
        shapes.pip(c, suit, 53.5, y, 6.5, k.RED if suit in ("heart", "diamond") else k.INK)
    # sceptre topped by a ringed planet
    shape(c, "M 88 96 L 89.2 32 L 92.4 32 L 92.4 96 Z", GOLD, lw=0.9)
    px, py = 90.8, 26.0
    k.ellipse(c, px, py, 11.0, 3.2, -18)
    c.set_source_rgb(*INK)
    c.set_line_width(3.0)
    c.stroke()
    k.ellipse(c, px, py, 11.0, 3.2, -18)
    c.set_source_rgb(*GOLD)
    c.set_line_width(1.5)
    c.stroke()
    c.save()
    c.rectangle(60, 0, 50, py - 0.5)
    c.clip()
    dot(c, px, py, 6.0, other, lw=0.9)
    c.restore()
    c.save()
    c.rectangle(60, py - 0.5, 50, 20)
    c.clip()
    dot(c, px, py, 6.0, other, lw=0.9)
    k.ellipse(c, px, py, 11.0, 3.2, -18)
    c.set_source_rgb(*INK)
    c.set_line_width(3.0)
    c.stroke()
    k.ellipse(c, px, py, 11.0, 3.2, -18)
    c.set_source_rgb(*GOLD)
    c.set_line_width(1.5)
    c.stroke()
    c.restore()
    sleeve_and_hand(c, 90.8, main, GOLD, skin, 74)
    # orb in the other hand
    dot(c, 17.0, 68.0, 6.5, GOLD, lw=0.9)
    line(c, "M 10.5 68 C 14 70 20 70 23.5 68", 1.4, GOLD_DARK)
    cards_star(c, 17.0, 58.5, 3.6, other)
    sleeve_and_hand(c, 17.0, main, GOLD, skin, 77)
    # ermine collar
    collar = ("M 20 76 C 30 65 42 61 53.5 61 C 65 61 77 65 87 76 "
              "C 77 72 65 70.5 53.5 70.5 C 42 70.5 30 72 20 76 Z")
    shape(c, collar, WHITE)
    for x, y in ((30, 70.5), (42, 66), (53.5, 64.8), (65, 66), (77, 70.5)):
        shape(c, "M %.1f %.1f l -1.2 2.6 l 1.2 -0.8 l 1.2 0.8 Z" % (x, y - 1.6), INK, lw=0.6)
    shape(c, "M 48.5 52 L 58.5 52 L 59.5 63.5 L 47.5 63.5 Z", shade)
    head(c, 15, 59, 25.5, skin, shade)
    eyes(c, shade, y=2.5)
    line(c, "M 49 53 C 51.5 55 55.5 55 58 53", 1.0)
    crown = ("M 33 21 L 31 5 L 42 13.5 L 47 1.5 L 53.5 11.5 L 60 1.5 L 65 13.5 L 76 5 L 74 21 "
             "C 64 18.5 43 18.5 33 21 Z")
    shape(c, crown, GOLD)
    shape(c, "M 33 21 C 43 18.5 64 18.5 74 21 L 74.5 26 C 64 23.5 43 23.5 32.5 26 Z",
          GOLD_DARK)
    for (x, y) in ((31, 5), (47, 1.5), (60, 1.5), (76, 5)):
        dot(c, x, y, 2.0, GOLD, lw=0.8)
    dot(c, 53.5, 21.8, 2.4, other, lw=0.7)
    dot(c, 43, 22.4, 1.6, main, lw=0.6)
    dot(c, 64, 22.4, 1.6, main, lw=0.6)
    shapes.pip(c, suit, 53.5, 14.0, 5.5, main)


# ---------------------------------------------------------------- queen

def queen(c, suit):
    main, other = palette(suit)
    skin, shade = SKIN[12], SKIN_SHADE[12]
    gown = body(c, main, 70)
    robe_pattern(c, gown, other, 9, 1.0)
    shape(c, "M 41 73 L 66 73 L 59 96 L 48 96 Z", GOLD)
    for y in (79, 85, 91):
        line(c, "M %.1f %.1f L %.1f %.1f" % (45.5 + (y - 73) * 0.28, y, 61.5 - (y - 73) * 0.28, y + 3), 0.8)
        line(c, "M %.1f %.1f L %.1f %.1f" % (61.5 - (y - 73) * 0.28, y, 45.5 + (y - 73) * 0.28, y + 3), 0.8)
    # star flower held up in the right hand
    line(c, "M 90 78 C 91 64 90 46 88 33", 1.8, k.rgb("#2f7d32"))
    shape(c, "M 90 58 C 97 54 100 48 98 44 C 93 47 90 52 90 58 Z", k.rgb("#5cb85c"), lw=0.7)
    shape(c, "M 89.5 50 C 83 47 80 42 82 38 C 86 41 89 45 89.5 50 Z", k.rgb("#5cb85c"), lw=0.7)
    for i in range(5):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        x, y = 88 + 6.5 * math.cos(a), 27 + 6.5 * math.sin(a)
        dot(c, x, y, 3.8, other if i % 2 else GOLD, lw=0.7)
    dot(c, 88, 27, 2.9, WHITE, lw=0.7)
    sleeve_and_hand(c, 90, main, WHITE, skin, 78)
    # a hand mirror in the left hand
    dot(c, 17, 56, 7.5, GOLD, lw=0.9)
    dot(c, 17, 56, 5.2, k.rgb("#cfe8ff"), lw=0.6)
    line(c, "M 14.5 53.5 C 15.5 52.5 17 52 18.5 52.2", 1.0, WHITE)
    shape(c, "M 15.6 63 L 18.4 63 L 18.4 72 L 15.6 72 Z", GOLD, lw=0.8)
    sleeve_and_hand(c, 17, main, WHITE, skin, 78)
    # ruff collar
    ruff = "M 23 75 "
    n = 9
    for i in range(n):
        x1 = 23 + (84 - 23) * (i + 1) / n
        xm = 23 + (84 - 23) * (i + 0.5) / n
        yb = 75 - 9 * math.sin(math.pi * (i + 0.5) / n)
        ruff += "Q %.1f %.1f %.1f %.1f " % (xm, yb - 5, x1, 75 - 9 * math.sin(math.pi * (i + 1) / n))
    ruff += "C 70 68 37 68 23 75 Z"
    shape(c, ruff, WHITE, lw=0.9)
    shape(c, "M 49.5 54 L 57.5 54 L 58.5 68 L 48.5 68 Z", shade)
    for d in ("M 45 21 C 41 12 34 7 27 8", "M 62 21 C 66 12 73 7 80 8"):
        line(c, d, 2.6)
        line(c, d, 1.2, skin)
    dot(c, 27, 8, 3.4, GOLD, lw=0.8)
    dot(c, 80, 8, 3.4, GOLD, lw=0.8)
    head(c, 16, 60, 23.5, skin, shade)
    eyes(c, shade, lashes=True, y=3.0)
    shape(c, "M 50 53.5 C 52 52 55 52 57 53.5 C 55 56 52 56 50 53.5 Z", other, lw=0.6)
    dot(c, 30.5, 45, 1.8, GOLD, lw=0.6)
    dot(c, 76.5, 45, 1.8, GOLD, lw=0.6)
    shape(c, "M 37 26 C 44 20 63 20 70 26 L 68 29 C 61 24.5 46 24.5 39 29 Z", GOLD, lw=0.9)
    cards_star(c, 53.5, 20.5, 5.0, GOLD)
    shapes.pip(c, suit, 53.5, 26.0, 4.0, main)


def cards_star(c, x, y, r, fill):
    c.move_to(x, y - r)
    for i in range(1, 10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        c.line_to(x + rr * math.cos(a), y + rr * math.sin(a))
    c.close_path()
    c.set_source_rgb(*fill)
    c.fill_preserve()
    c.set_source_rgb(*INK)
    c.set_line_width(0.7)
    c.stroke()


# ---------------------------------------------------------------- jack

def jack(c, suit):
    main, other = palette(suit)
    skin, shade = SKIN[11], SKIN_SHADE[11]
    tunic = body(c, main, 72)
    c.save()
    k.path(c, tunic)
    c.clip()
    for x in range(-4, 112, 12):
        c.move_to(x, 60)
        c.line_to(x + 5, 60)
        c.line_to(x + 5 + 6, 100)
        c.line_to(x + 6, 100)
        c.close_path()
    c.set_source_rgb(*GOLD)
    c.fill()
    c.restore()
    k.path(c, tunic)
    c.set_source_rgb(*INK)
    c.set_line_width(1.1)
    c.stroke()
    shape(c, "M 35 76 C 42 70 65 70 72 76 L 64 82 L 53.5 76 L 43 82 Z", WHITE, lw=0.9)
    # ray gun, muzzle up, in the right hand
    shape(c, "M 86.5 44 L 86.5 26 L 93.5 26 L 93.5 44 Z", k.rgb("#c9d3e6"), lw=0.9)
    for y in (30, 34, 38):
        line(c, "M 86.5 %d L 93.5 %d" % (y, y), 0.8)
    shape(c, "M 85 26 L 95 26 L 97 19 L 83 19 Z", GOLD, lw=0.8)
    dot(c, 90, 17.5, 2.2, other, lw=0.6)
    shape(c, "M 80 58 C 78 50 82 43 90 43 C 98 43 102 50 100 58 C 98 63 82 63 80 58 Z",
          k.rgb("#c9d3e6"))
    shape(c, "M 79.5 52 L 75 56 L 80.5 58 Z", other, lw=0.8)
    shape(c, "M 100.5 52 L 105 56 L 99.5 58 Z", other, lw=0.8)
    dot(c, 90, 52, 3.0, other, lw=0.7)
    shape(c, "M 87 62 L 93 62 L 93 72 L 87 72 Z", k.rgb("#8d98b3"), lw=0.8)
    sleeve_and_hand(c, 90, other, GOLD, skin, 75)
    # a playing card in the left hand
    c.save()
    c.translate(17, 62)
    c.rotate(math.radians(-12))
    k.rounded_rect(c, -7, -10, 14, 20, 2)
    c.set_source_rgb(*WHITE)
    c.fill_preserve()
    c.set_source_rgb(*INK)
    c.set_line_width(0.8)
    c.stroke()
    shapes.pip(c, suit, 0, 0, 7, k.RED if suit in ("heart", "diamond") else k.INK)
    c.restore()
    sleeve_and_hand(c, 17, other, GOLD, skin, 76)
    shape(c, "M 49 56 L 58 56 L 59 72 L 48 72 Z", shade)
    head(c, 21, 61, 23, skin, shade)
    eyes(c, shade, y=5.0)
    line(c, "M 49.5 54.5 C 52 57 56 56.5 58.5 54", 1.0)
    line(c, "M 60 14 C 62 7 67 4 73 3", 2.4)
    line(c, "M 60 14 C 62 7 67 4 73 3", 1.0, skin)
    dot(c, 73.5, 3.2, 2.8, other, lw=0.8)
    shape(c, "M 30 34 C 27 20 40 11 55 11 C 70 11 82 18 80 31 C 66 26 46 26 30 34 Z", main)
    shape(c, "M 30 34 C 46 26 66 26 80 31 L 80.5 35.5 C 66 30.5 46 30.5 30.5 38.5 Z", GOLD)
    shapes.pip(c, suit, 55.5, 19.5, 8.0, GOLD if main == RED else WHITE)


FIGURES = {11: jack, 12: queen, 13: king}


def draw(c, value, suit):
    """Draw the framed double-headed courtier of a card."""
    main, _ = palette(suit)
    suit_col = k.RED if suit in ("heart", "diamond") else k.INK
    # ground with faint stars
    c.rectangle(FX, FY, FW, FH)
    c.set_source_rgb(*GROUND)
    c.fill()
    for (x, y, r) in ((8, 30, 1.2), (98, 14, 1.0), (14, 58, 0.9), (100, 52, 1.1),
                      (6, 80, 0.8), (102, 86, 0.8), (20, 8, 0.8), (88, 70, 0.9)):
        for rot in (0, 1):
            px = FX + (x if rot == 0 else FW - x)
            py = FY + (y if rot == 0 else FH - y)
            c.arc(px, py, r, 0, 2 * math.pi)
            c.close_path()
    c.set_source_rgb(*SPECK)
    c.fill()
    for turn in (0, 1):
        c.save()
        if turn:
            c.translate(FX + FW / 2, FY + FH / 2)
            c.rotate(math.pi)
            c.translate(-(FX + FW / 2), -(FY + FH / 2))
        c.rectangle(FX, FY, FW, HALF)
        c.clip()
        c.translate(FX, FY)
        c.save()
        c.translate(FW / 2, HALF)
        c.scale(SCALE, SCALE)
        c.translate(-FW / 2, -96)
        c.set_line_join(cairo.LINE_JOIN_ROUND)
        c.set_line_cap(cairo.LINE_CAP_ROUND)
        FIGURES[value](c, suit)
        c.restore()
        shapes.pip(c, suit, 10.5, 11.5, 13, suit_col)
        c.restore()
    # divider and frame
    c.move_to(FX, FY + HALF)
    c.line_to(FX + FW, FY + HALF)
    c.set_source_rgb(*INK)
    c.set_line_width(1.2)
    c.stroke()
    c.rectangle(FX, FY, FW, FH)
    c.set_source_rgb(*suit_col)
    c.set_line_width(1.4)
    c.stroke()
    c.rectangle(FX - 2.5, FY - 2.5, FW + 5, FH + 5)
    c.set_line_width(0.6)
    c.stroke()
