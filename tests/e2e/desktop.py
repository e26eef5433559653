"""A private desktop for driving the built program from outside, as a user would.

A Session starts, in a fresh temporary home, an X server (Xvfb), a session bus with the
accessibility bus, a window manager (Openbox, or KDE's KWin with PLOTMETER_E2E_WM=kwin), and the
program. It drives the program only through the X server's input (XTest with xdotool: a window
becomes active as a user's click makes it, never by a request of the harness), reads the screen
(ImageMagick's import) and the accessibility tree (AT-SPI). Every wait is bounded; every process
started is stopped at the end, with whatever it started itself.
"""

import ctypes
import importlib.util
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SCREEN = (1280, 1024)
# The window manager of the sessions: "openbox" or "kwin".
WINDOW_MANAGER = os.environ.get("PLOTMETER_E2E_WM", "openbox")
# How long a step may take before the program counts as not answering.
STEP_TIMEOUT = 10.0
# How long the program may take to show its main window.
START_TIMEOUT = 30.0
# How long an accessibility call may wait for the program's answer, in milliseconds.
ATSPI_CALL_MS = 3000

_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36
_libc = ctypes.CDLL(None, use_errno=True)
# What the session's processes start and leave behind comes to this process, which reaps it.
_libc.prctl(_PR_SET_CHILD_SUBREAPER, 1)


def _die_with_parent():
    # Runs in the child before exec: a suite killed outright takes its processes along.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_for(condition, what, timeout=STEP_TIMEOUT, interval=0.05):
    """Polls until condition() gives a true value and returns it; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # pylint: disable=broad-except
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(interval)


def missing_tools():
    """The programs and modules a session needs that this machine lacks."""
    wm = "kwin_x11" if WINDOW_MANAGER == "kwin" else "openbox"
    missing = [tool for tool in ("Xvfb", wm, "xdotool", "xprop", "xwininfo", "import",
                                 "convert", "xclip", "dbus-daemon") if not shutil.which(tool)]
    if not os.path.exists(AT_SPI_BUS_LAUNCHER):
        missing.append(AT_SPI_BUS_LAUNCHER)
    # Looked for, not imported: the bindings are to meet the session's buses first.
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi")
    return missing


AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Image:
    """A screenshot: RGB pixels, row by row."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(blob):
        # P6 header: magic, width, height, maximum value, each followed by white space.
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", blob)
        if not fields or int(fields.group(3)) != 255:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields.group(1)), int(fields.group(2))
        data = blob[fields.end():fields.end() + width * height * 3]
        if len(data) != width * height * 3:
            raise ValueError("PPM cut short")
        return Image(width, height, data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, width, height):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + width) * 3]
                for r in range(height)]
        return Image(width, height, b"".join(rows))


def write_bmp(path, width, height, colour_at):
    """Writes a 24-bit bottom-up Windows bitmap; colour_at(x, y) gives (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * (stride - width * 3))
    write_bmp_rows(path, width, height, rows)


def bmp_rows(width, height):
    """White rows of a 24-bit bitmap, from the top, each padded to its 4-byte stride, for
    write_bmp_rows: blue, green, red at 3 * x."""
    stride = (width * 3 + 3) & ~3
    return [bytearray(b"\xff" * stride) for _ in range(height)]


def write_bmp_rows(path, width, height, rows):
    """Writes the rows (from the top, blue, green, red, padded) as a 24-bit bottom-up bitmap."""
    pixels = b"".join(bytes(row) for row in reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + pixels)


RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 160, 0), (0, 0, 255), (230, 200, 0)


def quadrant_colour(width, height):
    """Four flat quadrants: red, green, blue and yellow clockwise from the top left."""
    def colour_at(x, y):
        left, top = x < width // 2, y < height // 2
        if top:
            return RED if left else GREEN
        return YELLOW if left else BLUE
    return colour_at


def near(colour, expected, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Session:
    """The program on a desktop of its own; use as a context manager or call start() / stop()."""

    def __init__(self, program, args=()):
        self.program = program
        self.args = tuple(args)  # the program's command line
        self.processes = []  # (name, Popen), in start order
        self.home = None
        self.env = None
        self.main = self.graph = None
        self._pyatspi = None

    # -- starting and stopping --

    def start(self):
        self.home = tempfile.mkdtemp(prefix="plotmeter-e2e-")
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_", "QT_", "AT_SPI", "WAYLAND"))}
        env.pop("DISPLAY", None)
        env["HOME"] = self.home
        for key, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            env[key] = os.path.join(self.home, sub)
            os.mkdir(env[key], 0o700)
        self.env = env
        self._start_x()
        # The buses come before the window manager, whose services (KWin's global shortcuts)
        # the session bus starts.
        self._start_buses()
        self._start_window_manager()
        self._start_program()

    def stop(self):
        # Last started, first stopped; each with what it started (activated services, the
        # accessibility bus), found through the process tree.
        for _, process in reversed(self.processes):
            self._terminate(process)
        self.processes.clear()
        self._reap_orphans()
        if self.home:
            self._show_log()
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def _spawn(self, name, argv, env=None, **kwargs):
        process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL,
                                   preexec_fn=_die_with_parent, start_new_session=True,
                                   **kwargs)
        self.processes.append((name, process))
        return process

    @staticmethod
    def _descendants(pid):
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", "rb") as stat:
                    # The parent id is the second field after the parenthesised command name.
                    ppid = int(stat.read().rsplit(b")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(entry))
        found, todo = [], [pid]
        while todo:
            for child in children.get(todo.pop(), []):
                found.append(child)
                todo.append(child)
        return found

    def _show_log(self):
        try:
            with open(os.path.join(self.home, "plotmeter.log"), errors="replace") as log:
                text = log.read().strip()
        except OSError:
            return
        if text:
            sys.stderr.write(f"--- the program's output ---\n{text}\n---\n")

    def _reap_orphans(self):
        # Processes whose parents went first were handed to this process: end and reap them.
        leftovers = self._descendants(os.getpid())
        for pid in leftovers:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        for pid in leftovers:
            while time.monotonic() < deadline:
                try:
                    if os.waitpid(pid, os.WNOHANG)[0]:
                        break
                except ChildProcessError:
                    break
                time.sleep(0.01)

    def _terminate(self, process):
        if process.poll() is None:
            for pid in self._descendants(process.pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            process.terminate()
            try:
                process.wait(timeout=3)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=3)
        for stream in (process.stdout, process.stderr):
            if stream:
                stream.close()

    def _start_x(self):
        read_end, write_end = os.pipe()
        try:
            self._spawn("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                        pass_fds=(write_end,), stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = None
            # Xvfb writes the display number it chose once it accepts connections.
            number = b""
            deadline = time.monotonic() + STEP_TIMEOUT
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise AssertionError("Xvfb did not tell its display number")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise AssertionError("Xvfb ended before it told its display number")
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.env["DISPLAY"] = f":{number.decode().strip()}"

    def _start_window_manager(self):
        # The window manager keeps its files in a home of its own, out of the program's.
        home = os.path.join(self.home, "wm")
        env = dict(self.env, HOME=home)
        for key, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            env[key] = os.path.join(home, sub)
            os.makedirs(env[key], 0o700)
        if WINDOW_MANAGER == "kwin":
            # As Plasma runs it on X11, without compositing, which Xvfb cannot do well, and
            # without a decoration plugin, whichever are installed, so that every machine runs
            # the same KWin.
            env.update(KWIN_COMPOSE="N", QT_QPA_PLATFORM="xcb")
            with open(os.path.join(env["XDG_CONFIG_HOME"], "kwinrc"), "w") as config:
                config.write("[org.kde.kdecoration2]\nNoPlugin=true\n")
            argv = ["kwin_x11"]
        else:
            argv = ["openbox", "--sm-disable"]
        self._spawn(WINDOW_MANAGER, argv, env=env, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)

        # The window manager is up once it names its check window on the root, and that
        # window names it.
        def named():
            out = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")
            ids = re.findall(r"window id # (0x[0-9a-f]+)", out)
            return ids and "=" in self.x("xprop", "-id", ids[0], "_NET_WM_NAME")
        wait_for(named, f"the window manager ({WINDOW_MANAGER})")

    def _start_buses(self):
        bus = self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                          "--print-address=1"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise AssertionError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._spawn("at-spi-bus-launcher", [AT_SPI_BUS_LAUNCHER, "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The launcher names the accessibility bus on the X root once that bus runs.
        wait_for(lambda: "AT_SPI_BUS(STRING)" in self.x("xprop", "-root", "AT_SPI_BUS"),
                 "the accessibility bus")
        # This process reads the tree over the same buses.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = self.env[key]

    def _start_program(self):
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
        self.log_path = os.path.join(self.home, "plotmeter.log")
        with open(self.log_path, "wb") as log:
            self.process = self._spawn("Plotmeter", [self.program, *self.args], env=env, stdout=log,
                                       stderr=subprocess.STDOUT, cwd=self.home)
        # A start is bounded more loosely than a step: on a loaded machine (a whole suite's
        # programs, X servers and window managers at once) it has taken over 10 s.
        self.main = wait_for(lambda: self.find_window("^Plotmeter$"), "the main window",
                             timeout=START_TIMEOUT)
        self.graph = wait_for(lambda: self.find_window("^Graph$"), "the graph window")
        wait_for(lambda: self.frame_extents(self.main) and self.frame_extents(self.graph),
                 "the window frames")
        wait_for(self.main_accessible, "the main window in the accessibility tree")

    # -- the X server --

    def x(self, *argv, timeout=STEP_TIMEOUT, check=False):
        """Runs an X client on the session's display and returns its output."""
        result = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout, check=check)
        return result.stdout.decode(errors="replace")

    def xdotool(self, *args):
        result = subprocess.run(("xdotool",) + tuple(str(a) for a in args), env=self.env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=STEP_TIMEOUT)
        if result.returncode != 0:
            raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: "
                                 f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode()

    def find_windows(self, name):
        """The visible top-level windows of the program whose title matches the expression."""
        out = self.x("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                     "--name", name)
        return [int(w) for w in out.split()]

    def find_window(self, name, exclude=()):
        found = [w for w in self.find_windows(name) if w not in exclude]
        return found[0] if found else None

    def client_geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        out = self.x("xwininfo", "-id", str(window))
        value = {key: int(val) for key, val in
                 re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", out, re.M)}
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"],
                value["Height"])

    def frame_extents(self, window):
        """(left, right, top, bottom) of the frame the window manager puts around the window."""
        out = self.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
        numbers = re.findall(r"\d+", out.split("=", 1)[1]) if "=" in out else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else None

    def frame_rect(self, window):
        """(left, top, right, bottom) of the window with its frame, right and bottom exclusive."""
        x, y, width, height = self.client_geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return (x - left, y - top, x + width + right, y + height + bottom)

    def work_area(self):
        """(left, top, right, bottom) of the desktop's work area."""
        out = self.x("xprop", "-root", "_NET_WORKAREA")
        if "=" not in out:
            # KWin tells none: with no panel, the whole screen is free.
            return (0, 0) + SCREEN
        x, y, width, height = (int(n) for n in re.findall(r"\d+", out.split("=", 1)[1])[:4])
        return (x, y, x + width, y + height)

    def screenshot(self):
        blob = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True, timeout=STEP_TIMEOUT, check=True).stdout
        return Image.from_ppm(blob)

    def client_shot(self, window):
        x, y, width, height = self.client_geometry(window)
        return self.screenshot().crop(x, y, width, height)

    def move_to(self, window, x, y):
        """Moves the pointer to client pixel (x, y) of the window."""
        left, top, _, _ = self.client_geometry(window)
        self.xdotool("mousemove", "--sync", left + x, top + y)

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        value = dict(line.split("=", 1) for line in out.split())
        return int(value["X"]), int(value["Y"])

    def click(self, window, x, y, button=1):
        self.move_to(window, x, y)
        self.xdotool("click", button)

    def click_accessible(self, node):
        """Clicks the middle of an accessible object."""
        box = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        self.xdotool("mousemove", "--sync", box.x + box.width // 2, box.y + box.height // 2)
        self.xdotool("click", 1)

    def type_text(self, text):
        self.xdotool("type", "--delay", "10", "--", text)

    def key(self, *keys):
        self.xdotool("key", "--delay", "20", *keys)

    # -- the accessibility tree --

    @property
    def atspi(self):
        if self._pyatspi is None:
            import pyatspi  # pylint: disable=import-outside-toplevel
            pyatspi.setTimeout(ATSPI_CALL_MS, ATSPI_CALL_MS)
            self._pyatspi = pyatspi
        return self._pyatspi

    def application(self):
        desktop = self.atspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def top_levels(self):
        app = self.application()
        if app is None:
            return []
        app.clearCache()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def window_accessible(self, name, role=None):
        for window in self.top_levels():
            if window is not None and window.name == name and (
                    role is None or window.getRoleName() == role):
                return window
        return None

    def main_accessible(self):
        return self.window_accessible("Plotmeter", "frame") or self.window_accessible("Plotmeter")

    @staticmethod
    def descendants(node, depth=12):
        """Every accessible below node, depth first."""
        if node is None or depth == 0:
            return
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield child
                yield from Session.descendants(child, depth - 1)

    def find_accessible(self, root, name, role=None):
        root.clearCache()
        for node in self.descendants(root):
            if node.name == name and (role is None or node.getRoleName() == role):
                return node
        return None

    def live_text(self, root, caption):
        """The text shown by the read-out with this caption ("X value"), "" while it is empty.
        A read-out is named "caption: text" while it shows something, else by its caption alone,
        like the caption beside it."""
        root.clearCache()
        names = [node.name for node in self.descendants(root)]
        for name in names:
            if name.startswith(caption + ": "):
                return name[len(caption) + 2:]
        if caption in names:
            return ""
        raise AssertionError(f"no read-out {caption!r}")

    def texts(self, root):
        """The names of the labels below root, in tree order."""
        root.clearCache()
        return [node.name for node in self.descendants(root) if node.getRoleName() == "label"]

    def dump(self, root=None, depth=12):
        """The tree as indented "role 'name'" lines, for failure messages and exploring."""
        lines = []

        def walk(node, level):
            lines.append(f"{'  ' * level}{node.getRoleName()} {node.name!r}")
            if level < depth:
                for i in range(node.childCount):
                    child = node.getChildAtIndex(i)
                    if child is not None:
                        walk(child, level + 1)
        for top in ([root] if root else self.top_levels()):
            walk(top, 0)
        return "\n".join(lines)

    # -- whether the program answers --

    def answers(self):
        """Whether the program's main thread answers an accessibility query that no cache holds:
        the main window's place on the screen."""
        main = self.main_accessible()
        if main is None:
            return False
        extents = main.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return extents.width > 0

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat", "rb") as stat:
            fields = stat.read().rsplit(b")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def assert_answers(self, after):
        """Fails, within a bounded time, unless the program still answers."""
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended (status {self.process.returncode}) {after}")
        start, used = time.monotonic(), self.cpu_seconds()
        try:
            wait_for(self.answers, "an answer", timeout=STEP_TIMEOUT)
        except AssertionError:
            busy = (self.cpu_seconds() - used) / (time.monotonic() - start)
            raise AssertionError(
                f"the program does not answer {after}: no answer to an accessibility query for "
                f"{STEP_TIMEOUT:g} s, while it used {busy:.0%} of a processor") from None

class SessionTest(unittest.TestCase):
    """A test case with the program on a desktop of its own, started afresh for every test."""

    program = os.environ.get("PLOTMETER_PROGRAM", "")
    program_args = ()

    def setUp(self):
        missing = missing_tools()
        if missing:
            if os.environ.get("CI"):
                self.fail(f"missing: {', '.join(missing)}")
            self.skipTest(f"missing: {', '.join(missing)}")
        if not self.program or not os.access(self.program, os.X_OK):
            self.fail(f"PLOTMETER_PROGRAM is not a program: {self.program!r}")
        self.session = Session(self.program, self.program_args)
        self.addCleanup(self.session.stop)
        self.session.start()
        self.files = tempfile.mkdtemp(prefix="plotmeter-e2e-files-")
        self.addCleanup(shutil.rmtree, self.files, True)

    # -- steps shared by the tests --

    def write_quadrants(self, name="quadrants.bmp", width=200, height=100):
        path = os.path.join(self.files, name)
        write_bmp(path, width, height, quadrant_colour(width, height))
        return path

    def main_window(self):
        main = wait_for(self.session.main_accessible, "the main window's accessible")
        return main

    def control(self, window, name, role):
        return wait_for(lambda: self.session.find_accessible(window, name, role),
                        f"the {role} {name!r}")

    def open_picture(self, path):
        """Opens the file through the Open dialog, typing its path into the name field."""
        s = self.session
        s.click_accessible(self.control(self.main_window(), "Open Graph", "push button"))
        dialog = wait_for(lambda: s.find_window("^Open$"), "the Open dialog")
        accessible = wait_for(lambda: s.window_accessible("Open"), "the Open dialog's accessible")
        name_field = self.control(accessible, "File name:", "text")
        wait_for(lambda: name_field.getState().contains(s.atspi.STATE_FOCUSED),
                 "the focus in the file name field")
        s.type_text(path)
        s.key("Return")
        wait_for(lambda: dialog not in s.find_windows("^Open$"), "the Open dialog to close")
        self.wait_loaded()

    def wait_loaded(self):
        """Until the main window no longer says it is reading a picture (CLoadWait's
        kBusyDescription): what is clicked or typed meanwhile is dropped, as it is for a user."""
        main = self.main_window()
        wait_for(lambda: main.description != "Reading a picture", "the picture to be read")

    def wait_box(self, caption):
        """The message box with this caption: (its window, the texts it shows)."""
        s = self.session
        window = wait_for(lambda: s.find_window(f"^{re.escape(caption)}$", exclude=(s.main,)),
                          f"a box captioned {caption!r}")

        def texts():
            for top in s.top_levels():
                if top is not None and top.name == caption and top.getRoleName() == "alert":
                    return [t for t in s.texts(top) if t]
            return None
        return window, wait_for(texts, f"the text of the box {caption!r}")

    def dismiss_box(self, window):
        """Presses Enter in the box (its OK), once the box has the keyboard as a modal box takes
        it, and waits until it has gone."""
        s = self.session
        wait_for(lambda: int(s.xdotool("getactivewindow")) == window, "the box to be active")
        s.key("Return")
        wait_for(lambda: window not in s.find_windows("."), "the box to close")

    def click_main(self):
        """Clicks the main window's prompt line, which takes no focus: the main window becomes
        active, as a user's click makes it."""
        s = self.session
        s.click_accessible(self.control(self.main_window(), "Messages", "label"))
        wait_for(lambda: int(s.xdotool("getactivewindow")) == s.main, "the main window active")

    def menu_command(self, menu, item):
        """Clicks the menu in the main window's menu bar, then its item."""
        s = self.session
        main = self.main_window()
        s.click_accessible(self.control(main, menu, "menu item"))
        wait_for(self._menu_open, f"the menu {menu}")
        s.click_accessible(self.control(self.main_window(), item, "menu item"))
        wait_for(lambda: not self._menu_open(), f"the menu {menu} to close")

    def _menu_open(self):
        for node in self.session.descendants(self.main_window(), depth=3):
            if node.getRoleName() == "popup menu" and node.getState().contains(
                    self.session.atspi.STATE_SHOWING):
                return True
        return False

    def quadrants_shown(self):
        """The colours at the middle of the graph window's quadrants, clockwise from the top
        left."""
        shot = self.session.client_shot(self.session.graph)

        def at(fx, fy):
            return shot.pixel(int(10 + (shot.width - 20) * fx), int(10 + (shot.height - 20) * fy))
        return [at(0.25, 0.25), at(0.75, 0.25), at(0.75, 0.75), at(0.25, 0.75)]
