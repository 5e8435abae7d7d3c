"""Shared tools of the artwork generator.

Layers are numpy float arrays of shape (h, w, 4) holding premultiplied
RGBA in 0..1.  Drawing goes through cairo; noise, blur, the chalk
texture and the final straight-alpha conversion with colour bleeding are
done here with numpy.  Nothing depends on the clock or on an unseeded
random source, so every run gives the same pixels.
"""

import math
import os
import re
import struct
import zlib

import cairo
import numpy as np
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

# ---------------------------------------------------------------- colours

WHITE = (1.0, 1.0, 1.0)
CHALK = (0.97, 0.96, 0.92)          # warm chalk white for sketches
CYAN = (0.46, 0.89, 0.97)
GREEN = (0.58, 0.96, 0.52)
YELLOW = (1.0, 0.86, 0.38)
PINK = (1.0, 0.56, 0.66)
VIOLET = (0.72, 0.58, 1.0)
ORANGE = (1.0, 0.64, 0.28)
NAVY = (0.043, 0.063, 0.15)
INK = (0.07, 0.08, 0.12)             # card black
RED = (0.80, 0.07, 0.15)             # card red


def rgb(hexcode):
    """Colour tuple from "#rrggbb"."""
    h = hexcode.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# ---------------------------------------------------------------- cairo <-> numpy

def new_surface(w, h):
    """A transparent cairo ARGB32 surface and its context."""
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    c = cairo.Context(s)
    c.set_antialias(cairo.ANTIALIAS_BEST)
    return s, c


def surface_to_layer(surf):
    """Premultiplied float RGBA array from a cairo ARGB32 surface."""
    surf.flush()
    w, h, stride = surf.get_width(), surf.get_height(), surf.get_stride()
    buf = np.frombuffer(surf.get_data(), dtype=np.uint8).reshape(h, stride)
    bgra = buf[:, : w * 4].reshape(h, w, 4).astype(np.float64) / 255.0
    return bgra[..., [2, 1, 0, 3]].copy()


def layer_to_surface(layer):
    """A cairo ARGB32 surface holding a premultiplied float layer."""
    h, w = layer.shape[:2]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = s.get_stride()
    arr = np.zeros((h, stride), dtype=np.uint8)
    q = np.clip(np.rint(layer * 255.0), 0, 255).astype(np.uint8)
    q[..., :3] = np.minimum(q[..., :3], q[..., 3:4])
    arr[:, : w * 4] = q[..., [2, 1, 0, 3]].reshape(h, w * 4)
    s.get_data()[:] = arr.tobytes()
    s.mark_dirty()
    return s


def render(w, h, draw):
    """Run draw(ctx) on a fresh transparent surface and return the layer."""
    s, c = new_surface(w, h)
    draw(c)
    return surface_to_layer(s)


def empty(w, h):
    return np.zeros((h, w, 4))


def over(dst, src, alpha=1.0):
    """Composite premultiplied src over dst (both layers), returns new."""
    return src * alpha + dst * (1.0 - src[..., 3:4] * alpha)


def tint(layer, colour):
    """Replace the colour of a layer keeping its alpha."""
    out = layer.copy()
    out[..., :3] = layer[..., 3:4] * np.array(colour)
    return out


def solid(w, h, colour, alpha=1.0):
    out = np.empty((h, w, 4))
    out[..., :3] = np.array(colour) * alpha
    out[..., 3] = alpha
    return out


def scale_alpha(layer, factor):
    """Multiply a layer (colour and alpha) by a scalar or an (h, w) field."""
    f = np.asarray(factor)
    if f.ndim == 2:
        f = f[..., None]
    return layer * f


# ---------------------------------------------------------------- noise

_M1 = np.uint32(0x9E3779B1)
_M2 = np.uint32(0x85EBCA77)
_M3 = np.uint32(0xC2B2AE3D)


def _hash(ix, iy, seed):
    """Integer hash of lattice points -> float in [0, 1)."""
    with np.errstate(over="ignore"):
        x = ix.astype(np.int64).astype(np.uint32)
        y = iy.astype(np.int64).astype(np.uint32)
        h = x * _M1 ^ (y * _M2) ^ np.uint32((seed * 0x27D4EB2F) & 0xFFFFFFFF)
        h ^= h >> np.uint32(15)
        h *= _M3
        h ^= h >> np.uint32(13)
        h *= _M1
        h ^= h >> np.uint32(16)
    return h.astype(np.float64) / 4294967296.0


def grid(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return x.astype(np.float64), y.astype(np.float64)


def white_noise(w, h, seed):
    x, y = np.mgrid[0:w, 0:h]
    return _hash(x.T, y.T, seed)


def value_noise_at(u, v, seed):
    """Smooth value noise at float coordinates (lattice spacing 1)."""
    iu = np.floor(u)
    iv = np.floor(v)
    fu = u - iu
    fv = v - iv
    fu = fu * fu * (3 - 2 * fu)
    fv = fv * fv * (3 - 2 * fv)
    a = _hash(iu, iv, seed)
    b = _hash(iu + 1, iv, seed)
    c = _hash(iu, iv + 1, seed)
    d = _hash(iu + 1, iv + 1, seed)
    return (a * (1 - fu) + b * fu) * (1 - fv) + (c * (1 - fu) + d * fu) * fv


def value_noise(w, h, cell, seed, angle=0.0, stretch=1.0):
    """Value noise over a w x h grid; cell is the feature size in pixels.
    stretch > 1 elongates the features along the direction angle (deg)."""
    x, y = grid(w, h)
    a = math.radians(angle)
    u = (x * math.cos(a) + y * math.sin(a)) / (cell * stretch)
    v = (-x * math.sin(a) + y * math.cos(a)) / cell
    return value_noise_at(u, v, seed)


def fbm(w, h, cell, seed, octaves=3):
    total = np.zeros((h, w))
    amp = 1.0
    norm = 0.0
    for o in range(octaves):
        total += amp * value_noise(w, h, cell / (2 ** o), seed + 101 * o)
        norm += amp
        amp *= 0.5
    return total / norm


# ---------------------------------------------------------------- blur

def _box_axis(a, r, axis):
    if r <= 0:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="constant")
    c = np.cumsum(p, axis=axis)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return (hi - lo) / (2 * r + 1)


def blur(a, sigma):
    """Approximate gaussian blur (three box passes) of a 2-D or 3-D array;
    outside the array counts as zero (transparent)."""
    if sigma <= 0:
        return a
    r = max(1, int(round(math.sqrt(12 * sigma * sigma / 3 + 1) / 2 - 0.5)))
    out = a
    for _ in range(3):
        out = _box_axis(out, r, 0)
        out = _box_axis(out, r, 1)
    return out


def dilate_alpha(alpha, r):
    """Grey-scale dilation of an (h, w) field with a square of radius r."""
    out = alpha.copy()
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy > r * r + r:
                continue
            out = np.maximum(out, shift(alpha, dx, dy))
    return out


def shift(a, dx, dy):
    """Shift a 2-D array by whole pixels, filling with zero."""
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    xs0, xs1 = max(0, -dx), min(w, w - dx)
    ys0, ys1 = max(0, -dy), min(h, h - dy)
    if xs0 < xs1 and ys0 < ys1:
        out[ys0 + dy:ys1 + dy, xs0 + dx:xs1 + dx] = a[ys0:ys1, xs0:xs1]
    return out


# ---------------------------------------------------------------- chalk

def chalk(layer, seed, rough=0.55, speckle=0.25, streak=0.15, cell=2.2,
          pressure=0.0):
    """Give a layer the look of chalk on a board.

    rough: how much the edges break up against the board's tooth;
    speckle: how many fine holes the solid parts get;
    streak: strength of elongated lighter streaks (the chalk's drag);
    pressure: strength of slow variation of density over the picture.
    Colour is kept; only the coverage changes."""
    h, w = layer.shape[:2]
    tooth = 0.55 * white_noise(w, h, seed) + 0.45 * value_noise(w, h, cell, seed + 7)
    a = layer[..., 3]
    k = rough
    edge = np.clip(a * (1 + k) - k * tooth, 0, 1)
    fine = white_noise(w, h, seed + 13)
    spk = 1 - speckle * np.clip((fine * 0.6 + tooth * 0.4 - 0.45) / 0.35, 0, 1)
    st = value_noise(w, h, 1.6, seed + 29, angle=-28, stretch=9.0)
    stk = 1 - streak * np.clip((st - 0.45) / 0.4, 0, 1)
    fac = spk * stk
    if pressure > 0:
        fac *= 1 - pressure * value_noise(w, h, 36, seed + 41)
    na = edge * fac
    ratio = np.where(a > 1e-6, na / np.maximum(a, 1e-6), 0)
    return layer * ratio[..., None]


def halo(layer, colour, sigma, strength=1.0, spread=0):
    """A soft coloured halo from the alpha of a layer."""
    a = layer[..., 3]
    if spread:
        a = dilate_alpha(a, spread)
    g = np.clip(blur(a, sigma) * strength, 0, 1)
    out = np.empty(layer.shape)
    out[..., :3] = g[..., None] * np.array(colour)
    out[..., 3] = g
    return out


# ---------------------------------------------------------------- output

def _pull_push(prem, alpha):
    """Fill colour everywhere from an alpha-weighted image pyramid."""
    levels = [(prem, alpha)]
    p, a = prem, alpha
    while p.shape[0] > 1 or p.shape[1] > 1:
        h, w = p.shape[:2]
        ph, pw = h + (h & 1), w + (w & 1)
        pp = np.zeros((ph, pw, 3))
        pa = np.zeros((ph, pw))
        pp[:h, :w] = p
        pa[:h, :w] = a
        p = pp[0::2, 0::2] + pp[1::2, 0::2] + pp[0::2, 1::2] + pp[1::2, 1::2]
        a = pa[0::2, 0::2] + pa[1::2, 0::2] + pa[0::2, 1::2] + pa[1::2, 1::2]
        levels.append((p, a))
    p, a = levels[-1]
    col = np.where(a[..., None] > 0, p / np.maximum(a, 1e-12)[..., None], 0.5)
    for p, a in reversed(levels[:-1]):
        h, w = p.shape[:2]
        up = np.repeat(np.repeat(col, 2, axis=0), 2, axis=1)[:h, :w]
        own = p / np.maximum(a, 1e-12)[..., None]
        t = np.clip(a * 4, 0, 1)[..., None]
        col = own * t + up * (1 - t)
    return col


def finish(layer, keep_alpha=True):
    """Straight-alpha 8-bit RGBA (or RGB) array from a premultiplied layer.

    The colour of fully and partly transparent pixels is taken from the
    visible pixels around them, so bilinear filtering of the straight
    colour never pulls in a dark fringe."""
    layer = np.clip(layer, 0, 1)
    a = layer[..., 3]
    prem = np.minimum(layer[..., :3], a[..., None])
    if not keep_alpha:
        # seen over black: the premultiplied colour is the picture
        return np.clip(np.rint(prem * 255), 0, 255).astype(np.uint8)
    filled = _pull_push(prem, a)
    pn = blur(prem, 1.0)
    an = blur(a, 1.0)
    near = pn / np.maximum(an, 1e-9)[..., None]
    own = prem / np.maximum(a, 1e-9)[..., None]
    t_near = np.clip(an / 0.02, 0, 1)[..., None]
    colour = near * t_near + filled * (1 - t_near)
    t_own = np.clip((a - 0.1) / 0.3, 0, 1)[..., None]
    colour = own * t_own + colour * (1 - t_own)
    out = np.empty(layer.shape)
    out[..., :3] = np.clip(colour, 0, 1)
    out[..., 3] = a
    return np.clip(np.rint(out * 255), 0, 255).astype(np.uint8)


def _png_chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def _filter_rows(img):
    """Per-row adaptive PNG filtering (smallest sum of absolute values)."""
    h, w, bpp = img.shape
    raw = img.reshape(h, w * bpp).astype(np.int16)
    prev = np.vstack([np.zeros((1, w * bpp), np.int16), raw[:-1]])
    left = np.hstack([np.zeros((h, bpp), np.int16), raw[:, :-bpp]])
    upleft = np.hstack([np.zeros((h, bpp), np.int16), prev[:, :-bpp]])
    p = left + prev - upleft
    pa, pb, pc = np.abs(p - left), np.abs(p - prev), np.abs(p - upleft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, prev, upleft))
    cands = [raw, raw - left, raw - prev, raw - ((left + prev) >> 1), raw - paeth]
    cands = [(c & 0xFF).astype(np.uint8) for c in cands]
    cost = np.stack([np.abs(c.astype(np.int8).astype(np.int32)).sum(axis=1) for c in cands])
    best = cost.argmin(axis=0)
    out = bytearray()
    for y in range(h):
        out.append(int(best[y]))
        out += cands[best[y]][y].tobytes()
    return bytes(out)


def write_png(path, pixels):
    """Write an 8-bit RGBA (h, w, 4) or RGB (h, w, 3) array as PNG with
    only the IHDR, IDAT and IEND chunks (no time stamp, no text)."""
    h, w, ch = pixels.shape
    ctype = {4: 6, 3: 2}[ch]
    ihdr = struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0)
    data = zlib.compress(_filter_rows(pixels), 9)
    png = b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", ihdr) + \
        _png_chunk(b"IDAT", data) + _png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def save(path, layer, keep_alpha=True):
    write_png(path, finish(layer, keep_alpha))


# ---------------------------------------------------------------- fonts

FONT_DIRS = {
    "spartan": "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf",
    "bebas": "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Bold.otf",
    "sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "sansbook": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
}


class _Pen(BasePen):
    def __init__(self, gs, ops, ox, s, sx):
        super().__init__(gs)
        self.ops, self.ox, self.s, self.sx = ops, ox, s, sx

    def _p(self, p):
        return (self.ox + p[0] * self.s * self.sx, -p[1] * self.s)

    def _moveTo(self, p):
        self.ops.append(("M", self._p(p)))

    def _lineTo(self, p):
        self.ops.append(("L", self._p(p)))

    def _curveToOne(self, a, b, c):
        self.ops.append(("C", self._p(a), self._p(b), self._p(c)))

    def _closePath(self):
        self.ops.append(("Z",))


class Font:
    """Glyph outlines of one font file, with its pair kerning."""
    _cache = {}

    def __init__(self, key):
        path = FONT_DIRS[key]
        if not os.path.exists(path):
            raise SystemExit("missing font file " + path)
        self.tt = TTFont(path)
        self.gs = self.tt.getGlyphSet()
        self.cmap = self.tt.getBestCmap()
        self.upm = self.tt["head"].unitsPerEm
        self.cap = getattr(self.tt["OS/2"], "sCapHeight", 0)
        if not self.cap:
            from fontTools.pens.boundsPen import BoundsPen
            pen = BoundsPen(self.gs)
            self.gs[self.cmap[ord("H")]].draw(pen)
            self.cap = pen.bounds[3]
        self._pairs = {}
        self._classes = []
        self._load_kerning()

    @classmethod
    def get(cls, key):
        if key not in cls._cache:
            cls._cache[key] = Font(key)
        return cls._cache[key]

    def _load_kerning(self):
        if "GPOS" not in self.tt:
            return
        table = self.tt["GPOS"].table
        for lookup in table.LookupList.Lookup:
            subs = lookup.SubTable
            if lookup.LookupType == 9:
                subs = [s.ExtSubTable for s in subs if s.ExtensionLookupType == 2]
            elif lookup.LookupType != 2:
                continue
            for st in subs:
                cov = st.Coverage.glyphs
                if st.Format == 1:
                    for i, g1 in enumerate(cov):
                        for rec in st.PairSet[i].PairValueRecord:
                            v = getattr(rec.Value1, "XAdvance", 0) if rec.Value1 else 0
                            self._pairs.setdefault((g1, rec.SecondGlyph), v or 0)
                elif st.Format == 2:
                    c1 = st.ClassDef1.classDefs if st.ClassDef1 else {}
                    c2 = st.ClassDef2.classDefs if st.ClassDef2 else {}
                    self._classes.append((set(cov), c1, c2, st.Class1Record))

    def kern(self, g1, g2):
        if (g1, g2) in self._pairs:
            return self._pairs[(g1, g2)]
        for cov, c1, c2, recs in self._classes:
            if g1 in cov:
                r = recs[c1.get(g1, 0)].Class2Record[c2.get(g2, 0)]
                v = getattr(r.Value1, "XAdvance", 0) if r.Value1 else 0
                if v:
                    return v
        return 0

    def glyph(self, ch):
        return self.cmap[ord(ch)]

    def outline(self, text, size, tracking=0.0, sx=1.0):
        """Path operations of a line of text whose baseline starts at
        (0, 0); size is the cap height in pixels.  Returns (ops, width)."""
        s = size / self.cap
        ops = []
        x = 0.0
        prev = None
        for ch in text:
            g = self.glyph(ch)
            if prev is not None:
                x += self.kern(prev, g) * s * sx + tracking
            self.gs[g].draw(_Pen(self.gs, ops, x, s, sx))
            x += self.gs[g].width * s * sx
            prev = g
        return ops, x

    def ink_box(self, text, size, tracking=0.0, sx=1.0):
        ops, adv = self.outline(text, size, tracking, sx)
        xs = [p[0] for op in ops for p in op[1:]]
        ys = [p[1] for op in ops for p in op[1:]]
        return min(xs), min(ys), max(xs), max(ys)


def ops_to_path(ctx, ops, x=0.0, y=0.0, jitter=None):
    """Append path operations to a cairo context at offset (x, y);
    jitter(px, py) may move every point (for a hand-drawn wobble)."""
    def P(p):
        if jitter:
            dx, dy = jitter(p[0], p[1])
            return (p[0] + x + dx, p[1] + y + dy)
        return (p[0] + x, p[1] + y)
    for op in ops:
        if op[0] == "M":
            ctx.move_to(*P(op[1]))
        elif op[0] == "L":
            ctx.line_to(*P(op[1]))
        elif op[0] == "C":
            ctx.curve_to(*P(op[1]), *P(op[2]), *P(op[3]))
        else:
            ctx.close_path()


def text_path(ctx, font_key, text, size, cx, cy, tracking=0.0, sx=1.0,
              jitter=None, align="center", baseline=False):
    """Add a line of text whose ink box is centred on (cx, cy) (or whose
    ink starts at cx when align is "left"; or whose baseline is at cy when
    baseline is set); returns the ink box."""
    f = Font.get(font_key)
    ops, _ = f.outline(text, size, tracking, sx)
    x0, y0, x1, y1 = f.ink_box(text, size, tracking, sx)
    ox = cx - (x0 + x1) / 2 if align == "center" else cx - x0
    oy = cy if baseline else cy - (y0 + y1) / 2
    ops_to_path(ctx, ops, ox, oy, jitter)
    return (x0 + ox, y0 + oy, x1 + ox, y1 + oy)


def wobble(seed, amp, scale):
    """A smooth displacement function for hand-drawn outlines."""
    def j(px, py):
        u = np.array([px / scale])
        v = np.array([py / scale])
        dx = (value_noise_at(u, v, seed)[0] - 0.5) * 2 * amp
        dy = (value_noise_at(u, v, seed + 5)[0] - 0.5) * 2 * amp
        return dx, dy
    return j


# ---------------------------------------------------------------- paths

_TOKEN = re.compile(r"[MmLlHhVvCcSsQqZz]|-?\d*\.?\d+(?:e-?\d+)?")


def parse_path(d):
    """Parse an SVG-like path string (M L H V C S Q Z, absolute and
    relative) into absolute operations M, L, C and Z."""
    toks = _TOKEN.findall(d)
    ops = []
    i = 0
    cmd = None
    cx = cy = sx = sy = 0.0
    last_ctrl = None

    def num():
        nonlocal i
        v = float(toks[i])
        i += 1
        return v

    while i < len(toks):
        t = toks[i]
        if re.match(r"[A-Za-z]", t):
            cmd = t
            i += 1
            if cmd in "Zz":
                ops.append(("Z",))
                cx, cy = sx, sy
                last_ctrl = None
                continue
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = (cx, cy) if rel else (0.0, 0.0)
        if c == "M":
            cx, cy = num() + ox, num() + oy
            sx, sy = cx, cy
            ops.append(("M", (cx, cy)))
            cmd = "l" if rel else "L"
            last_ctrl = None
        elif c == "L":
            cx, cy = num() + ox, num() + oy
            ops.append(("L", (cx, cy)))
            last_ctrl = None
        elif c == "H":
            cx = num() + (cx if rel else 0.0)
            ops.append(("L", (cx, cy)))
            last_ctrl = None
        elif c == "V":
            cy = num() + (cy if rel else 0.0)
            ops.append(("L", (cx, cy)))
            last_ctrl = None
        elif c == "C":
            a = (num() + ox, num() + oy)
            b = (num() + ox, num() + oy)
            e = (num() + ox, num() + oy)
            ops.append(("C", a, b, e))
            last_ctrl = b
            cx, cy = e
        elif c == "S":
            a = (2 * cx - last_ctrl[0], 2 * cy - last_ctrl[1]) if last_ctrl else (cx, cy)
            b = (num() + ox, num() + oy)
            e = (num() + ox, num() + oy)
            ops.append(("C", a, b, e))
            last_ctrl = b
            cx, cy = e
        elif c == "Q":
            q = (num() + ox, num() + oy)
            e = (num() + ox, num() + oy)
            a = (cx + 2 / 3 * (q[0] - cx), cy + 2 / 3 * (q[1] - cy))
            b = (e[0] + 2 / 3 * (q[0] - e[0]), e[1] + 2 / 3 * (q[1] - e[1]))
            ops.append(("C", a, b, e))
            last_ctrl = None
            cx, cy = e
        else:
            raise ValueError("unsupported path command " + cmd)
    return ops


def transform_ops(ops, sx=1.0, sy=1.0, dx=0.0, dy=0.0):
    out = []
    for op in ops:
        out.append((op[0],) + tuple((p[0] * sx + dx, p[1] * sy + dy) for p in op[1:]))
    return out


def rotate_ops(ops, angle, cx, cy):
    """Turn path operations by angle degrees about (cx, cy)."""
    a = math.radians(angle)
    ca, sa = math.cos(a), math.sin(a)

    def r(p):
        x, y = p[0] - cx, p[1] - cy
        return (cx + x * ca - y * sa, cy + x * sa + y * ca)
    return [(op[0],) + tuple(r(p) for p in op[1:]) for op in ops]


def path(ctx, d, dx=0.0, dy=0.0, s=1.0, jitter=None):
    """Append an SVG-like path string to the context."""
    ops = transform_ops(parse_path(d), s, s, dx, dy)
    ops_to_path(ctx, ops, 0, 0, jitter)


def rounded_rect(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(angle))
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


# ---------------------------------------------------------------- sketching

class Sketch:
    """Chalk-line drawing: strokes drawn twice with small deterministic
    wobbles, so lines look drawn by hand, then given the chalk texture."""

    def __init__(self, w, h, seed):
        self.w, self.h = w, h
        self.seed = seed
        self.surf, self.ctx = new_surface(w, h)
        self.n = 0

    def _jit(self, amp, scale=40.0):
        self.n += 1
        return wobble(self.seed * 1000 + self.n, amp, scale)

    def stroke(self, d, width=4.0, colour=CHALK, alpha=1.0, passes=3,
               amp=1.2, s=1.0, dx=0.0, dy=0.0, cap=cairo.LINE_CAP_ROUND):
        """Stroke a path string with a chalk line."""
        ops = transform_ops(parse_path(d), s, s, dx, dy)
        self.stroke_ops(ops, width, colour, alpha, passes, amp, cap)

    def stroke_ops(self, ops, width=4.0, colour=CHALK, alpha=1.0, passes=3,
                   amp=1.2, cap=cairo.LINE_CAP_ROUND):
        c = self.ctx
        c.save()
        c.set_line_cap(cap)
        c.set_line_join(cairo.LINE_JOIN_ROUND)
        # a full line, a narrower one beside it, and a faint loose one
        looks = [(1.0, 1.0, 1.0), (0.55, 0.7, 1.0), (0.3, 0.55, 2.2)]
        for p in range(passes):
            wf, af, jf = looks[min(p, 2)]
            j = self._jit(amp * jf) if amp > 0 else None
            ops_to_path(c, ops, 0, 0, j)
            c.set_source_rgba(*colour, alpha * af)
            c.set_line_width(width * wf)
            c.stroke()
        c.restore()

    def fill(self, d, colour, alpha=1.0, s=1.0, dx=0.0, dy=0.0, blur_px=0.0):
        """Fill a path string with a flat layer of coloured chalk."""
        ops = transform_ops(parse_path(d), s, s, dx, dy)

        def draw(c):
            ops_to_path(c, ops)
            c.set_source_rgba(*colour, alpha)
            c.fill()
        if blur_px:
            self.add(blur(render(self.w, self.h, draw), blur_px))
        else:
            self.ctx.save()
            draw(self.ctx)
            self.ctx.restore()

    def erase(self, d, width=None):
        """Wipe the board clean inside a closed path (or along a line of
        the given width), so what is drawn next hides what lies behind."""
        c = self.ctx
        c.save()
        c.set_operator(cairo.OPERATOR_CLEAR)
        ops_to_path(c, parse_path(d))
        if width is None:
            c.fill()
        else:
            c.set_line_cap(cairo.LINE_CAP_ROUND)
            c.set_line_join(cairo.LINE_JOIN_ROUND)
            c.set_line_width(width)
            c.stroke()
        c.restore()

    def draw(self, fn):
        """Let fn(ctx) draw straight onto the sketch."""
        self.ctx.save()
        fn(self.ctx)
        self.ctx.restore()

    def add(self, layer, alpha=1.0):
        """Composite a premultiplied layer over the sketch."""
        s = layer_to_surface(layer)
        self.ctx.save()
        self.ctx.set_source_surface(s, 0, 0)
        self.ctx.paint_with_alpha(alpha)
        self.ctx.restore()

    def hatch(self, d, angle=-35, gap=7.0, width=1.6, colour=CHALK, alpha=0.6,
              s=1.0, dx=0.0, dy=0.0):
        """Parallel chalk hatching clipped to a closed path."""
        ops = transform_ops(parse_path(d), s, s, dx, dy)
        jit = self._jit(1.5, 25)
        c = self.ctx
        c.save()
        ops_to_path(c, ops)
        c.clip()
        a = math.radians(angle)
        diag = math.hypot(self.w, self.h)
        ux, uy = math.cos(a), math.sin(a)
        nx, ny = -uy, ux
        k = -diag
        i = 0
        while k < diag:
            ox, oy = jit(i * 13.0, 0)
            cx = self.w / 2 + nx * k + ox
            cy = self.h / 2 + ny * k + oy
            c.move_to(cx - ux * diag, cy - uy * diag)
            c.line_to(cx + ux * diag, cy + uy * diag)
            k += gap
            i += 1
        c.set_line_width(width)
        c.set_source_rgba(*colour, alpha)
        c.stroke()
        c.restore()

    def layer(self):
        return surface_to_layer(self.surf)

    def result(self, rough=0.6, speckle=0.3, streak=0.2, pressure=0.25):
        return chalk(self.layer(), self.seed, rough, speckle, streak,
                     pressure=pressure)
