"""The points workflow by X input alone: a chart opened, its axis values typed, the calibration
clicked, points taken with Ctrl+click, with the pointer keys and Insert, and by a double click;
the table's rows copied and saved, and read out on logarithmic axes.

The chart is drawn as large as the graph window's client area less its margins, so that a picture
pixel is a client pixel (picture x = client x - 10) and every value read out here is exact: the
axes are 512 pixels long, and the axis values make each value a sum of binary fractions."""

import os

from desktop import bmp_rows, wait_for, write_bmp_rows
from steps import UserSteps, shortest, wait_equal

MARGIN = 10
LENGTH = 512  # of each axis, in pixels
# The origin's client pixel: 100 pixels into the picture from its left and bottom edges.
INSET = 100


def write_axes_chart(path, width, height, origin, length):
    """A 24-bit bitmap, white, with black axes from the picture pixel origin: right and up by
    length pixels, a tick below and left of them every eighth."""
    rows = bmp_rows(width, height)
    ox, oy = origin

    def black(x, y):
        rows[y][3 * x:3 * x + 3] = b"\0\0\0"
    for d in range(length + 1):
        black(ox + d, oy)
        black(ox, oy - d)
    for k in range(1, 9):
        for d in range(1, 6):
            black(ox + k * length // 8, oy + d)
            black(ox - d, oy - k * length // 8)
    write_bmp_rows(path, width, height, rows)


class PointsTest(UserSteps):

    def setUp(self):
        super().setUp()
        s = self.session
        _, _, width, height = s.client_geometry(s.graph)
        self.assertTrue(width >= LENGTH + 2 * INSET + 2 * MARGIN and
                        height >= LENGTH + 2 * INSET + 2 * MARGIN,
                        f"a graph window of {width} x {height} holds no axes of {LENGTH} pixels")
        self.origin = (MARGIN + INSET, height - MARGIN - INSET)

    def client_to_pixel(self, x, y):
        """The picture pixel under client pixel (x, y): the picture is not stretched."""
        return x - MARGIN, y - MARGIN

    def take_chart(self, axes=("-20", "108", "0", "1024")):
        """Opens the chart, types the axis values and clicks the calibration. With the default
        axes a point dx pixels right of the origin and dy above it reads X -20 + dx / 4 and
        Y 2 * dy."""
        s = self.session
        _, _, width, height = s.client_geometry(s.graph)
        path = os.path.join(self.files, "axes.bmp")
        write_axes_chart(path, width - 2 * MARGIN, height - 2 * MARGIN,
                         self.client_to_pixel(*self.origin), LENGTH)
        self.open_picture(path)
        self.set_axes(*axes)
        ox, oy = self.origin
        self.calibrate(self.origin, (ox + LENGTH, oy), (ox, oy - LENGTH))

    def show_points(self):
        s = self.session
        self.menu_command("Graph", "Points")
        wait_for(lambda: s.find_window("^Points$"), "the Points window")
        wait_for(lambda: self.checked("Points"), "Graph > Points checked")

    def at(self, dx, dy):
        """The client pixel dx right of the origin and dy above it."""
        return self.origin[0] + dx, self.origin[1] - dy

    def row(self, number, dx, dy, x_value, y_value):
        """The table row of the point taken at (dx, dy) from the origin."""
        px, py = self.client_to_pixel(*self.at(dx, dy))
        return (str(number), str(px), str(py), x_value, y_value)

    def line(self, dx, dy, x_value, y_value, separator="\t"):
        px, py = self.client_to_pixel(*self.at(dx, dy))
        return separator.join((str(px), str(py), shortest(x_value), shortest(y_value)))

    def test_ctrl_clicks_and_the_pointer_keys_add_rows_that_copy_as_text(self):
        s = self.session
        self.take_chart()
        self.show_points()
        self.menu_command("Graph", "Magnifier")
        magnifier = wait_for(lambda: s.window_accessible("Magnifier"), "the magnifier")
        wait_for(lambda: self.checked("Magnifier"), "Graph > Magnifier checked")

        # The first click into the graph window comes while the main window is active, from
        # its menu.
        expected = []
        for dx, dy, x_value, y_value in ((64, 128, "-4.00", "256.00"),
                                         (300, 40, "55.00", "80.00")):
            s.move_to(s.graph, *self.at(dx, dy))
            self.ctrl_click()
            expected.append(self.row(len(expected) + 1, dx, dy, x_value, y_value))
            wait_equal(self.rows, expected, f"the rows after a Ctrl+click at {(dx, dy)}")
        # Ctrl+click stays live.
        self.assertEqual(self.readouts("X value", "Y value"), ("55.00", "80.00"))

        # The graph window, active since the click, moves the pointer by its keys; Insert takes
        # the point under it.
        wait_for(lambda: int(s.xdotool("getactivewindow")) == s.graph,
                 "the graph window active after its click")
        s.key("Right", "Right", "Right", "shift+Up")
        x, y = self.at(303, 50)
        wait_equal(lambda: [t for t in s.texts(magnifier) if t.startswith("x ")],
                   [f"x {x}  y {y}"], "the magnifier's position line after the keys")
        wait_equal(lambda: self.readouts("X value", "Y value"), ("55.75", "100.00"),
                   "the read-outs after the keys")
        s.key("Insert")
        expected.append(self.row(3, 303, 50, "55.75", "100.00"))
        wait_equal(self.rows, expected, "the rows after Insert")

        # A click on a row selects it (and activates the Points window): Ctrl+C copies it, then
        # Ctrl+A and Ctrl+C every row.
        header = "x\ty\tX\tY\n"
        points = s.find_window("^Points$")
        self.click_where_shown(self.cell(1, 0), points)
        table = self.points_table()
        wait_for(lambda: table.getState().contains(s.atspi.STATE_FOCUSED),
                 "the focus in the points table")
        s.key("ctrl+c")
        wait_equal(self.clipboard, header + self.line(300, 40, 55, 80) + "\n",
                   "the clipboard after Ctrl+C on row 2")
        s.key("ctrl+a", "ctrl+c")
        wait_equal(self.clipboard, header + "".join(line + "\n" for line in (
            self.line(64, 128, -4, 256), self.line(300, 40, 55, 80),
            self.line(303, 50, 55.75, 100))), "the clipboard after Ctrl+A, Ctrl+C")

        # Delete takes the selected row away, Ctrl+Z brings it back.
        self.click_where_shown(self.cell(0, 0), points)
        wait_for(lambda: self.cell(0, 3).getState().contains(s.atspi.STATE_SELECTED) and
                 not self.cell(1, 3).getState().contains(s.atspi.STATE_SELECTED),
                 "row 1 alone selected")
        s.key("Delete")
        wait_equal(self.rows, [("1",) + expected[1][1:], ("2",) + expected[2][1:]],
                   "the rows after Delete")
        s.key("ctrl+z")
        wait_equal(self.rows, expected, "the rows after Ctrl+Z")
        s.assert_answers("after the points were taken")

    def test_rows_follow_axis_edits_and_a_ctrl_click_after_an_edit_reaches_the_chart(self):
        s = self.session
        self.take_chart()
        self.show_points()
        # Points along the chart's left side, each Ctrl+clicked just after an axis value was
        # typed, with the main window active.
        taken = []
        for y_max, dy in (("1024", 150), ("512", 300), ("256", 450)):
            self.set_axis("Y maximum", y_max)
            s.move_to(s.graph, *self.at(40, dy))
            self.ctrl_click()
            taken.append(dy)
            try:
                wait_equal(self.rows, [self.row(n, 40, d, "-10.00", f"{d * int(y_max) / 512:.2f}")
                                       for n, d in enumerate(taken, 1)],
                           f"the rows after Y maximum {y_max} and a Ctrl+click at (40, {dy})")
            except AssertionError as error:
                raise AssertionError(f"{error}; the window made active: "
                                     f"{self.active_window_name()!r}") from None
        s.assert_answers("after the axis edits")

    def test_a_double_click_with_ctrl_adds_two_rows(self):
        s = self.session
        self.take_chart()
        self.show_points()
        s.move_to(s.graph, *self.at(200, 100))
        self.ctrl_click()
        one = self.row(1, 200, 100, "30.00", "200.00")
        wait_equal(self.rows, [one], "the row of a Ctrl+click")
        s.move_to(s.graph, *self.at(256, 256))
        self.ctrl_click(repeat=2)
        # A move after the clicks: once it is read out, the clicks have been handled too.
        self.point_at(*self.at(257, 256), self.origin)
        two = self.row(2, 256, 256, "44.00", "512.00")
        self.assertEqual(self.rows(), [one, two, ("3",) + two[1:]],
                         "the rows after a Ctrl+click and a double click with Ctrl held, a row "
                         "for each click")
        s.assert_answers("after the double click")

    def test_save_points_writes_every_row_as_csv(self):
        s = self.session
        self.take_chart()
        self.show_points()
        taken = ((1, 1, -19.75, 2), (511, 3, 107.75, 6), (130, 257, 12.5, 514))
        for number, (dx, dy, _, _) in enumerate(taken, 1):
            s.move_to(s.graph, *self.at(dx, dy))
            self.ctrl_click()
            wait_for(lambda: len(self.rows()) == number, f"row {number}")
        self.menu_command("File", "Save Points...")
        path = os.path.join(self.files, "taken.csv")
        self.type_into_file_dialog("Save As", path)
        self.assertEqual(self.wait_file(path), "".join(
            line + "\r\n" for line in ["x,y,X,Y"] +
            [self.line(*point, separator=",") for point in taken]).encode())
        s.assert_answers("after Save Points")

    def test_logarithmic_axes_read_out_four_significant_digits(self):
        s = self.session
        self.take_chart(axes=("1", "1000", "0", "50"))
        self.show_points()
        s.move_to(s.graph, *self.at(256, 128))
        self.ctrl_click()
        wait_equal(self.rows, [self.row(1, 256, 128, "500.50", "12.50")], "the linear row")
        self.menu_command("Graph", "Logarithmic X Axis")
        wait_for(lambda: self.checked("Logarithmic X Axis"), "Graph > Logarithmic X Axis checked")
        # 1000^(1/2), in the table and in the read-outs.
        wait_equal(lambda: self.rows()[0][3:], ("31.62", "12.50"), "the row on a logarithmic X")
        wait_equal(lambda: self.readouts("X value", "Y value"), ("31.62", "12.50"),
                   "the read-outs on a logarithmic X")

        # A Y minimum of 0 is named, and gives way to a hundredth of the maximum: the axis is
        # logarithmic all the same.
        self.menu_command("Graph", "Logarithmic Y Axis")
        box, texts = self.wait_box("Plotmeter")
        self.assertEqual(texts, ["Please enter a number greater than 0 for a logarithmic axis."])
        wait_for(lambda: int(s.xdotool("getactivewindow")) == box, "the box to be active")
        s.key("Return")
        wait_for(lambda: box not in s.find_windows("."), "the box to close")
        wait_for(lambda: self.checked("Logarithmic Y Axis"), "Graph > Logarithmic Y Axis checked")
        wait_equal(lambda: self.edit_text(self.main_window(), "Y minimum"), "0.5",
                   "the Y minimum after the notice")
        # 0.5 * 100^(1/4).
        wait_equal(lambda: self.rows()[0][3:], ("31.62", "1.581"), "the row on logarithmic axes")
        for dx, dy, values in ((256, 128, ("31.62", "1.581")), (128, 384, ("5.623", "15.81")),
                               (384, 512, ("177.8", "50")), (0, 0, ("1", "0.5"))):
            self.assertEqual(self.point_at(*self.at(dx, dy), self.origin), values,
                             f"the read-outs at {(dx, dy)}")
        s.assert_answers("after the logarithmic axes")
