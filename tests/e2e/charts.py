"""Charts drawn by matplotlib from known data, with the picture positions of their axes' ends and
of their data points, straight or turned by a known angle; and an independent reading of a chart
from picture positions, with the bound that clicks on whole client pixels put on it.

Picture positions are in picture pixels, x to the right and y downward from the top-left
corner, pixel (i, j) covering [i, i+1) x [j, j+1), as the program counts them. Matplotlib's
display coordinates count y upward from the bottom with the same unit, so that a point of the
chart lies at (display x, height - display y) of the saved picture.

`python3 charts.py FOLDER` writes every chart of the tests into FOLDER, to look at.
"""

import itertools
import math
import os
import sys
from dataclasses import dataclass, field

import numpy as np
from matplotlib.backends.backend_agg import FigureCanvasAgg
from matplotlib.figure import Figure
from matplotlib.image import imsave
from matplotlib.patches import Circle
from matplotlib.transforms import IdentityTransform

DPI = 100
X_AXIS = (0.0, 10.0)
Y_AXIS = (0.0, 100.0)
# Measurements, as a table of them would give them: spread over the chart, some near its corners,
# where a tilt or a stretch moves a reading most.
DATA = ((0.3, 96.5), (0.8, 8.2), (1.7, 31.4), (2.6, 57.9), (3.4, 74.6), (4.5, 88.3),
        (5.2, 63.1), (6.1, 41.7), (7.3, 19.8), (8.4, 52.6), (9.1, 83.9), (9.8, 2.4))
# The axes' place in the figure: left, bottom, width and height, in fractions of its sides.
AXES_BOX = (0.13, 0.08, 0.8, 0.86)


@dataclass
class Chart:
    path: str
    width: int
    height: int
    # Picture positions of the axes' ends: (X minimum, Y minimum), (X maximum, Y minimum) and
    # (X minimum, Y maximum).
    origin: tuple
    x_end: tuple
    y_end: tuple
    # ((x, y) picture position, (X, Y) data) of each data point.
    points: list = field(default_factory=list)
    x_axis: tuple = X_AXIS
    y_axis: tuple = Y_AXIS


def draw(width, height):
    """The chart of DATA, width x height pixels: its RGB pixels, rows from the top, and the
    function that gives the picture position of a data point."""
    fig = Figure(figsize=(width / DPI, height / DPI), dpi=DPI, facecolor="white")
    FigureCanvasAgg(fig)
    ax = fig.add_axes(AXES_BOX)
    ax.set_xlim(*X_AXIS)
    ax.set_ylim(*Y_AXIS)
    ax.grid(True, color="0.85", linewidth=0.6)
    ax.set_xlabel("time (s)")
    ax.set_ylabel("level (%)")
    xs, ys = zip(*sorted(DATA))
    ax.plot(xs, ys, color="tab:blue", linewidth=1)
    # The axes and the markers where the positions say: no snapping to whole pixels.
    for spine in ax.spines.values():
        spine.set_snap(False)

    def position(x, y):
        dx, dy = ax.transData.transform((x, y))
        return float(dx), float(height - dy)
    for x, y in DATA:
        dx, dy = ax.transData.transform((x, y))
        fig.add_artist(Circle((dx, dy), 3.5, transform=IdentityTransform(), facecolor="none",
                              edgecolor="tab:red", linewidth=1, snap=False))
    fig.canvas.draw()
    pixels = np.asarray(fig.canvas.buffer_rgba())[:, :, :3].copy()
    assert pixels.shape == (height, width, 3), pixels.shape
    return pixels, position


def turn(pixels, degrees):
    """The picture turned clockwise by degrees about its centre onto a white picture just large
    enough to hold it (bilinear), and the function that takes a picture position along."""
    height, width = pixels.shape[:2]
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    out_w = math.ceil(width * abs(c) + height * abs(s) - 1e-9)
    out_h = math.ceil(width * abs(s) + height * abs(c) - 1e-9)
    cx, cy, ox, oy = width / 2, height / 2, out_w / 2, out_h / 2

    def along(x, y):
        # With y downward, (c, -s; s, c) turns clockwise on the screen.
        dx, dy = x - cx, y - cy
        return ox + c * dx - s * dy, oy + s * dx + c * dy
    # Each pixel of the turned picture takes the colour at its centre turned back.
    gx, gy = np.meshgrid(np.arange(out_w) + 0.5 - ox, np.arange(out_h) + 0.5 - oy)
    sx = cx + c * gx + s * gy - 0.5
    sy = cy - s * gx + c * gy - 0.5
    padded = np.full((height + 2, width + 2, 3), 255.0)
    padded[1:-1, 1:-1] = pixels
    x0, y0 = np.floor(sx), np.floor(sy)
    fx, fy = (sx - x0)[..., None], (sy - y0)[..., None]
    i = np.clip(x0.astype(np.int64) + 1, 0, width)
    j = np.clip(y0.astype(np.int64) + 1, 0, height)
    inside = ((sx > -1) & (sx < width) & (sy > -1) & (sy < height))[..., None]
    top = padded[j, i] * (1 - fx) + padded[j, i + 1] * fx
    bottom = padded[j + 1, i] * (1 - fx) + padded[j + 1, i + 1] * fx
    turned = np.where(inside, top * (1 - fy) + bottom * fy, 255.0)
    return np.rint(turned).astype(np.uint8), along


def make_chart(folder, width, height, degrees=0.0):
    """Draws the chart, turns it by degrees and saves it as a PNG in folder."""
    pixels, position = draw(width, height)
    along = lambda x, y: (x, y)  # noqa: E731
    if degrees:
        pixels, along = turn(pixels, degrees)
    path = os.path.join(folder, f"chart-{width}x{height}-{degrees:+g}.png")
    imsave(path, pixels)
    at = lambda x, y: along(*position(x, y))  # noqa: E731
    return Chart(path, pixels.shape[1], pixels.shape[0], at(X_AXIS[0], Y_AXIS[0]),
                 at(X_AXIS[1], Y_AXIS[0]), at(X_AXIS[0], Y_AXIS[1]),
                 [(at(x, y), (x, y)) for x, y in DATA])


def reading(chart, origin, x_end, y_end, point):
    """The chart values at point, from the axes' ends: how far along the X axis the point lies,
    and how far from it towards the Y axis's end, square to the X axis. Picture positions; y
    flipped to grow upwards."""
    ax, ay = x_end[0] - origin[0], origin[1] - x_end[1]
    by, bx = origin[1] - y_end[1], y_end[0] - origin[0]
    px, py = point[0] - origin[0], origin[1] - point[1]
    length = math.hypot(ax, ay)
    ex, ey = ax / length, ay / length
    along_x = (px * ex + py * ey) / length
    along_y = (py * ex - px * ey) / (by * ex - bx * ey)
    (x0, x1), (y0, y1) = chart.x_axis, chart.y_axis
    return x0 + along_x * (x1 - x0), y0 + along_y * (y1 - y0)


def reading_bound(chart, half_x, half_y, point):
    """How far from the data the reading at point may go when the axes' ends and the point are
    each taken up to half_x and half_y picture pixels off in x and y (half a client pixel): the
    largest deviation at the corners of those boxes, for X and Y, plus the perturbations' terms
    of second order, (h / L)^2 of the range each (h the larger half, L the shorter axis), ten
    of them allowed for."""
    corners = [(dx, dy) for dx in (-half_x, half_x) for dy in (-half_y, half_y)]
    exact = (chart.origin, chart.x_end, chart.y_end, point)
    truth = reading(chart, *exact)
    worst = [0.0, 0.0]
    for offsets in itertools.product(corners, repeat=4):
        moved = [(p[0] + d[0], p[1] + d[1]) for p, d in zip(exact, offsets)]
        values = reading(chart, *moved)
        for k in range(2):
            worst[k] = max(worst[k], abs(values[k] - truth[k]))
    shortest = min(math.dist(chart.origin, chart.x_end), math.dist(chart.origin, chart.y_end))
    second = 10 * (max(half_x, half_y) / shortest) ** 2
    return (worst[0] + second * abs(chart.x_axis[1] - chart.x_axis[0]),
            worst[1] + second * abs(chart.y_axis[1] - chart.y_axis[0]))


CASES = ((800, 600, 0), (800, 600, 3), (800, 600, -7), (600, 2000, 0), (600, 2000, 3))

if __name__ == "__main__":
    for case in CASES:
        chart = make_chart(sys.argv[1], *case)
        print(chart.path, chart.width, chart.height, chart.origin, chart.x_end, chart.y_end)
