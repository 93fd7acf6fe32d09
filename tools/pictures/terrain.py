"""Terrain strips. Water, shallow, land and river categories have 32 pictures: the
picture at offset mask + r answers the neighbour mask (2 up, 4 right, 8 down,
16 left) with two variants r. For water the mask bits are the sides with land,
drawn as a beach; for land and rivers they are the sides that join the same
kind, so features run on across them and fade out elsewhere. The edge has 30
pictures, the unexplored category 16 (the plain picture and the border pieces)."""

import random

from canvas import Canvas, WHITE, strip

UP, RIGHT, DOWN, LEFT = 2, 4, 8, 16


def jitter(rng, c, amount):
    return tuple(max(2, min(252, v + rng.randint(-amount, amount))) for v in c)


def textured(rng, base, amount, speckle=None, speckle_rate=0.0):
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            col = jitter(rng, base, amount)
            if speckle and rng.random() < speckle_rate:
                col = jitter(rng, speckle, amount)
            c.set(x, y, col)
    return c


def side_distance(x, y, side):
    return {UP: y, DOWN: 31 - y, LEFT: x, RIGHT: 31 - x}[side]


def open_sides(mask):
    return [s for s in (UP, RIGHT, DOWN, LEFT) if mask & s]


def closed_sides(mask):
    return [s for s in (UP, RIGHT, DOWN, LEFT) if not mask & s]


def water(mask, variant, deep):
    rng = random.Random(("water", deep, mask, variant).__repr__())
    base = (22, 58, 150) if deep else (52, 118, 196)
    c = textured(rng, base, 6)
    # wave marks
    for _ in range(5 if deep else 3):
        x, y = rng.randint(2, 26), rng.randint(2, 28)
        light = (90, 140, 215) if deep else (130, 180, 230)
        c.line(x, y, x + 2, y - 1, light)
        c.line(x + 2, y - 1, x + 4, y, light)
    for y in range(32):
        for x in range(32):
            d = min([side_distance(x, y, s) for s in open_sides(mask)] or [99])
            edge = 4 + ((x * 7 + y * 13 + variant) % 3 == 0)
            if d < edge:
                c.set(x, y, jitter(rng, (214, 196, 128), 8))      # beach
            elif d < edge + 3:
                c.set(x, y, jitter(rng, (96, 160, 210), 6))       # surf
    return c


LAND_BASE = {
    "C": ((92, 164, 60), 10),
    "K": ((150, 146, 140), 10),
    "M": ((128, 104, 76), 10),
    "h": ((136, 150, 66), 10),
    "N": ((220, 228, 232), 6),
    "D": ((218, 192, 118), 8),
    "f": ((62, 124, 46), 10),
    "P": ((92, 164, 60), 10),
    "r": ((92, 164, 60), 10),
}


def feature_allowed(x, y, mask, margin):
    """Features keep away from sides that do not join the same kind."""
    return all(side_distance(x, y, s) >= margin for s in closed_sides(mask))


def land(letter, mask, variant):
    rng = random.Random(("land", letter, mask, variant).__repr__())
    base, amount = LAND_BASE[letter]
    c = textured(rng, base, amount)
    if letter == "C":
        for _ in range(18):
            x, y = rng.randint(1, 30), rng.randint(1, 30)
            c.set(x, y, (140, 196, 90))
            c.set(x, y - 1, (70, 130, 44))
    elif letter == "D":
        for y0 in range(4 + variant * 3, 32, 9):
            for x in range(32):
                y = y0 + (2 if (x // 5) % 2 else 0)
                c.set(x, y, (196, 168, 96))
        for _ in range(4):
            x, y = rng.randint(3, 28), rng.randint(3, 28)
            c.rect(x, y, x, y + 2, (96, 120, 60))
    elif letter == "N":
        for _ in range(20):
            x, y = rng.randint(0, 31), rng.randint(0, 31)
            c.set(x, y, (176, 196, 210))
        for _ in range(3):
            x, y = rng.randint(3, 27), rng.randint(3, 27)
            c.line(x, y, x + 4, y, (150, 170, 186))
    elif letter == "f":
        spots = [(x, y) for y in range(4, 30, 6) for x in range(3 + (y // 6 % 2) * 3, 30, 6)]
        for x, y in spots:
            x += rng.randint(-1, 1)
            if not feature_allowed(x, y, mask, 3):
                continue
            c.poly([(x, y - 4), (x + 3, y + 2), (x - 3, y + 2)], (24, 84, 30))
            c.poly([(x, y - 3), (x + 2, y + 1), (x - 1, y + 1)], (40, 110, 40))
            c.set(x, y + 3, (80, 56, 30))
    elif letter in "hMK":
        peaks = {"h": [(9, 20), (22, 14)], "M": [(8, 22), (20, 18), (15, 10)], "K": [(10, 22), (21, 20), (16, 12)]}[letter]
        size = {"h": 6, "M": 8, "K": 9}[letter]
        dark = {"h": (96, 112, 48), "M": (88, 68, 50), "K": (100, 98, 96)}[letter]
        light = {"h": (168, 180, 90), "M": (170, 146, 112), "K": (236, 240, 244)}[letter]
        for px, py in peaks:
            px += variant * 2 - 1
            if not feature_allowed(px, py - size // 2, mask, 4):
                continue
            if letter == "h":
                for dx in range(-size, size + 1):
                    h = int((size * size - dx * dx) ** 0.5 * 0.6)
                    c.rect(px + dx, py - h, px + dx, py, dark if dx > 0 else light)
            else:
                c.poly([(px, py - size - 2), (px + size, py + 2), (px - size, py + 2)], dark)
                c.poly([(px, py - size - 2), (px, py + 2), (px - size, py + 2)], light if letter == "M" else (180, 178, 176))
                cap = size // 2 if letter == "K" else 2
                c.poly([(px, py - size - 2), (px + cap, py - size - 2 + cap * 2), (px - cap, py - size - 2 + cap * 2)], (248, 248, 250))
    elif letter in "rP":
        water_col = (56, 120, 210) if letter == "r" else (120, 176, 226)
        bank = (70, 130, 50)
        half = 3 if letter == "r" else 4
        sides = open_sides(mask)
        def channel(x0, y0, x1, y1):
            c.line(x0, y0, x1, y1, bank, half * 2 + 3)
            c.line(x0, y0, x1, y1, water_col, half * 2)
        ends = {UP: (16, -1), DOWN: (16, 32), LEFT: (-1, 16), RIGHT: (32, 16)}
        if not sides:
            c.disc(16, 16, 6, bank)
            c.disc(16, 16, 5, water_col)
        for s in sides:
            ex, ey = ends[s]
            channel(16, 16, ex, ey)
        if sides:
            c.disc(16, 16, half + 0.5, water_col)
        if letter == "P":
            for _ in range(14):
                x, y = rng.randint(6, 25), rng.randint(6, 25)
                if c.get(x, y) == water_col:
                    c.set(x, y, (236, 244, 250))
        else:
            for _ in range(4):
                x, y = rng.randint(6, 25), rng.randint(6, 25)
                if c.get(x, y) == water_col:
                    c.set(x, y, (110, 170, 236))
    return c


def land_strip(letter):
    return strip([land(letter, o & ~1, o & 1) for o in range(32)])


def water_strip(deep):
    return strip([water(o & ~1, o & 1, deep) for o in range(32)])


# Edge offsets: which side faces the map and whether the map square there is water.
EDGE_TOP = {1: True, 2: True, 9: True, 10: True, 13: True, 5: False, 6: False}
EDGE_BOTTOM = {3: True, 4: True, 11: True, 12: True, 14: True, 7: False, 8: False}
EDGE_LEFT = {16: True, 17: True, 24: True, 25: True, 28: True, 20: False, 21: False}
EDGE_RIGHT = {18: True, 19: True, 26: True, 27: True, 29: True, 22: False, 23: False}


def edge(offset):
    rng = random.Random(("edge", offset).__repr__())
    c = textured(rng, (46, 44, 50), 5)
    for k in range(-32, 32, 6):           # diagonal hatching
        c.line(k, 0, k + 32, 32, (30, 28, 34))
    for table, side in ((EDGE_TOP, DOWN), (EDGE_BOTTOM, UP), (EDGE_LEFT, RIGHT), (EDGE_RIGHT, LEFT)):
        if offset in table:
            rim = (70, 110, 170) if table[offset] else (90, 130, 70)
            for y in range(32):
                for x in range(32):
                    d = side_distance(x, y, side)
                    if d < 3:
                        c.set(x, y, rim)
                    elif d == 3:
                        c.set(x, y, (20, 20, 24))
    return c


def edge_strip():
    return strip([edge(o) for o in range(30)])


def unexplored(bits):
    """0: the plain unexplored square; 1..15: dark fringes toward unknown
    neighbours (1 north, 2 east, 4 south, 8 west) on white, the transparent colour."""
    rng = random.Random(("blank", bits).__repr__())
    if bits == 0:
        c = textured(rng, (12, 12, 16), 4)
        for _ in range(6):
            x, y = rng.randint(0, 31), rng.randint(0, 31)
            c.set(x, y, (34, 34, 44))
        return c
    c = Canvas(32, 32, WHITE)
    sides = {1: UP, 2: RIGHT, 4: DOWN, 8: LEFT}
    for bit, side in sides.items():
        if not bits & bit:
            continue
        for y in range(32):
            for x in range(32):
                d = side_distance(x, y, side)
                if d < 3 or (d < 6 and (x + y) % 2 == 0) or (d < 8 and (x * 3 + y) % 5 == 0):
                    c.set(x, y, (12, 12, 16))
    return c


def unexplored_strip():
    return strip([unexplored(b) for b in range(16)])


def terrain_pictures():
    """File name -> canvas for the terrain database folder."""
    return {
        "deep_sea.bmp": water_strip(True),
        "shallows.bmp": water_strip(False),
        "plains.bmp": land_strip("C"),
        "peaks.bmp": land_strip("K"),
        "mountains.bmp": land_strip("M"),
        "hills.bmp": land_strip("h"),
        "tundra.bmp": land_strip("N"),
        "desert.bmp": land_strip("D"),
        "forest.bmp": land_strip("f"),
        "rapids.bmp": land_strip("P"),
        "river.bmp": land_strip("r"),
        "edge.bmp": edge_strip(),
        "unknown.bmp": unexplored_strip(),
    }
