#!/usr/bin/env python3
"""Draws the program's logo pictures and writes them as 24-bit BMP files to data/RES/.

  PROGLOGO.BMP     640 x 400  the splash, centred in the 1016 x 722 start-up area
  TAVIREXLOGO.BMP  240 x 80   the About box and the screen saver's information box

The program names these pictures by resource name; the files carry that name with the
extension .BMP. Everything is drawn here with the standard library only: a few shapes
with anti-aliased edges (coverage from the distance to each edge) over a gradient, and
the lettering from a small stroke alphabet of our own.

The splash leaves room below the picture: the first-run notice is drawn up to 112 pixels
under its bottom edge, which must stay inside the 722-pixel area.

Run from anywhere: python3 tools/make_logos.py
"""

import math
import os
import struct
import sys


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, colour_at):
        for y in range(self.h):
            for x in range(self.w):
                self.px[y * self.w + x] = list(colour_at(x + 0.5, y + 0.5))

    def paint(self, box, coverage_at, colour):
        """Blends colour over the box (x0, y0, x1, y1) by the coverage 0..1 of each pixel.
        colour is an (r, g, b) tuple or a function of the pixel centre."""
        x0, y0, x1, y1 = box
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                px, py = x + 0.5, y + 0.5
                a = coverage_at(px, py)
                if a <= 0.0:
                    continue
                a = min(a, 1.0)
                c = colour(px, py) if callable(colour) else colour
                p = self.px[y * self.w + x]
                for i in range(3):
                    p[i] = p[i] * (1.0 - a) + c[i] * a

    def bmp(self):
        row = self.w * 3
        pad = (4 - row % 4) % 4
        data = bytearray()
        for y in range(self.h - 1, -1, -1):  # bottom row first
            for x in range(self.w):
                r, g, b = (max(0, min(255, int(round(v)))) for v in self.px[y * self.w + x])
                data += bytes((b, g, r))
            data += b"\0" * pad
        header = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(data), 0, 0, 14 + len(header))
        return file_header + header + bytes(data)


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hexrgb(h):
    return (int(h[1:3], 16), int(h[3:5], 16), int(h[5:7], 16))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else clamp01(((px - ax) * dx + (py - ay) * dy) / length2)
    ex, ey = px - (ax + t * dx), py - (ay + t * dy)
    return math.sqrt(ex * ex + ey * ey)


class StrokeLayer:
    """Round-capped strokes gathered into one coverage map, so crossings do not darken."""

    def __init__(self, canvas, width):
        self.canvas = canvas
        self.radius = width / 2.0
        self.cover = {}

    def line(self, ax, ay, bx, by):
        r = self.radius + 1.0
        for y in range(max(0, int(min(ay, by) - r)), min(self.canvas.h, int(max(ay, by) + r) + 1)):
            for x in range(max(0, int(min(ax, bx) - r)), min(self.canvas.w, int(max(ax, bx) + r) + 1)):
                d = segment_distance(x + 0.5, y + 0.5, ax, ay, bx, by)
                a = clamp01(self.radius + 0.5 - d)
                if a > self.cover.get((x, y), 0.0):
                    self.cover[(x, y)] = a

    def polyline(self, points):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            self.line(ax, ay, bx, by)

    def draw(self, colour):
        for (x, y), a in self.cover.items():
            c = colour(x + 0.5, y + 0.5) if callable(colour) else colour
            p = self.canvas.px[y * self.canvas.w + x]
            for i in range(3):
                p[i] = p[i] * (1.0 - a) + c[i] * a


# The stroke alphabet: per letter its advance width (in cap heights) and its strokes,
# points with y down from the cap line (0) to the base line (1).
def arc(cx, cy, rx, ry, a0, a1, n):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


LETTERS = {
    "O": (0.92, [arc(0.46, 0.5, 0.46, 0.5, 0, 360, 48)]),
    "R": (0.68, [[(0, 1), (0, 0), (0.4, 0)] + arc(0.4, 0.26, 0.26, 0.26, -90, 90, 16) + [(0.4, 0.52), (0, 0.52)],
                 [(0.34, 0.52), (0.68, 1)]]),
    "V": (0.8, [[(0, 0), (0.4, 1), (0.8, 0)]]),
    "A": (0.82, [[(0, 1), (0.41, 0), (0.82, 1)], [(0.17, 0.64), (0.65, 0.64)]]),
    "N": (0.74, [[(0, 1), (0, 0), (0.74, 1), (0.74, 0)]]),
    "E": (0.58, [[(0.58, 0), (0, 0), (0, 1), (0.58, 1)], [(0, 0.5), (0.48, 0.5)]]),
    "T": (0.72, [[(0, 0), (0.72, 0)], [(0.36, 0), (0.36, 1)]]),
    "I": (0.0, [[(0, 0), (0, 1)]]),
    "X": (0.76, [[(0, 0), (0.76, 1)], [(0.76, 0), (0, 1)]]),
}
GAP, SPACE = 0.3, 0.6


def text_width(text):
    units = 0.0
    for i, ch in enumerate(text):
        units += SPACE if ch == " " else LETTERS[ch][0]
        if i + 1 < len(text) and ch != " " and text[i + 1] != " ":
            units += GAP
    return units


def draw_text(layer, text, left, top, cap):
    x = left
    for i, ch in enumerate(text):
        if ch == " ":
            x += SPACE * cap
            continue
        advance, strokes = LETTERS[ch]
        for stroke in strokes:
            layer.polyline([(x + u * cap, top + v * cap) for u, v in stroke])
        x += advance * cap
        if i + 1 < len(text) and text[i + 1] != " ":
            x += GAP * cap


def rounded_rect_distance(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - (hw - r), abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def convex_coverage(points):
    """Coverage of a convex polygon given clockwise on screen (y down): the pixel's
    distance outside the farthest edge decides."""
    edges = []
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        length = math.hypot(bx - ax, by - ay)
        edges.append((ax, ay, (by - ay) / length, -(bx - ax) / length))

    def cover(px, py):
        outside = max((px - ax) * nx + (py - ay) * ny for ax, ay, nx, ny in edges)
        return clamp01(0.5 - outside)

    return cover


def ring_arc_coverage(cx, cy, radius, width, a0, a1):
    """A ring of the given width from angle a0 to a1 (degrees, clockwise on screen) with
    round ends."""
    ends = [(cx + radius * math.cos(math.radians(a)), cy + radius * math.sin(math.radians(a))) for a in (a0, a1)]

    def cover(px, py):
        angle = math.degrees(math.atan2(py - cy, px - cx)) % 360.0
        if (angle - a0) % 360.0 <= (a1 - a0) % 360.0:
            d = abs(math.hypot(px - cx, py - cy) - radius)
        else:
            d = min(math.hypot(px - ex, py - ey) for ex, ey in ends)
        return clamp01(width / 2.0 + 0.5 - d)

    return cover


NAVY_TOP, NAVY_BOTTOM = hexrgb("#0b1634"), hexrgb("#02050c")
GLOW = hexrgb("#1f4f96")
GOLD = hexrgb("#f2b33a")
FRAME = hexrgb("#dfe8f6")
WIPE_A, WIPE_B = hexrgb("#2a74d0"), hexrgb("#66b8ff")
SCREEN = hexrgb("#0e1c38")
LETTER_TOP, LETTER_BOTTOM = hexrgb("#f4f8ff"), hexrgb("#b8c8e2")


def background(canvas, glow_x, glow_y, glow_radius):
    def colour(x, y):
        base = mix(NAVY_TOP, NAVY_BOTTOM, y / canvas.h)
        t = max(0.0, 1.0 - math.hypot(x - glow_x, y - glow_y) / glow_radius)
        return mix(base, GLOW, 0.55 * t * t)

    canvas.fill(colour)


def emblem(canvas, cx, cy, scale, with_ring):
    """The screen with a wipe passing over it, a play mark, and an on-air ring."""
    hw, hh, r, w = 64 * scale, 48 * scale, 9 * scale, 5 * scale
    box = (cx - hw - w, cy - hh - w, cx + hw + w, cy + hh + w)

    def interior(px, py):
        return clamp01(-rounded_rect_distance(px, py, cx, cy, hw, hh, r) - w / 2.0 + 1.0)

    canvas.paint(box, interior, SCREEN)
    edge = cx + 12 * scale

    def wiped(px, py):
        slant = edge - (py - cy) * 0.4 - px
        return interior(px, py) * clamp01(slant + 0.5)

    canvas.paint(box, wiped, lambda px, py: mix(WIPE_A, WIPE_B, clamp01((px - (cx - hw)) / (2 * hw))))
    canvas.paint(box, lambda px, py: clamp01(w / 2.0 + 0.5 - abs(rounded_rect_distance(px, py, cx, cy, hw, hh, r))),
                 FRAME)
    tri = [(cx - 14 * scale, cy - 21 * scale), (cx + 24 * scale, cy), (cx - 14 * scale, cy + 21 * scale)]
    canvas.paint((cx - 16 * scale, cy - 23 * scale, cx + 26 * scale, cy + 23 * scale), convex_coverage(tri), FRAME)
    if with_ring:
        radius = 100 * scale
        canvas.paint((cx - radius - 8, cy - radius - 8, cx + radius + 8, cy + radius + 8),
                     ring_arc_coverage(cx, cy, radius, 6 * scale, 330.0, 270.0), GOLD)


def wordmark(canvas, text, centre_x, top, cap, stroke):
    layer = StrokeLayer(canvas, stroke)
    draw_text(layer, text, centre_x - text_width(text) * cap / 2.0, top, cap)
    layer.draw(lambda x, y: mix(LETTER_TOP, LETTER_BOTTOM, clamp01((y - top) / cap)))


def underline(canvas, x0, x1, y, width):
    mid, half = (x0 + x1) / 2.0, (x1 - x0) / 2.0

    def cover(px, py):
        fade = clamp01(1.0 - abs(px - mid) / half) ** 0.6
        return clamp01(width / 2.0 + 0.5 - abs(py - y)) * fade

    canvas.paint((x0, y - width - 1, x1, y + width + 1), cover, GOLD)


def program_logo():
    c = Canvas(640, 400)
    background(c, 320, 150, 260)
    emblem(c, 320, 150, 1.0, True)
    wordmark(c, "ORVANE TAVIREX", 320, 282, 40, 6)
    underline(c, 180, 460, 346, 2.5)
    return c


def about_logo():
    c = Canvas(240, 80)
    background(c, 40, 40, 110)
    emblem(c, 40, 40, 0.4, False)
    wordmark(c, "TAVIREX", 160, 27, 22, 3.5)
    underline(c, 92, 228, 60, 1.5)
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "data", "RES")
    os.makedirs(folder, exist_ok=True)
    for name, make in (("PROGLOGO", program_logo), ("TAVIREXLOGO", about_logo)):
        canvas = make()
        path = os.path.join(folder, name + ".BMP")
        with open(path, "wb") as f:
            f.write(canvas.bmp())
        print(f"wrote {path}: {canvas.w} x {canvas.h}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
