"""Charts with known data, drawn by matplotlib, straight and turned, read off in the program: the
axes' ends clicked where they show in the graph window, the axis values typed, and the pointer
put on each data point; the X value and Y value it reads must be the data, within the bound that
whole client pixels allow (charts.reading_bound) and the rounding of "%.2f"."""

import os
import shutil
import tempfile
from concurrent.futures import ThreadPoolExecutor

from steps import UserSteps

MARGIN = 10
ROUNDING = 0.005  # of the "%.2f" read-outs
# Each test's chart: its width and height as drawn, and the angle it is then turned by,
# clockwise.
CHARTS = {
    "test_straight_chart": (800, 600, 0),
    "test_chart_turned_3_degrees_clockwise": (800, 600, 3),
    "test_chart_turned_7_degrees_anticlockwise": (800, 600, -7),
    "test_tall_straight_chart": (600, 2000, 0),
    "test_tall_chart_turned_3_degrees_clockwise": (600, 2000, 3),
}


def draw(folder, case):
    # Matplotlib keeps its settings and font list in the test's folder, not in the user's home.
    os.environ["MPLCONFIGDIR"] = os.path.join(folder, "matplotlib")
    import charts  # pylint: disable=import-outside-toplevel
    return charts, charts.make_chart(folder, *case)


class ChartTest(UserSteps):

    def setUp(self):
        # The chart is drawn while the session starts.
        folder = tempfile.mkdtemp(prefix="plotmeter-e2e-chart-")
        self.addCleanup(shutil.rmtree, folder, True)
        pool = ThreadPoolExecutor(1)
        self.addCleanup(pool.shutdown)
        self.drawn = pool.submit(draw, folder, CHARTS[self._testMethodName])
        super().setUp()

    def read_chart(self):
        s = self.session
        try:
            charts, chart = self.drawn.result()
        except ImportError:
            if os.environ.get("CI"):
                raise
            self.skipTest("missing: python3-matplotlib")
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
                         f"bound on {os.path.basename(chart.path)}, {chart.width} x "
                         f"{chart.height}, shown {client_w} x {client_h}:\n" + "\n".join(lines))
        s.assert_answers("after the chart was read")

    def test_straight_chart(self):
        self.read_chart()

    def test_chart_turned_3_degrees_clockwise(self):
        self.read_chart()

    def test_chart_turned_7_degrees_anticlockwise(self):
        self.read_chart()

    def test_tall_straight_chart(self):
        self.read_chart()

    def test_tall_chart_turned_3_degrees_clockwise(self):
        self.read_chart()
