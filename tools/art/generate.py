"""Write the game's 80 pictures into images/.

Usage: python3 tools/art/generate.py [--images DIR] [--only NAME ...]
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep tools/art free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import artkit as k  # noqa: E402
import cards  # noqa: E402
import emblems  # noqa: E402
import scenes  # noqa: E402
import sprites  # noqa: E402


def pictures():
    """(file name, maker) in the order the game registers them; a maker
    returns a premultiplied layer, or a (layer, glow layer) pair for the
    names listed twice."""
    out = []
    for n in list(range(1, 10)) + [0]:
        out.append(("n%d.png" % n, lambda n=n: sprites.digit(n)))
    out.append(("arrow.png|arrow_glow.png", sprites.arrows))
    for name in ("hitme", "hold", "deal"):
        out.append(("%s.png|%s_glow.png" % (name, name), lambda name=name: sprites.button(name)))
    for name in ("bust", "blackjack", "win", "lose", "tie"):
        out.append((name + ".png", lambda name=name: sprites.banner(name)))
    out.append(("title.png", scenes.title))
    out.append(("zorvath.png", emblems.logo))
    out.append(("ufo.png", emblems.ufo))
    out.append(("broke.png", scenes.broke))
    out.append(("back.png", cards.back))
    for suit in ("club", "diamond", "heart", "spade"):
        for value in range(2, 15):
            out.append(("%d_%s.png" % (value, suit),
                        lambda v=value, s=suit: cards.face(v, s)))
    return out


# the one picture without an alpha channel
OPAQUE = {"broke.png"}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--images", default=os.path.join(here, "..", "..", "images"))
    ap.add_argument("--only", nargs="*", help="file names to make (default: all)")
    args = ap.parse_args()
    os.makedirs(args.images, exist_ok=True)
    written = 0
    for names, make in pictures():
        names = names.split("|")
        if args.only and not any(n in args.only for n in names):
            continue
        layers = make()
        if len(names) == 1:
            layers = (layers,)
        for name, layer in zip(names, layers):
            k.save(os.path.join(args.images, name), layer, name not in OPAQUE)
            written += 1
    print("wrote %d pictures to %s" % (written, os.path.normpath(args.images)))


if __name__ == "__main__":
    main()
