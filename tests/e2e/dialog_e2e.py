#!/usr/bin/env python3
"""The settings dialog of the real binary, driven with xdotool.

Usage: dialog_e2e.sh CLOCKSAVER [--shot PNG]

dialog_e2e.sh starts the X server this runs on (DISPLAY) and skips the test
where a tool is missing. Each case copies the binary into a folder of its
own, since the settings live beside the executable (<exe>.in1.ini).
"""

import argparse
import ctypes
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

TITLE = "Bildschirmschoner-Einstellungen"
FIRST_FILE = b"QZ0TRX\r\n0\r\n-1\r\n"
OLD_FILE = b"Alt\r\n1\r\n2\r\n"
WAIT = 20.0  # seconds; only a ceiling for slow machines, never a measurement


def wait_for(condition, what):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError("gave up waiting for " + what)


class Display:
    """The X server the caller started, named by DISPLAY."""

    def __init__(self, name):
        self.name = name
        self.env = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)

    def xdo(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True, timeout=WAIT).stdout

    def windows(self, name=TITLE):
        out = self.xdo("search", "--onlyvisible", "--name", "^" + name + "$")
        return [w for w in out.split() if w]

    def send_close(self, window):
        """What a window manager's close box sends: WM_DELETE_WINDOW."""
        x = ctypes.cdll.LoadLibrary("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                 ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        dpy = x.XOpenDisplay(self.name.encode())
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        x.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event))
        x.XFlush(dpy)
        x.XCloseDisplay(dpy)


class Case:
    """A copy of the binary in a folder of its own."""

    def __init__(self, display, binary, settings=None):
        self.display = display
        self.dir = tempfile.mkdtemp(prefix="clocksaver-e2e-")
        self.exe = os.path.join(self.dir, "clocksaver")
        shutil.copy2(binary, self.exe)
        self.settings = self.exe + ".in1.ini"
        if settings is not None:
            with open(self.settings, "wb") as f:
                f.write(settings)
        self.procs = []

    def start(self, *args):
        proc = subprocess.Popen([self.exe, *args], env=self.display.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.procs.append(proc)
        return proc

    def open_dialog(self):
        proc = self.start("/C")
        window = wait_for(lambda: self.display.windows(), "the dialog")[0]
        # No window manager here: the dialog has to take the keyboard itself.
        wait_for(lambda: self.has_focus(window), "the dialog to take the keyboard")
        return proc, window

    def has_focus(self, window):
        return self.display.xdo("getwindowfocus").strip() == window

    def focus(self, window):
        self.display.xdo("windowfocus", window)
        wait_for(lambda: self.has_focus(window), "the keyboard focus")

    def keys(self, *keys):
        self.display.xdo("key", "--delay", "30", *keys)

    def type(self, text):
        self.display.xdo("type", "--delay", "30", "--", text)

    def click(self, window, x, y):
        self.display.xdo("mousemove", "--window", window, str(x), str(y))
        self.display.xdo("click", "1")

    def ended(self, proc):
        code = proc.wait(timeout=WAIT)
        assert code == 0, "exit code %d: %s" % (code, proc.stderr.read().decode())

    def content(self):
        with open(self.settings, "rb") as f:
            return f.read()

    def close(self):
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.stderr.close()
        os.chmod(self.dir, 0o755)
        shutil.rmtree(self.dir, ignore_errors=True)


def enter_without_changes_writes_the_first_file(case):
    proc, _ = case.open_dialog()
    case.keys("Return")
    case.ended(proc)
    assert case.content() == FIRST_FILE, case.content()


def typed_texts_are_written_as_typed(case):
    proc, _ = case.open_dialog()
    case.type("Hallo Welt")  # the caption opens selected: typing replaces it
    case.keys("Tab")
    case.type("2")
    case.keys("Tab")
    case.type("-3")
    case.keys("Return")
    case.ended(proc)
    assert case.content() == b"Hallo Welt\r\n2\r\n-3\r\n", case.content()


def leaves_the_file_alone(close):
    def run(case):
        proc, window = case.open_dialog()
        case.type("geaendert")
        close(case, window)
        case.ended(proc)
        assert case.content() == OLD_FILE, case.content()
    return run


def leading_zero_shows_and_saves_the_number(case):
    proc, _ = case.open_dialog()
    case.keys("Return")
    case.ended(proc)
    assert case.content() == b"Cap\r\n5\r\n-1\r\n", case.content()


def read_only_file_gives_a_message_and_stays_open(case):
    os.chmod(case.settings, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
    proc, window = case.open_dialog()
    case.type("neu")
    case.keys("Return")
    # The message box carries the dialog's title.
    boxes = wait_for(lambda: [w for w in case.display.windows() if w != window],
                     "the message box")
    assert proc.poll() is None, "the dialog ended"
    case.focus(boxes[0])
    case.keys("Return")
    wait_for(lambda: case.display.windows() == [window], "the message box to close")
    assert proc.poll() is None, "the dialog ended with the message box"
    assert case.content() == OLD_FILE, case.content()
    case.focus(window)
    case.keys("Escape")
    case.ended(proc)
    assert case.content() == OLD_FILE, case.content()


def second_start_ends_at_once_while_open(case):
    proc, window = case.open_dialog()
    for args in (["/S"], ["/C"], ["/c:42"]):
        other = case.start(*args)
        case.ended(other)
        assert case.display.windows() == [window], "a second window opened"
        assert proc.poll() is None
    case.focus(window)
    case.keys("Escape")
    case.ended(proc)
    assert not os.path.exists(case.settings)


def keys_only(steps, expected):
    """Drives the dialog with keys alone; the file must stay as it was until
    the last step, which ends the program."""
    def run(case):
        before = case.content() if os.path.exists(case.settings) else None
        proc, _ = case.open_dialog()
        for i, (kind, what) in enumerate(steps):
            if kind == "type":
                case.type(what)
            else:
                case.keys(what)
            if i + 1 < len(steps):
                time.sleep(0.2)
                assert proc.poll() is None, "ended at %r" % (what,)
                now = case.content() if os.path.exists(case.settings) else None
                assert now == before, "written at %r: %r" % (what, now)
        case.ended(proc)
        now = case.content() if os.path.exists(case.settings) else None
        assert now == (before if expected is None else expected), now
    return run


def screenshot(case, path):
    proc, window = case.open_dialog()
    geometry = case.display.xdo("getwindowgeometry", "--shell", window)
    g = dict(line.split("=") for line in geometry.split())
    subprocess.run(["import", "-display", case.display.name, "-window", "root",
                    "-crop", "%sx%s+%s+%s" % (g["WIDTH"], g["HEIGHT"], g["X"], g["Y"]),
                    path], check=True, timeout=WAIT)
    case.keys("Escape")
    case.ended(proc)


# Keys only: the caption opens selected, Tab selects the next field's text,
# so typing replaces each; the accelerators and Esc work.
KEYS_ONLY = [
    ("keys only: type, Tab, type, Tab, type, Alt+O", OLD_FILE,
     keys_only([("type", "Neu"), ("key", "Tab"), ("type", "7"), ("key", "Tab"),
                ("type", "-4"), ("key", "alt+o")], b"Neu\r\n7\r\n-4\r\n")),
    ("keys only: Tab twice, type, Enter", OLD_FILE,
     keys_only([("key", "Tab"), ("key", "Tab"), ("type", "9"), ("key", "Return")],
               b"Alt\r\n1\r\n9\r\n")),
    ("keys only: type, Alt+A", OLD_FILE,
     keys_only([("type", "weg"), ("key", "Tab"), ("type", "5"), ("key", "alt+a")], None)),
    ("keys only: type, Esc", None,
     keys_only([("type", "weg"), ("key", "Escape")], None)),
]


CASES = [
    ("enter without changes writes the 15 bytes", None,
     enter_without_changes_writes_the_first_file),
    ("typed texts, Tab and Enter", None, typed_texts_are_written_as_typed),
    ("Esc leaves the file alone", OLD_FILE,
     leaves_the_file_alone(lambda case, w: case.keys("Escape"))),
    ("Abbruch clicked leaves the file alone", OLD_FILE,
     leaves_the_file_alone(lambda case, w: case.click(w, 216 + 37, 144 + 12))),
    ("Alt+A leaves the file alone", OLD_FILE,
     leaves_the_file_alone(lambda case, w: case.keys("alt+a"))),
    ("the close box leaves the file alone", OLD_FILE,
     leaves_the_file_alone(lambda case, w: case.display.send_close(w))),
    *KEYS_ONLY,
    ("a line 05 shows and saves as 5", b"Cap\r\n05\r\n-1\r\n",
     leading_zero_shows_and_saves_the_number),
    ("a read-only file gives a message, the dialog stays", OLD_FILE,
     read_only_file_gives_a_message_and_stays_open),
    ("/S and a second /C end at once while the dialog is open", None,
     second_start_ends_at_once_while_open),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--shot", help="also save a picture of the dialog here")
    options = parser.parse_args()

    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: run through dialog_e2e.sh, which starts the X server")
        return 2

    display = Display(os.environ["DISPLAY"])
    failures = 0

    def run_all(cases, prefix=""):
        nonlocal failures
        for name, settings, run in cases:
            case = Case(display, options.binary, settings)
            try:
                run(case)
                print("ok   " + prefix + name)
            except Exception as error:  # one case failing must not stop the rest
                failures += 1
                print("FAIL %s%s: %s" % (prefix, name, error))
            finally:
                case.close()

    wm = None
    try:
        run_all(CASES)
        # The same keys once a window manager hands out the focus.
        wm = subprocess.Popen(["openbox"], env=display.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        wait_for(lambda: display.xdo("search", "--class", "openbox").split(), "openbox")
        run_all(KEYS_ONLY, "with a window manager, ")
        if options.shot:
            case = Case(display, options.binary)
            try:
                screenshot(case, options.shot)
            finally:
                case.close()
    finally:
        if wm is not None:
            wm.terminate()
            wm.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
