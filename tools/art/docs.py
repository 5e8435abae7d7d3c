"""Make docs/contact_sheet.png (all 80 pictures, labelled) and
docs/table_mockup.png (the 1024 x 768 table as the game lays it out)
from the PNG files in images/.

Usage: python3 tools/art/docs.py [--images DIR] [--docs DIR]
"""

import argparse
import math
import os
import sys

import cairo

sys.dont_write_bytecode = True  # keep tools/art free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artkit as k  # noqa: E402
import generate  # noqa: E402

SHEET_BG = (0.05, 0.06, 0.11)
PANEL = (0.09, 0.11, 0.19)
FRAME = (0.22, 0.26, 0.40)
LABEL = (0.78, 0.82, 0.92)
HEAD = (0.95, 0.96, 1.0)


def save_rgb(surf, path):
    """Write an opaque cairo surface as an RGB PNG (no time stamp)."""
    k.write_png(path, k.finish(k.surface_to_layer(surf), keep_alpha=False))


def load(images, name):
    return cairo.ImageSurface.create_from_png(os.path.join(images, name))


def label(c, text, x, y, size=11.0, colour=LABEL, font="sansbook", align="center"):
    """A line of text centred on x (or starting at x) with its baseline
    at y."""
    k.text_path(c, font, text, size * 0.72, x, y, align=align, baseline=True)
    c.set_source_rgb(*colour)
    c.fill()


def draw_picture(c, surf, x, y, scale):
    """Draw a picture with its top left at (x, y), on a panel with a thin
    frame marking its exact extent."""
    w, h = surf.get_width() * scale, surf.get_height() * scale
    c.rectangle(x, y, w, h)
    c.set_source_rgb(*PANEL)
    c.fill()
    c.save()
    c.translate(x, y)
    c.scale(scale, scale)
    c.set_source_surface(surf, 0, 0)
    c.get_source().set_filter(cairo.FILTER_GOOD if scale < 1 else cairo.FILTER_NEAREST)
    c.paint()
    c.restore()
    c.rectangle(x - 0.5, y - 0.5, w + 1, h + 1)
    c.set_source_rgb(*FRAME)
    c.set_line_width(1.0)
    c.stroke()
    return w, h


def contact_sheet(images, path):
    names = []
    for n, _ in generate.pictures():
        names += n.split("|")
    # sections: (title, [(name, scale)], items per row)
    cards = [n for n in names if n[0].isdigit()]
    sections = [
        ("Title, farewell, logo and saucer",
         [("title.png", 0.42), ("broke.png", 0.42), ("zorvath.png", 0.5), ("ufo.png", 1.0)]),
        ("Buttons and their glows (half size)",
         [(n, 0.5) for n in ("hitme.png", "hitme_glow.png", "hold.png", "hold_glow.png",
                             "deal.png", "deal_glow.png")]),
        ("Result banners (half size for BUST and BLACKJACK!)",
         [("bust.png", 0.5), ("blackjack.png", 0.5), ("win.png", 1.0), ("lose.png", 1.0),
          ("tie.png", 1.0)]),
        ("Digits and bet arrows (twice size)",
         [("n%d.png" % i, 2.0) for i in range(10)] + [("arrow.png", 2.0), ("arrow_glow.png", 2.0)]),
        ("Card back and faces, 169x245 each (0.6 size)", [("back.png", 0.6)] + [(n, 0.6) for n in cards]),
    ]
    W = 1660
    margin, gap, lab = 30, 18, 22
    # lay out first to know the height
    rows = []
    y = margin
    for title, items in sections:
        rows.append(("head", title, margin, y))
        y += 34
        x = margin
        row_h = 0
        for name, scale in items:
            s = load(images, name)
            w, h = s.get_width() * scale, s.get_height() * scale
            cell_w = max(w, 64)
            brk = name.startswith("2_") or x + cell_w > W - margin
            if brk and x > margin:
                x = margin
                y += row_h + lab + gap
                row_h = 0
            rows.append(("pic", name, x + (cell_w - w) / 2, y, scale, s, cell_w))
            x += cell_w + gap
            row_h = max(row_h, h)
        y += row_h + lab + gap + 14
    H = int(math.ceil(y + margin - 14))
    out = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
    c = cairo.Context(out)
    c.set_source_rgb(*SHEET_BG)
    c.paint()
    count = 0
    for r in rows:
        if r[0] == "head":
            label(c, r[1], r[2], r[3] + 16, 16, HEAD, "sans", align="left")
            c.move_to(r[2], r[3] + 24)
            c.line_to(W - margin, r[3] + 24)
            c.set_source_rgb(*FRAME)
            c.set_line_width(1)
            c.stroke()
            continue
        _, name, x, y, scale, s, cell_w = r
        w, h = draw_picture(c, s, x, y, scale)
        text = "%s  %dx%d" % (name[:-4], s.get_width(), s.get_height())
        if cell_w < 110:
            text = name[:-4]
        label(c, text, x + w / 2, y + h + 15, 11)
        count += 1
    assert count == 80, count
    save_rgb(out, path)


def _sprite(c, surf, x, y, alpha=1.0, rot=0.0, scale=1.0):
    """Draw a picture by its centre, as the game does (mid-handled)."""
    if alpha <= 0:
        return
    c.save()
    c.translate(x, y)
    c.rotate(math.radians(rot))
    c.scale(scale, scale)
    c.set_source_surface(surf, -surf.get_width() / 2, -surf.get_height() / 2)
    c.get_source().set_filter(cairo.FILTER_BILINEAR)
    c.paint_with_alpha(alpha)
    c.restore()


def mockup(images, path):
    """The table between two deals, right after the dealer went bust."""
    out = cairo.ImageSurface(cairo.FORMAT_RGB24, 1024, 768)
    c = cairo.Context(out)
    c.set_source_rgb(0, 0, 0)
    c.paint()
    img = lambda n: load(images, n)  # noqa: E731
    _sprite(c, img("title.png"), 850, 384, 0.5)
    _sprite(c, img("ufo.png"), -300, 600, 0.5)
    dealer = ["13_spade.png", "6_diamond.png", "9_club.png"]
    player = ["10_heart.png", "11_diamond.png"]
    for hand, y, alpha in ((dealer, 148, 0.4), (player, 620, 1.0)):
        n = len(hand)
        for i, name in enumerate(hand):
            _sprite(c, img(name), 612 - 100 * n + 200 * i, y, alpha)
    for value, x in ((25, 56), (1025, 910)):
        digits = str(value)
        for i, ch in enumerate(digits):
            _sprite(c, img("n%s.png" % ch), x + 25 - 12 * len(digits) + 25 * i, 384, 0.9)
    _sprite(c, img("arrow.png"), 70, 340, 0.9)
    _sprite(c, img("arrow_glow.png"), 70, 340, 1.0)
    _sprite(c, img("arrow.png"), 70, 428, 0.6, 180)
    _sprite(c, img("deal.png"), 512, 384, 0.2)
    _sprite(c, img("win.png"), 512, 384, 1.0)
    _sprite(c, img("bust.png"), 512, 148, 0.8)
    save_rgb(out, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--images", default=os.path.join(here, "..", "..", "images"))
    ap.add_argument("--docs", default=os.path.join(here, "..", "..", "docs"))
    args = ap.parse_args()
    os.makedirs(args.docs, exist_ok=True)
    contact_sheet(args.images, os.path.join(args.docs, "contact_sheet.png"))
    mockup(args.images, os.path.join(args.docs, "table_mockup.png"))
    print("wrote contact_sheet.png and table_mockup.png to %s" % os.path.normpath(args.docs))


if __name__ == "__main__":
    main()
