#!/usr/bin/python3
"""Draws the charts of known data that the extraction's accuracy test reads, with matplotlib and
gnuplot, and cases.txt: for each extraction, the chart, its calibration (the picture positions
of the axes' ends), the colour, the algorithm and its options, the rectangles to leave out of the
error figures (legend, crossing), and the curve as drawn (the polyline of its data points) or the
markers' centres, all in picture pixels (x right, y down, a pixel's centre at index + 0.5).

Run once (python3-matplotlib, gnuplot-nox); the charts and cases.txt are kept beside this script.
"""

import io
import math
import os
import random
import subprocess
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  pylint: disable=wrong-import-position
from PIL import Image  # noqa: E402  pylint: disable=wrong-import-position

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 640, 480
LEFT, RIGHT, TOP, BOTTOM = 60, 620, 20, 440  # the plot area's edges, in picture pixels

BLUE, ORANGE, RED, GREEN = "#1f77b4", "#ff7f0e", "#d62728", "#2ca02c"


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def figure(xlim, ylim, logx=False, logy=False):
    fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    ax = fig.add_axes([LEFT / WIDTH, (HEIGHT - BOTTOM) / HEIGHT, (RIGHT - LEFT) / WIDTH,
                       (BOTTOM - TOP) / HEIGHT])
    if logx:
        ax.set_xscale("log")
    if logy:
        ax.set_yscale("log")
    ax.set_xlim(*xlim)
    ax.set_ylim(*ylim)
    ax.grid(True, color="0.85", linewidth=1)
    return fig, ax


def position(ax, x, y):
    """The picture position of data point (x, y): matplotlib's display pixels count from the
    bottom-left corner, with pixel edges at whole numbers."""
    px, py = ax.transData.transform((x, y))
    return px, HEIGHT - py


def save(fig, name):
    buffer = io.BytesIO()
    fig.savefig(buffer, format="png", dpi=100, metadata={"Software": None})
    plt.close(fig)
    buffer.seek(0)
    image = Image.open(buffer).convert("RGB")
    # A palette of 256 colours keeps the file small and the anti-aliased edges.
    image.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(
        os.path.join(HERE, name), optimize=True)


def frame(ax, xlim, ylim):
    return [position(ax, xlim[0], ylim[0]), position(ax, xlim[1], ylim[0]),
            position(ax, xlim[0], ylim[1])]


def box(ax, artist, grow=3):
    fig = ax.figure
    fig.canvas.draw()
    e = artist.get_window_extent()
    return (e.x0 - grow, HEIGHT - e.y1 - grow, e.x1 + grow, HEIGHT - e.y0 + grow)


def case(name, picture, corners, axes, colour, tolerance, algorithm, options, exclude, kind,
         points, space="rgb"):
    lines = [f"case {name}", f"picture {picture}",
             "frame " + " ".join(f"{v:.4f}" for c in corners for v in c),
             "axes " + " ".join(str(v) for v in axes), "colour %d %d %d" % rgb(colour),
             f"tolerance {tolerance} {space}", f"algorithm {algorithm} " + " ".join(str(v) for v in options)]
    lines += ["exclude " + " ".join(f"{v:.2f}" for v in e) for e in exclude]
    lines.append(f"{kind} {len(points)}")
    lines += [f"{x:.4f} {y:.4f}" for x, y in points]
    lines.append("end")
    return "\n".join(lines)


def line_chart():
    xlim, ylim = (0, 10), (0, 100)
    fig, ax = figure(xlim, ylim)
    xs = [0.2 + 9.6 * i / 400 for i in range(401)]
    ys = [50 + 30 * math.sin(x) for x in xs]
    ax.plot(xs, ys, color=BLUE, linewidth=1.5, solid_capstyle="butt", label="measured")
    legend = ax.legend(loc="upper right")
    exclude = [box(ax, legend)]
    corners = frame(ax, xlim, ylim)
    curve = [position(ax, x, y) for x, y in zip(xs, ys)]
    save(fig, "line.png")
    return [case("line", "line.png", corners, [0, 10, 0, 100, 0, 0], BLUE, 110, "line",
                 [1, 0], exclude, "curve", curve)]


def scatter_chart():
    xlim, ylim = (0, 10), (0, 100)
    fig, ax = figure(xlim, ylim)
    rng = random.Random(11)
    data = []
    while len(data) < 60:
        p = (rng.uniform(0.3, 9.7), rng.uniform(3, 97))
        if all(abs(p[0] - q[0]) * 56 > 14 or abs(p[1] - q[1]) * 4.2 > 14 for q in data):
            data.append(p)
    # Agg snaps markers: the centre of a marker whose data lie on a pixel's corner (whole
    # display coordinates) is drawn at the centre of the pixel right of and below that corner.
    # The data are moved onto corners, so that where each marker is drawn is known exactly.
    fig.canvas.draw()
    inverse = ax.transData.inverted()
    data = [tuple(inverse.transform([round(v) for v in ax.transData.transform(p)])) for p in data]
    ax.plot([p[0] for p in data], [p[1] for p in data], "o", color=RED, markersize=6)
    corners = frame(ax, xlim, ylim)
    centres = [(x + 0.5, y + 0.5) for x, y in (position(ax, *p) for p in data)]
    save(fig, "scatter.png")
    return [case("scatter", "scatter.png", corners, [0, 10, 0, 100, 0, 0], RED, 110,
                 "markers", [10, 400], [], "markers", centres)]


def crossing_chart():
    xlim, ylim = (0, 10), (0, 100)
    fig, ax = figure(xlim, ylim)
    xs = [0.2 + 9.6 * i / 200 for i in range(201)]
    rising = [10 + 8 * x for x in xs]
    falling = [90 - 8 * x for x in xs]
    ax.plot(xs, rising, color=BLUE, linewidth=1.5, solid_capstyle="butt")
    ax.plot(xs, falling, color=ORANGE, linewidth=1.5, solid_capstyle="butt")
    cx, cy = position(ax, 5, 50)
    exclude = [(cx - 14, cy - 14, cx + 14, cy + 14)]
    corners = frame(ax, xlim, ylim)
    save(fig, "crossing.png")
    axes = [0, 10, 0, 100, 0, 0]
    return [case("crossing-blue", "crossing.png", corners, axes, BLUE, 110, "line", [1, 0],
                 exclude, "curve", [position(ax, x, y) for x, y in zip(xs, rising)]),
            case("crossing-orange", "crossing.png", corners, axes, ORANGE, 110, "line", [1, 0],
                 exclude, "curve", [position(ax, x, y) for x, y in zip(xs, falling)])]


def dashed_chart():
    xlim, ylim = (0, 10), (0, 100)
    fig, ax = figure(xlim, ylim)
    xs = [0.2 + 9.6 * i / 400 for i in range(401)]
    ys = [20 + 6 * x + 10 * math.sin(x) for x in xs]
    ax.plot(xs, ys, "--", color=GREEN, linewidth=3, dash_capstyle="butt")
    corners = frame(ax, xlim, ylim)
    save(fig, "dashed.png")
    return [case("dashed", "dashed.png", corners, [0, 10, 0, 100, 0, 0], GREEN, 110, "average",
                 [6, 0, 6, 3, 12], [], "curve", [position(ax, x, y) for x, y in zip(xs, ys)])]


def log_chart():
    xlim, ylim = (0, 10), (1, 10000)
    fig, ax = figure(xlim, ylim, logy=True)
    xs = [0.2 + 9.6 * i / 400 for i in range(401)]
    ys = [10 ** (0.35 * x + 0.2 * math.sin(2 * x)) for x in xs]
    ax.plot(xs, ys, color=RED, linewidth=1.5, solid_capstyle="butt")
    corners = frame(ax, xlim, ylim)
    save(fig, "log.png")
    # Steps of 0.1 along the X axis, in its units.
    return [case("log", "log.png", corners, [0, 10, 1, 10000, 0, 1], RED, 110, "line", [0.1, 1],
                 [], "curve", [position(ax, x, y) for x, y in zip(xs, ys)])]


def gnuplot_chart():
    """gnuplot's cairo terminal counts its coordinates (GPVAL_TERM_XMIN and the like) in pixels
    from the centre of the bottom-left pixel, y upward, and puts screen fraction f at
    f * (size - 1): coordinate (tx, ty) is the picture position (tx + 0.5, height - 0.5 - ty)."""
    xs = [0.2 + 9.6 * i / 400 for i in range(401)]
    ys = [math.sin(x) + 0.3 * math.cos(3 * x) for x in xs]
    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "curve.dat")
        with open(data, "w", encoding="ascii") as f:
            f.writelines(f"{x:.6f} {y:.6f}\n" for x, y in zip(xs, ys))
        script = f"""
set terminal pngcairo size {WIDTH},{HEIGHT}
set output '{os.path.join(work, "gnuplot.png")}'
set lmargin at screen 0.125
set rmargin at screen 0.9375
set tmargin at screen 0.9375
set bmargin at screen 0.125
set xrange [0:10]
set yrange [-1.5:1.5]
set grid
unset key
plot '{data}' with lines lw 2 lc rgb '{BLUE}'
print GPVAL_TERM_XMIN, GPVAL_TERM_XMAX, GPVAL_TERM_YMIN, GPVAL_TERM_YMAX
"""
        out = subprocess.run(["gnuplot"], input=script, capture_output=True, text=True,
                             check=True)
        x0, x1, y0, y1 = (float(v) for v in out.stderr.split())
        image = Image.open(os.path.join(work, "gnuplot.png")).convert("RGB")
        image.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(
            os.path.join(HERE, "gnuplot.png"), optimize=True)

    def pos(x, y):
        return x0 + (x1 - x0) * x / 10 + 0.5, HEIGHT - 0.5 - (y0 + (y1 - y0) * (y + 1.5) / 3)
    corners = [pos(0, -1.5), pos(10, -1.5), pos(0, 1.5)]
    # In Lab: the grey edges of the black tics lie as near the blue in RGB as the curve's own.
    return [case("gnuplot", "gnuplot.png", corners, [0, 10, -1.5, 1.5, 0, 0], BLUE, 35,
                 "line", [1, 0], [], "curve", [pos(x, y) for x, y in zip(xs, ys)], "lab")]


def main():
    cases = (line_chart() + scatter_chart() + crossing_chart() + dashed_chart() + log_chart()
             + gnuplot_chart())
    with open(os.path.join(HERE, "cases.txt"), "w", encoding="ascii") as f:
        f.write("\n".join(cases) + "\n")


if __name__ == "__main__":
    main()
