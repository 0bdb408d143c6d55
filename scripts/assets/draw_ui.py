#!/usr/bin/env python3
"""Draws the on-screen keyboard pictures and the list and popup pictures of
the default skin:

  assets/keyboards/default/  keyboard_entry.png key.png curkey.png mediumKey.png
                             curmediumKey.png largeKey.png curlargeKey.png
  assets/skins/default/      bg_curItem.png up.png down.png pause.png

Key labels and list texts are drawn over these in light colours, so the keys
and the entry box are dark and the cursor pictures stand out from them.
Run from anywhere: python3 scripts/assets/draw_ui.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png import Canvas  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
KEYBOARD_DIR = os.path.join(ROOT, "assets", "keyboards", "default")
SKIN_DIR = os.path.join(ROOT, "assets", "skins", "default")

KEY_HEIGHT = 28
KEY_TOP, KEY_BOTTOM = (72, 76, 88), (40, 42, 50)
KEY_EDGE = (120, 124, 140)
CUR_TOP, CUR_BOTTOM = (60, 110, 200), (30, 60, 130)
CUR_EDGE = (150, 190, 255)
TRANSPARENT = (0, 0, 0, 0)


def key(width, top, bottom, edge):
    """A key with rounded corners: a gradient face inside a one-pixel edge."""
    c = Canvas(width, KEY_HEIGHT, TRANSPARENT)
    c.vertical_gradient(1, 1, width - 2, KEY_HEIGHT - 2, top, bottom)
    c.frame_rect(0, 0, width, KEY_HEIGHT, edge)
    for x, y in ((0, 0), (width - 1, 0), (0, KEY_HEIGHT - 1), (width - 1, KEY_HEIGHT - 1)):
        c.put(x, y, TRANSPARENT)
    return c


def entry_box():
    c = Canvas(260, 16, (16, 16, 20))
    c.frame_rect(0, 0, 260, 16, (150, 150, 165))
    return c


def cursor_band():
    """The cursor row's background: a blue band, brighter at the top."""
    c = Canvas(320, 20, TRANSPARENT)
    c.vertical_gradient(0, 0, 320, 20, (70, 120, 210, 230), (25, 55, 120, 230))
    c.fill_rect(0, 0, 320, 1, (150, 190, 255, 230))
    return c


def arrow(pointing_up):
    c = Canvas(25, 25, TRANSPARENT)
    c.fill_rect(3, 3, 19, 19, (20, 20, 28, 150))
    if pointing_up:
        points = [(12.5, 6), (21, 18), (4, 18)]
    else:
        points = [(4, 7), (21, 7), (12.5, 19)]
    c.polygon(points, (230, 230, 240, 255))
    return c


def pause_marker():
    c = Canvas(48, 48, TRANSPARENT)
    c.fill_rect(2, 2, 44, 44, (10, 10, 16, 170))
    c.frame_rect(2, 2, 44, 44, (200, 200, 210, 220))
    c.fill_rect(14, 12, 7, 24, (240, 240, 245, 255))
    c.fill_rect(27, 12, 7, 24, (240, 240, 245, 255))
    return c


def main():
    os.makedirs(KEYBOARD_DIR, exist_ok=True)
    os.makedirs(SKIN_DIR, exist_ok=True)
    pictures = {
        os.path.join(KEYBOARD_DIR, "keyboard_entry.png"): entry_box(),
        os.path.join(KEYBOARD_DIR, "key.png"): key(28, KEY_TOP, KEY_BOTTOM, KEY_EDGE),
        os.path.join(KEYBOARD_DIR, "curkey.png"): key(28, CUR_TOP, CUR_BOTTOM, CUR_EDGE),
        os.path.join(KEYBOARD_DIR, "mediumKey.png"): key(42, KEY_TOP, KEY_BOTTOM, KEY_EDGE),
        os.path.join(KEYBOARD_DIR, "curmediumKey.png"): key(42, CUR_TOP, CUR_BOTTOM, CUR_EDGE),
        os.path.join(KEYBOARD_DIR, "largeKey.png"): key(62, KEY_TOP, KEY_BOTTOM, KEY_EDGE),
        os.path.join(KEYBOARD_DIR, "curlargeKey.png"): key(62, CUR_TOP, CUR_BOTTOM, CUR_EDGE),
        os.path.join(SKIN_DIR, "bg_curItem.png"): cursor_band(),
        os.path.join(SKIN_DIR, "up.png"): arrow(True),
        os.path.join(SKIN_DIR, "down.png"): arrow(False),
        os.path.join(SKIN_DIR, "pause.png"): pause_marker(),
    }
    for path, canvas in pictures.items():
        canvas.save(path)
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
