"""The Rotate dialog: the angles it refuses, and a rotation."""

from desktop import BLUE, GREEN, RED, YELLOW, SessionTest, near, wait_for

ANGLE_RANGE = "Please enter an angle between 0\u00b0 and 360\u00b0"


class RotateTest(SessionTest):

    def open_rotate_dialog(self):
        s = self.session
        self.open_picture(self.write_quadrants())
        wait_for(lambda: all(near(c, e) for c, e in
                             zip(self.quadrants_shown(), (RED, GREEN, BLUE, YELLOW))),
                 "the picture in the graph window")
        self.menu_command("Graph", "Rotate")
        return wait_for(lambda: s.window_accessible("Rotate Graph"), "the Rotate dialog")

    def rotate_by(self, dialog, angle):
        s = self.session
        edit = self.control(dialog, "Angle to rotate (degrees)", "text")
        s.click_accessible(edit)
        wait_for(lambda: edit.getState().contains(s.atspi.STATE_FOCUSED), "the focus in the angle")
        s.key("ctrl+a")
        s.type_text(angle)
        s.click_accessible(self.control(dialog, "Rotate", "push button"))

    def check_refused(self, angle, caption, text):
        s = self.session
        dialog = self.open_rotate_dialog()
        before = self.quadrants_shown()
        self.rotate_by(dialog, angle)
        box, texts = self.wait_box(caption)
        self.assertEqual(texts, [text], f"the box for the angle {angle!r}")
        self.dismiss_box(box)
        s.assert_answers(f"after the box for the angle {angle!r}")
        self.assertEqual(self.quadrants_shown(), before, f"the picture after {angle!r}")

    def test_refuses_361(self):
        self.check_refused("361", "Degrees out of range", ANGLE_RANGE)

    def test_refuses_minus_5(self):
        self.check_refused("-5", "Degrees out of range", ANGLE_RANGE)

    def test_refuses_nan(self):
        self.check_refused("nan", "Degrees out of range", ANGLE_RANGE)

    def test_refuses_abc(self):
        self.check_refused("abc", "Plotmeter", "Please enter a number.")

    def test_rotates_by_90_clockwise(self):
        s = self.session
        self.rotate_by(self.open_rotate_dialog(), "90")
        # A quarter turn clockwise brings the bottom-left quadrant to the top left.
        wait_for(lambda: all(near(c, e) for c, e in
                             zip(self.quadrants_shown(), (YELLOW, RED, GREEN, BLUE))),
                 "the picture turned a quarter clockwise")
        s.assert_answers("after the rotation")
