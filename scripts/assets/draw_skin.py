#!/usr/bin/env python3
"""Draws the default skin's pictures (all but the list cursor, arrows and
pause marker, which draw_ui.py draws), the overlay pictures and the album-art
fallback:

  assets/skins/default/  bg.png        320x240, opaque: the now-playing band on
                                       top (y 0..34), the list area (36..215)
                                       and the band of the seek bar and buttons
                                       (218..239)
                         bg_nowPlaying.png, bg_menuItem.png   row and menu highlights
                         vol*, seek*, rnd*, rpt*, rndrpt*     the always-visible buttons
                         updatingdb.png, queued.png, appended.png   library notices
                         icon*.png     12x12 library row icons
  assets/overlays/default/  the touch overlay's and the full-screen player's
                         48x48 transport pictures (and their "_back" plates),
                         and the main menu's icons ("menu_" + name)
  assets/                default.jpg   144x144 album-art placeholder (PNG data:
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
OVERLAY_DIR = os.path.join(ASSETS, "overlays", "default")
CLEAR = (0, 0, 0, 0)
INK = (235, 238, 245, 255)
ACCENT = (90, 150, 235, 255)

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


def disc(c, cx, cy, r, color, inner=0.0):
    """A filled disc (or a ring, with an inner radius) centred at (cx, cy)."""
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if inner <= d <= r:
                c.put(x, y, color)


def stroke(c, x1, y1, x2, y2, width, color):
    """A straight line of some width, as a thin polygon."""
    dx, dy = x2 - x1, y2 - y1
    length = max(1e-6, (dx * dx + dy * dy) ** 0.5)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    c.polygon([(x1 + nx, y1 + ny), (x2 + nx, y2 + ny), (x2 - nx, y2 - ny), (x1 - nx, y1 - ny)], color)


# A 5x7 capital font for the notices, one string of rows per letter.
LETTERS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    " ": ["00000"] * 7,
}


def lettering(c, text, x, y, scale, color):
    for letter in text:
        for row, bits in enumerate(LETTERS[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    c.fill_rect(x + col * scale, y + row * scale, scale, scale, color)
        x += 6 * scale


def notice(text):
    """A framed plate with one word or two, shown centred on the screen."""
    c = Canvas(160, 40, CLEAR)
    c.fill_rect(0, 0, 160, 40, (16, 20, 32, 235))
    c.frame_rect(0, 0, 160, 40, ACCENT, 2)
    width = len(text) * 12 - 2
    lettering(c, text, (160 - width) // 2, 13, 2, INK)
    return c


def highlight_band(top, bottom):
    c = Canvas(320, 20, CLEAR)
    c.vertical_gradient(0, 0, 320, 20, top, bottom)
    return c


def menu_item_highlight():
    c = Canvas(72, 72, CLEAR)
    c.fill_rect(2, 0, 68, 72, (60, 100, 180, 150))
    c.fill_rect(0, 2, 72, 68, (60, 100, 180, 150))
    c.frame_rect(2, 2, 68, 68, (150, 190, 255, 220))
    return c


def bar(width, height, track_top, track_height, filled):
    """A horizontal track: the empty trough, or the filled bar over it."""
    c = Canvas(width, height, CLEAR)
    if filled:
        c.vertical_gradient(0, track_top, width, track_height, (120, 180, 255, 255), (50, 100, 200, 255))
    else:
        c.fill_rect(0, track_top, width, track_height, (12, 14, 22, 255))
        c.frame_rect(0, track_top, width, track_height, (90, 100, 130, 255))
    return c


def shuffle_glyph(c, x0, color):
    """Two crossing arrows in a 14x18 cell starting at x0."""
    stroke(c, x0 + 1, 5, x0 + 11, 13, 1.6, color)
    stroke(c, x0 + 1, 13, x0 + 11, 5, 1.6, color)
    c.polygon([(x0 + 13.5, 5), (x0 + 9, 2.5), (x0 + 9, 7.5)], color)
    c.polygon([(x0 + 13.5, 13), (x0 + 9, 10.5), (x0 + 9, 15.5)], color)


def repeat_glyph(c, x0, color):
    """A loop with an arrow head in a 14x18 cell starting at x0."""
    c.frame_rect(x0 + 2, 5, 10, 9, color, 2)
    c.fill_rect(x0 + 6, 4, 3, 3, CLEAR)
    c.polygon([(x0 + 9.5, 2), (x0 + 9.5, 9), (x0 + 5.5, 5.5)], color)


def cell(glyph, color):
    c = Canvas(14, 18, CLEAR)
    glyph(c, 0, color)
    return c


def plate(selected):
    """The round plate behind a transport icon (the "_back" pictures)."""
    c = Canvas(48, 48, CLEAR)
    disc(c, 24, 24, 23, (140, 180, 255, 230) if selected else (20, 24, 36, 190))
    disc(c, 24, 24, 23, (200, 220, 255, 255), inner=21.5)
    return c


def transport(kind):
    """A 48x48 transport icon: a white glyph on a dark translucent disc."""
    c = plate(False)
    w = INK
    if kind == "play":
        c.polygon([(18, 13), (36, 24), (18, 35)], w)
    elif kind == "pause":
        c.fill_rect(16, 14, 6, 20, w)
        c.fill_rect(27, 14, 6, 20, w)
    elif kind == "stop":
        c.fill_rect(15, 15, 18, 18, w)
    elif kind == "ff":
        c.polygon([(12, 15), (24, 24), (12, 33)], w)
        c.polygon([(24, 15), (36, 24), (24, 33)], w)
    elif kind == "rw":
        c.polygon([(36, 15), (24, 24), (36, 33)], w)
        c.polygon([(24, 15), (12, 24), (24, 33)], w)
    elif kind == "next":
        c.polygon([(14, 14), (30, 24), (14, 34)], w)
        c.fill_rect(31, 14, 4, 20, w)
    elif kind == "prev":
        c.polygon([(34, 14), (18, 24), (34, 34)], w)
        c.fill_rect(13, 14, 4, 20, w)
    elif kind == "menu":
        for y in (15, 22, 29):
            c.fill_rect(14, y, 20, 4, w)
    elif kind == "exit":
        stroke(c, 15, 15, 33, 33, 4, w)
        stroke(c, 33, 15, 15, 33, 4, w)
    return c


def menu_icon(kind):
    """A 48x48 main-menu icon: a light glyph on a rounded dark square."""
    c = Canvas(48, 48, CLEAR)
    c.fill_rect(4, 2, 40, 44, (30, 36, 54, 230))
    c.fill_rect(2, 4, 44, 40, (30, 36, 54, 230))
    w, a = INK, ACCENT
    if kind == "np":  # a note
        disc(c, 19, 33, 6, w)
        c.fill_rect(23, 11, 3, 22, w)
        c.polygon([(26, 11), (35, 15), (35, 20), (26, 16)], w)
    elif kind == "cur_pl":  # the playing list
        c.polygon([(10, 11), (17, 15), (10, 19)], a)
        for y in (13, 22, 31):
            c.fill_rect(20, y, 18, 3, w)
        c.fill_rect(10, 22, 6, 3, w)
        c.fill_rect(10, 31, 6, 3, w)
    elif kind == "lib":  # shelved records
        for x, color in ((10, w), (18, a), (26, w)):
            c.fill_rect(x, 10, 6, 28, color)
        c.polygon([(33, 12), (38, 11), (42, 37), (37, 38)], w)
    elif kind == "pls":  # lists with a plus
        for y in (11, 18, 25):
            c.fill_rect(9, y, 20, 3, w)
        c.fill_rect(31, 27, 4, 14, a)
        c.fill_rect(26, 32, 14, 4, a)
    elif kind == "bkmrks":  # a ribbon
        c.polygon([(15, 8), (33, 8), (33, 40), (24, 32), (15, 40)], a)
    elif kind == "settings":  # a cog
        disc(c, 24, 24, 11, w)
        for dx, dy in ((0, -14), (0, 14), (-14, 0), (14, 0), (10, 10), (-10, -10), (10, -10), (-10, 10)):
            disc(c, 24 + dx * 0.85, 24 + dy * 0.85, 3.5, w)
        disc(c, 24, 24, 4.5, (30, 36, 54, 255))
    elif kind == "exit":  # a power sign
        disc(c, 24, 26, 13, w, inner=10)
        c.fill_rect(20, 8, 8, 10, (30, 36, 54, 255))
        c.fill_rect(22, 8, 4, 16, w)
    elif kind == "main":  # a house
        c.polygon([(24, 8), (41, 24), (7, 24)], w)
        c.fill_rect(12, 24, 24, 15, w)
        c.fill_rect(21, 29, 6, 10, a)
    elif kind == "update":  # a circling arrow
        disc(c, 24, 24, 14, w, inner=10)
        c.fill_rect(24, 8, 16, 14, (30, 36, 54, 255))
        c.polygon([(25, 6), (34, 12), (25, 18)], w)
    elif kind == "options":  # sliders
        for x, knob in ((13, 18), (24, 30), (35, 14)):
            c.fill_rect(x - 1, 9, 3, 30, w)
            c.fill_rect(x - 5, knob, 11, 5, a)
    elif kind == "detach":  # eject
        c.polygon([(24, 10), (38, 27), (10, 27)], w)
        c.fill_rect(10, 31, 28, 5, w)
    return c


def row_icon(kind):
    """The 12x12 icons of the library rows."""
    c = Canvas(12, 12, CLEAR)
    if kind == "Folder":
        c.fill_rect(0, 2, 5, 2, (230, 190, 90))
        c.fill_rect(0, 3, 12, 8, (230, 190, 90))
    elif kind == "File":
        disc(c, 4, 9, 2.6, INK)
        c.fill_rect(6, 1, 1, 8, INK)
        c.fill_rect(6, 1, 4, 2, INK)
    elif kind == "Browse":
        disc(c, 5, 5, 4.5, INK, inner=3)
        stroke(c, 8, 8, 11, 11, 2, INK)
    elif kind == "Filter":
        c.polygon([(0, 1), (12, 1), (7, 6), (7, 11), (5, 11), (5, 6)], ACCENT)
    return c


def main():
    os.makedirs(SKIN_DIR, exist_ok=True)
    os.makedirs(OVERLAY_DIR, exist_ok=True)
    skin = {
        "bg.png": background(),
        "bg_nowPlaying.png": highlight_band((190, 140, 40, 150), (120, 80, 20, 150)),
        "bg_menuItem.png": menu_item_highlight(),
        "vol_back.png": bar(40, 10, 2, 6, False),
        "vol.png": bar(40, 10, 2, 6, True),
        "vol_backBig.png": bar(120, 20, 4, 12, False),
        "vol_foreBig.png": bar(120, 20, 4, 12, True),
        "seek_back.png": bar(180, 12, 3, 6, False),
        "seek.png": bar(180, 12, 3, 6, True),
        "rnd_back.png": cell(shuffle_glyph, (90, 96, 116, 255)),
        "rnd.png": cell(shuffle_glyph, INK),
        "rpt_back.png": cell(repeat_glyph, (90, 96, 116, 255)),
        "rpt.png": cell(repeat_glyph, INK),
        "updatingdb.png": notice("UPDATING DB"),
        "queued.png": notice("QUEUED"),
        "appended.png": notice("ADDED"),
    }
    # The combined button: the repeat glyph on the right half (back), the
    # random glyph on the left (fore); both on shows both.
    rndrpt_back = Canvas(28, 18, CLEAR)
    repeat_glyph(rndrpt_back, 14, INK)
    rndrpt = Canvas(28, 18, CLEAR)
    shuffle_glyph(rndrpt, 0, INK)
    skin["rndrpt_back.png"] = rndrpt_back
    skin["rndrpt.png"] = rndrpt
    skin["rndrpt2.png"] = cell(shuffle_glyph, ACCENT)
    for kind in ("Browse", "Folder", "File", "Filter"):
        skin["icon" + kind + ".png"] = row_icon(kind)

    overlays = {}
    for kind in ("play", "pause", "ff", "rw", "prev", "next", "menu", "exit", "stop"):
        overlays[kind + ".png"] = transport(kind)
    for kind in ("play", "pause", "stop", "rw", "ff", "prev", "next"):
        overlays[kind + "_back.png"] = plate(True)
    for kind in ("np", "cur_pl", "lib", "pls", "bkmrks", "settings", "exit", "main", "update", "options", "detach"):
        overlays["menu_" + kind + ".png"] = menu_icon(kind)

    pictures = {os.path.join(SKIN_DIR, name): canvas for name, canvas in skin.items()}
    pictures.update({os.path.join(OVERLAY_DIR, name): canvas for name, canvas in overlays.items()})
    pictures[os.path.join(ASSETS, "default.jpg")] = album_art_placeholder()
    for path, canvas in pictures.items():
        canvas.save(path)
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
