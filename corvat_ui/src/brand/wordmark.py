#!/usr/bin/env python3
"""Draws the outline of the Tarvo wordmark and writes it, in the logo's path language,
to TarvoWordmark.inc beside this file.

Design units: the drawing spans x 77.8..2618 and y 34.1..800 (y grows downwards).
The T's bar ends in the letter dot (a circle at 760.4, 116.1, radius 82, drawn by the
logo itself over the bar's round end); the status dot sits at 2527.6, 116.1 after the o. Shapes that overlap are
drawn in the same direction and counters against it, so the outline is filled with the
non-zero rule and needs no boolean operations.

Run it after changing the artwork:  python3 wordmark.py
"""
import math
import os

KAPPA = 0.5522847498

# Vertical metrics
CAP = 34.1          # top of the dots
BAR_TOP = 34.1      # the T's bar is as high as the letter dot
BAR_BOTTOM = 198.1
XH = 290.0          # x-height (flat tops)
BASE = 790.0        # baseline (flat bottoms)
OVER = 10.0         # overshoot of round letters above XH and below BASE

STEM = 142.0        # vertical stems
HAIR = 124.0        # horizontal parts of round letters

# Widths and spacing
T_CENTRE = 440.0    # the T's stem
SP_TA = 60.0        # T stem to the a's bowl
A_RX = 256.0        # half the a's width
SP_AR = 78.0
R_ORX, R_ORY = 210.0, 240.0   # the r's arch, outside
R_IRX = 105.0                  # and inside
R_CUT_ANGLE = 308.0            # where the arch is cut (270 = its top)
R_CUT_SKEW = 8.0
SP_RV = 22.0
V_W = 486.0
SP_VO = 30.0
O_RX = 266.0


def fmt(v):
    s = ('%.1f' % v).rstrip('0').rstrip('.')
    return '0' if s == '-0' else s


class Pen:
    def __init__(self):
        self.parts = []

    def move(self, x, y):
        self.parts.append('M%s %s' % (fmt(x), fmt(y)))

    def line(self, x, y):
        self.parts.append('L%s %s' % (fmt(x), fmt(y)))

    def curve(self, x1, y1, x2, y2, x, y):
        self.parts.append('C%s %s %s %s %s %s' % tuple(fmt(v) for v in (x1, y1, x2, y2, x, y)))

    def close(self):
        self.parts.append('Z')

    def polygon(self, points, clockwise=True):
        pts = points if (signed_area(points) > 0) == clockwise else points[::-1]
        self.move(*pts[0])
        for p in pts[1:]:
            self.line(*p)
        self.close()

    def rect(self, x0, y0, x1, y1):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])

    def ellipse(self, cx, cy, rx, ry, clockwise=True):
        # Starts at the left; clockwise on screen (y down) goes up first.
        k = KAPPA
        s = -1 if clockwise else 1
        self.move(cx - rx, cy)
        self.curve(cx - rx, cy + s * ry * k, cx - rx * k, cy + s * ry, cx, cy + s * ry)
        self.curve(cx + rx * k, cy + s * ry, cx + rx, cy + s * ry * k, cx + rx, cy)
        self.curve(cx + rx, cy - s * ry * k, cx + rx * k, cy - s * ry, cx, cy - s * ry)
        self.curve(cx - rx * k, cy - s * ry, cx - rx, cy - s * ry * k, cx - rx, cy)
        self.close()

    def text(self):
        return ' '.join(self.parts)


def signed_area(points):
    # Positive for clockwise on screen (y down).
    a = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        a += x0 * y1 - x1 * y0
    return a / 2


def arc_curves(pen, cx, cy, rx, ry, a0, a1):
    """Cubic pieces of at most 90 degrees along an elliptical arc; the pen is at a0."""
    n = max(1, int(math.ceil(abs(a1 - a0) / 90.0)))
    step = (a1 - a0) / n
    for i in range(n):
        t0 = math.radians(a0 + step * i)
        t1 = math.radians(a0 + step * (i + 1))
        h = 4.0 / 3.0 * math.tan((t1 - t0) / 4.0)
        x0, y0 = cx + rx * math.cos(t0), cy + ry * math.sin(t0)
        x3, y3 = cx + rx * math.cos(t1), cy + ry * math.sin(t1)
        x1, y1 = x0 - h * rx * math.sin(t0), y0 + h * ry * math.cos(t0)
        x2, y2 = x3 + h * rx * math.sin(t1), y3 - h * ry * math.cos(t1)
        pen.curve(x1, y1, x2, y2, x3, y3)


def ring(pen, cx, cy, rx, ry, side, hair):
    pen.ellipse(cx, cy, rx, ry, clockwise=True)
    pen.ellipse(cx, cy, rx - side, ry - hair, clockwise=False)


def draw():
    pen = Pen()
    mid = (XH - OVER + BASE + OVER) / 2          # centre line of round letters
    ry = (BASE + OVER - (XH - OVER)) / 2

    # T: the bar runs from the left edge right into the letter dot, which is its round
    # right end: bar and dot share their height, so at any size they read as one stroke
    # (a dot apart from the bar would sit over the a like an umlaut).
    dot_x, dot_r = 760.4, 82
    t_left = 77.8
    cap = (BAR_BOTTOM - BAR_TOP) / 2
    assert abs(cap - dot_r) < 1e-9, 'the bar is as high as the dot'
    cap_x = dot_x
    pen.move(t_left, BAR_TOP)
    pen.line(cap_x, BAR_TOP)
    arc_curves(pen, cap_x, BAR_TOP + cap, cap, cap, 270, 450)
    pen.line(t_left, BAR_BOTTOM)
    pen.close()
    t_centre = T_CENTRE
    pen.rect(t_centre - STEM / 2, BAR_TOP + 40, t_centre + STEM / 2, BASE)

    # a: a round bowl with its stem on the right, tucked under the T's bar.
    a_left = t_centre + STEM / 2 + SP_TA
    a_rx = A_RX
    a_cx = a_left + a_rx
    ring(pen, a_cx, mid, a_rx, ry, STEM, HAIR)
    a_right = a_left + 2 * a_rx
    pen.rect(a_right - STEM, XH, a_right, BASE)

    # r: stem and the shoulder of an arch, cut short on the right.
    sx = a_right + SP_AR
    pen.rect(sx, XH, sx + STEM, BASE)
    top = XH - OVER
    orx, ory = R_ORX, R_ORY
    ocx, ocy = sx + orx + 6, top + ory   # starts inside the stem: no seam on its edge
    irx, iry = R_IRX, ory - HAIR
    icx, icy = sx + STEM + irx, top + HAIR + iry
    pen.move(ocx - orx, ocy)
    arc_curves(pen, ocx, ocy, orx, ory, 180, R_CUT_ANGLE)
    cut_angle_inner = R_CUT_ANGLE + R_CUT_SKEW
    pen.line(icx + irx * math.cos(math.radians(cut_angle_inner)), icy + iry * math.sin(math.radians(cut_angle_inner)))
    arc_curves(pen, icx, icy, irx, iry, cut_angle_inner, 180)
    pen.close()
    r_right = ocx + orx * math.cos(math.radians(R_CUT_ANGLE))

    # v: two strokes meeting on the baseline.
    v_left = r_right + SP_RV
    v_w = V_W
    bottom_w = 110
    top_w = STEM * 1.1
    v_right = v_left + v_w
    vc = v_left + v_w / 2
    pen.polygon([(v_left, XH), (v_left + top_w, XH), (vc, BASE - 165),
                 (v_right - top_w, XH), (v_right, XH), (vc + bottom_w / 2, BASE),
                 (vc - bottom_w / 2, BASE)])

    # o: its right shoulder carries the status dot.
    o_left = v_right + SP_VO
    o_rx = O_RX
    ring(pen, o_left + o_rx, mid, o_rx, ry, STEM * 1.02, HAIR)
    return pen.text(), o_left + 2 * o_rx


def main():
    text, right = draw()
    here = os.path.dirname(os.path.abspath(__file__))
    lines = []
    parts = text.split(' M')
    for i, p in enumerate(parts):
        lines.append(('' if i == 0 else 'M') + p)
    with open(os.path.join(here, 'TarvoWordmark.inc'), 'w') as out:
        out.write('// Made by wordmark.py; do not edit by hand.\n')
        for line in lines:
            out.write('"%s "\n' % line)
    print('o ends at', round(right, 1))


if __name__ == '__main__':
    main()
