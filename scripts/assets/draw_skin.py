#!/usr/bin/env python3
"""Draws the default skin's background and the album-art fallback:

  assets/skins/default/  bg.png    320x240, opaque: the now-playing band on top
                                   (y 0..34), the list area (36..215) and the
                                   band of the seek bar and buttons (218..239)
  assets/                default.jpg  144x144 album-art placeholder (PNG data:
                                   the picture loader goes by the content)

The layout matches skins/default/skin.conf. Run from anywhere:
python3 scripts/assets/draw_skin.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png import Canvas  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
SKIN_DIR = os.path.join(ASSETS, "skins", "default")

WIDTH, HEIGHT = 320, 240
TOP_BAND = (0, 34)        # now-playing pane
LIST_AREA = (36, 216)     # the views
BOTTOM_BAND = (218, 240)  # seek bar, volume, random/repeat
EDGE = (90, 110, 150)


def background():
    c = Canvas(WIDTH, HEIGHT, (0, 0, 0))
    c.vertical_gradient(0, 0, WIDTH, HEIGHT, (22, 26, 36), (10, 12, 18))
    c.vertical_gradient(0, TOP_BAND[0], WIDTH, TOP_BAND[1] - TOP_BAND[0], (44, 52, 74), (26, 30, 44))
    c.fill_rect(0, TOP_BAND[1] + 1, WIDTH, 1, EDGE)
    c.vertical_gradient(0, BOTTOM_BAND[0], WIDTH, BOTTOM_BAND[1] - BOTTOM_BAND[0], (30, 34, 48), (18, 20, 28))
    c.fill_rect(0, BOTTOM_BAND[0] - 1, WIDTH, 1, EDGE)
    return c


def album_art_placeholder():
    """A dark square with a light disc and a centre hole: "no cover"."""
    size = 144
    c = Canvas(size, size, (28, 30, 40))
    c.frame_rect(0, 0, size, size, (70, 76, 96), 2)
    centre = size / 2
    for y in range(size):
        for x in range(size):
            d = ((x + 0.5 - centre) ** 2 + (y + 0.5 - centre) ** 2) ** 0.5
            if d < 8:
                c.put(x, y, (28, 30, 40))
            elif d < 22:
                c.put(x, y, (150, 110, 70))
            elif d < 56:
                shade = 40 + int(20 * ((int(d) // 4) % 2))
                c.put(x, y, (shade, shade, shade + 8))
    return c


def main():
    os.makedirs(SKIN_DIR, exist_ok=True)
    pictures = {
        os.path.join(SKIN_DIR, "bg.png"): background(),
        os.path.join(ASSETS, "default.jpg"): album_art_placeholder(),
    }
    for path, canvas in pictures.items():
        canvas.save(path)
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
