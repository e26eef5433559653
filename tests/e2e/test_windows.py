"""The windows on the screen: where their frames go, and the magnifier."""

import re

from desktop import SessionTest, wait_for


class WindowPlacementTest(SessionTest):

    def test_frames_lie_in_the_work_area(self):
        s = self.session
        left, top, right, bottom = s.work_area()
        main, graph = s.frame_rect(s.main), s.frame_rect(s.graph)
        self.assertEqual(main[:2], (left, top), f"main window frame {main}, work area "
                         f"{(left, top, right, bottom)}: its top-left corner")
        self.assertEqual(graph, (main[2], main[1], right, main[1] + bottom),
                         f"graph window frame (left, top, right, bottom) beside the main "
                         f"window's {main} in the work area {(left, top, right, bottom)}")
        s.assert_answers("after it placed its windows")

    def test_magnifier_opens_below_the_main_window(self):
        s = self.session
        self.menu_command("Graph", "Magnifier")
        magnifier = wait_for(lambda: s.find_window("^Magnifier$"), "the magnifier")
        wait_for(lambda: s.frame_extents(magnifier), "the magnifier's frame")
        main, frame = s.frame_rect(s.main), s.frame_rect(magnifier)
        work = s.work_area()
        self.assertEqual((frame[0], frame[1]), (main[0], main[3]),
                         f"magnifier frame {frame}: its top-left corner at the bottom-left of "
                         f"the main window's {main}")
        self.assertTrue(work[0] <= frame[0] and work[1] <= frame[1] and frame[2] <= work[2]
                        and frame[3] <= work[3], f"magnifier frame {frame} in work area {work}")
        s.assert_answers("after it showed the magnifier")


class MagnifierTest(SessionTest):

    def position_line(self):
        s = self.session
        window = wait_for(lambda: s.window_accessible("Magnifier"), "the magnifier's accessible")
        window.clearCache()
        return [t for t in s.texts(window) if re.fullmatch(r"x -?\d+  y -?\d+", t)]

    def test_position_line_and_arrow_keys_follow_the_pointer(self):
        s = self.session
        self.open_picture(self.write_quadrants())
        item = self.control(self.main_window(), "Magnifier", "menu item")
        self.assertFalse(item.getState().contains(s.atspi.STATE_CHECKED), "Magnifier checked")
        self.menu_command("Graph", "Magnifier")
        wait_for(lambda: s.find_window("^Magnifier$"), "the magnifier")
        wait_for(lambda: item.getState().contains(s.atspi.STATE_CHECKED),
                 "Graph > Magnifier checked")

        s.move_to(s.graph, 300, 200)
        wait_for(lambda: self.position_line() == ["x 300  y 200"], "the position line x 300 y 200")
        # A right click, which does nothing before the origin is set, makes the graph window
        # active, as a user's click does.
        s.xdotool("click", 3)
        wait_for(lambda: int(s.xdotool("getactivewindow")) == s.graph, "the graph window active")
        # With the graph window active the arrow keys move the pointer, one pixel or, with
        # Shift, ten.
        x, y = s.pointer()
        for key, (dx, dy) in (("Right", (1, 0)), ("Down", (0, 1)), ("Left", (-1, 0)),
                              ("Up", (0, -1)), ("shift+Left", (-10, 0)), ("shift+Down", (0, 10))):
            s.key(key)
            x, y = x + dx, y + dy
            wait_for(lambda: s.pointer() == (x, y), f"{key} to move the pointer to {(x, y)}")
        gx, gy, _, _ = s.client_geometry(s.graph)
        wait_for(lambda: self.position_line() == [f"x {x - gx}  y {y - gy}"],
                 "the position line to follow the keys")
        s.assert_answers("after the arrow keys")
