"""Extraction by colour by X input alone: a chart of two straight lines crossing, a blue and an
orange one, drawn at known pixels; Graph > Extract Points... with each colour typed, the rows
copied, and each curve read off as its own data; one Ctrl+Z in the table takes the last
extraction back.

As in test_points, the chart is as large as the graph window's client area less its margins, so
that a picture pixel is a client pixel (picture x = client x - 10): the axes are 512 pixels long,
X from 0 to 10 and Y from 0 to 100."""

import os

from desktop import bmp_rows, wait_for, write_bmp_rows
from steps import UserSteps

MARGIN = 10
LENGTH = 512
INSET = 100
BLUE, ORANGE = (0x1F, 0x77, 0xB4), (0xFF, 0x7F, 0x0E)


def rising(x):
    return 10 + 8 * x


def falling(x):
    return 90 - 8 * x


def write_crossing_chart(path, width, height, origin):
    """A 24-bit bitmap, white, with the two lines 3 pixels thick from X 0 to 10: in each column
    the 3 rows about the row whose centre lies nearest the line, the orange line over the
    blue."""
    rows = bmp_rows(width, height)
    ox, oy = origin
    for line, (r, g, b) in ((rising, BLUE), (falling, ORANGE)):
        for dx in range(LENGTH + 1):
            # The pixel dx right of the origin's has its centre at X = dx * 10 / 512.
            dy = round(line(dx * 10 / LENGTH) * LENGTH / 100)
            for t in (-1, 0, 1):
                rows[oy - dy + t][3 * (ox + dx):3 * (ox + dx) + 3] = bytes((b, g, r))
    write_bmp_rows(path, width, height, rows)


class ExtractTest(UserSteps):

    def setUp(self):
        super().setUp()
        s = self.session
        _, _, width, height = s.client_geometry(s.graph)
        self.assertTrue(width >= LENGTH + 2 * INSET + 2 * MARGIN and
                        height >= LENGTH + 2 * INSET + 2 * MARGIN,
                        f"a graph window of {width} x {height} holds no axes of {LENGTH} pixels")
        self.origin = (MARGIN + INSET, height - MARGIN - INSET)

    def type_into(self, window, name, role, text):
        """Clicks into the control, types text over what it holds and moves on with Tab."""
        s = self.session
        control = self.control(window, name, role)
        s.click_accessible(control)
        wait_for(lambda: control.getState().contains(s.atspi.STATE_FOCUSED),
                 f"the focus in {name}")
        s.key("ctrl+a")
        s.type_text(text)
        s.key("Tab")

    def copied_values(self):
        """Copy (no row selected: every row) and the X and Y values of the copied text."""
        s = self.session
        points = s.find_window("^Points$")
        window = wait_for(lambda: s.window_accessible("Points"), "the Points window")
        before = self.clipboard()
        self.click_where_shown(self.control(window, "Copy", "push button"), points)
        text = wait_for(lambda: (lambda t: t if t and t != before else None)(self.clipboard()),
                        "the copied rows on the clipboard")
        lines = text.strip().split("\n")
        self.assertEqual(lines[0].strip(), "x\ty\tX\tY")
        return [tuple(float(v) for v in line.split("\t")[2:4]) for line in lines[1:]]

    def row_count(self):
        table = self.points_table()
        table.clearCache()
        return table.queryTable().nRows

    def test_two_crossing_curves_each_give_their_own_data(self):
        s = self.session
        _, _, width, height = s.client_geometry(s.graph)
        path = os.path.join(self.files, "crossing.bmp")
        ox, oy = self.origin
        write_crossing_chart(path, width - 2 * MARGIN, height - 2 * MARGIN,
                             (ox - MARGIN, oy - MARGIN))
        self.open_picture(path)
        self.set_axes("0", "10", "0", "100")
        self.calibrate(self.origin, (ox + LENGTH, oy), (ox, oy - LENGTH))

        self.menu_command("Graph", "Extract Points...")
        wait_for(lambda: s.find_window("^Extract Points$"), "the Extract Points window")
        extract = wait_for(lambda: s.window_accessible("Extract Points"),
                           "the Extract Points window's accessible")
        self.type_into(extract, "Step", "spin button", "8")
        counts = []
        for colour, line in (("#1F77B4", rising), ("#FF7F0E", falling)):
            self.type_into(extract, "Colour", "text", colour)
            window = s.find_window("^Extract Points$")
            self.click_where_shown(self.control(extract, "Extract", "push button"), window)
            wait_for(lambda: s.window_accessible("Points"), "the Points window")
            before = counts[-1] if counts else 0
            wait_for(lambda: self.row_count() > before + 40,
                     f"the rows of {colour} in the points table")
            counts.append(self.row_count())
            values = self.copied_values()[before:]
            away = [(x, y) for x, y in values if abs(x - 5) > 0.5]
            self.assertGreater(len(away), 50, colour)
            for x, y in away:
                # Half a pixel of the drawing's rounding: 0.1 in Y.
                self.assertLess(abs(y - line(x)), 0.15, f"{colour} at X {x}: Y {y}")

        # One Ctrl+Z in the table (a click on its last row, which shows, gives it the keyboard)
        # takes the orange line's rows back, all of them.
        points = s.find_window("^Points$")
        self.click_where_shown(self.cell(counts[-1] - 1, 0), points)
        table = self.points_table()
        wait_for(lambda: table.getState().contains(s.atspi.STATE_FOCUSED),
                 "the focus in the points table")
        s.key("ctrl+z")
        wait_for(lambda: self.row_count() == counts[0], "the orange rows undone")
