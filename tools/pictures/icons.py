"""The program's icons: the main window's (32 x 32) and the small one of the
dialogs (16 x 16), a pennant on a hill under a night sky."""

from canvas import Canvas

SKY = (24, 40, 96)
HILL = (40, 120, 56)
HILL_EDGE = (20, 72, 32)
POLE = (224, 208, 160)
FLAG = (200, 32, 32)
FRAME = (232, 184, 48)


def emblem(size):
    s = size / 32.0
    c = Canvas(size, size, SKY)
    c.disc(16 * s, 44 * s, 24 * s, HILL_EDGE)
    c.disc(16 * s, 45 * s, 22 * s, HILL)
    pole_x = int(round(14 * s))
    c.rect(pole_x, int(5 * s), pole_x + max(1, int(round(2 * s))) - 1, int(24 * s), POLE)
    c.poly([(pole_x + 2 * s, 5 * s), (27 * s, 9.5 * s), (pole_x + 2 * s, 14 * s)], FLAG)
    c.frame(0, 0, size - 1, size - 1, FRAME, max(1, int(round(2 * s))))
    return c


def icon_pictures():
    """Path below Data (with "/") -> canvas."""
    return {
        "bitmaps/icons/quorvale.bmp": emblem(32),
        "bitmaps/icons/quorvale_small.bmp": emblem(16),
    }
