#!/usr/bin/env python3
"""Draws every picture of the default installation into a Data folder:
  tools/pictures/make_pictures.py Data
Unit icons go to DB/Unit/Veldmark, terrain strips to DB/Terr/Veldmark (and the
edge and unexplored strips also to DB/Terr, where a new terrain database starts),
everything else (the program's icons too) under bitmaps/. The drawings are
deterministic: running it again writes the same bytes."""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from icons import icon_pictures  # noqa: E402
from misc import bitmap_pictures  # noqa: E402
from terrain import terrain_pictures  # noqa: E402
from units import unit_pictures  # noqa: E402

UNIT_FOLDER = "DB/Unit/Veldmark"
TERR_FOLDER = "DB/Terr/Veldmark"


def write(data, relative, canvas):
    path = os.path.join(data, *relative.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(canvas.bmp_bytes())


def main(argv):
    if len(argv) != 2:
        print("usage: make_pictures.py <Data folder>", file=sys.stderr)
        return 2
    data = argv[1]
    for name, canvas in unit_pictures().items():
        write(data, UNIT_FOLDER + "/" + name, canvas)
    terrain = terrain_pictures()
    for name, canvas in terrain.items():
        write(data, TERR_FOLDER + "/" + name, canvas)
    write(data, "DB/Terr/edge.bmp", terrain["edge.bmp"])
    write(data, "DB/Terr/unknown.bmp", terrain["unknown.bmp"])
    write(data, "bitmaps/builtins/blank.bmp", terrain["unknown.bmp"])
    for relative, canvas in bitmap_pictures().items():
        write(data, relative, canvas)
    for relative, canvas in icon_pictures().items():
        write(data, relative, canvas)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
