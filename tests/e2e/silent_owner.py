"""A clipboard owner that never answers: takes the CLIPBOARD selection and notes every request it
gets (one line each, in the file named by its argument) without ever replying, as a program that
hangs does. Its first line, "owner", says that it holds the selection."""

import sys

from Xlib import X, display


def main(log_path):
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    clipboard = d.intern_atom("CLIPBOARD")
    window.set_selection_owner(clipboard, X.CurrentTime)
    d.sync()
    with open(log_path, "a", encoding="utf-8") as log:
        if d.get_selection_owner(clipboard) != window:
            return 1
        log.write("owner\n")
        log.flush()
        while True:  # ended by the test
            event = d.next_event()
            if event.type == X.SelectionRequest:
                log.write(f"request {d.get_atom_name(event.target)}\n")
                log.flush()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
