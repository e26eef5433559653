"""The magnifier and the points window beside the main and graph windows: where they open,
that they stay shown while the graph window is active, and that they take no click meant for the
graph window."""

import re

from desktop import SessionTest, wait_for


def overlap(a, b):
    """Whether two (left, top, right, bottom) rectangles share a pixel."""
    return min(a[2], b[2]) > max(a[0], b[0]) and min(a[3], b[3]) > max(a[1], b[1])


class ToolWindowsTest(SessionTest):

    def open_tools(self):
        """Opens the magnifier, then the points window, from the main window's menu; returns
        their windows once the window manager has framed them."""
        s = self.session
        self.menu_command("Graph", "Magnifier")
        magnifier = wait_for(lambda: s.find_window("^Magnifier$"), "the magnifier")
        self.menu_command("Graph", "Points")
        points = wait_for(lambda: s.find_window("^Points$"), "the points window")
        wait_for(lambda: s.frame_extents(magnifier) and s.frame_extents(points),
                 "the tool windows' frames")
        return magnifier, points

    def shown(self, window):
        """Whether the window is on the screen: mapped, and not hidden by the window manager."""
        s = self.session
        mapped = "IsViewable" in s.x("xwininfo", "-id", str(window))
        hidden = "_NET_WM_STATE_HIDDEN" in s.x("xprop", "-id", str(window), "_NET_WM_STATE")
        return mapped and not hidden

    def graph_client(self):
        x, y, width, height = self.session.client_geometry(self.session.graph)
        return (x, y, x + width, y + height)

    def test_tool_windows_open_clear_of_the_main_and_graph_windows(self):
        s = self.session
        magnifier, points = self.open_tools()

        def placed():
            main, graph = s.frame_rect(s.main), self.graph_client()
            tools = {"magnifier": s.frame_rect(magnifier), "points": s.frame_rect(points)}
            where = f"main {main}, graph client {graph}, tools {tools}, work {s.work_area()}"
            for name, frame in tools.items():
                if overlap(frame, main) or overlap(frame, graph):
                    return None, f"the {name} frame covers a window: {where}"
            if overlap(tools["magnifier"], tools["points"]):
                return None, f"the tool windows cover each other: {where}"
            return True, where
        # Placed again once framed: the last placement counts.
        try:
            wait_for(lambda: placed()[0], "the tool windows clear of the others")
        except AssertionError:
            self.fail(placed()[1])
        s.assert_answers("after it placed the tool windows")

    def test_tool_windows_stay_shown_while_the_graph_window_is_active(self):
        s = self.session
        self.open_picture(self.write_quadrants())
        magnifier, points = self.open_tools()
        main = self.main_window()
        _, _, width, height = s.client_geometry(s.graph)
        # A whole calibration in the graph window, which a click there makes active, each click
        # waited for; the tool windows show all along.
        for point, readouts in (((100, height - 100), ("Origin X", "Origin Y")),
                                ((width - 100, height - 100), ("X maximum X", "X maximum Y")),
                                ((100, 100), ("Y maximum X", "Y maximum Y"))):
            s.click(s.graph, *point)
            wait_for(lambda: s.live_text(main, readouts[0]) == str(point[0]),
                     f"{readouts} to read the click at {point}")
            self.assertEqual(int(s.xdotool("getactivewindow")), s.graph,
                             "the graph window active after a click into it")
            for name, window in (("magnifier", magnifier), ("points window", points)):
                self.assertTrue(self.shown(window),
                                f"the {name} shown while the graph window is active")
        # The pointer over the chart: the magnifier's position line follows it, on the screen,
        # and the keys go to the graph window, whose arrow keys move the pointer.
        s.move_to(s.graph, 300, 200)
        accessible = wait_for(lambda: s.window_accessible("Magnifier"), "the magnifier's tree")
        wait_for(lambda: "x 300  y 200" in s.texts(accessible), "the position line x 300 y 200")
        x, y = s.pointer()
        for key, (dx, dy) in (("Right", (1, 0)), ("Down", (0, 1)), ("shift+Right", (10, 0))):
            s.key(key)
            x, y = x + dx, y + dy
            wait_for(lambda: s.pointer() == (x, y), f"{key} to move the pointer to {(x, y)}")
        wait_for(lambda: "x 311  y 201" in s.texts(accessible), "the position line x 311 y 201")
        for name, window in (("magnifier", magnifier), ("points window", points)):
            self.assertTrue(self.shown(window), f"the {name} still shown")
        self.assertEqual(int(s.xdotool("getactivewindow")), s.graph, "the graph window active")
        s.assert_answers("after the calibration with the tool windows open")

    def test_a_click_after_typing_in_the_main_window_reaches_the_graph(self):
        s = self.session
        self.open_picture(self.write_quadrants())
        _, points = self.open_tools()
        main = self.main_window()
        _, _, _, height = s.client_geometry(s.graph)
        # Each calibration click comes after typing into the main window, into the graph
        # window's left part, where a tool window below the main window would lie first.
        for edit_name, text, fy, readout in (("X minimum", "1", 0.5, "Origin X"),
                                            ("X maximum", "12", 0.6, "X maximum X"),
                                            ("Y maximum", "50", 0.7, "Y maximum X")):
            edit = self.control(main, edit_name, "text")
            s.click_accessible(edit)
            wait_for(lambda: edit.getState().contains(s.atspi.STATE_FOCUSED),
                     f"the focus in {edit_name}")
            s.key("ctrl+a")
            s.type_text(text)
            # The keys go to the main window, with the tool windows open.
            wait_for(lambda: edit.queryText().getText(0, -1) == text,
                     f"{edit_name} to read {text}")
            self.assertEqual(int(s.xdotool("getactivewindow")), s.main, "the main window active")
            s.click(s.graph, 60, int(height * fy))
            wait_for(lambda: s.live_text(main, readout) == "60",
                     f"{readout} to read the click at (60, {int(height * fy)})")
            self.assertEqual(int(s.xdotool("getactivewindow")), s.graph,
                             "the click made the graph window active")
        self.assertNotEqual(int(s.xdotool("getactivewindow")), points)
        s.assert_answers("after the clicks into the graph window")
