"""Data sets by X input alone: the matplotlib chart of two crossing lines of tests/extraction
(its data known: Y = 10 + 8 X in blue and Y = 90 - 8 X in orange, X from 0.2 to 9.8, on a plot
frame from picture pixel (60, 440) to (620, 20) for X 0 to 10 and Y 0 to 100) extracted into two
data sets, one per colour, through the extraction and points windows; the rows copied and saved
as CSV with their set, and each set's values on its own curve within the extraction's bounds:
median error at most 0.25 picture pixels, worst at most 1, away from the crossing.

The picture is shown stretched to the graph window, so the calibration's clicks land near the
frame's corners, not on them: the axis values typed are the chart's own values at the picture
positions clicked, which makes the program's calibration the chart's."""

import csv
import io
import math
import os
import shutil

from desktop import wait_for
from test_extract import ExtractTest

CHART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "extraction", "charts",
                     "crossing.png")
WIDTH, HEIGHT = 640, 480
MARGIN = 10
CURVES = (("Set 1", "#1F77B4", lambda x: 10 + 8 * x), ("Set 2", "#FF7F0E", lambda x: 90 - 8 * x))


def chart_x(px):
    return (px - 60) / 560 * 10


def chart_y(py):
    return (440 - py) / 420 * 100


def pixel(x, y):
    return 60 + x * 56, 440 - y * 4.2


def error_px(line, x, y):
    """The distance in picture pixels of chart point (x, y) from the curve."""
    (ax, ay), (bx, by), (px, py) = pixel(0.2, line(0.2)), pixel(9.8, line(9.8)), pixel(x, y)
    return abs((bx - ax) * (ay - py) - (ax - px) * (by - ay)) / math.hypot(bx - ax, by - ay)


class DataSetsTest(ExtractTest):

    def client_nearest(self, position, client_side, side):
        """The client pixel whose picture position lies nearest `position`, and that position
        (client pixel c stands for picture (c - 10 + 0.5) * side / (client side - 20))."""
        scale = side / (client_side - 2 * MARGIN)
        c = round(position / scale + MARGIN - 0.5)
        return c, (c - MARGIN + 0.5) * scale

    def check_curves(self, rows):
        """rows: (set, X, Y); each set's values away from the crossing lie on its own curve."""
        for name, colour, line in CURVES:
            values = [(x, y) for s, x, y in rows if s == name]
            away = [(x, y) for x, y in values
                    if not all(abs(a - b) <= 14 for a, b in zip(pixel(x, y), pixel(5, 50)))]
            self.assertGreater(len(away), 300, f"{name} ({colour})")
            errors = sorted(error_px(line, x, y) for x, y in away)
            median, worst = errors[len(errors) // 2], errors[-1]
            print(f"{name} ({colour}): {len(away)} points, median error {median:.3f} px, "
                  f"worst {worst:.3f} px")
            self.assertLessEqual(median, 0.25, name)
            self.assertLessEqual(worst, 1.0, name)

    def test_two_curves_of_a_chart_go_into_two_sets_copied_and_saved(self):
        s = self.session
        path = os.path.join(self.files, "crossing.png")
        shutil.copy(CHART, path)
        self.open_picture(path)
        _, _, width, height = s.client_geometry(s.graph)
        ox, px0 = self.client_nearest(60, width, WIDTH)
        ax, px1 = self.client_nearest(620, width, WIDTH)
        oy, py0 = self.client_nearest(440, height, HEIGHT)
        by, py1 = self.client_nearest(20, height, HEIGHT)
        self.set_axes(*(f"{v:.9f}" for v in (chart_x(px0), chart_x(px1), chart_y(py0),
                                               chart_y(py1))))
        self.calibrate((ox, oy), (ax, oy), (ox, by))

        self.menu_command("Graph", "Extract Points...")
        wait_for(lambda: s.find_window("^Extract Points$"), "the Extract Points window")
        extract = wait_for(lambda: s.window_accessible("Extract Points"),
                           "the Extract Points window's accessible")
        self.type_into(extract, "Tolerance", "spin button", "110")
        count = 0
        for number, (name, colour, _) in enumerate(CURVES):
            if number > 0:
                # A second set, which becomes the current one, for the second curve (the
                # program takes the click before the keys and clicks that follow).
                points_window = s.find_window("^Points$")
                points = wait_for(lambda: s.window_accessible("Points"), "the Points window")
                self.click_where_shown(self.control(points, "Add data set", "push button"),
                                       points_window)
            self.type_into(extract, "Colour", "text", colour)
            window = s.find_window("^Extract Points$")
            self.click_where_shown(self.control(extract, "Extract", "push button"), window)
            wait_for(lambda: s.window_accessible("Points"), "the Points window")
            before = count
            wait_for(lambda: self.row_count() > before + 300, f"the rows of {colour}")
            count = self.row_count()

        # Copied: every row, the set first.
        points_window = s.find_window("^Points$")
        points = wait_for(lambda: s.window_accessible("Points"), "the Points window")
        previous = self.clipboard()
        self.click_where_shown(self.control(points, "Copy", "push button"), points_window)
        text = wait_for(lambda: (lambda t: t if t and t != previous else None)(self.clipboard()),
                        "the copied rows on the clipboard")
        lines = text.strip("\n").split("\n")
        self.assertEqual(lines[0], "set\tx\ty\tX\tY")
        self.assertEqual(len(lines), count + 1)
        fields = [line.split("\t") for line in lines[1:]]
        copied = [(f[0], float(f[3]), float(f[4])) for f in fields]
        self.check_curves(copied)

        # Saved: the same rows as CSV.
        self.menu_command("File", "Save Points...")
        saved = os.path.join(self.files, "sets.csv")
        self.type_into_file_dialog("Save As", saved)
        data = self.wait_file(saved).decode()
        self.assertTrue(data.startswith("set,x,y,X,Y\r\n"), data[:40])
        records = list(csv.reader(io.StringIO(data, newline="")))
        self.assertEqual(len(records), count + 1)
        rows = [(r[0], float(r[3]), float(r[4])) for r in records[1:]]
        self.assertEqual(rows, copied)
        self.check_curves(rows)
        s.assert_answers("after Save Points")
