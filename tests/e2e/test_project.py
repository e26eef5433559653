"""A project by X input alone: a whole digitisation (the chart opened, its axis values typed, the
calibration clicked, points taken) saved with File > Save Project..., the program ended with
File > Exit and started again, and the project opened with File > Open Project...: the read-outs,
the axis edits, the table and the markers are as they were; and so they are when the project is
given on the command line."""

import os

from desktop import BLUE, GREEN, near, wait_for
from steps import wait_equal
from test_points import PointsTest


class ProjectTest(PointsTest):

    def shown(self):
        main = self.main_window()
        return (self.readouts("Origin X", "Origin Y", "X maximum X", "X maximum Y",
                              "Y maximum X", "Y maximum Y"),
                tuple(self.edit_text(main, n) for n in ("X minimum", "X maximum", "Y minimum",
                                                        "Y maximum")))

    def markers(self, points):
        """Whether a blue cross stands at each calibration point and a green one at each
        point taken, on a screenshot of the graph window."""
        shot = self.session.client_shot(self.session.graph)
        ox, oy = self.origin
        blue = all(near(shot.pixel(x + 5, y - 5), BLUE) for x, y in (
            self.origin, (ox + 512, oy), (ox, oy - 512)))
        green = all(near(shot.pixel(x + 3, y + 3), GREEN) for x, y in points)
        return blue and green

    def test_a_digitisation_saved_comes_back_after_the_program_ended(self):
        s = self.session
        self.take_chart()
        self.show_points()
        points = [self.at(dx, dy) for dx, dy in ((64, 32), (256, 128), (448, 500))]
        for number, point in enumerate(points, 1):
            s.move_to(s.graph, *point)
            self.ctrl_click()
            wait_for(lambda: len(self.rows()) == number, f"row {number}")
        rows, shown = self.rows(), self.shown()
        wait_for(lambda: self.markers(points), "the markers before the save")

        path = os.path.join(self.files, "digitised.plotmeter")
        self.menu_command("File", "Save Project...")
        self.type_into_file_dialog("Save As", path)
        self.assertTrue(self.wait_file(path).startswith(b'{\n  "format": "plotmeter-project"'))
        # Saved in the project, the points need no question at the end.
        self.end_program()

        s._start_program()
        self.menu_command("File", "Open Project...")
        self.type_into_file_dialog("Open", path)
        wait_equal(self.shown, shown, "the read-outs and axis edits of the project")
        self.show_points()
        wait_equal(self.rows, rows, "the table of the project")
        wait_for(lambda: self.markers(points), "the markers of the project")
        # Measuring goes on: the pointer reads the chart as before (X -20 + dx / 4, Y 2 * dy).
        wait_equal(lambda: self.point_at(*self.at(128, 64), self.origin), ("12.00", "128.00"),
                   "a value read off the opened project")
        s.assert_answers("after Open Project")

        # Given on the command line, as a file manager gives it, the project opens once the
        # windows have settled: the window manager's placing of them restarts nothing.
        # Opened, the points are the project's: ending the program loses none and asks nothing.
        self.end_program()
        s.args = ("-platform", "xcb", path)
        s._start_program()
        wait_equal(self.shown, shown, "the read-outs and axis edits of the project at the start")
        self.show_points()
        wait_equal(self.rows, rows, "the table of the project at the start")
        wait_for(lambda: self.markers(points), "the markers of the project at the start")
        s.assert_answers("after the start with the project")

    def end_program(self, discard=0):
        """File > Exit, the question whether to discard that many points answered Yes."""
        s = self.session
        s.click_accessible(self.control(self.main_window(), "File", "menu item"))
        wait_for(self._menu_open, "the menu File")
        s.click_accessible(self.control(self.main_window(), "Exit", "menu item"))
        if discard:
            box, texts = self.wait_box("Plotmeter")
            self.assertIn(f"Discard {discard} points?", texts)
            self.dismiss_box(box)
        wait_for(lambda: s.process.poll() is not None, "the program to end")
        self.assertEqual(s.process.returncode, 0)
