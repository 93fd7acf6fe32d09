"""Map overlays, markers, animation strips, cursors, buttons and the title picture.
Overlays and markers are drawn on RGB(1, 1, 1), their transparent colour; the
explosion and firing strips on white, theirs; the nuclear strip on RGB(1, 1, 1).
Cursors have no transparent colour."""

import math
import random

from canvas import Canvas, KEY_SECONDARY, WHITE, strip, text3, text3_width

CLEAR = KEY_SECONDARY   # transparent colour of overlays
INK = (20, 20, 24)      # dark that is not a key colour
GOLD = (236, 196, 40)
RED = (210, 40, 36)


def overlay():
    return Canvas(32, 32, CLEAR)


def star(c, cx, cy, r_out, r_in, col):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.poly(pts, col)


def important():
    c = overlay()
    star(c, 6, 6, 5.5, 2.4, INK)
    star(c, 6, 6, 4.2, 1.8, GOLD)
    return c


def capital():
    c = overlay()
    c.poly([(19, 9), (20, 2), (23, 6), (25.5, 1), (28, 6), (31, 2), (32, 9)], INK)
    c.poly([(20, 8), (21, 4), (23, 7), (25.5, 3), (28, 7), (30, 4), (31, 8)], GOLD)
    return c


def resource():
    c = overlay()
    for cx, cy in ((8, 24), (14, 27), (11, 20)):
        c.poly([(cx, cy - 4), (cx + 3, cy), (cx, cy + 3), (cx - 3, cy)], INK)
        c.poly([(cx, cy - 3), (cx + 2, cy), (cx, cy + 2), (cx - 2, cy)], (90, 220, 230))
    return c


def mine():
    c = overlay()
    for a in range(8):
        ang = a * math.pi / 4
        c.line(24, 24, 24 + 6 * math.cos(ang), 24 + 6 * math.sin(ang), INK, 2)
    c.disc(24, 24, 4, INK)
    c.disc(23, 23, 1.2, RED)
    return c


def koth():
    c = overlay()
    c.frame(0, 0, 31, 31, (236, 120, 30), 2)
    for i in range(0, 32, 8):
        c.rect(i, 0, i + 3, 1, GOLD)
        c.rect(i + 4, 30, i + 7, 31, GOLD)
    return c


def ctf():
    c = overlay()
    c.rect(22, 4, 23, 20, INK)
    c.poly([(24, 4), (31, 7), (24, 11)], RED)
    c.rect(19, 19, 26, 20, INK)
    return c


def wasteland():
    c = overlay()
    rng = random.Random("waste")
    for _ in range(140):
        x, y = rng.randint(0, 31), rng.randint(0, 31)
        c.set(x, y, rng.choice([(70, 60, 50), (40, 36, 32), (96, 84, 70)]))
    for _ in range(6):
        x, y = rng.randint(2, 28), rng.randint(2, 28)
        c.line(x, y, x + rng.randint(-6, 6), y + rng.randint(-6, 6), (30, 26, 22))
    return c


def road_strip():
    """13 pieces: links toward directions 0..7 (0 north, clockwise), the centre,
    then the corner pieces north-west, south-west, south-east, north-east."""
    col, rim = (156, 116, 66), (96, 70, 40)
    ends = [(16, -1), (32, -1), (32, 16), (32, 32), (16, 32), (-1, 32), (-1, 16), (-1, -1)]
    frames = []
    for d in range(8):
        c = overlay()
        ex, ey = ends[d]
        c.line(16, 16, ex, ey, rim, 7)
        c.line(16, 16, ex, ey, col, 5)
        frames.append(c)
    centre = overlay()
    centre.disc(16, 16, 4.5, rim)
    centre.disc(16, 16, 3.5, col)
    frames.append(centre)
    corners = [((16, -1), (-1, 16)), ((-1, 16), (16, 32)), ((16, 32), (32, 16)), ((32, 16), (16, -1))]
    for (ax, ay), (bx, by) in corners:
        c = overlay()
        c.line(ax, ay, bx, by, rim, 7)
        c.line(ax, ay, bx, by, col, 5)
        frames.append(c)
    return strip(frames)


def indicator(vertical):
    c = Canvas(32, 32, (40, 40, 48))
    if vertical:
        c.poly([(16, 3), (25, 13), (7, 13)], (230, 230, 230))
        c.poly([(16, 29), (25, 19), (7, 19)], (230, 230, 230))
    else:
        c.poly([(3, 16), (13, 7), (13, 25)], (230, 230, 230))
        c.poly([(29, 16), (19, 7), (19, 25)], (230, 230, 230))
    return c


def no_sign(symbol):
    c = Canvas(32, 32, (128, 128, 128))
    symbol(c)
    c.ring(16, 16, 13, RED, 3)
    c.line(7, 7, 25, 25, RED, 3)
    return c


def gear(c):
    for a in range(8):
        ang = a * math.pi / 4
        c.line(16, 16, 16 + 10 * math.cos(ang), 16 + 10 * math.sin(ang), INK, 4)
    c.disc(16, 16, 7, INK)
    c.disc(16, 16, 3, (128, 128, 128))


def hammer(c):
    c.line(10, 24, 20, 12, INK, 3)
    c.poly([(15, 9), (22, 6), (26, 12), (20, 15)], INK)


# Weather icons, laid over a square through RGB(1, 1, 1).

def cloud(c, cx, cy, col):
    for dx, dy, r in ((-6, 1, 5), (0, -2, 6), (6, 1, 5), (0, 3, 5)):
        c.disc(cx + dx, cy + dy, r, col)


def weather(kind):
    c = overlay()
    if kind == "fog":
        for y in range(4, 30, 4):
            for x in range(2, 30):
                if (x + y // 4) % 3:
                    c.set(x, y, (200, 200, 206))
    elif kind == "clouds":
        cloud(c, 12, 12, (236, 236, 240))
        cloud(c, 21, 20, (210, 210, 218))
    elif kind == "rain":
        cloud(c, 16, 10, (160, 164, 176))
        for x in range(8, 26, 4):
            c.line(x, 18, x - 2, 26, (70, 120, 230), 2)
    elif kind == "storm":
        cloud(c, 16, 10, (90, 90, 104))
        c.poly([(17, 14), (11, 23), (16, 23), (13, 31), (22, 20), (17, 20), (20, 14)], (250, 230, 60))
    elif kind == "flares":
        for a in range(12):
            ang = a * math.pi / 6
            c.line(16, 16, 16 + 14 * math.cos(ang), 16 + 14 * math.sin(ang), (250, 120, 30), 2)
        c.disc(16, 16, 7, (250, 200, 60))
        c.disc(16, 16, 4, (250, 110, 30))
    elif kind == "sun":
        for a in range(8):
            ang = a * math.pi / 4
            c.line(16 + 9 * math.cos(ang), 16 + 9 * math.sin(ang), 16 + 14 * math.cos(ang),
                   16 + 14 * math.sin(ang), (250, 210, 40), 2)
        c.disc(16, 16, 7, (252, 220, 60))
    return c


def fireball(step, frames, background, flash=False):
    c = Canvas(32, 32, background)
    t = (step + 1) / frames
    if flash:
        r = 4 + 10 * math.sin(t * math.pi)
        for a in range(6):
            ang = a * math.pi / 3 + step * 0.4
            c.line(16, 16, 16 + r * 1.3 * math.cos(ang), 16 + r * 1.3 * math.sin(ang), (252, 200, 60), 2)
        c.disc(16, 16, r * 0.6, (252, 236, 120))
        return c
    r = 3 + 12 * t
    fade = 1.0 - 0.6 * t
    for ring, col in ((1.0, (200, 60, 20)), (0.75, (240, 140, 30)), (0.45, (252, 230, 120))):
        if step >= frames - 1 and ring < 1.0:
            col = (120, 110, 104)          # the last frame is smoke
        c.disc(16, 16, r * ring, tuple(int(v * fade + 40 * (1 - fade)) for v in col))
    return c


def explosion_strip():
    return strip([fireball(i, 6, WHITE) for i in range(6)])


def firing_strip():
    return strip([fireball(i, 6, WHITE, flash=True) for i in range(6)])


def nuke_strip():
    frames = []
    for i in range(13):
        c = Canvas(96, 96, CLEAR)
        t = (i + 1) / 13
        if i < 3:
            c.disc(48, 80, 6 + 14 * t * 3, (252, 248, 200))
        else:
            stem_top = 80 - int(50 * t)
            c.rect(42, stem_top, 54, 88, (200, 110, 50))
            cap_r = 10 + 26 * t
            c.disc(48, stem_top, cap_r, (220, 90, 30))
            c.disc(48, stem_top - cap_r * 0.2, cap_r * 0.7, (244, 170, 60))
            c.disc(48, 88, 10 + 30 * t, (150, 90, 60))
            c.rect(0, 89, 95, 95, CLEAR)
            if i > 9:
                for p in range(len(c.px)):
                    r, g, b = c.px[p]
                    if (r, g, b) != CLEAR:
                        c.px[p] = [max(2, (r + 100) // 2), max(2, (g + 96) // 2), max(2, (b + 96) // 2)]
        frames.append(c)
    return strip(frames)


def cursor(active):
    """The map view stretches a cursor image over the whole square without a mask,
    so nothing of it is transparent: a bright frame with a dark rim on a neutral
    grey. The blink shows the terrain in between."""
    col = (252, 236, 40) if active else (60, 220, 230)
    c = Canvas(32, 32, (120, 120, 128))
    c.frame(0, 0, 31, 31, INK)
    c.frame(1, 1, 30, 30, col, 2)
    if active:
        # Heavier corners on the own turn.
        for x0, y0, dx, dy in ((3, 3, 1, 1), (28, 3, -1, 1), (3, 28, 1, -1), (28, 28, -1, -1)):
            for k in range(7):
                c.set(x0 + dx * k, y0, col)
                c.set(x0, y0 + dy * k, col)
    else:
        c.rect(15, 9, 16, 22, col)
        c.rect(9, 15, 22, 16, col)
    return c


def button(symbol, disabled=False, size=32):
    face = (176, 176, 184) if not disabled else (150, 150, 150)
    ink = INK if not disabled else (110, 110, 110)
    c = Canvas(size, size, face)
    c.rect(0, 0, size - 1, 0, (236, 236, 240))
    c.rect(0, 0, 0, size - 1, (236, 236, 240))
    c.rect(0, size - 1, size - 1, size - 1, (80, 80, 88))
    c.rect(size - 1, 0, size - 1, size - 1, (80, 80, 88))
    symbol(c, ink)
    return c


def lettered(text):
    def draw(c, ink):
        scale = 3 if len(text) <= 2 else 2
        w = text3_width(text, scale)
        text3(c, (c.w - w) // 2, (c.h - 5 * scale) // 2, text, ink, scale)
    return draw


def arrow(direction):
    def draw(c, ink):
        pts = {"up": [(16, 6), (26, 18), (20, 18), (20, 26), (12, 26), (12, 18), (6, 18)],
               "down": [(16, 26), (26, 14), (20, 14), (20, 6), (12, 6), (12, 14), (6, 14)],
               "right": [(26, 16), (14, 6), (14, 12), (6, 12), (6, 20), (14, 20), (14, 26)]}[direction]
        c.poly(pts, ink)
    return draw


def action_button(text):
    """Twice as wide as high: the enabled face, then the disabled one."""
    return strip([button(lettered(text)), button(lettered(text), disabled=True)])


SIDE_ACTIONS = {
    "clear_orders": "CLR", "wait": "W", "ignore": "IG", "continue": "GO", "sentry": "S",
    "disband": "DSB", "home": "HM", "explore": "EX", "dig_in": "DI", "sleep": "Z", "rest": "RS",
    "range_fire": "RF", "load": "LD", "load_nodef": "LDN", "unload": "UL", "load_full": "LF",
    "load_full_nodef": "LFN", "unload_empty": "ULE", "drop": "DR", "pickup": "PU",
    "suspend": "SUS", "morph": "CH", "mine": "MN", "exploit": "XP", "detonate": "DET",
    "wake": "WK", "production": "PRD", "construction": "CON", "supply_prod": "SP",
    "supply_drain": "SD", "repair": "REP", "unload_post": "ULP", "takeoff": "TO", "land": "LND",
    "build_road": "RD", "destroy_road": "XRD", "rise": "UP", "dive": "DV", "launch": "LCH",
    "reenter": "RE",
}

SIDE_COMMANDS = {
    "cmd_one_before": lettered("+B"), "cmd_one_after": lettered("+A"), "cmd_replace": lettered("R"),
    "cmd_up": arrow("up"), "cmd_down": arrow("down"), "cmd_delete": lettered("X"),
}


def announcement(kind):
    """Status overlays on unit icons, each in its own corner or edge."""
    c = overlay()
    if kind == "digin":
        c.rect(2, 26, 29, 29, (150, 120, 70))
        for x in range(2, 30, 5):
            c.rect(x, 26, x, 29, INK)
    elif kind in ("sentry", "sleep", "land", "reenter"):
        text = {"sentry": "S", "sleep": "Z", "land": "L", "reenter": "R"}[kind]
        c.rect(0, 0, 7, 8, INK)
        text3(c, 2, 2, text, (250, 250, 120) if kind != "reenter" else (120, 220, 250))
    elif kind.startswith("old_"):
        text = kind[4:].upper().replace("P", "+")
        w = text3_width(text)
        c.rect(0, 0, w + 3, 8, (80, 80, 90))
        text3(c, 2, 2, text, (230, 230, 230))
    elif kind == "moved":
        c.line(24, 5, 26, 8, (60, 200, 60), 2)
        c.line(26, 8, 31, 1, (60, 200, 60), 2)
    elif kind == "crip":
        c.line(24, 24, 30, 30, RED, 2)
        c.line(30, 24, 24, 30, RED, 2)
    elif kind.startswith("ready"):
        level = int(kind[5:])
        for i in range(5):
            col = (60, 210, 60) if i < level else (90, 90, 90)
            c.rect(27, 28 - i * 5, 30, 31 - i * 5, col)
    return c


# Tab looks: background, frame, letter and frame width.
TAB_DISABLED = ((178, 178, 182), (132, 132, 138), (138, 138, 144), 1)
TAB_ENABLED = ((150, 150, 160), (80, 80, 88), INK, 1)
TAB_CURRENT = ((240, 226, 150), (40, 40, 120), (20, 20, 110), 2)


def tab_strip(count, width, height, texts, looks=(TAB_ENABLED,), scale=1):
    """One frame per tab for each look in turn: all tabs in the first look, then the next."""
    frames = []
    for fill, edge, ink, edge_width in looks:
        for i in range(count):
            c = Canvas(width, height, fill)
            c.frame(0, 0, width - 1, height - 1, edge, edge_width)
            y = 4
            for ch in texts[i]:           # letters stacked down the tab
                text3(c, (width - 3 * scale) // 2, y, ch, ink, scale)
                y += 7 * scale
            frames.append(c)
    return strip(frames)


def tree_strip():
    frames = []
    for i in range(5):
        c = Canvas(16, 16, WHITE)
        if i == 0:
            c.rect(2, 4, 13, 12, (220, 190, 80))
            c.rect(2, 3, 7, 4, (200, 170, 60))
        elif i in (1, 2):
            c.frame(3, 3, 12, 12, INK)
            if i == 2:
                c.line(5, 8, 7, 10, (30, 150, 30), 2)
                c.line(7, 10, 11, 5, (30, 150, 30), 2)
        else:
            c.ring(8, 8, 5, INK, 1.2)
            if i == 4:
                c.disc(8, 8, 2.5, (30, 150, 30))
        frames.append(c)
    return strip(frames)


def sound_button(kind):
    def draw(c, ink):
        if kind == "arrow":
            c.poly([(10, 6), (24, 16), (10, 26)], ink)
        elif kind == "square":
            c.rect(9, 9, 22, 22, ink)
        else:
            c.ring(16, 16, 9, ink, 3)
            c.poly([(16, 3), (22, 7), (16, 11)], ink)
    return button(draw)


def base_picture(kind):
    colours = {"usec": (90, 90, 150), "upri": (150, 90, 90), "utrans": (90, 150, 90), "extra": (140, 140, 90)}
    c = Canvas(32, 32, colours[kind])
    c.frame(0, 0, 31, 31, INK)
    return c


def title():
    """The title picture: a stylised coast at dusk with the game's name."""
    w, h = 640, 400
    c = Canvas(w, h)
    for y in range(h):
        t = y / h
        sky = (int(30 + 170 * t), int(24 + 80 * t), int(70 + 40 * t)) if y < 250 else None
        for x in range(w):
            if sky:
                c.px[y * w + x] = list(sky)
            else:
                c.px[y * w + x] = [20, 50 + (x * 7 + y * 3) % 11, 110 + (x + y) % 9]
    c.disc(470, 230, 44, (250, 200, 110))
    c.rect(0, 250, w - 1, h - 1, (22, 56, 118))
    rng = random.Random("title")
    for _ in range(60):
        x, y = rng.randint(0, w - 20), rng.randint(256, h - 4)
        c.line(x, y, x + rng.randint(6, 18), y, (70, 110, 170))
    # headlands
    c.poly([(0, 250), (60, 190), (130, 205), (200, 250)], (34, 60, 40))
    c.poly([(520, 250), (580, 200), (640, 185), (640, 250)], (30, 52, 36))
    # a ship's silhouette
    c.poly([(280, 262), (400, 262), (388, 276), (292, 276)], (14, 14, 18))
    c.rect(320, 246, 352, 261, (14, 14, 18))
    c.rect(334, 232, 338, 246, (14, 14, 18))
    name = "QUORVALE"
    scale = 10
    tw = text3_width(name, scale)
    text3(c, (w - tw) // 2 + 4, 64, name, (20, 16, 30), scale)
    text3(c, (w - tw) // 2, 60, name, (240, 226, 180), scale)
    return c


def bitmap_pictures():
    """Path below Data (with "/") -> canvas, for every image the settings name."""
    out = {
        "bitmaps/builtins/horz_ind.bmp": indicator(False),
        "bitmaps/builtins/vert_ind.bmp": indicator(True),
        "bitmaps/info/no_prod.bmp": no_sign(gear),
        "bitmaps/info/no_const.bmp": no_sign(hammer),
        "bitmaps/map/important.bmp": important(),
        "bitmaps/map/capital.bmp": capital(),
        "bitmaps/map/resource.bmp": resource(),
        "bitmaps/map/road.bmp": road_strip(),
        "bitmaps/map/mine.bmp": mine(),
        "bitmaps/map/koth.bmp": koth(),
        "bitmaps/map/ctf.bmp": ctf(),
        "bitmaps/map/wasteland.bmp": wasteland(),
        "bitmaps/explode/Explode.bmp": explosion_strip(),
        "bitmaps/explode/Firing.bmp": firing_strip(),
        "bitmaps/explode/nuke.bmp": nuke_strip(),
        "bitmaps/titles/Title4.bmp": title(),
        "bitmaps/cursor/active.bmp": cursor(True),
        "bitmaps/cursor/survey.bmp": cursor(False),
        "bitmaps/tabs/infotab.bmp": tab_strip(9, 12, 48, ["T", "W", "L", "U", "O", "P", "C", "R", "A"],
                                              (TAB_DISABLED, TAB_ENABLED, TAB_CURRENT), 2),
        "bitmaps/tabs/edittab.bmp": tab_strip(4, 12, 48, ["T", "U", "P", "A"]),
        "bitmaps/tabs/tree.bmp": tree_strip(),
        "bitmaps/sound/arrow.bmp": sound_button("arrow"),
        "bitmaps/sound/square.bmp": sound_button("square"),
        "bitmaps/sound/rsquare.bmp": sound_button("rsquare"),
    }
    for kind in ("fog", "rain", "storm", "flares", "sun", "clouds"):
        out["bitmaps/weather/%s.bmp" % kind] = weather(kind)
    for kind in ("usec", "upri", "utrans", "extra"):
        out["bitmaps/bases/%s.bmp" % kind] = base_picture(kind)
    for name, text in SIDE_ACTIONS.items():
        out["bitmaps/side/%s.bmp" % name] = action_button(text)
    for name, draw in SIDE_COMMANDS.items():
        out["bitmaps/side/%s.bmp" % name] = button(draw)
    kinds = ["digin", "sentry", "sleep", "land", "moved", "crip", "reenter"]
    kinds += ["old_%d" % i for i in range(1, 10)] + ["old_9p"] + ["ready%d" % i for i in range(6)]
    for kind in kinds:
        out["bitmaps/ann/%s.bmp" % kind] = announcement(kind)
    return out
