#!/usr/bin/python3
"""Draws the sample charts in this folder from known data, and README.txt with the picture pixel
of every point a reader clicks (run by scripts/samples, which installs python3-matplotlib).

Each chart is 800 x 600 pixels with its plot area at the same pixels: the origin at pixel
(80, 540), the end of the X axis at (760, 540), the top of the Y axis at (80, 30), counted from the
top-left corner, a pixel's centre at its whole coordinates. The files are palette or grey PNGs of
a few colours, so that they stay small, and come out the same byte for byte on every run.
"""

import io
import math
import os
import random

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  pylint: disable=wrong-import-position
from PIL import Image  # noqa: E402  pylint: disable=wrong-import-position

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 800, 600
LEFT, RIGHT, TOP, BOTTOM = 80, 760, 30, 540  # pixel columns and rows of the plot area's edges


def figure():
    """A figure of WIDTH x HEIGHT pixels whose axes span the plot area's pixel centres."""
    fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    # matplotlib counts from the bottom-left corner of the picture, pixel centres at halves.
    ax = fig.add_axes([(LEFT + 0.5) / WIDTH, (HEIGHT - BOTTOM - 0.5) / HEIGHT,
                       (RIGHT - LEFT) / WIDTH, (BOTTOM - TOP) / HEIGHT])
    ax.spines[["top", "right"]].set_visible(False)
    return fig, ax


def rendered(fig):
    buffer = io.BytesIO()
    fig.savefig(buffer, format="png", dpi=100, metadata={"Software": None})
    plt.close(fig)
    buffer.seek(0)
    return Image.open(buffer).convert("RGB")


def save(image, name):
    path = os.path.join(HERE, name)
    image.save(path, optimize=True)
    return os.path.getsize(path)


def pixel(ax, x, y):
    """The picture pixel (column, row from the top) that data point (x, y) lies on."""
    px, py = ax.transData.transform((x, y))
    return px - 0.5, HEIGHT - py - 0.5


def line_chart(grey=False):
    fig, ax = figure()
    ax.set_xlim(0, 10)
    ax.set_ylim(0, 100)
    ax.set_xticks(range(0, 11))
    ax.set_yticks(range(0, 101, 10))
    ax.grid(True, color="0.8", linewidth=1)
    colour = "0.2" if grey else "tab:blue"
    xs = [0, 10]
    ax.plot(xs, [5 * x + 10 for x in xs], "--", color=colour, linewidth=1.5)
    markers = [(2, 20), (5, 35), (8, 50)]
    ax.plot([m[0] for m in markers], [m[1] for m in markers], "o", color=colour, markersize=7)
    ax.set_xlabel("time (s)")
    ax.set_ylabel("distance (m)")
    fig.canvas.draw()
    points = [("origin (0, 0)", pixel(ax, 0, 0)), ("x max (10, 0)", pixel(ax, 10, 0)),
              ("y max (0, 100)", pixel(ax, 0, 100))]
    points += [(f"marker {m}", pixel(ax, *m)) for m in markers]
    return rendered(fig), points


def log_chart():
    fig, ax = figure()
    ax.set_xlim(0, 10)
    ax.set_yscale("log")
    ax.set_ylim(1, 10000)
    ax.set_xticks(range(0, 11))
    ax.grid(True, which="major", color="0.8", linewidth=1)
    xs = [x / 10 for x in range(0, 101)]
    ax.plot(xs, [10 ** (0.4 * x) for x in xs], color="tab:red", linewidth=1.5)
    markers = [(2.5, 10), (5, 100), (7.5, 1000)]
    ax.plot([m[0] for m in markers], [m[1] for m in markers], "s", color="tab:red", markersize=6)
    ax.set_xlabel("dose (mg)")
    ax.set_ylabel("count (log scale)")
    fig.canvas.draw()
    points = [("origin (0, 1)", pixel(ax, 0, 1)), ("x max (10, 1)", pixel(ax, 10, 1)),
              ("y max (0, 10000)", pixel(ax, 0, 10000))]
    points += [(f"marker {m}", pixel(ax, *m)) for m in markers]
    return rendered(fig), points


def tilted(image, points, degrees):
    """The picture turned `degrees` anticlockwise about its centre onto white, in grey with the
    dust of a scanner's glass; the points turned with it."""
    grey = image.convert("L").rotate(degrees, resample=Image.BICUBIC, fillcolor=255)
    dust = random.Random(3)
    pixels = grey.load()
    for _ in range(120):
        x, y = dust.randrange(WIDTH), dust.randrange(HEIGHT)
        pixels[x, y] = dust.randrange(60, 200)
    # Eight shades of grey are enough for a scan and keep the file small.
    grey = grey.point(lambda v: round(v * 7 / 255) * 255 // 7)
    a = math.radians(degrees)
    cx, cy = WIDTH / 2, HEIGHT / 2

    def turned(p):
        # Anticlockwise on the screen, where rows count downwards; pixel centres at halves.
        x, y = p[0] + 0.5 - cx, p[1] + 0.5 - cy
        return (cx + x * math.cos(a) + y * math.sin(a) - 0.5,
                cy - x * math.sin(a) + y * math.cos(a) - 0.5)
    return grey, [(name, turned(p)) for name, p in points]


def palette(image, colours):
    return image.quantize(colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)


def main():
    table = []
    line, points = line_chart()
    size = save(palette(line, 16), "line-chart.png")
    table.append(("line-chart.png", size, "A line chart, X axis 0 to 10, Y axis 0 to 100, grid "
                  "lines every 1 on X and every 10 on Y, three round markers on the dashed line "
                  "y = 5x + 10.", points))
    scan, turned = tilted(line_chart(grey=True)[0], points, 3)
    size = save(palette(scan.convert("RGB"), 8), "tilted-scan.png")
    table.append(("tilted-scan.png", size, "The same chart in grey, turned 3 degrees "
                  "anticlockwise with specks of dust, 8 shades of grey: like a scanned figure.",
                  turned))
    log, points = log_chart()
    size = save(palette(log, 16), "log-chart.png")
    table.append(("log-chart.png", size, "A logarithmic Y axis from 1 to 10000 over a linear X "
                  "axis from 0 to 10, the line y = 10^(0.4x) with three square markers.", points))

    lines = ["Sample charts for trying Plotmeter, drawn by make-samples.py from known data (free to",
             "use). Each is 800 x 600 pixels; the picture pixel of each point is its column and",
             "row from the top-left corner, a pixel's centre at its whole coordinates.", ""]
    for name, size, what, pts in table:
        lines.append(f"{name} ({size} bytes)")
        words, row = what.split(), "  "
        for word in words:
            if len(row) + len(word) + 1 > 98:
                lines.append(row.rstrip())
                row = "  "
            row += word + " "
        lines.append(row.rstrip())
        for label, (x, y) in pts:
            lines.append(f"    {label + ':':<20} pixel ({x:.1f}, {y:.1f})")
        lines.append("")
    with open(os.path.join(HERE, "README.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
