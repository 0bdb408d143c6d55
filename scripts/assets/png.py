"""A tiny RGBA canvas that writes PNG files, with the Python standard library only.

The default skin, overlay and keyboard pictures are drawn with it by the
draw_*.py scripts beside it, so no picture in assets/ comes from elsewhere.
"""
import struct
import zlib


class Canvas:
    def __init__(self, width, height, color=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(_rgba(color)) * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            r, g, b, a = _rgba(color)
            row = self.pixels[y]
            row[4 * x:4 * x + 4] = [r, g, b, a]

    def fill_rect(self, x, y, w, h, color):
        c = list(_rgba(color))
        x0, x1 = max(0, x), min(self.width, x + w)
        for yy in range(max(0, y), min(self.height, y + h)):
            self.pixels[yy][4 * x0:4 * x1] = c * (x1 - x0)

    def frame_rect(self, x, y, w, h, color, thickness=1):
        self.fill_rect(x, y, w, thickness, color)
        self.fill_rect(x, y + h - thickness, w, thickness, color)
        self.fill_rect(x, y, thickness, h, color)
        self.fill_rect(x + w - thickness, y, thickness, h, color)

    def vertical_gradient(self, x, y, w, h, top, bottom):
        top, bottom = _rgba(top), _rgba(bottom)
        for i in range(h):
            t = i / max(1, h - 1)
            c = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom))
            self.fill_rect(x, y + i, w, 1, c)

    def polygon(self, points, color):
        """Fills a polygon given as (x, y) points (even-odd rule, pixel centres)."""
        ys = [p[1] for p in points]
        for yy in range(max(0, int(min(ys))), min(self.height, int(max(ys)) + 1)):
            cy = yy + 0.5
            xs = []
            for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
                if (y1 <= cy < y2) or (y2 <= cy < y1):
                    xs.append(x1 + (cy - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for xx in range(int(round(a)), int(round(b))):
                    self.put(xx, yy, color)

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", header))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))


def _rgba(color):
    return tuple(color) if len(color) == 4 else tuple(color) + (255,)
