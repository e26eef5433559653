"""A calibration clicked in the graph window and typed into the axis edits, with its live
read-outs, and an axis text that is not a number."""

from desktop import wait_for
from steps import UserSteps


class CalibrationTest(UserSteps):

    def test_clicked_points_and_typed_axes_read_out_live(self):
        s = self.session
        self.open_picture(self.write_quadrants())
        _, _, width, height = s.client_geometry(s.graph)
        # The axes' lengths are multiples of 4, so that quarter points read out exactly.
        x0, y0 = 100, height - 100
        across, up = (width - 200) // 4 * 4, (height - 200) // 4 * 4
        main = self.main_window()
        # The origin reads out as clicked; every other point with its y mirrored about the
        # origin's row, so that it grows upwards.
        for point, shown, readouts in (
                ((x0, y0), (x0, y0), ("Origin X", "Origin Y")),
                ((x0 + across, y0), (x0 + across, y0), ("X maximum X", "X maximum Y")),
                ((x0, y0 - up), (x0, y0 + up), ("Y maximum X", "Y maximum Y"))):
            s.click(s.graph, *point)
            wait_for(lambda: tuple(s.live_text(main, r) for r in readouts) ==
                     tuple(str(v) for v in shown), f"{readouts} to read {shown}")
        for name, text in (("X minimum", "2"), ("X maximum", "12"), ("Y minimum", "0"),
                           ("Y maximum", "200")):
            self.set_axis(name, text)
        for fx, fy, x_value, y_value in ((0.5, 0.5, "7.00", "100.00"),
                                         (0.25, 0.75, "4.50", "150.00"),
                                         (1, 0, "12.00", "0.00")):
            point = (x0 + int(across * fx), y0 - int(up * fy))
            s.move_to(s.graph, *point)
            wait_for(lambda: (s.live_text(main, "Current X"), s.live_text(main, "Current Y"),
                              s.live_text(main, "X value"), s.live_text(main, "Y value")) ==
                     (str(point[0]), str(2 * y0 - point[1]), x_value, y_value),
                     f"the read-outs at {point} to be X {x_value}, Y {y_value}")
        s.assert_answers("after the calibration")

    def test_axis_text_that_is_not_a_number_is_refused(self):
        s = self.session
        self.set_axis("X maximum", "abc")
        box, texts = self.wait_box("Plotmeter")
        self.assertEqual(texts, ["Please enter a number."])
        self.dismiss_box(box)
        s.assert_answers("after the refused axis text")
