"""Unit icons: a counter in the owner's primary colour with a silhouette and the
type letters in the owner's secondary colour, on the transparent key colour."""

from canvas import Canvas, KEY_CLEAR, KEY_PRIMARY, KEY_SECONDARY, text3, text3_width

P = KEY_PRIMARY
S = KEY_SECONDARY


def counter(shape="square"):
    c = Canvas(32, 32, KEY_CLEAR)
    if shape == "round":
        c.disc(15.5, 15.5, 14.5, S)
        c.disc(15.5, 15.5, 13.2, P)
    elif shape == "diamond":
        c.poly([(16, 0), (32, 16), (16, 32), (0, 16)], S)
        c.poly([(16, 2), (30, 16), (16, 30), (2, 16)], P)
    else:
        c.rect(2, 2, 29, 29, S)
        c.rect(3, 3, 28, 28, P)
        for x, y in ((2, 2), (29, 2), (2, 29), (29, 29)):
            c.set(x, y, KEY_CLEAR)
    return c


def label(c, text, y=23):
    w = text3_width(text)
    text3(c, 16 - w // 2, y, text, S)


# Silhouettes, drawn in the upper part of the counter (y 5 .. 21).

def soldier(c):
    c.disc(14, 7, 2.6, S)
    c.rect(12, 10, 16, 16, S)
    c.rect(12, 16, 13, 21, S)
    c.rect(15, 16, 16, 21, S)
    c.line(10, 11, 20, 5, S, 2)   # rifle over the shoulder
    c.rect(17, 11, 19, 12, S)


def tank(c, big=True):
    c.rect(6, 15, 25, 19, S)                 # tracks
    for x in range(8, 25, 4):
        c.set(x, 17, P)
    c.poly([(7, 15), (24, 15), (22, 11), (9, 11)], S)
    if big:
        c.rect(12, 8, 18, 11, S)             # turret
        c.line(18, 9, 27, 9, S, 2)           # gun


def armored_car(c):
    c.poly([(6, 16), (25, 16), (23, 11), (10, 11)], S)
    c.rect(13, 8, 18, 11, S)
    c.line(18, 9, 25, 8, S, 1)
    for x in (10, 16, 22):
        c.disc(x, 18, 2.4, S)
        c.set(x, 18, P)


def artillery(c):
    c.line(8, 17, 26, 6, S, 3)
    c.poly([(6, 19), (18, 19), (14, 13)], S)
    c.disc(11, 18, 3.3, S)
    c.disc(11, 18, 1.2, P)
    c.line(4, 20, 12, 18, S, 2)


def anti_air(c):
    c.rect(7, 15, 24, 19, S)
    c.disc(15.5, 14, 3.5, S)
    c.line(14, 13, 20, 4, S, 2)
    c.line(17, 14, 24, 6, S, 2)


def engineer(c):
    c.line(8, 20, 20, 8, S, 2)          # spade handle
    c.poly([(18, 6), (24, 4), (26, 10), (22, 12)], S)
    c.line(8, 8, 22, 20, S, 2)          # pick
    c.poly([(6, 10), (9, 5), (12, 6), (9, 11)], S)


def star(c, cx, cy, r_out, r_in, col):
    import math
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.poly(pts, col)


def general(c):
    star(c, 9, 12, 6, 2.5, S)
    star(c, 22, 12, 6, 2.5, S)


def flag(c):
    c.rect(13, 5, 14, 19, S)
    c.poly([(15, 6), (24, 9), (15, 12)], S)
    c.poly([(16, 8), (21, 9), (16, 10)], P)
    c.rect(10, 18, 17, 19, S)


def prospector(c):
    c.line(7, 19, 19, 7, S, 2)
    c.poly([(14, 5), (24, 8), (22, 10), (15, 7)], S)
    c.poly([(18, 14), (24, 12), (27, 17), (21, 20)], S)   # nugget
    c.set(22, 16, P)


def truck(c):
    c.rect(5, 10, 18, 17, S)
    c.poly([(19, 12), (24, 12), (27, 15), (27, 17), (19, 17)], S)
    c.rect(21, 13, 23, 14, P)
    for x in (9, 15, 23):
        c.disc(x, 18.5, 2.3, S)
        c.set(x, 18, P)


def hull(c, x0, x1, y, depth):
    c.poly([(x0, y), (x1, y), (x1 - 3, y + depth), (x0 + 2, y + depth)], S)


def transport(c):
    hull(c, 4, 28, 14, 5)
    c.rect(8, 8, 20, 13, S)
    for x in range(10, 19, 3):
        c.rect(x, 10, x + 1, 11, P)
    c.rect(21, 10, 23, 13, S)


def destroyer(c):
    hull(c, 4, 28, 15, 4)
    c.rect(13, 11, 18, 14, S)
    c.rect(15, 8, 16, 11, S)
    c.line(19, 13, 25, 12, S, 1)


def cruiser(c):
    hull(c, 3, 29, 14, 5)
    c.rect(12, 9, 19, 13, S)
    c.rect(15, 6, 16, 9, S)
    c.rect(6, 11, 9, 13, S)
    c.line(9, 11, 13, 10, S)
    c.rect(22, 11, 25, 13, S)
    c.line(25, 11, 28, 10, S)


def battleship(c):
    hull(c, 2, 30, 14, 6)
    c.rect(12, 7, 19, 13, S)
    c.rect(15, 4, 16, 7, S)
    for x0 in (4, 8, 22):
        c.rect(x0, 10, x0 + 3, 13, S)
    c.line(3, 10, 6, 10, S)
    c.line(25, 10, 29, 9, S)


def patrol_boat(c):
    c.poly([(8, 14), (26, 14), (22, 19), (10, 19)], S)
    c.rect(13, 10, 18, 13, S)
    c.line(19, 11, 23, 10, S)


def carrier(c):
    c.poly([(2, 12), (30, 12), (27, 19), (5, 19)], S)
    c.rect(21, 7, 24, 11, S)
    for x in range(5, 20, 4):
        c.rect(x, 13, x + 1, 13, P)
    # a small aircraft on the deck
    c.line(8, 9, 14, 9, S)
    c.line(11, 7, 11, 11, S)


def submarine(c, submerged=False):
    c.poly([(4, 15), (8, 12), (24, 12), (28, 15), (24, 18), (8, 18)], S)
    c.rect(13, 8, 17, 12, S)
    c.rect(15, 5, 15, 8, S)
    if submerged:
        for x in range(6, 24, 6):      # the water line above it
            c.line(x, 7, x + 2, 5, S)
            c.line(x + 2, 5, x + 4, 7, S)
        c.rect(15, 5, 15, 8, P)


def jet(c, wide=False):
    c.poly([(16, 3), (18, 8), (18, 20), (14, 20), (14, 8)], S)     # fuselage
    if wide:
        c.poly([(16, 9), (30, 15), (30, 17), (16, 14), (2, 17), (2, 15)], S)
        for x in (7, 25):
            c.rect(x, 14, x + 1, 18, S)
    else:
        c.poly([(16, 8), (28, 17), (16, 15), (4, 17)], S)
    c.poly([(16, 17), (21, 21), (11, 21)], S)


def cargo_plane(c):
    c.poly([(13, 3), (19, 3), (20, 20), (12, 20)], S)
    c.poly([(16, 8), (30, 12), (30, 14), (16, 13), (2, 14), (2, 12)], S)
    c.poly([(16, 17), (22, 21), (10, 21)], S)
    c.rect(15, 5, 17, 6, P)


def satellite(c):
    c.rect(13, 9, 18, 15, S)
    c.rect(5, 10, 11, 14, S)
    c.rect(20, 10, 26, 14, S)
    for x in (7, 9, 22, 24):
        c.rect(x, 11, x, 13, P)
    c.line(15, 9, 15, 5, S)
    c.disc(15, 5, 1.5, S)


def rocket(c, nuclear=False):
    c.poly([(16, 2), (19, 7), (19, 18), (13, 18), (13, 7)], S)
    c.poly([(13, 13), (9, 20), (13, 18)], S)
    c.poly([(19, 13), (23, 20), (19, 18)], S)
    if nuclear:
        c.disc(16, 11, 2.6, P)
        c.disc(16, 11, 1.0, S)
    else:
        c.rect(15, 8, 17, 9, P)


def city(c, spaceport=False, run_down=False):
    heights = [10, 6, 12, 8, 5] if not run_down else [14, 11, 15, 13, 12]
    x = 4
    for i, top in enumerate(heights):
        w = 4 if i % 2 == 0 else 5
        c.rect(x, top, x + w - 1, 20, S)
        if not run_down:
            for wy in range(top + 2, 19, 3):
                c.set(x + 1, wy, P)
        else:
            c.set(x + w - 1, top, P)       # broken roof lines
            c.set(x, top + 1, P)
        x += w + 1
    if spaceport:
        c.rect(26, 4, 27, 20, S)            # launch tower
        c.poly([(22, 7), (24, 4), (25, 7), (25, 18), (22, 18)], S)


def loaded_mark(c):
    """Carriers with cargo: a small filled box in the top-right corner."""
    c.rect(22, 3, 28, 8, S)
    c.rect(24, 5, 26, 6, P)


DRAWINGS = {
    "CI": ("square", lambda c: city(c)),
    "SP": ("square", lambda c: city(c, spaceport=True)),
    "IN": ("square", soldier),
    "AR": ("square", lambda c: tank(c, True)),
    "LA": ("square", armored_car),
    "HA": ("square", artillery),
    "AA": ("square", anti_air),
    "EN": ("square", engineer),
    "GN": ("square", general),
    "FG": ("diamond", flag),
    "PR": ("square", prospector),
    "SU": ("square", truck),
    "TR": ("round", transport),
    "DD": ("round", destroyer),
    "CR": ("round", cruiser),
    "BB": ("round", battleship),
    "PB": ("round", patrol_boat),
    "CV": ("round", carrier),
    "SB": ("round", submarine),
    "SS": ("round", lambda c: submarine(c, True)),
    "FI": ("round", jet),
    "BO": ("round", lambda c: jet(c, True)),
    "AT": ("round", cargo_plane),
    "SA": ("diamond", satellite),
    "RK": ("diamond", rocket),
    "NK": ("diamond", lambda c: rocket(c, True)),
}

# Types with a carried-cargo picture, and the cities' run-down pictures.
LOADED = ["CI", "SP", "IN", "AR", "LA", "TR", "CV", "AT"]
RUN_DOWN = {"CI": lambda c: city(c, run_down=True), "SP": lambda c: city(c, spaceport=True, run_down=True)}


def icon(type_id, loaded=False, run_down=False):
    shape, draw = DRAWINGS[type_id]
    c = counter(shape)
    (RUN_DOWN[type_id] if run_down else draw)(c)
    label(c, type_id, 21 if shape == "diamond" else 23)
    if loaded:
        loaded_mark(c)
    return c


def unit_pictures():
    """File name -> canvas for the unit database folder."""
    out = {}
    for type_id in DRAWINGS:
        out[type_id + ".bmp"] = icon(type_id)
    for type_id in LOADED:
        out[type_id + "_ld.bmp"] = icon(type_id, loaded=True)
    for type_id in RUN_DOWN:
        out[type_id + "_e60.bmp"] = icon(type_id, run_down=True)
    return out
