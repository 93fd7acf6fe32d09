"""A tiny RGB canvas with the drawing primitives the picture generator needs and a
24-bit BMP writer. Standard library only."""

import math
import struct

# Key colours of the program's images.
KEY_SECONDARY = (1, 1, 1)        # takes the owner's secondary colour; transparent in overlays
KEY_PRIMARY = (254, 254, 254)    # takes the owner's primary colour
KEY_CLEAR = (249, 0, 249)        # transparent in unit images
WHITE = (255, 255, 255)          # transparent in explosion strips and unexplored borders


class Canvas:
    def __init__(self, width, height, fill=(0, 0, 0)):
        self.w = width
        self.h = height
        self.px = [list(fill) for _ in range(width * height)]

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0..x1, y0..y1 inclusive."""
        for y in range(max(y0, 0), min(y1, self.h - 1) + 1):
            for x in range(max(x0, 0), min(x1, self.w - 1) + 1):
                self.px[y * self.w + x] = list(c)

    def frame(self, x0, y0, x1, y1, c, width=1):
        for i in range(width):
            self.rect(x0 + i, y0 + i, x1 - i, y0 + i, c)
            self.rect(x0 + i, y1 - i, x1 - i, y1 - i, c)
            self.rect(x0 + i, y0 + i, x0 + i, y1 - i, c)
            self.rect(x1 - i, y0 + i, x1 - i, y1 - i, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, c, width=1.0):
        for y in range(int(cy - r) - 2, int(cy + r) + 3):
            for x in range(int(cx - r) - 2, int(cx + r) + 3):
                d = math.hypot(x - cx, y - cy)
                if r - width <= d <= r:
                    self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        half = (width - 1) / 2.0
        for i in range(steps + 1):
            t = i / steps
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            if width <= 1:
                self.set(int(round(x)), int(round(y)), c)
            else:
                self.disc(x, y, half + 0.5, c)

    def poly(self, points, c):
        """Fills a polygon by the even-odd rule at pixel centres."""
        ys = [p[1] for p in points]
        for y in range(max(int(min(ys)), 0), min(int(max(ys)) + 1, self.h)):
            yc = y + 0.5
            xs = []
            n = len(points)
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.set(x, y, c)

    def blit(self, other, dx, dy, clear=None):
        for y in range(other.h):
            for x in range(other.w):
                c = other.get(x, y)
                if clear is not None and c == clear:
                    continue
                self.set(dx + x, dy + y, c)

    def replace(self, old, new):
        for p in self.px:
            if tuple(p) == old:
                p[:] = list(new)

    def bmp_bytes(self):
        row_pad = (4 - (self.w * 3) % 4) % 4
        size = (self.w * 3 + row_pad) * self.h
        out = bytearray(b"BM")
        out += struct.pack("<IHHI", 54 + size, 0, 0, 54)
        out += struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, size, 2835, 2835, 0, 0)
        for y in range(self.h - 1, -1, -1):  # bottom-up rows
            row = self.px[y * self.w:(y + 1) * self.w]
            for r, g, b in row:
                out += bytes((b, g, r))
            out += b"\0" * row_pad
        return bytes(out)


def strip(frames):
    """Frames of equal height side by side."""
    h = frames[0].h
    out = Canvas(sum(f.w for f in frames), h)
    x = 0
    for f in frames:
        out.blit(f, x, 0)
        x += f.w
    return out


# A 3 x 5 font for the type letters on unit counters, and a 5 x 7 font for titles.
FONT3 = {
    "A": ["010", "101", "111", "101", "101"], "B": ["110", "101", "110", "101", "110"],
    "C": ["011", "100", "100", "100", "011"], "D": ["110", "101", "101", "101", "110"],
    "E": ["111", "100", "110", "100", "111"], "F": ["111", "100", "110", "100", "100"],
    "G": ["011", "100", "101", "101", "011"], "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"], "J": ["001", "001", "001", "101", "010"],
    "K": ["101", "101", "110", "101", "101"], "L": ["100", "100", "100", "100", "111"],
    "M": ["101", "111", "111", "101", "101"], "N": ["110", "101", "101", "101", "101"],
    "O": ["010", "101", "101", "101", "010"], "P": ["110", "101", "110", "100", "100"],
    "Q": ["010", "101", "101", "110", "011"], "R": ["110", "101", "110", "101", "101"],
    "S": ["011", "100", "010", "001", "110"], "T": ["111", "010", "010", "010", "010"],
    "U": ["101", "101", "101", "101", "111"], "V": ["101", "101", "101", "101", "010"],
    "W": ["101", "101", "111", "111", "101"], "X": ["101", "101", "010", "101", "101"],
    "Y": ["101", "101", "010", "010", "010"], "Z": ["111", "001", "010", "100", "111"],
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"], "3": ["110", "001", "010", "001", "110"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "110", "001", "110"],
    "6": ["011", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "110"],
    "+": ["000", "010", "111", "010", "000"], "-": ["000", "000", "111", "000", "000"],
    " ": ["000", "000", "000", "000", "000"], "?": ["110", "001", "010", "000", "010"],
}


def text3(canvas, x, y, text, c, scale=1):
    for ch in text:
        glyph = FONT3.get(ch.upper(), FONT3["?"])
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit == "1":
                    canvas.rect(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                                y + gy * scale + scale - 1, c)
        x += 4 * scale
    return x


def text3_width(text, scale=1):
    return (4 * len(text) - 1) * scale
