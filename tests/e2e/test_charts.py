"""Charts with known data, drawn by matplotlib, straight and turned, read off in the program: the
axes' ends clicked where they show in the graph window, the axis values typed, and the pointer
put on each data point; the X value and Y value it reads must be the data, within the bound that
whole client pixels allow (charts.reading_bound) and the rounding of "%.2f"."""

import os

from steps import UserSteps

MARGIN = 10
ROUNDING = 0.005  # of the "%.2f" read-outs


class ChartTest(UserSteps):

    def read_chart(self, width, height, degrees=0.0):
        # Matplotlib keeps its settings and font list in a folder of the test's own, not in the
        # user's home.
        os.environ["MPLCONFIGDIR"] = os.path.join(self.files, "matplotlib")
        try:
            import charts  # pylint: disable=import-outside-toplevel
        except ImportError:
            if os.environ.get("CI"):
                raise
            self.skipTest("missing: python3-matplotlib")
        s = self.session
        chart = charts.make_chart(self.files, width, height, degrees)
        self.open_picture(chart.path)
        _, _, client_w, client_h = s.client_geometry(s.graph)
        # Picture pixels per client pixel: client x stands for picture x
        # (x - 10 + 0.5) * width / (client width - 20), and likewise y.
        step_x = chart.width / (client_w - 2 * MARGIN)
        step_y = chart.height / (client_h - 2 * MARGIN)

        def client(position):
            return (round(position[0] / step_x + MARGIN - 0.5),
                    round(position[1] / step_y + MARGIN - 0.5))
        self.set_axes(*(f"{v:g}" for v in chart.x_axis + chart.y_axis))
        origin = client(chart.origin)
        self.calibrate(origin, client(chart.x_end), client(chart.y_end))

        lines, wrong = [], 0
        for position, (x, y) in chart.points:
            shown = self.point_at(*client(position), origin)
            bound = charts.reading_bound(chart, step_x / 2, step_y / 2, position)
            errors = [abs(float(text) - value) for text, value in zip(shown, (x, y))]
            bad = [e > b + ROUNDING + 1e-9 for e, b in zip(errors, bound)]
            wrong += any(bad)
            lines.append(f"  data ({x:g}, {y:g}) at {client(position)}: read {shown}, off by "
                         f"{errors[0]:.4f}, {errors[1]:.4f}; bound {bound[0] + ROUNDING:.4f}, "
                         f"{bound[1] + ROUNDING:.4f}{'  <-- beyond' if any(bad) else ''}")
        self.assertEqual(wrong, 0, f"{wrong} of {len(chart.points)} data points read beyond the "
                         f"bound on the {chart.width} x {chart.height} chart turned {degrees:g} "
                         f"degrees, shown {client_w} x {client_h}:\n" + "\n".join(lines))
        s.assert_answers("after the chart was read")

    def test_straight_chart(self):
        self.read_chart(800, 600)

    def test_chart_turned_3_degrees_clockwise(self):
        self.read_chart(800, 600, 3)

    def test_chart_turned_7_degrees_anticlockwise(self):
        self.read_chart(800, 600, -7)

    def test_tall_straight_chart(self):
        self.read_chart(600, 2000)

    def test_tall_chart_turned_3_degrees_clockwise(self):
        self.read_chart(600, 2000, 3)
