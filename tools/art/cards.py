"""The 52 card faces and the card back, 169 x 245 pixels each."""

import math

import cairo

import artkit as k
import court
import shapes

W, H = 169, 245
RADIUS = 11
EDGE = (0.70, 0.72, 0.78)
PAPER = (1.0, 1.0, 1.0)

LABELS = {11: "J", 12: "Q", 13: "K", 14: "A"}

# pip centres for 2..10 as (column, row): column -1/0/1, row 0 (top) .. 1
COLS = {-1: 53.0, 0: 84.5, 1: 116.0}
TOP, BOTTOM = 47.0, 198.0
LAYOUTS = {
    2: [(0, 0), (0, 1)],
    3: [(0, 0), (0, 0.5), (0, 1)],
    4: [(-1, 0), (1, 0), (-1, 1), (1, 1)],
    5: [(-1, 0), (1, 0), (0, 0.5), (-1, 1), (1, 1)],
    6: [(-1, 0), (1, 0), (-1, 0.5), (1, 0.5), (-1, 1), (1, 1)],
    7: [(-1, 0), (1, 0), (0, 0.25), (-1, 0.5), (1, 0.5), (-1, 1), (1, 1)],
    8: [(-1, 0), (1, 0), (0, 0.25), (-1, 0.5), (1, 0.5), (0, 0.75), (-1, 1), (1, 1)],
    9: [(-1, 0), (1, 0), (-1, 1 / 3), (1, 1 / 3), (0, 0.5),
        (-1, 2 / 3), (1, 2 / 3), (-1, 1), (1, 1)],
    10: [(-1, 0), (1, 0), (0, 1 / 6), (-1, 1 / 3), (1, 1 / 3),
         (-1, 2 / 3), (1, 2 / 3), (0, 5 / 6), (-1, 1), (1, 1)],
}


def suit_colour(suit):
    return k.RED if suit in ("heart", "diamond") else k.INK


def blank(c):
    """The white card with its rounded corners and a fine edge line."""
    k.rounded_rect(c, 0, 0, W, H, RADIUS)
    c.set_source_rgb(*PAPER)
    c.fill()
    k.rounded_rect(c, 0.75, 0.75, W - 1.5, H - 1.5, RADIUS - 0.75)
    c.set_source_rgb(*EDGE)
    c.set_line_width(1.5)
    c.stroke()


def index(c, value, suit):
    """Value and small suit in the top left corner."""
    col = suit_colour(suit)
    text = LABELS.get(value, str(value))
    sx = 0.78 if value == 10 else 1.0
    tr = -1.0 if value == 10 else 0.0
    k.text_path(c, "bebas", text, 25, 17.5, 22.5, tracking=tr, sx=sx)
    c.set_source_rgb(*col)
    c.fill()
    shapes.pip(c, suit, 17.5, 48, 16, col)


def both_corners(c, fn):
    fn(c)
    c.save()
    c.translate(W, H)
    c.rotate(math.pi)
    fn(c)
    c.restore()


def number_pips(c, value, suit):
    col = suit_colour(suit)
    size = 36 if suit != "diamond" else 38
    for (cx, row) in LAYOUTS[value]:
        x = COLS[cx]
        y = TOP + (BOTTOM - TOP) * row
        rot = 180 if row > 0.5 else 0
        shapes.pip(c, suit, x, y, size, col, rot)


def ace_pip(c, suit):
    col = suit_colour(suit)
    cx, cy = W / 2, H / 2
    if suit == "spade":
        # the spade ace wears a planet's ring
        c.save()
        k.ellipse(c, cx, cy + 4, 66, 17, -18)
        c.set_line_width(6)
        c.set_source_rgb(*PAPER)
        c.stroke_preserve()
        c.set_line_width(2.2)
        c.set_source_rgb(*col)
        c.stroke()
        c.restore()
        shapes.pip(c, suit, cx, cy, 92, col)
        # front half of the ring over the spade
        c.save()
        c.rectangle(0, cy + 4, W, H)
        c.clip()
        k.ellipse(c, cx, cy + 4, 66, 17, -18)
        c.set_line_width(6)
        c.set_source_rgb(*PAPER)
        c.stroke_preserve()
        c.set_line_width(2.2)
        c.set_source_rgb(*col)
        c.stroke()
        c.restore()
        for (sx, sy, r) in ((32, 62, 2.2), (140, 84, 1.8), (36, 178, 1.6), (134, 188, 2.2)):
            star(c, sx, sy, r * 2.2, col)
    else:
        shapes.pip(c, suit, cx, cy, 84 if suit != "diamond" else 90, col)


def star(c, x, y, r, colour):
    """A small four-pointed twinkle."""
    c.save()
    c.translate(x, y)
    c.move_to(0, -r)
    c.curve_to(0.12 * r, -0.12 * r, 0.12 * r, -0.12 * r, r, 0)
    c.curve_to(0.12 * r, 0.12 * r, 0.12 * r, 0.12 * r, 0, r)
    c.curve_to(-0.12 * r, 0.12 * r, -0.12 * r, 0.12 * r, -r, 0)
    c.curve_to(-0.12 * r, -0.12 * r, -0.12 * r, -0.12 * r, 0, -r)
    c.close_path()
    c.set_source_rgb(*colour)
    c.fill()
    c.restore()


def face(value, suit):
    """One card face as a premultiplied layer."""
    def draw(c):
        blank(c)
        if value <= 10:
            number_pips(c, value, suit)
        elif value == 14:
            ace_pip(c, suit)
        else:
            court.draw(c, value, suit)
        both_corners(c, lambda cc: index(cc, value, suit))
    return k.render(W, H, draw)


# ---------------------------------------------------------------- back

BACK_FIELD = k.rgb("#15215a")
BACK_DEEP = k.rgb("#0b1236")
BACK_LINE = k.rgb("#3b58b8")
BACK_STAR = k.rgb("#c9d8ff")


def back():
    def draw(c):
        blank(c)
        m = 8
        k.rounded_rect(c, m, m, W - 2 * m, H - 2 * m, RADIUS - 5)
        c.save()
        c.clip_preserve()
        g = cairo.RadialGradient(W / 2, H / 2, 10, W / 2, H / 2, 150)
        g.add_color_stop_rgb(0, *BACK_FIELD)
        g.add_color_stop_rgb(1, *BACK_DEEP)
        c.set_source(g)
        c.fill()
        # diagonal lattice of fine lines
        c.set_line_width(0.8)
        c.set_source_rgba(*BACK_LINE, 0.55)
        for i in range(-20, 30):
            x = i * 12.0
            c.move_to(x, 0)
            c.line_to(x + H, H)
            c.move_to(x + H, 0)
            c.line_to(x, H)
        c.stroke()
        # stars where the lattice crosses, alternating sizes
        for j in range(0, 40):
            for i in range(-2, 16):
                x = i * 12.0 + (6.0 if j % 2 else 0.0)
                y = j * 6.0
                if abs(x - W / 2) < 60 and abs(y - H / 2) < 60:
                    continue
                r = 2.4 if (i + j // 2) % 3 == 0 else 1.1
                star(c, x + 0.5, y + 0.5, r, BACK_STAR)
        # medallion with the saucer
        k.ellipse(c, W / 2, H / 2, 58, 58)
        c.set_source_rgb(*BACK_DEEP)
        c.fill_preserve()
        c.set_line_width(2.0)
        c.set_source_rgb(*BACK_STAR)
        c.stroke()
        k.ellipse(c, W / 2, H / 2, 52, 52)
        c.set_line_width(0.8)
        c.stroke()
        # beam below the saucer
        c.save()
        k.ellipse(c, W / 2, H / 2, 51.5, 51.5)
        c.clip()
        beam = cairo.LinearGradient(0, H / 2, 0, H / 2 + 52)
        beam.add_color_stop_rgba(0, 0.55, 0.95, 0.6, 0.7)
        beam.add_color_stop_rgba(1, 0.55, 0.95, 0.6, 0.0)
        c.move_to(W / 2 - 16, H / 2 + 8)
        c.line_to(W / 2 + 16, H / 2 + 8)
        c.line_to(W / 2 + 40, H / 2 + 52)
        c.line_to(W / 2 - 40, H / 2 + 52)
        c.close_path()
        c.set_source(beam)
        c.fill()
        for (sx, sy, r) in ((-28, -32, 3.0), (26, -36, 1.8), (38, -14, 2.4), (-40, -8, 1.6),
                            (0, -44, 1.4)):
            star(c, W / 2 + sx, H / 2 + sy, r, BACK_STAR)
        c.restore()
        shapes.saucer(c, W / 2, H / 2 - 4, 37, ink=BACK_DEEP, line=1.3)
        c.restore()
        k.rounded_rect(c, m, m, W - 2 * m, H - 2 * m, RADIUS - 5)
        c.set_line_width(1.2)
        c.set_source_rgb(*BACK_LINE)
        c.stroke()
    return k.render(W, H, draw)


def all_cards():
    """(file name, layer) for the back and every face."""
    out = [("back.png", back())]
    for suit in shapes.SUITS:
        for value in range(2, 15):
            out.append(("%d_%s.png" % (value, suit), face(value, suit)))
    return out
