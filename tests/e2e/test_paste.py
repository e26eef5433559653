"""Pictures in from the clipboard: Paste Graph (Ctrl+V) in either window, as a screenshot tool or
a browser leaves an image there, and a clipboard that holds only text."""

import os
import subprocess
import sys

from desktop import (BLUE, GREEN, RED, YELLOW, SessionTest, near, quadrant_colour, wait_for,
                     write_bmp)


class PasteTest(SessionTest):

    def offer(self, target, path):
        """Makes xclip the owner of the session's clipboard, offering the file's bytes as
        `target`, until the next offer or the end of the test."""
        s = self.session
        owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", target,
                                  "-i", path], env=s.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            owner.terminate()
            owner.wait(timeout=10)
        self.addCleanup(stop)
        wait_for(lambda: target in s.x("xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"),
                 f"the clipboard to offer {target}")

    def write_png(self, name, colour_at):
        bmp = os.path.join(self.files, name + ".bmp")
        png = os.path.join(self.files, name + ".png")
        write_bmp(bmp, 200, 100, colour_at)
        subprocess.run(["convert", bmp, png], check=True, timeout=60)
        return png

    def assert_quadrants_shown(self, after, colours):
        wait_for(lambda: all(near(c, e) for c, e in zip(self.quadrants_shown(), colours)),
                 f"the picture in the graph window {after}")

    def test_ctrl_v_in_either_window_shows_the_clipboard_picture(self):
        s = self.session
        colour = quadrant_colour(200, 100)
        quadrants = self.write_png("quadrants", colour)
        mirrored = self.write_png("mirrored", lambda x, y: colour(199 - x, y))
        for window, path, shown in ((s.main, quadrants, (RED, GREEN, BLUE, YELLOW)),
                                    (s.graph, mirrored, (GREEN, RED, YELLOW, BLUE))):
            self.offer("image/png", path)
            # A click makes the window active, as a user's does: on the main window's prompt
            # line, or a right click on the graph window, which does nothing in step 0 or 1.
            if window == s.main:
                self.click_main()
            else:
                s.click(s.graph, 100, 100, button=3)
            s.key("ctrl+v")
            self.assert_quadrants_shown(f"after Ctrl+V with {os.path.basename(path)}", shown)
            s.assert_answers(f"after the paste of {path}")

    def test_a_clipboard_with_only_text_is_named_and_changes_nothing(self):
        s = self.session
        self.open_picture(self.write_quadrants())
        self.assert_quadrants_shown("after Open Graph", (RED, GREEN, BLUE, YELLOW))
        text = os.path.join(self.files, "text.txt")
        with open(text, "w", encoding="utf-8") as f:
            f.write("0.5\t35\n")
        self.offer("UTF8_STRING", text)
        self.click_main()
        s.key("ctrl+v")
        box, texts = self.wait_box("Paste Graph")
        self.assertEqual(texts, ["The clipboard holds no picture."])
        self.dismiss_box(box)
        s.assert_answers("after the Paste Graph box")
        self.assert_quadrants_shown("after the refused paste", (RED, GREEN, BLUE, YELLOW))

    def test_a_clipboard_owner_that_never_answers_costs_one_wait(self):
        s = self.session
        log = os.path.join(self.files, "requests.log")
        owner = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__),
                                                               "silent_owner.py"), log],
                                 env=s.env, stdin=subprocess.DEVNULL)

        def stop():
            owner.terminate()
            owner.wait(timeout=10)
        self.addCleanup(stop)

        def requests():
            with open(log, encoding="utf-8") as f:
                return [line.split()[1] for line in f if line.startswith("request")]
        wait_for(lambda: os.path.exists(log) and "owner" in open(log, encoding="utf-8").read(),
                 "the silent owner to hold the clipboard")
        # A right click into the graph window, which does nothing without a picture, makes it
        # active, as a user's would.
        s.click(s.graph, 100, 100, button=3)
        s.key("ctrl+v")
        # The owner is asked once, for the types it offers; the wait for its answer is the
        # toolkit's one timeout.
        box, texts = self.wait_box("Paste Graph")
        self.assertEqual(texts, ["The clipboard holds no picture."])
        self.assertEqual(requests(), ["TARGETS"])
        self.dismiss_box(box)
        s.assert_answers("after the Paste Graph box")
