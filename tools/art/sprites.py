"""Digits, bet arrows, buttons and result banners: white chalk block
capitals (and a chalk triangle) on transparent, with a dark soft edge
that keeps them readable over the white cards, and glow variants with a
coloured halo."""

import cairo
import numpy as np

import artkit as k

SHADOW = (0.02, 0.03, 0.08)

# glow colours of the pressable pictures
GLOW_HIT = (0.40, 1.00, 0.55)
GLOW_HOLD = (1.00, 0.72, 0.25)
GLOW_DEAL = (0.35, 0.85, 1.00)
GLOW_ARROW = (0.35, 0.85, 1.00)


def _fit_size(font, text, max_w, max_h, tracking_em, sx):
    """Largest cap height whose ink fits max_w x max_h."""
    f = k.Font.get(font)
    size = max_h
    for _ in range(3):
        x0, y0, x1, y1 = f.ink_box(text, size, tracking_em * size, sx)
        scale = min(max_w / (x1 - x0), max_h / (y1 - y0))
        size *= scale
    return size


def letters(w, h, text, font, max_w, max_h, seed, tracking_em=0.04, sx=1.0,
            colour=k.WHITE, amp=0.0, cy=None, slant=0.0, min_sx=1.0):
    """Block capitals filling at most max_w x max_h, centred; returns the
    solid (untextured) layer.  Letters too wide for max_w are first made
    narrower (down to min_sx), then smaller."""
    size = _fit_size(font, text, max_w, max_h, tracking_em, sx)
    if size < max_h * 0.99 and min_sx < sx:
        sx = max(min_sx, sx * size / max_h)
        size = _fit_size(font, text, max_w, max_h, tracking_em, sx)
    cy = h / 2 if cy is None else cy

    def draw(c):
        if slant:
            c.translate(w / 2, cy)
            c.transform(cairo.Matrix(1, 0, -slant, 1, 0, 0))
            c.translate(-w / 2, -cy)
        j = k.wobble(seed, amp, size * 0.35) if amp else None
        k.text_path(c, font, text, size, w / 2, cy, tracking_em * size, sx, j)
        c.set_source_rgb(*colour)
        c.fill()
    return k.render(w, h, draw)


def dark_edge(layer, radius, sigma, strength=0.8):
    """A soft dark rim around the letters (under them)."""
    a = k.dilate_alpha(layer[..., 3], radius) if radius else layer[..., 3]
    g = np.clip(k.blur(a, sigma) * 1.3, 0, 1) * strength
    out = np.empty(layer.shape)
    out[..., :3] = g[..., None] * np.array(SHADOW)
    out[..., 3] = g
    return out


def chalk_letters(solid, seed, fine=False):
    if fine:
        return k.chalk(solid, seed, rough=0.25, speckle=0.10, streak=0.08)
    return k.chalk(solid, seed, rough=0.5, speckle=0.16, streak=0.13, cell=2.0,
                   pressure=0.10)


def plain_and_glow(solid, seed, glow, edge_r, edge_sigma, glow_sigma, fine=False):
    """The plain picture (dark rim + chalk letters) and its glow variant
    (coloured halo + the same letters, lit)."""
    chalked = chalk_letters(solid, seed, fine)
    plain = k.over(dark_edge(solid, edge_r, edge_sigma), chalked)
    wide = k.halo(solid, glow, glow_sigma, strength=1.6, spread=edge_r)
    tight = k.halo(solid, tuple(0.5 + 0.5 * c for c in glow), glow_sigma / 3.5,
                   strength=1.3)
    lit = k.tint(chalked, tuple(0.82 + 0.18 * c for c in glow))
    glowing = k.over(k.over(k.scale_alpha(wide, 0.9), k.scale_alpha(tight, 0.8)), lit)
    return plain, glowing


# ---------------------------------------------------------------- digits

def digit(n):
    w, h = 22, 35
    solid = letters(w, h, str(n), "bebas", 19, 29, 500 + n, tracking_em=0, sx=1.25)
    lay = chalk_letters(solid, 500 + n, fine=True)
    return k.over(dark_edge(solid, 1, 0.8, 0.55), lay)


# ---------------------------------------------------------------- arrow

def _triangle(w, h, tw, th, rad=3.5):
    """An upward triangle with rounded corners centred in w x h."""
    cx, cy = w / 2, h / 2
    top = (cx, cy - th / 2)
    left = (cx - tw / 2, cy + th / 2)
    right = (cx + tw / 2, cy + th / 2)

    def draw(c):
        c.move_to(*top)
        c.line_to(*right)
        c.line_to(*left)
        c.close_path()
        c.set_line_join(cairo.LINE_JOIN_ROUND)
        c.set_line_width(rad * 2)
        c.set_source_rgb(1, 1, 1)
        c.fill_preserve()
        c.stroke()
    return k.render(w, h, draw)


def arrows():
    solid = _triangle(80, 40, 60, 25)
    return plain_and_glow(solid, 610, GLOW_ARROW, 2, 1.5, 5.0, fine=True)


# ---------------------------------------------------------------- buttons

BUTTONS = {
    # name: (text, size, glow colour)
    "hitme": ("HIT ME!", (600, 221), GLOW_HIT),
    "hold": ("HOLD", (430, 201), GLOW_HOLD),
    "deal": ("DEAL", (430, 221), GLOW_DEAL),
}


def button(name):
    text, (w, h), glow = BUTTONS[name]
    seed = 700 + sum(map(ord, name))
    solid = letters(w, h, text, "spartan", w - 90, min(h - 80, 132), seed,
                    tracking_em=0.05, amp=1.6, slant=0.06)
    return plain_and_glow(solid, seed, glow, 5, 3.5, 16.0)


# ---------------------------------------------------------------- banners

BANNERS = {
    # name: (text, size, cap height limit)
    "bust": ("BUST", (416, 168), 118),
    "blackjack": ("BLACKJACK!", (957, 172), 118),
    "win": ("YOU WIN!", (297, 60), 40),
    "lose": ("YOU LOSE!", (241, 60), 40),
    "tie": ("IT'S A TIE!", (297, 60), 40),
}


def banner(name):
    text, (w, h), cap = BANNERS[name]
    seed = 900 + sum(map(ord, name))
    small = h < 100
    margin = 16 if small else 40
    solid = letters(w, h, text, "spartan", w - 2 * margin, cap, seed,
                    tracking_em=0.05, amp=0.8 if small else 1.8,
                    slant=0.06, min_sx=0.8)
    chalked = chalk_letters(solid, seed, fine=small)
    r, s = (2, 2.0) if small else (6, 3.5)
    return k.over(dark_edge(solid, r, s, 0.9), chalked)
