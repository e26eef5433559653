"""Pictures in: the Open dialog typed into, a restore of a deleted file, a dropped file."""

import os

from desktop import BLUE, GREEN, RED, YELLOW, SessionTest, near, wait_for


class OpenTest(SessionTest):

    def assert_quadrants_shown(self, after):
        wait_for(lambda: all(near(c, e) for c, e in
                             zip(self.quadrants_shown(), (RED, GREEN, BLUE, YELLOW))),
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
        self.open_menu_item("g", "r")
        wait_for(lambda: s.window_accessible("Rotate Graph"), "the Rotate dialog")
        s.click_accessible(self.control(s.window_accessible("Rotate Graph"), "Restore Graph",
                                        "push button"))
        box, texts = self.wait_box("Restore Graph")
        self.assertEqual(texts, [f'Cannot open "{path}".\nThe file does not exist or cannot be '
                                 f'read.'])
        self.dismiss_box(box)
        s.assert_answers("after the Restore Graph box")
        self.assert_quadrants_shown("after the failed restore")
