#!/usr/bin/env python3
"""Draws the client's skin: every PNG that the main window, its buttons, the display panel's
tiles, the wall information panel, the preset bar and the source tiles load from Skin\\.

The look is a calm dark control room: slate surfaces, light-grey glyphs, one teal accent
(the program icon's) for pressed states. Captions are drawn by the program from the
language table, so the pictures carry symbols only. Sizes are the 1920x1080 design sizes
at which the program places each picture.

Pure Python (zlib + struct) and free of randomness, so every run writes the same bytes.
Usage: make_skins.py OUTPUT_DIR
"""
import math
import os
import struct
import sys
import zlib

# Palette (r, g, b)
SLATE_TOP = (0x1D, 0x23, 0x2B)
SLATE_BOTTOM = (0x12, 0x16, 0x1C)
BAR = (0x24, 0x2B, 0x34)
HAIRLINE = (0x34, 0x3E, 0x4A)
PLATE = (0x26, 0x2E, 0x38)
PLATE_LOW = (0x1E, 0x24, 0x2C)
EDGE = (0x3A, 0x45, 0x52)
GLYPH = (0xC6, 0xCE, 0xD6)
GLYPH_DIM = (0x8A, 0x96, 0xA3)
HAIRLINE_LIGHT = (0x4E, 0x5A, 0x67)
TEAL = (0x2B, 0xB3, 0xA6)
TEAL_BRIGHT = (0x6F, 0xDD, 0xD1)
TEAL_PLATE = (0x17, 0x40, 0x3E)
TEAL_PLATE_LOW = (0x12, 0x33, 0x32)
READOUT = (0xB9, 0xC3, 0xCC)
READOUT_LOW = (0xA9, 0xB4, 0xBE)
TAG = (0xB4, 0xB4, 0xB4)
GREEN = (0x5C, 0xCB, 0x8F)
RED = (0xD9, 0x64, 0x5C)
RED_PLATE = (0x4E, 0x22, 0x26)


def clamp01(v):
    return 0.0 if v < 0.0 else (1.0 if v > 1.0 else v)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Canvas:
    """Straight-alpha RGBA picture with anti-aliased shapes drawn from signed distances.
    Each row is a flat list r, g, b, r, g, b, ... and a list of alphas."""

    def __init__(self, w, h, colour=(0, 0, 0), alpha=0):
        self.w, self.h = w, h
        self.rgb = [list(colour) * w for _ in range(h)]
        self.a = [[alpha / 255.0] * w for _ in range(h)]

    def put(self, x, y, colour, a):
        if a <= 0.0:
            return
        alphas = self.a[y]
        da = alphas[x]
        row = self.rgb[y]
        i = 3 * x
        if a >= 1.0 or da <= 0.0:
            row[i], row[i + 1], row[i + 2] = colour[0], colour[1], colour[2]
            alphas[x] = 1.0 if a >= 1.0 else a
            return
        oa = a + da * (1.0 - a)
        k = da * (1.0 - a)
        row[i] = (colour[0] * a + row[i] * k) / oa
        row[i + 1] = (colour[1] * a + row[i + 1] * k) / oa
        row[i + 2] = (colour[2] * a + row[i + 2] * k) / oa
        alphas[x] = oa

    def fill_rows(self, colour_of_row, dither=None):
        """Opaque background whose colour depends only on the row (gradients); dither is a
        4x4 table of offsets against banding."""
        for y in range(self.h):
            c = colour_of_row(y)
            if dither:
                quad = []
                for x in range(4):
                    d = dither[(y & 3) * 4 + x]
                    quad += [c[0] + d, c[1] + d, c[2] + d]
                row = (quad * (self.w // 4 + 1))[:3 * self.w]
            else:
                row = list(c) * self.w
            self.rgb[y] = row
            self.a[y] = [1.0] * self.w

    def shape(self, sdf, box, paint, opacity=1.0):
        """Paints where sdf < 0, with one pixel of anti-aliasing. paint is a colour or a
        function (x, y) -> colour. box = (x0, y0, x1, y1) bounds the work."""
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        fixed = None if callable(paint) else paint
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                d = sdf(x + 0.5, py)
                cov = clamp01(0.5 - d)
                if cov > 0.0:
                    self.put(x, y, fixed if fixed else paint(x + 0.5, py), cov * opacity)

    def round_box(self, x0, y0, x1, y1, r, paint, opacity=1.0):
        """A filled rounded box; the distance function runs only near its edge, so large
        boxes stay cheap."""
        cx, cy, hw, hh = (x0 + x1) / 2.0, (y0 + y1) / 2.0, (x1 - x0) / 2.0, (y1 - y0) / 2.0
        sdf = sd_round_box(cx, cy, hw, hh, r)
        fixed = None if callable(paint) else paint
        for y in range(max(0, int(y0) - 1), min(self.h, int(math.ceil(y1)) + 1)):
            py = y + 0.5
            dy = abs(py - cy) - (hh - r)
            if dy > r - 1.0 or abs(py - cy) > hh - 1.0:
                inner = -1.0   # an edge row: every pixel by distance
            else:
                inner = hw - r + (math.sqrt(max(0.0, r * r - dy * dy)) if dy > 0 else r) - 1.0
            colour = fixed if fixed else paint(cx, py)
            for x in range(max(0, int(x0) - 1), min(self.w, int(math.ceil(x1)) + 1)):
                px = x + 0.5
                if abs(px - cx) < inner:
                    self.put(x, y, colour, opacity)
                else:
                    cov = clamp01(0.5 - sdf(px, py))
                    if cov > 0.0:
                        self.put(x, y, colour, cov * opacity)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            rgb, a = self.rgb[y], self.a[y]
            for x in range(self.w):
                i = 3 * x
                raw += bytes((int(rgb[i] + 0.5), int(rgb[i + 1] + 0.5), int(rgb[i + 2] + 0.5), int(a[x] * 255 + 0.5)))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


# Signed distance functions: negative inside.
def sd_round_box(cx, cy, hw, hh, r):
    def f(x, y):
        qx, qy = abs(x - cx) - (hw - r), abs(y - cy) - (hh - r)
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return math.hypot(ox, oy) + min(max(qx, qy), 0.0) - r
    return f


def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_segment(ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9
    def f(x, y):
        t = clamp01(((x - ax) * dx + (y - ay) * dy) / ll)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - w / 2.0
    return f


def sd_polygon(pts):
    n = len(pts)
    def f(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            ex, ey = pts[j][0] - pts[i][0], pts[j][1] - pts[i][1]
            wx, wy = x - pts[i][0], y - pts[i][1]
            t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey or 1e-9))
            bx, by = wx - ex * t, wy - ey * t
            d = min(d, bx * bx + by * by)
            c1, c2, c3 = y >= pts[i][1], y < pts[j][1], ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    return f


def stroke(f, w):
    return lambda x, y: abs(f(x, y)) - w / 2.0


def union(*fs):
    return lambda x, y: min(g(x, y) for g in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def vgrad(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / float(max(1, y1 - y0))))


# Building blocks
def plate(c, x0, y0, x1, y1, r, top, bottom, edge, opacity=1.0, edge_w=1.0):
    cx, cy, hw, hh = (x0 + x1) / 2.0, (y0 + y1) / 2.0, (x1 - x0) / 2.0, (y1 - y0) / 2.0
    box = (x0, y0, x1, y1)
    c.round_box(x0, y0, x1, y1, r, vgrad(top, bottom, y0, y1), opacity)
    if edge:
        c.shape(stroke(sd_round_box(cx, cy, hw - edge_w / 2.0, hh - edge_w / 2.0, r - edge_w / 2.0), edge_w), box, edge, opacity)


def bbox_all(c):
    return (0, 0, c.w, c.h)


def glyph_power(c, cx, cy, r, w, colour):
    ring = stroke(sd_circle(cx, cy, r), w)
    gap = sd_polygon([(cx, cy), (cx - r * 1.1, cy - r * 1.6), (cx + r * 1.1, cy - r * 1.6)])
    c.shape(subtract(ring, gap), (cx - r - w, cy - r - w, cx + r + w, cy + r + w), colour)
    c.shape(sd_segment(cx, cy - r - w * 0.6, cx, cy - r * 0.15, w), (cx - w, cy - r - w * 1.5, cx + w, cy), colour)


def glyph_cross(c, cx, cy, s, w, colour):
    f = union(sd_segment(cx - s, cy - s, cx + s, cy + s, w), sd_segment(cx - s, cy + s, cx + s, cy - s, w))
    c.shape(f, (cx - s - w, cy - s - w, cx + s + w, cy + s + w), colour)


def glyph_chevron(c, cx, cy, s, w, colour, pointing_left):
    k = -1 if pointing_left else 1
    f = union(sd_segment(cx - k * s * 0.5, cy - s, cx + k * s * 0.5, cy, w),
              sd_segment(cx + k * s * 0.5, cy, cx - k * s * 0.5, cy + s, w))
    c.shape(f, (cx - s - w, cy - s - w, cx + s + w, cy + s + w), colour)


def glyph_arrow_left(c, cx, cy, s, w, colour):
    f = union(sd_segment(cx - s, cy, cx + s, cy, w),
              sd_segment(cx - s, cy, cx - s * 0.35, cy - s * 0.65, w),
              sd_segment(cx - s, cy, cx - s * 0.35, cy + s * 0.65, w))
    c.shape(f, (cx - s - w, cy - s - w, cx + s + w, cy + s + w), colour)


def glyph_gear(c, cx, cy, r, colour):
    teeth = []
    for i in range(8):
        ang = i * math.pi / 4.0
        ca, sa = math.cos(ang), math.sin(ang)
        tooth = sd_round_box(0, 0, r * 0.2, r * 0.2, r * 0.06)
        def rot(f=tooth, ca=ca, sa=sa):
            def g(x, y):
                dx, dy = x - cx, y - cy
                u, v = dx * ca + dy * sa, -dx * sa + dy * ca
                return f(u - r * 0.95, v)
            return g
        teeth.append(rot())
    body = union(sd_circle(cx, cy, r * 0.82), *teeth)
    f = subtract(body, sd_circle(cx, cy, r * 0.36))
    c.shape(f, (cx - r * 1.3, cy - r * 1.3, cx + r * 1.3, cy + r * 1.3), colour)


def glyph_emblem(c, cx, cy, r, ring, dot):
    c.shape(stroke(sd_circle(cx, cy, r * 0.78), r * 0.26), (cx - r, cy - r, cx + r, cy + r), ring)
    c.shape(sd_circle(cx, cy, r * 0.28), (cx - r, cy - r, cx + r, cy + r), dot)


def glyph_screen(c, x0, y0, x1, y1, colour, w=2.0, fill=None):
    cx, cy, hw, hh = (x0 + x1) / 2.0, (y0 + y1) / 2.0, (x1 - x0) / 2.0, (y1 - y0) / 2.0
    r = min(hw, hh) * 0.18
    if fill:
        c.shape(sd_round_box(cx, cy, hw, hh, r), (x0, y0, x1, y1), fill)
    c.shape(stroke(sd_round_box(cx, cy, hw - w / 2, hh - w / 2, r), w), (x0, y0, x1, y1), colour)


# Pictures
def background():
    """BG.png: the main window, stretched over the whole client area."""
    w, h = 1920, 1080
    c = Canvas(w, h)
    # Ordered dithering keeps the long gradient free of bands.
    # Ordered dithering keeps the long gradient free of bands.
    bayer = [v / 16.0 - 0.5 for v in (0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5)]
    def row(y):
        if y < 65:
            return mix(BAR, mix(BAR, SLATE_TOP, 0.5), y / 65.0)
        return mix(SLATE_TOP, SLATE_BOTTOM, (y - 65) / float(h - 65))
    c.fill_rows(row, bayer)
    # Top bar hairline, and the recessed readout behind the status line (x 400..1505, text
    # from y 20 at 30 px).
    c.shape(sd_round_box(w / 2.0, 65.5, w / 2.0, 0.5, 0), (0, 64, w, 67), HAIRLINE)
    plate(c, 560, 13, 1360, 59, 10, READOUT, READOUT_LOW, (0x7E, 0x8A, 0x96), 1.0, 1.5)
    c.shape(sd_round_box(960, 14.5, 390, 0.6, 0.5), (560, 13, 1360, 17), (0xD2, 0xD9, 0xDF), 0.8)
    # A faint frame where the display panel sits, and the tag that carries the source list's
    # caption on the separator at y 758 (caption box x 882..1029, y 746..773).
    plate(c, 150, 80, 1770, 740, 16, (0x1F, 0x26, 0x2F), (0x1A, 0x20, 0x28), (0x2A, 0x33, 0x3E), 0.55)
    plate(c, 884, 744, 1027, 773, 13, TAG, (0xA8, 0xA8, 0xA8), (0x8E, 0x8E, 0x8E), 1.0)
    # The source list's tray and the bottom bar's rule.
    plate(c, 150, 780, 1770, 950, 12, (0x1B, 0x21, 0x29), (0x17, 0x1C, 0x23), (0x28, 0x31, 0x3B), 0.6)
    c.shape(sd_round_box(w / 2.0, 961.5, 840, 0.5, 0), (100, 960, 1820, 963), (0x2A, 0x32, 0x3C))
    return c


def top_button(kind, pressed, w=83, h=74):
    c = Canvas(w, h)
    accent = TEAL_BRIGHT if pressed else GLYPH
    if pressed:
        top, bottom, edge = (TEAL_PLATE, TEAL_PLATE_LOW, TEAL) if kind != "close" else (RED_PLATE, (0x3F, 0x1B, 0x1F), RED)
        plate(c, 8, 8, w - 8, h - 8, 10, top, bottom, edge)
    cx, cy = w / 2.0, h / 2.0
    if kind == "set":
        glyph_gear(c, cx, cy, 17, accent)
    elif kind == "close":
        glyph_cross(c, cx, cy, 11, 4.0, (0xF0, 0xC8, 0xC4) if pressed else GLYPH)
    elif kind == "back":
        glyph_arrow_left(c, cx, cy, 17, 4.0, accent)
    return c


def back_button(pressed):
    return top_button("back", pressed, 100, 65)


def logo_right():
    c = Canvas(83, 74)
    glyph_emblem(c, 41.5, 37, 20, TEAL, GLYPH)
    return c


def default_logo():
    """logo.png: the program's own logo, 261:76 like the node's, an emblem and three rules."""
    w, h = 240, 70
    c = Canvas(w, h)
    glyph_emblem(c, 35, 35, 26, TEAL, GLYPH)
    for i, (length, col) in enumerate(((150, GLYPH), (118, GLYPH_DIM), (84, GLYPH_DIM))):
        y = 20 + i * 15
        c.shape(sd_segment(76, y, 76 + length, y, 7), (70, y - 6, 76 + length + 6, y + 6), col)
    return c


def paging_button(left, pressed):
    w, h = 76, 164
    c = Canvas(w, h)
    if pressed:
        plate(c, 6, 4, w - 6, h - 4, 14, TEAL_PLATE, TEAL_PLATE_LOW, TEAL)
    else:
        plate(c, 6, 4, w - 6, h - 4, 14, PLATE, PLATE_LOW, EDGE, 0.85)
    glyph_chevron(c, w / 2.0 + (-2 if left else 2), h / 2.0, 18, 5.0, TEAL_BRIGHT if pressed else GLYPH, left)
    return c


def bottom_button(kind, pressed, w=140, h=100, n=0):
    """Bottom-row button: a plate with the symbol in its upper part; the program draws the
    caption 72 px below the top."""
    c = Canvas(w, h)
    # A quick preset's pressed picture is also the one it shows while its slot is empty
    # (disabled), so it is drawn pushed in and dimmed rather than lit up.
    sunken = pressed and kind == "preset"
    if sunken:
        plate(c, 2, 2, w - 2, h - 2, 12, PLATE_LOW, SLATE_BOTTOM, HAIRLINE)
    elif pressed:
        plate(c, 2, 2, w - 2, h - 2, 12, TEAL_PLATE, TEAL_PLATE_LOW, TEAL, 1.0, 1.5)
    else:
        plate(c, 2, 2, w - 2, h - 2, 12, PLATE, PLATE_LOW, EDGE)
    g = HAIRLINE_LIGHT if sunken else TEAL_BRIGHT if pressed else GLYPH
    cx, cy = w / 2.0, 36.0
    if kind == "on":
        glyph_power(c, cx, cy, 15, 4.0, TEAL_BRIGHT if pressed else GREEN)
    elif kind == "off":
        glyph_power(c, cx, cy, 15, 4.0, (0xF0, 0x9A, 0x92) if pressed else RED)
    elif kind == "preset":
        # A layout card with n pips: quick preset n.
        glyph_screen(c, cx - 22, cy - 18, cx + 22, cy + 12, g, 2.5)
        c.shape(sd_segment(cx, cy - 18, cx, cy + 12, 2.0), (cx - 2, cy - 18, cx + 2, cy + 12), g, 0.7)
        for i in range(n):
            px = cx + (i - (n - 1) / 2.0) * 11
            pip = HAIRLINE_LIGHT if sunken else TEAL if not pressed else TEAL_BRIGHT
            c.shape(sd_circle(px, cy + 21, 3.5), (px - 5, cy + 16, px + 5, cy + 26), pip)
    elif kind == "save":
        # Arrow down into a tray: keep the current switching.
        c.shape(union(sd_segment(cx, cy - 18, cx, cy + 4, 4.0), sd_segment(cx, cy + 6, cx - 10, cy - 4, 4.0),
                      sd_segment(cx, cy + 6, cx + 10, cy - 4, 4.0)), (cx - 16, cy - 22, cx + 16, cy + 10), g)
        c.shape(union(sd_segment(cx - 18, cy + 4, cx - 18, cy + 16, 3.5), sd_segment(cx - 18, cy + 16, cx + 18, cy + 16, 3.5),
                      sd_segment(cx + 18, cy + 16, cx + 18, cy + 4, 3.5)), (cx - 22, cy, cx + 22, cy + 20), g)
    elif kind == "enviro":
        # Three sliders: the room's environment controls.
        for i, knob in enumerate((0.3, 0.7, 0.45)):
            y = cy - 14 + i * 14
            c.shape(sd_segment(cx - 24, y, cx + 24, y, 3.0), (cx - 27, y - 3, cx + 27, y + 3), GLYPH_DIM if not pressed else g)
            kx = cx - 24 + 48 * knob
            c.shape(sd_circle(kx, y, 5.0), (kx - 6, y - 6, kx + 6, y + 6), g)
    elif kind == "txall":
        # A grid of sources with the corners of a full screen around it.
        for r in range(2):
            for q in range(3):
                x0, y0 = cx - 30 + q * 21, cy - 15 + r * 16
                glyph_screen(c, x0, y0, x0 + 17, y0 + 12, g, 2.0)
        for sx in (-1, 1):
            for sy in (-1, 1):
                ex, ey = cx + sx * 40, cy + sy * 24
                c.shape(union(sd_segment(ex, ey, ex - sx * 9, ey, 3.0), sd_segment(ex, ey, ex, ey - sy * 9, 3.0)),
                        (ex - 12, ey - 12, ex + 12, ey + 12), TEAL if not pressed else TEAL_BRIGHT)
    return c


def all_button(pressed):
    """ALL: the drop zone for every shown display; the caption lies 35 px below its top."""
    w, h = 400, 95
    c = Canvas(w, h)
    if pressed:
        plate(c, 2, 2, w - 2, h - 2, 14, TEAL_PLATE, TEAL_PLATE_LOW, TEAL, 1.0, 2.0)
    else:
        plate(c, 2, 2, w - 2, h - 2, 14, PLATE, PLATE_LOW, None, 0.7)
        # Dashed outline: short strokes along the four sides.
        col = GLYPH_DIM
        for x in range(20, w - 18, 18):
            c.shape(sd_segment(x, 3.5, x + 9, 3.5, 2.0), (x - 2, 1, x + 11, 6), col)
            c.shape(sd_segment(x, h - 3.5, x + 9, h - 3.5, 2.0), (x - 2, h - 6, x + 11, h - 1), col)
        for y in range(20, h - 18, 18):
            c.shape(sd_segment(3.5, y, 3.5, y + 9, 2.0), (1, y - 2, 6, y + 11), col)
            c.shape(sd_segment(w - 3.5, y, w - 3.5, y + 9, 2.0), (w - 6, y - 2, w - 1, y + 11), col)
    g = TEAL_BRIGHT if pressed else GLYPH
    cx = w / 2.0
    for i in range(4):
        x0 = cx - 40 + i * 21
        glyph_screen(c, x0, 9, x0 + 17, 22, g, 2.0)
    # Arrows pointing down into the zone below the caption.
    for dx in (-60, 0, 60):
        c.shape(union(sd_segment(cx + dx - 8, 66, cx + dx, 74, 3.0), sd_segment(cx + dx, 74, cx + dx + 8, 66, 3.0)),
                (cx + dx - 11, 62, cx + dx + 11, 78), TEAL if not pressed else TEAL_BRIGHT, 0.8)
    return c


def tx_bg():
    """TX_BG.png: the monitor behind a source tile's preview (192x108 at the design size).
    The picture covers all but its 5 px bezel; a tile without a picture shows the screen
    with a faint camera, an offline one the node's logo in grey over it."""
    w, h = 192, 108
    c = Canvas(w, h)
    # Bezel: lit from above, with a thin bright rim so it stands off the light list.
    plate(c, 0, 0, w, h, 6, (0x3A, 0x45, 0x52), (0x22, 0x29, 0x32), (0x5A, 0x67, 0x75), 1.0, 1.0)
    c.shape(sd_round_box(w / 2.0, 1.5, w / 2.0 - 6, 0.6, 0.5), (4, 0, w - 4, 3), (0x7C, 0x89, 0x97), 0.7)
    # The screen, dark with a faint glow towards its top.
    plate(c, 5, 5, w - 5, h - 5, 2, (0x18, 0x1E, 0x26), (0x0B, 0x0E, 0x12), (0x06, 0x08, 0x0B))
    # A video camera outline: a source whose picture has not come yet.
    cx, cy = w / 2.0 - 5, h / 2.0
    body = stroke(sd_round_box(cx, cy, 15, 10, 3), 2.2)
    lens = stroke(sd_polygon([(cx + 17, cy - 2.5), (cx + 27, cy - 8), (cx + 27, cy + 8), (cx + 17, cy + 2.5)]), 2.2)
    c.shape(union(body, lens), (cx - 20, cy - 14, cx + 31, cy + 14), (0x3E, 0x5C, 0x61))
    c.shape(sd_circle(cx - 7, cy - 3, 2.2), (cx - 11, cy - 7, cx - 3, cy + 1), (0x3E, 0x5C, 0x61))
    return c


def group_bg():
    """Group.png: a location tile (alpha-blended above its caption band)."""
    w, h = 320, 180
    c = Canvas(w, h)
    plate(c, 2, 2, w - 2, h - 2, 14, (0x2B, 0x34, 0x40), (0x20, 0x27, 0x30), (0x46, 0x53, 0x62), 1.0, 1.5)
    cx, cy = w / 2.0, h / 2.0 - 4
    # A map pin over a floor outline: one location of the installation.
    pin = union(sd_circle(cx, cy - 14, 22), sd_polygon([(cx - 19, cy - 3), (cx + 19, cy - 3), (cx, cy + 30)]))
    c.shape(subtract(pin, sd_circle(cx, cy - 14, 9)), (cx - 25, cy - 40, cx + 25, cy + 32), TEAL)
    c.shape(stroke(sd_polygon([(cx - 60, cy + 36), (cx + 60, cy + 36), (cx + 44, cy + 22), (cx - 44, cy + 22)]), 2.5),
            (cx - 64, cy + 18, cx + 64, cy + 40), GLYPH_DIM)
    return c


def tvwall_bg():
    """tvwall.png: a video wall's tile, drawn as one plain copy stretched 50 px past every
    side of the tile, whatever its size: so it holds nothing that must land at a particular
    place (the program draws the cells, merged windows and selection over it). A dark
    screen surface with a faint sheen, lighter at the top."""
    w, h = 480, 300
    c = Canvas(w, h)
    bayer = [v / 16.0 - 0.5 for v in (0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5)]
    c.fill_rows(lambda y: mix((0x12, 0x17, 0x1E), (0x0A, 0x0D, 0x11), y / float(h - 1)), bayer)
    # A broad diagonal sheen, as on glass.
    sheen = sd_polygon([(w * 0.18, 0), (w * 0.46, 0), (w * 0.30, h), (w * 0.02, h)])
    c.shape(sheen, bbox_all(c), (0x26, 0x2F, 0x3A), 0.16)
    return c


def wallinfo_bg():
    """TVWallInfo_bg.png: the wall information panel beside a wall tile."""
    w, h = 300, 600
    c = Canvas(w, h)
    c.fill_rows(lambda y: mix((0x1C, 0x21, 0x28), (0x16, 0x1A, 0x20), y / float(h)))
    c.shape(stroke(sd_round_box(w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, 6), 2.0), bbox_all(c), (0x34, 0x3E, 0x4A))
    c.shape(sd_round_box(w / 2.0, 3, w / 2.0 - 8, 1.5, 1), (0, 0, w, 8), TEAL, 0.8)
    return c


def viewswitch_bg():
    """BG-ViewSwitch.png: the preset bar; its outer 20/25 px are cut off when drawn."""
    w, h = 640, 200
    c = Canvas(w, h)
    c.fill_rows(lambda y: mix((0x20, 0x26, 0x2E), (0x18, 0x1D, 0x24), y / float(h)))
    c.shape(stroke(sd_round_box(w / 2.0, h / 2.0, w / 2.0 - 21, h / 2.0 - 21, 8), 2.0), bbox_all(c), (0x34, 0x3E, 0x4A))
    return c


def skins():
    out = {"BG.png": background,
           "BACK.png": lambda: back_button(False), "BACK_pre.png": lambda: back_button(True),
           "set.png": lambda: top_button("set", False), "set_pre.png": lambda: top_button("set", True),
           "Close.png": lambda: top_button("close", False), "Close_pre.png": lambda: top_button("close", True),
           "logo_right.png": logo_right, "logo.png": default_logo,
           "VideoListLeft.png": lambda: paging_button(True, False), "VideoListLeft_pre.png": lambda: paging_button(True, True),
           "VideoListRight.png": lambda: paging_button(False, False),
           "VideoListRight_pre.png": lambda: paging_button(False, True),
           "All.png": lambda: all_button(False), "All_pre.png": lambda: all_button(True),
           "PowerOn.png": lambda: bottom_button("on", False), "PowerOn_pre.png": lambda: bottom_button("on", True),
           "PowerOff.png": lambda: bottom_button("off", False), "PowerOff_pre.png": lambda: bottom_button("off", True),
           "Preset.png": lambda: bottom_button("save", False), "Preset_pre.png": lambda: bottom_button("save", True),
           "CallEnviro.png": lambda: bottom_button("enviro", False, 146),
           "CallEnviro_pre.png": lambda: bottom_button("enviro", True, 146),
           "TxAll.png": lambda: bottom_button("txall", False, 190), "TxAll_pre.png": lambda: bottom_button("txall", True, 190),
           "TX_BG.png": tx_bg, "Group.png": group_bg, "tvwall.png": tvwall_bg,
           "TVWallInfo_bg.png": wallinfo_bg, "BG-ViewSwitch.png": viewswitch_bg}
    for n in (1, 2, 3):
        out["Preset_%d.png" % n] = (lambda n=n: bottom_button("preset", False, n=n))
        out["Preset_%d_pre.png" % n] = (lambda n=n: bottom_button("preset", True, n=n))
    return out


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, draw in sorted(skins().items()):
        data = draw().png()
        path = os.path.join(folder, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
