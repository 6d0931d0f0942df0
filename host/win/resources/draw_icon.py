#!/usr/bin/env python3
"""Draws the program's icon, tarvo_checkin.ico: a dark tile with a white T whose bar
ends in a round dot on the right, and the green status dot of the wordmark below it.
Run it again after changing a shape; the .ico beside it is what the build uses.
Given a folder, it also writes a PNG of each size there to look at."""
import struct
import zlib

INK = (0x15, 0x17, 0x1C)
WHITE = (0xFF, 0xFF, 0xFF)
GREEN = (0x2E, 0xB8, 0x6E)
SIZES = (16, 24, 32, 48, 256)
SUPER = 4  # samples per pixel side

# Shapes in a 100 x 100 design square, painted in order.
def rounded_tile(x, y):
    r, lo, hi = 22.0, 2.0, 98.0
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and lo <= x <= hi and lo <= y <= hi

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def rect(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom

SHAPES = [
    (rounded_tile, INK),
    (rect(22, 22, 66, 36), WHITE),      # the T's bar ...
    (circle(66, 29, 7), WHITE),         # ... with its round right end
    (circle(80, 29, 7), GREEN),         # the status dot beside it
    (rect(37, 22, 51, 80), WHITE),      # the T's stem
]

def render(size):
    pixels = bytearray()
    n = size * SUPER
    for row in range(size):
        pixels.append(0)  # PNG filter: none
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = (col * SUPER + sx + 0.5) * 100.0 / n
                    y = (row * SUPER + sy + 0.5) * 100.0 / n
                    colour = None
                    for inside, fill in SHAPES:
                        if inside(x, y):
                            colour = fill
                    if colour:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 1
            covered = acc[3]
            if covered:
                pixels += bytes((round(acc[0] / covered), round(acc[1] / covered), round(acc[2] / covered),
                                 round(255 * covered / SUPER ** 2)))
            else:
                pixels += bytes(4)
    return png(size, bytes(pixels))

def png(size, raw):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')

def ico(images):
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b''
    for size, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body

if __name__ == '__main__':
    import os
    import sys
    here = os.path.dirname(os.path.abspath(__file__))
    images = [(s, render(s)) for s in SIZES]
    with open(os.path.join(here, 'tarvo_checkin.ico'), 'wb') as f:
        f.write(ico(images))
    if len(sys.argv) > 1:  # a folder for PNG previews of each size
        for size, data in images:
            with open(os.path.join(sys.argv[1], 'icon-%d.png' % size), 'wb') as f:
                f.write(data)
