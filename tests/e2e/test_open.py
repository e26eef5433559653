"""Pictures in: the Open dialog typed into, a restore of a deleted file, a dropped file, the
command line's file."""

import os
import shutil
import subprocess
import tempfile

from desktop import (BLUE, GREEN, RED, YELLOW, SessionTest, near, quadrant_colour, wait_for,
                     write_bmp)


class OpenTest(SessionTest):

    def assert_quadrants_shown(self, after, colours=(RED, GREEN, BLUE, YELLOW)):
        wait_for(lambda: all(near(c, e) for c, e in zip(self.quadrants_shown(), colours)),
                 f"the picture in the graph window {after}")

    def test_typed_path_shows_the_picture(self):
        s = self.session
        shot = s.client_shot(s.graph)
        before = shot.pixel(shot.width // 2, shot.height // 2)
        self.open_picture(self.write_quadrants())
        self.assert_quadrants_shown("after Open Graph")
        # Stretched to fit, the picture leaves the margin around it to the background.
        shot = s.client_shot(s.graph)
        for x, y in ((4, 4), (shot.width - 5, shot.height - 5)):
            self.assertEqual(shot.pixel(x, y), before, f"margin pixel {(x, y)}")
        s.assert_answers("after Open Graph")

    def test_restore_of_a_deleted_file_names_it_and_keeps_the_picture(self):
        s = self.session
        path = self.write_quadrants()
        self.open_picture(path)
        self.assert_quadrants_shown("after Open Graph")
        os.remove(path)
        self.menu_command("Graph", "Rotate")
        wait_for(lambda: s.window_accessible("Rotate Graph"), "the Rotate dialog")
        s.click_accessible(self.control(s.window_accessible("Rotate Graph"), "Restore Graph",
                                        "push button"))
        box, texts = self.wait_box("Restore Graph")
        self.assertEqual(texts, [f'Cannot open "{path}".\nThe file does not exist or cannot be '
                                 f'read.'])
        self.dismiss_box(box)
        s.assert_answers("after the Restore Graph box")
        self.assert_quadrants_shown("after the failed restore")

    def test_file_dropped_onto_either_window_shows(self):
        try:
            import xdnd  # pylint: disable=import-outside-toplevel
        except ImportError:
            if os.environ.get("CI"):
                raise
            self.skipTest("missing: python3-xlib")
        s = self.session
        mirrored = os.path.join(self.files, "mirrored.bmp")
        colour = quadrant_colour(200, 100)
        write_bmp(mirrored, 200, 100, lambda x, y: colour(199 - x, y))
        for window, path, shown in ((s.graph, self.write_quadrants(), (RED, GREEN, BLUE, YELLOW)),
                                    (s.main, mirrored, (GREEN, RED, YELLOW, BLUE))):
            x, y, width, height = s.client_geometry(window)
            s.xdotool("mousemove", "--sync", x + width // 2, y + height // 2)
            self.assertTrue(xdnd.drop_files(s.env["DISPLAY"], window, x + width // 2,
                                            y + height // 2, [path]),
                            f"the drop of {path} taken")
            self.assert_quadrants_shown(f"after the drop of {path}", shown)
            s.assert_answers(f"after the drop of {path}")


class StartFileTest(SessionTest):
    """The program started as a file manager starts it, with a PNG file after the toolkit's own
    arguments."""

    assert_quadrants_shown = OpenTest.assert_quadrants_shown

    def setUp(self):
        folder = tempfile.mkdtemp(prefix="plotmeter-e2e-start-")
        self.addCleanup(shutil.rmtree, folder, True)
        bmp, self.png = os.path.join(folder, "chart.bmp"), os.path.join(folder, "chart.png")
        write_bmp(bmp, 200, 100, quadrant_colour(200, 100))
        subprocess.run(["convert", bmp, self.png], check=True, timeout=60)
        self.program_args = ("-platform", "xcb", self.png)
        super().setUp()

    def test_file_on_the_command_line_shows(self):
        self.assert_quadrants_shown("after the start")
        self.session.assert_answers("after the start")
