"""The two full pictures drawn in chalk: the title (Zorvath, the alien
card sharp in his top hat) and the farewell picture (Zorvath seated on
the ground, broke)."""

import math

import cairo
import numpy as np

import artkit as k
import emblems
import shapes

W_TITLE, H_TITLE = 883, 768
W_BROKE, H_BROKE = 1024, 768

SKIN = k.GREEN
HAT_GREY = (0.62, 0.64, 0.72)
TIE = k.PINK


def mirror(d, axis):
    """Mirror an absolute path string around x = axis."""
    ops = k.parse_path(d)
    out = []
    for op in ops:
        if op[0] == "Z":
            out.append("Z")
        else:
            out.append(op[0] + " " + " ".join("%.2f %.2f" % (2 * axis - p[0], p[1]) for p in op[1:]))
    return " ".join(out)


def place(d, s=1.0, dx=0.0, dy=0.0, rot=0.0, cx=0.0, cy=0.0):
    """Scale, move and turn an absolute path string; returns a new string."""
    ops = k.transform_ops(k.parse_path(d), s, s, dx, dy)
    if rot:
        ops = k.rotate_ops(ops, rot, cx, cy)
    out = []
    for op in ops:
        if op[0] == "Z":
            out.append("Z")
        else:
            out.append(op[0] + " " + " ".join("%.2f %.2f" % p for p in op[1:]))
    return " ".join(out)


def twinkle_path(x, y, r):
    q = 0.16 * r
    return ("M {x} {a} C {xq} {yq1} {xq} {yq1} {b} {y} C {xq} {yq2} {xq} {yq2} {x} {c} "
            "C {xq2} {yq2} {xq2} {yq2} {d} {y} C {xq2} {yq1} {xq2} {yq1} {x} {a} Z").format(
        x=x, y=y, a=y - r, b=x + r, c=y + r, d=x - r, xq=x + q, xq2=x - q, yq1=y - q, yq2=y + q)


def sky(sk, w, h, seed, keep_out, count=90, twinkles=12):
    """Scatter chalk stars, keeping out of the rectangles keep_out."""
    n = 0
    i = 0
    placed = []
    while n < count and i < count * 40:
        i += 1
        hx = k._hash(np.array([i]), np.array([1]), seed)[0]
        hy = k._hash(np.array([i]), np.array([2]), seed)[0]
        hs = k._hash(np.array([i]), np.array([3]), seed)[0]
        x, y = 14 + hx * (w - 28), 14 + hy * (h - 28)
        if any(x0 <= x <= x1 and y0 <= y <= y1 for (x0, y0, x1, y1) in keep_out):
            continue
        if any((x - px) ** 2 + (y - py) ** 2 < 30 ** 2 for (px, py) in placed):
            continue
        placed.append((x, y))
        n += 1
        if n <= twinkles:
            r = 7 + 7 * hs
            colour = k.YELLOW if n % 3 == 0 else k.CHALK
            sk.fill(twinkle_path(x, y, r), colour, 0.95)
        else:
            r = 1.2 + 2.2 * hs * hs
            sk.draw(lambda c, x=x, y=y, r=r: (c.arc(x, y, r, 0, 2 * math.pi),
                                             c.set_source_rgba(*k.CHALK, 0.9), c.fill()))


def board_dust(w, h, seed, strength=0.07, fade=60):
    """Faint wiped-chalk haze, fading out toward the picture's edges."""
    n = k.fbm(w, h, 120, seed, 4)
    streaks = k.value_noise(w, h, 10, seed + 3, angle=-8, stretch=12)
    a = np.clip((n - 0.45) * 2.2, 0, 1) * (0.6 + 0.4 * streaks) * strength
    x, y = k.grid(w, h)
    edge = np.minimum.reduce([x, y, w - 1 - x, h - 1 - y]) / fade
    a *= np.clip(edge, 0, 1)
    out = np.empty((h, w, 4))
    out[..., :3] = a[..., None] * np.array(k.CHALK)
    out[..., 3] = a
    return out


def moon(sk, x, y, r):
    crescent = ("M {x} {t} C {a} {t} {b} {y1} {b} {y} C {b} {y2} {a} {bt} {x} {bt} "
                "C {c} {bt2} {d} {y2} {d} {y} C {d} {y1} {c} {t2} {x} {t} Z").format(
        x=x, y=y, t=y - r, bt=y + r, y1=y - r * 0.55, y2=y + r * 0.55,
        a=x + r * 0.55, b=x + r, c=x + r * 0.25, d=x + r * 0.42, t2=y - r * 0.7, bt2=y + r * 0.7)
    sk.fill(crescent, k.YELLOW, 0.35)
    sk.stroke(crescent, 4.0, k.YELLOW, 0.95)
    for (dx, dy, rr) in ((0.62, -0.2, 0.1), (0.75, 0.25, 0.07), (0.55, 0.45, 0.05)):
        sk.stroke("M %f %f C %f %f %f %f %f %f" % (
            x + dx * r - rr * r, y + dy * r, x + dx * r - rr * r, y + dy * r - rr * r,
            x + dx * r + rr * r, y + dy * r - rr * r, x + dx * r + rr * r, y + dy * r),
            2.0, k.YELLOW, 0.6)


# ---------------------------------------------------------------- title

def _top_hat(sk, cx, brim_y, scale=1.0, rot=0.0, band=k.CYAN, upside_down=False):
    """A top hat whose brim is centred on (cx, brim_y)."""
    def P(d):
        s = place(d, scale, cx, brim_y)
        if upside_down:
            s = place(s, 1.0, 0, 0, 180, cx, brim_y)
        return place(s, 1.0, 0, 0, rot, cx, brim_y) if rot else s
    crown = ("M -100 -10 C -104 -60 -108 -110 -112 -158 "
             "C -80 -174 80 -174 112 -158 C 108 -110 104 -60 100 -10 Z")
    top = "M -112 -158 C -80 -142 80 -142 112 -158"
    band_d = ("M -103 -52 C -60 -38 60 -38 103 -52 L 100 -12 C 60 2 -60 2 -100 -12 Z")
    brim = ("M -178 -6 C -150 -30 -100 -22 -60 -20 C -20 -18 20 -18 60 -20 "
            "C 100 -22 150 -30 178 -6 C 190 10 150 30 0 30 C -150 30 -190 10 -178 -6 Z")
    sk.hatch(P(crown), angle=-60 + rot, gap=6.0, width=1.8, colour=HAT_GREY, alpha=0.55)
    sk.hatch(P(brim), angle=-60 + rot, gap=6.0, width=1.8, colour=HAT_GREY, alpha=0.55)
    sk.fill(P(band_d), band, 0.55)
    sk.stroke(P(band_d), 3.0, band, 0.9)
    sk.stroke(P(crown), 5.5)
    sk.stroke(P(top), 4.0)
    sk.stroke(P(brim), 5.5)
    # shine on the crown
    sk.stroke(P("M -80 -140 C -84 -110 -86 -80 -88 -60"), 3.0, k.WHITE, 0.7)
    return P


def _blob(x, y, rx, ry):
    return ("M {a} {y} C {a} {t} {b} {t} {b} {y} C {b} {u} {a} {u} {a} {y} Z").format(
        a=x - rx, b=x + rx, y=y, t=y - ry * 1.33, u=y + ry * 1.33)


def _cards_in_hand(sk):
    """Ace of spades and jack of hearts fanned in a chalk hand: the palm
    and two finger tips behind the cards, the thumb in front."""
    for (fx, fy) in ((786, 372), (790, 404), (788, 436)):
        d = _blob(fx, fy, 16, 9)
        sk.erase(d)
        sk.fill(d, SKIN, 0.5)
        sk.stroke(d, 4.0)
    palm = ("M 664 512 C 648 494 648 462 668 450 C 690 440 724 446 734 466 "
            "C 742 486 734 502 720 512 Z")
    sk.erase(palm)
    sk.fill(palm, SKIN, 0.35)
    sk.hatch(palm, angle=-50, gap=6, width=1.6, colour=SKIN, alpha=0.6)
    sk.stroke(palm, 5.0)
    wrist = "M 664 512 C 668 524 668 534 668 542 L 712 542 C 712 532 714 522 720 512 Z"
    sk.erase(wrist)
    sk.fill(wrist, SKIN, 0.35)
    sk.stroke("M 664 512 C 668 524 668 534 668 542", 4.5)
    sk.stroke("M 720 512 C 714 522 712 532 712 542", 4.5)
    cards = [(650, 395, -14, "A", "spade"), (728, 402, 9, "J", "heart")]
    for (cx, cy, rot, label, suit) in cards:
        rect = place("M -50 -62 C -50 -70 -46 -72 -40 -72 L 40 -72 C 46 -72 50 -70 50 -62 "
                     "L 50 62 C 50 70 46 72 40 72 L -40 72 C -46 72 -50 70 -50 62 Z",
                     1.0, cx, cy, rot, cx, cy)
        sk.erase(rect)
        sk.fill(rect, k.CHALK, 0.10)
        sk.stroke(rect, 4.5)
        colour = k.PINK if suit == "heart" else k.CHALK

        def glyph(c, cx=cx, cy=cy, rot=rot, label=label, suit=suit, colour=colour):
            c.translate(cx, cy)
            c.rotate(math.radians(rot))
            k.text_path(c, "bebas", label, 26, -32, -46)
            c.set_source_rgba(*colour, 0.95)
            c.fill()
            shapes.pip_path(c, suit, 0, 6, 62 if label == "A" else 46)
            c.set_fill_rule(cairo.FILL_RULE_WINDING)
            c.set_source_rgba(*colour, 0.75)
            c.fill()
            k.text_path(c, "bebas", label, 26, 32, 46)
            c.set_source_rgba(*colour, 0.95)
            c.fill()
        sk.draw(glyph)
    thumb = ("M 690 500 C 674 488 656 468 646 450 C 640 438 626 444 630 458 "
             "C 636 476 652 496 672 512 Z")
    sk.erase(thumb)
    sk.fill(thumb, SKIN, 0.45)
    sk.hatch(thumb, angle=-50, gap=6, width=1.6, colour=SKIN, alpha=0.5)
    sk.stroke(thumb, 4.5)
    sk.stroke("M 632 452 C 634 444 642 442 646 448", 3.0)


def title():
    w, h = W_TITLE, H_TITLE
    sk = k.Sketch(w, h, 1701)
    cx = 400.0
    # the night sky
    keep = [(150, 0, 560, 768), (560, 300, 790, 560), (560, 540, 720, 768),
            (680, 50, 850, 190), (40, 60, 250, 200)]
    sky(sk, w, h, 77, keep, count=70, twinkles=10)
    moon(sk, 770, 118, 56)
    emblems.chalk_saucer(sk, 120, 300, 44, width=3.0, angle=-10, alpha=0.95)
    for i in range(6):
        t = i / 5.0
        x = 62 - 70 * t
        y = 318 + 30 * t * t + 6
        sk.stroke("M %f %f L %f %f" % (x, y, x - 8, y + 1), 3.0 - 0.3 * i, k.CHALK, 0.8 - 0.1 * i)

    # jacket and shirt
    jacket_l = "M 362 528 C 300 540 232 560 196 600 C 168 632 156 700 150 768"
    jacket_r = "M 438 528 C 500 540 566 558 606 596 C 622 614 630 640 634 672"
    for d in (jacket_l + " L 400 768 L 400 690 Z", jacket_r + " L 640 768 L 400 768 L 400 690 Z"):
        sk.fill(d, (0.30, 0.36, 0.80), 0.22)
        sk.hatch(d, angle=60, gap=9, width=1.6, colour=k.VIOLET, alpha=0.35)
    sk.stroke(jacket_l, 6.0)
    sk.stroke(jacket_r, 6.0)
    for d in ("M 250 640 C 262 680 268 720 270 764", "M 560 600 C 574 640 584 690 588 740",
              "M 300 560 C 284 572 272 586 266 600"):
        sk.stroke(d, 3.0, k.CHALK, 0.45)
    lapel_l = "M 366 530 L 326 604 L 368 614 L 400 692"
    lapel_r = mirror(lapel_l, cx)
    sk.fill("M 366 530 L 400 692 L 434 530 C 420 540 380 540 366 530 Z", k.CHALK, 0.16)
    sk.stroke(lapel_l, 4.5)
    sk.stroke(lapel_r, 4.5)
    for y in (640, 690):
        sk.stroke("M %f %f L %f %f" % (cx - 2, y, cx + 2, y), 6.0, k.CHALK, 1.0)
    for y in (722, 760):
        sk.stroke("M %f %f C %f %f %f %f %f %f" % (cx - 6, y, cx - 6, y - 8, cx + 6, y - 8, cx + 6, y), 4.0)
    # pocket square
    sk.fill("M 236 642 L 262 616 L 272 646 L 258 640 Z", k.CYAN, 0.8)
    sk.stroke("M 224 646 L 286 640", 4.0)

    # raised arm with the cards
    sleeve = "M 634 768 C 636 690 642 610 650 548 L 728 548 C 730 620 726 700 724 768 Z"
    sk.erase(sleeve)
    sk.fill(sleeve, (0.30, 0.36, 0.80), 0.22)
    sk.hatch(sleeve, angle=60, gap=9, width=1.6, colour=k.VIOLET, alpha=0.35)
    sk.stroke("M 634 768 C 636 690 642 610 650 552", 6.0)
    sk.stroke("M 724 768 C 726 700 730 620 728 552", 6.0)
    sk.stroke("M 646 556 C 670 566 706 566 732 556 L 730 536 C 706 546 672 546 650 536 Z", 4.0)
    _cards_in_hand(sk)

    # neck, collar and bow tie
    sk.stroke("M 376 466 C 379 490 378 510 374 530", 5.0)
    sk.stroke("M 424 466 C 421 490 422 510 426 530", 5.0)
    sk.fill("M 376 470 C 379 490 378 510 374 530 L 426 530 C 422 510 421 490 424 470 Z", SKIN, 0.25)
    sk.stroke("M 366 530 L 352 552 L 386 546", 4.0)
    sk.stroke(mirror("M 366 530 L 352 552 L 386 546", cx), 4.0)
    bow_l = "M 400 548 L 356 526 C 348 540 348 560 356 574 Z"
    bow_r = mirror(bow_l, cx)
    for d in (bow_l, bow_r):
        sk.fill(d, TIE, 0.7)
        sk.stroke(d, 4.5, TIE)
    sk.fill("M 390 540 C 390 532 410 532 410 540 L 410 556 C 410 564 390 564 390 556 Z", TIE, 1.0)
    sk.stroke("M 390 540 C 390 532 410 532 410 540 L 410 556 C 410 564 390 564 390 556 Z", 3.0)

    # the head under the hat
    face = ("M 258 226 C 246 300 268 372 318 426 C 350 460 380 474 400 474 "
            "C 420 474 450 460 482 426 C 532 372 554 300 542 226")
    sk.fill(face + " Z", SKIN, 0.22, blur_px=2.0)
    sk.hatch("M 486 250 C 540 300 540 372 486 430 C 512 372 512 310 486 250 Z",
             angle=-50, gap=6, width=1.8, colour=SKIN, alpha=0.8)
    sk.hatch("M 300 400 C 330 440 370 462 400 466 C 370 450 340 430 300 400 Z",
             angle=-50, gap=6, width=1.6, colour=SKIN, alpha=0.6)
    # shadow of the brim on the forehead
    sk.hatch(place("M 258 226 C 320 246 480 246 542 226 L 544 256 C 480 276 320 276 258 256 Z",
                   1.0, 0, 0, -6.0, 402, 226),
             angle=-50, gap=5, width=1.6, colour=SKIN, alpha=0.55)
    sk.stroke(face, 6.5)
    eye_l = "M 282 322 C 292 282 356 284 388 340 C 368 376 298 366 282 322 Z"
    eye_r = mirror(eye_l, cx)
    for d in (eye_l, eye_r):
        sk.erase(d)
        sk.fill(d, k.CYAN, 0.10)
        sk.stroke(d, 6.0)
    for (ex, ey, r) in ((318, 318, 9), (348, 344, 4), (482, 318, 9), (452, 344, 4)):
        sk.draw(lambda c, ex=ex, ey=ey, r=r: (k.ellipse(c, ex, ey, r * 1.2, r), c.set_source_rgb(*k.WHITE), c.fill()))
    sk.stroke("M 290 276 C 318 260 352 264 378 284", 5.0)
    sk.stroke("M 424 278 C 450 252 490 250 514 266", 5.0)
    sk.stroke("M 390 402 L 391 404", 5.0)
    sk.stroke("M 410 402 L 409 404", 5.0)
    sk.stroke("M 352 428 C 378 448 424 450 452 422", 5.0)
    sk.stroke("M 452 422 C 458 418 462 412 462 404", 4.0)

    # the hat and its antennae
    P = _top_hat(sk, 402, 226, 1.0, -6.0)
    for (d, bx, by) in ((P("M -104 -100 C -150 -104 -176 -130 -172 -168"), None, None),
                        (P("M 106 -96 C 150 -100 172 -124 170 -160"), None, None)):
        sk.stroke(d, 5.0)
    for (px, py) in ((-172, -168), (170, -160)):
        d = P("M %f %f C %f %f %f %f %f %f C %f %f %f %f %f %f Z" % (
            px - 12, py, px - 12, py - 16, px + 12, py - 16, px + 12, py,
            px + 12, py + 16, px - 12, py + 16, px - 12, py))
        sk.fill(d, SKIN, 0.8)
        sk.stroke(d, 4.0)

    lay = sk.result(rough=0.6, speckle=0.3, streak=0.2, pressure=0.25)
    # drawn on a black board: opaque, like the farewell picture it
    # cross-fades with
    board = k.solid(w, h, (0.0, 0.0, 0.0))
    return k.over(k.over(board, board_dust(w, h, 1702)), lay)


# ---------------------------------------------------------------- farewell

def _chalk_text(w, h, text, font, cap, cx, cy, colour, seed, sx=1.0, tracking=0.05,
                max_w=None):
    """A line of chalk block capitals centred on (cx, cy), made smaller if
    wider than max_w."""
    if max_w:
        x0, _, x1, _ = k.Font.get(font).ink_box(text, cap, tracking * cap, sx)
        cap *= min(1.0, max_w / (x1 - x0))

    def draw(c):
        k.text_path(c, font, text, cap, cx, cy, tracking * cap, sx, k.wobble(seed, 1.0, 30))
        c.set_source_rgb(*colour)
        c.fill()
    solid = k.render(w, h, draw)
    return k.chalk(solid, seed, rough=0.5, speckle=0.2, streak=0.15, cell=2.0, pressure=0.1)


def broke():
    w, h = W_BROKE, H_BROKE
    sk = k.Sketch(w, h, 2601)
    cx = 512.0
    keep = [(90, 30, 934, 200), (130, 470, 900, 768), (370, 250, 660, 470), (860, 230, 980, 330)]
    sky(sk, w, h, 91, keep, count=60, twinkles=9)
    moon(sk, 920, 280, 42)
    ground = "M -10 650 C 200 640 380 654 512 650 C 700 644 850 656 1034 646"
    sk.stroke(ground, 5.0)
    for (x, y, l) in ((80, 672, 60), (230, 690, 90), (420, 676, 50), (640, 684, 80),
                      (860, 672, 70), (960, 700, 40), (130, 712, 40), (760, 714, 60)):
        sk.stroke("M %f %f L %f %f" % (x, y, x + l, y + 1), 2.5, k.CHALK, 0.45)
    for x in (60, 300, 690, 905, 990):
        for i, dx in enumerate((-6, 0, 6)):
            sk.stroke("M %f 648 L %f %f" % (x + dx, x + dx * 1.8, 634 - 4 * (i == 1)), 2.2, k.GREEN, 0.8)

    # the saucer, parked and for sale
    for (x0, x1) in ((178, 150), (262, 290)):
        sk.stroke("M %f 586 L %f 646" % (x0, x1), 4.0)
        sk.stroke("M %f 646 L %f 646" % (x1 - 12, x1 + 12), 4.0)
    emblems.chalk_saucer(sk, 220, 556, 96, width=4.0, alpha=0.95, pilot=False, lights=False)
    sk.stroke("M 330 650 L 331 590", 5.0)
    sign = "M 282 552 L 380 548 L 382 598 L 284 602 Z"
    sk.erase(sign)
    sk.fill(sign, k.YELLOW, 0.18)
    sk.stroke(sign, 4.0)
    sk.add(_chalk_text(w, h, "FOR SALE", "bebas", 24, 332, 575, k.YELLOW, 2611, max_w=80))

    # the upside-down hat, empty but for a moth
    _top_hat(sk, 770, 560, 0.55, 6.0, upside_down=True)
    for i in range(4):
        sk.stroke("M %f %f L %f %f" % (782 + 9 * i, 520 - 20 * i, 786 + 9 * i, 514 - 20 * i), 2.4, k.CHALK, 0.6)
    moth = place("M 826 446 C 812 430 800 440 806 452 C 812 458 822 454 826 446 "
                 "C 840 430 852 440 846 452 C 840 458 830 454 826 446 Z", 1.5, -413, -223)
    sk.fill(moth, k.CHALK, 0.35)
    sk.stroke(moth, 2.8)
    sk.stroke(place("M 824 444 C 820 436 816 434 812 434", 1.5, -413, -223), 2.2)
    sk.stroke(place("M 828 444 C 832 436 836 434 840 434", 1.5, -413, -223), 2.2)

    # Zorvath, seated, hugging his knees
    body_col = (0.30, 0.36, 0.80)
    side = "M 470 494 C 420 504 392 540 388 590 C 386 620 392 640 402 650"
    torso = side + " L 622 650 C 632 640 638 620 636 590 C 632 540 604 504 554 494 Z"
    sk.fill(torso, body_col, 0.22)
    sk.hatch(torso, angle=60, gap=9, width=1.6, colour=k.VIOLET, alpha=0.35)
    sk.stroke(side, 5.5)
    sk.stroke(mirror(side, cx), 5.5)
    # a loose bow tie, half hidden by the knees
    bow = "M 512 512 L 478 498 C 472 508 472 522 478 532 Z"
    for d in (place(bow, 1.0, 0, 0, 14, 512, 512), place(mirror(bow, cx), 1.0, 0, 0, 14, 512, 512)):
        sk.fill(d, TIE, 0.7)
        sk.stroke(d, 3.5, TIE)
    knee = "M 446 644 C 440 600 440 540 472 524 C 494 514 512 530 512 556"
    legs = ("M 446 644 C 440 600 440 540 472 524 C 494 514 512 530 512 556 "
            "C 512 530 530 514 552 524 C 584 540 584 600 578 644 Z")
    sk.erase(legs)
    sk.fill(legs, body_col, 0.22)
    sk.hatch(legs, angle=-60, gap=9, width=1.6, colour=k.VIOLET, alpha=0.35)
    sk.stroke(knee, 5.5)
    sk.stroke(mirror(knee, cx), 5.5)
    sk.stroke("M 512 556 L 512 644", 4.0)
    for fx in (466, 558):
        foot = _blob(fx, 648, 44, 13)
        sk.erase(foot)
        sk.fill(foot, SKIN, 0.4)
        sk.stroke(foot, 5.0)
    # arms: down outside the knees, then round the shins to clasped hands
    arm = "M 436 514 C 414 534 404 568 410 596 C 426 610 466 606 500 598"
    for d in (arm, mirror(arm, cx)):
        sk.stroke(d, 24.0, k.CHALK, 1.0, passes=1, amp=0)
        sk.erase(d, width=15.0)
        sk.stroke(d, 15.0, body_col, 0.3, passes=1, amp=0)
    hands = _blob(512, 596, 22, 14)
    sk.erase(hands)
    sk.fill(hands, SKIN, 0.5)
    sk.stroke(hands, 4.5)
    for x in (503, 512, 521):
        sk.stroke("M %f 587 L %f 601" % (x, x), 2.5)

    # the head, resting on the knees
    head = ("M 512 296 C 585 296 622 340 620 392 C 618 440 566 498 512 500 "
            "C 458 498 406 440 404 392 C 402 340 439 296 512 296 Z")
    for d in ("M 484 302 C 470 262 430 252 412 276", "M 540 302 C 554 262 594 252 612 276"):
        sk.stroke(d, 4.5)
    for (bx, by) in ((410, 282), (614, 282)):
        b = _blob(bx, by, 11, 9)
        sk.fill(b, SKIN, 0.8)
        sk.stroke(b, 3.5)
    sk.erase(head)
    sk.fill(head, SKIN, 0.22, blur_px=2.0)
    sk.hatch("M 590 340 C 626 380 616 440 566 482 C 596 440 604 392 590 340 Z",
             angle=-50, gap=6, width=1.8, colour=SKIN, alpha=0.8)
    sk.stroke(head, 6.0)
    eye_l = "M 430 414 C 436 382 484 372 502 400 C 496 430 448 440 430 414 Z"
    for d in (eye_l, mirror(eye_l, cx)):
        sk.erase(d)
        sk.fill(d, k.CYAN, 0.10)
        sk.stroke(d, 5.5)
    for (ex, ey, r) in ((474, 404, 7), (588 - 38, 404, 7)):
        sk.draw(lambda c, ex=ex, ey=ey, r=r: (k.ellipse(c, ex, ey, r * 1.2, r), c.set_source_rgb(*k.WHITE), c.fill()))
    sk.stroke("M 436 372 C 458 362 480 352 498 346", 4.5)
    sk.stroke(mirror("M 436 372 C 458 362 480 352 498 346", cx), 4.5)
    sk.stroke("M 490 472 C 502 462 522 462 534 472", 4.5)
    tear = "M 446 440 C 441 452 439 460 446 464 C 453 460 451 452 446 440 Z"
    sk.fill(tear, k.CYAN, 0.8)
    sk.stroke(tear, 2.5, k.CYAN)
    lay = sk.result(rough=0.6, speckle=0.3, streak=0.2, pressure=0.25)
    lay = k.over(lay, _chalk_text(w, h, "ALL YOUR MONEY IS GONE!", "spartan", 60, cx, 92,
                                   k.WHITE, 2621, sx=0.9, max_w=860))
    lay = k.over(lay, _chalk_text(w, h, "THANKS FOR PLAYING ZORVATH BLACKJACK", "bebas", 40,
                                   cx, 168, k.GREEN, 2622))
    lay = k.over(lay, _chalk_text(w, h, "PRESS ESCAPE TO QUIT", "bebas", 32, cx, 726,
                                   k.CYAN, 2623, tracking=0.12))
    return k.over(board_dust(w, h, 2602), lay)
