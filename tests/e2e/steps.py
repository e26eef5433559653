"""What a user does with the program, as steps for the tests: menu commands clicked in the menu
bar, axis values typed into the main window's edits, clicks and keys in the graph window, the
points table and the clipboard. Every step is X input where the pointer is and keys to whatever
window the window manager made active; no step activates or raises a window itself."""

import os
import re
import subprocess

from desktop import STEP_TIMEOUT, SessionTest, wait_for


def wait_equal(get, expected, what, timeout=STEP_TIMEOUT):
    """Polls get() until it gives expected; fails with the last value seen after timeout."""
    seen = []

    def check():
        seen[:] = [get()]
        return seen[0] == expected
    try:
        wait_for(check, what, timeout)
    except AssertionError as error:
        last = repr(seen[0]) if seen else "nothing"
        raise AssertionError(f"{error}: wanted {expected!r}, last seen {last}") from None


def shortest(value):
    """The shortest text that reads back to the same double, as the program writes chart values
    into the clipboard and CSV texts (for numbers written without an exponent)."""
    text = repr(float(value))
    return text[:-2] if text.endswith(".0") else text


class UserSteps(SessionTest):
    """A session with the steps a user takes."""

    # -- the main window --

    def menu_item(self, name):
        return self.control(self.main_window(), name, "menu item")

    def checked(self, item):
        return self.menu_item(item).getState().contains(self.session.atspi.STATE_CHECKED)

    def set_axis(self, name, text):
        """Clicks into the axis edit, types text over what it holds and moves the focus on with
        Tab, which takes the value."""
        s = self.session
        edit = self.control(self.main_window(), name, "text")
        s.click_accessible(edit)
        wait_for(lambda: edit.getState().contains(s.atspi.STATE_FOCUSED), f"the focus in {name}")
        s.key("ctrl+a")
        s.type_text(text)
        s.key("Tab")
        wait_for(lambda: not edit.getState().contains(s.atspi.STATE_FOCUSED),
                 f"the focus to leave {name}")

    def set_axes(self, x_min, x_max, y_min, y_max):
        for name, value in (("X minimum", x_min), ("X maximum", x_max), ("Y minimum", y_min),
                            ("Y maximum", y_max)):
            self.set_axis(name, value)
        main = self.main_window()
        wait_equal(lambda: tuple(self.edit_text(main, n) for n in (
            "X minimum", "X maximum", "Y minimum", "Y maximum")),
                   (x_min, x_max, y_min, y_max), "the axis edits")

    def edit_text(self, window, name):
        edit = self.control(window, name, "text")
        return edit.queryText().getText(0, -1)

    def readouts(self, *captions):
        """The texts of the main window's read-outs with these captions, from one walk of its
        tree (see Session.live_text)."""
        main = self.main_window()
        main.clearCache()
        names = [node.name for node in self.session.descendants(main)]
        texts = []
        for caption in captions:
            shown = [n[len(caption) + 2:] for n in names if n.startswith(caption + ": ")]
            if not shown and caption not in names:
                raise AssertionError(f"no read-out {caption!r}")
            texts.append(shown[0] if shown else "")
        return tuple(texts)

    # -- the graph window --

    def calibrate(self, origin, x_end, y_end):
        """Clicks the origin, the end of the X axis and the end of the Y axis (client pixels of
        the graph window), each once the main window shows the one before."""
        s = self.session
        oy = origin[1]
        for point, captions in ((origin, ("Origin X", "Origin Y")),
                                (x_end, ("X maximum X", "X maximum Y")),
                                (y_end, ("Y maximum X", "Y maximum Y"))):
            s.click(s.graph, *point)
            # Read out with y mirrored about the origin's row, growing upwards.
            shown = (str(point[0]), str(point[1] if point is origin else 2 * oy - point[1]))
            wait_equal(lambda: self.readouts(*captions), shown, f"{captions} after the click "
                       f"at {point}")

    def point_at(self, x, y, origin):
        """Moves the pointer to client pixel (x, y) of the graph window and returns the X value
        and Y value read out for it, once the Current read-outs show that pixel."""
        s = self.session
        s.move_to(s.graph, x, y)
        current = (str(x), str(2 * origin[1] - y))
        wait_equal(lambda: self.readouts("Current X", "Current Y"), current,
                   f"the Current read-outs at {(x, y)}")
        return self.readouts("X value", "Y value")

    def ctrl_click(self, repeat=1):
        """Ctrl+click where the pointer is; with repeat 2, a double click, both presses in one
        call without a delay between them."""
        self.session.xdotool("keydown", "ctrl", "click", "--repeat", repeat, "--delay", 0, 1,
                             "keyup", "ctrl")

    # -- the points window --

    def points_table(self):
        window = wait_for(lambda: self.session.window_accessible("Points"),
                          "the Points window's accessible")
        return self.control(window, "Points list", "table")

    def rows(self):
        """The texts of the points table: a tuple (number, x, y, X, Y) per row."""
        table = self.points_table()
        table.clearCache()
        cells = table.queryTable()
        return [tuple(cells.getAccessibleAt(r, c).name for c in range(cells.nColumns))
                for r in range(cells.nRows)]

    def cell(self, row, column):
        table = self.points_table()
        table.clearCache()
        return table.queryTable().getAccessibleAt(row, column)

    def active_window_name(self):
        """The title of the window the window manager made active, for failure messages."""
        s = self.session
        return s.xdotool("getwindowname", s.xdotool("getactivewindow").strip()).strip()

    def click_where_shown(self, node, window):
        """Clicks the part of the accessible object, in the top-level window, that shows on the
        screen, as a user clicks what they see: the graph window, active and raised since it was
        clicked, may cover part of the points window, which lies partly over it."""
        s = self.session
        box = node.queryComponent().getExtents(s.atspi.DESKTOP_COORDS)
        stacking = [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", s.x(
            "xprop", "-root", "_NET_CLIENT_LIST_STACKING").split("=", 1)[-1])]
        above = stacking[stacking.index(window) + 1:] if window in stacking else []
        covers = [s.frame_rect(w) for w in above if s.frame_extents(w)]
        for fx in (0.5, 0.25, 0.75, 0.1, 0.9):
            x = box.x + int(box.width * fx)
            y = box.y + box.height // 2
            if not any(left <= x < right and top <= y < bottom
                       for left, top, right, bottom in covers):
                s.xdotool("mousemove", "--sync", x, y)
                s.xdotool("click", 1)
                return
        raise AssertionError(f"no part of {node.name!r} shows: covered by {covers}")

    def clipboard(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.session.env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=STEP_TIMEOUT)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None

    # -- file dialogs --

    def type_into_file_dialog(self, title, path):
        """Types path into the file name field of the file dialog with this title and presses
        Enter; returns once the dialog has closed."""
        s = self.session
        dialog = wait_for(lambda: s.find_window(f"^{re.escape(title)}$"), f"the {title} dialog")
        accessible = wait_for(lambda: s.window_accessible(title), f"the {title} dialog's "
                              "accessible")
        name_field = self.control(accessible, "File name:", "text")
        wait_for(lambda: name_field.getState().contains(s.atspi.STATE_FOCUSED),
                 "the focus in the file name field")
        s.key("ctrl+a")
        s.type_text(path)
        s.key("Return")
        wait_for(lambda: dialog not in s.find_windows(f"^{re.escape(title)}$"),
                 f"the {title} dialog to close")

    def wait_file(self, path):
        """The bytes of the file once it exists (the program writes a file whole, under another
        name first)."""
        def content():
            if not os.path.exists(path):
                return None
            with open(path, "rb") as file:
                return file.read() or None
        return wait_for(content, f"{path} to be written")
