#!/usr/bin/env python3
"""The real window on a real X server against verdigris-replay.

Starts a private Xvfb (no window manager), opens `verdigris` on it, does a
case's actions with xdotool as a person would (clicks on the buttons, typing
into the edit box), takes screenshots from the X server and compares the
picture area, pixel by pixel, with verdigris-replay's shot of the same
actions. The cases are those whose picture does not depend on how many ticks
ran, since the real timers and the virtual clock never tick alike. A case may
also save the picture with Ctrl+S, accepting the file dialog's offer; the
file must then equal the replay's shot at that point. Finally the window is
closed as a window manager would close it, and the program must exit with
status 0.

Usage: window_vs_replay.py VERDIGRIS VERDIGRIS_REPLAY CASE
Exit status 0 on a match, 1 on a failure, 77 when Xvfb, xdotool or
ImageMagick's import (or, to read a saved picture, convert) is missing (the
test is then skipped).
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, check_two_looks, crop, differences, read_ppm, start_xvfb, wait_for, x_screen  # noqa: E402

# The window's designed place and outer size; with no window manager there is
# no frame, so the client area starts at the window's corner.
WINDOW = (162, 94, 670, 561)
PICTURE = (16, 16, 601, 457)  # in the client area
# Where to click: the centres of the controls, in the client area.
CONTROLS = {"Start": (61, 500), "Flow toggle": (269, 500), "Frac": (357, 500), "Line": (445, 500),
            "edit box": (524, 498)}

# Each case: what a person does, as ("type", text), ("click", caption),
# ("wait", milliseconds) and ("save", name): Ctrl+S and Return, which the
# replay script says as a shot named NAME. The replay script says the same.
CASES = {
    # Nothing painted yet: the picture area shows the window's face.
    "unpainted": [("wait", 300)],
    # "Frac" with walk length 0: every tick repaints the seeded field alike.
    "frac_walk0": [("type", "0"), ("click", "Frac"), ("wait", 500)],
    # Stopped again: the reseeding is not shown; the last frame stays.
    "frac_walk0_stopped": [("type", "0"), ("click", "Frac"), ("wait", 500), ("click", "Frac"), ("wait", 300)],
    # "Line" with walk length 0: both fields halve at every tick, which
    # changes no shade, since every shade is relative to the scanned span.
    "line_walk0": [("type", "0"), ("click", "Line"), ("wait", 1000)],
    # Saved while "Line" runs, into the offered file in the Pictures folder.
    "line_walk0_saved": [("type", "0"), ("click", "Line"), ("wait", 1000), ("save", "saved.png")],
}

SKIP = 77


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def find_window(program, env):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if program.poll() is not None:
            output = program.stdout.read().decode(errors="replace")
            raise Failure(f"verdigris exited with status {program.returncode} before showing its window:\n{output}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"],
                               capture_output=True, text=True, env=env).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise Failure("the window Form1 did not appear")


def geometry(window, env):
    values = dict(line.split("=", 1) for line in run(["xdotool", "getwindowgeometry", "--shell", window],
                                                     env=env).split())
    return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))


def visible(name, env):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True, text=True,
                          env=env).stdout.split()


def save(env):
    """Ctrl+S, then Return on the file dialog: the offered name in HOME's Pictures folder."""
    run(["xdotool", "key", "ctrl+s"], env=env)
    wait_for(lambda: visible("^Save picture$", env), 20, "the file dialog did not open")
    time.sleep(0.3)  # the dialog takes keys once it has the focus
    run(["xdotool", "key", "Return"], env=env)
    wait_for(lambda: not visible("^Save picture$", env), 20, "the file dialog did not close")


def act(window, action, env):
    kind, value = action
    if kind == "save":
        save(env)
        return
    if kind == "wait":
        time.sleep(value / 1000)
        return
    if kind == "type":
        x, y = CONTROLS["edit box"]
        run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=env)
        run(["xdotool", "key", "ctrl+a"], env=env)
        run(["xdotool", "type", "--delay", "20", value], env=env)
        return
    x, y = CONTROLS[value]
    run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env=env)


def replay_script(actions, shot):
    lines = []
    for kind, value in actions:
        lines.append({"type": f"type {value}", "click": f"click {value}", "wait": f"wait {value}",
                      "save": f"shot {value}"}[kind])
    return "\n".join(lines + [f"shot {shot}", ""])


def read_png(path, folder):
    converted = os.path.join(folder, "converted.ppm")
    run(["convert", path, "-depth", "8", f"ppm:{converted}"])
    return read_ppm(converted)


def check_saved(actions, folder):
    """The files the window saved, against the replay's shots at the same points, byte for byte."""
    saves = [value for kind, value in actions if kind == "save"]
    pictures = os.path.join(folder, "Pictures")
    saved = sorted(name for name in os.listdir(pictures) if name.startswith("verdigris-") and name.endswith(".png"))
    if len(saved) != len(saves) or len(os.listdir(pictures)) != len(saves):
        raise Failure(f"the Pictures folder holds {sorted(os.listdir(pictures))}; expected {len(saves)} saved pictures")
    for name, replayed in zip(saved, saves):
        window_picture = read_png(os.path.join(pictures, name), folder)
        expected = read_png(os.path.join(folder, replayed), folder)
        if window_picture != expected:
            wrong = differences(window_picture, expected) if window_picture[:2] == expected[:2] else "all"
            raise Failure(f"saved {name} differs from the replay's {replayed}: {len(wrong)} pixels")
        # Not only the pixels: the very bytes, chunks and compression alike.
        with open(os.path.join(pictures, name), "rb") as one, open(os.path.join(folder, replayed), "rb") as other:
            if one.read() != other.read():
                raise Failure(f"saved {name} has the replay's pixels but not the bytes of its {replayed}")


def picture_area(window_box, env, folder):
    """The picture area as the X server shows it now."""
    left, top = window_box[0] + PICTURE[0], window_box[1] + PICTURE[1]
    return crop(x_screen(env, folder), left, top, PICTURE[2], PICTURE[3])


def close_window(window, env):
    """Sends WM_DELETE_WINDOW, as a window manager does when a person closes it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise Failure("cannot open the display to close the window")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def close_and_wait(program, window, env, name="verdigris", seconds=30):
    """Closes `window` and waits for `program` (its output piped) to exit
    with status 0; a Failure naming `name` otherwise."""
    close_window(window, env)
    try:
        status = program.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failure(f"{name} did not exit after its window was closed")
    if status != 0:
        output = program.stdout.read().decode(errors="replace")
        raise Failure(f"{name} exited with status {status} after its window was closed:\n{output}")


def end(program, server):
    """Kills `program` if it still runs (None when it never started), then
    ends the X server."""
    if program and program.poll() is None:
        program.kill()
        program.wait()
    server.terminate()
    server.wait()


def replay_shot(replay, actions, folder):
    """verdigris-replay's shot after `actions`, made in `folder`."""
    script = os.path.join(folder, "case.replay")
    with open(script, "w") as file:
        file.write(replay_script(actions, "replay.ppm"))
    subprocess.run([replay, script], check=True, cwd=folder, capture_output=True)
    return read_ppm(os.path.join(folder, "replay.ppm"))


def check(verdigris, replay, case, folder):
    actions = CASES[case]
    expected = replay_shot(replay, actions, folder)

    server, display = start_xvfb()
    # HOME is the case's folder, with a Pictures folder to save into.
    env = {key: value for key, value in os.environ.items() if key not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME")}
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=folder)
    os.mkdir(os.path.join(folder, "Pictures"))
    program = None
    try:
        program = subprocess.Popen([verdigris], env=env, cwd=folder, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        window = find_window(program, env)
        box = geometry(window, env)
        if box != WINDOW:
            raise Failure(f"the window is at {box[:2]}, {box[2]} x {box[3]}; designed: {WINDOW[:2]}, "
                          f"{WINDOW[2]} x {WINDOW[3]}")
        if case == "unpainted":
            # The window icon reaches the window manager (X11's _NET_WM_ICON);
            # the caption stays the designed one.
            properties = run(["xprop", "-id", window, "_NET_WM_ICON", "WM_NAME"], env=env)
            if "Icon (64 x 64)" not in properties or 'WM_NAME(STRING) = "Form1"' not in properties:
                raise Failure("the window's icon or caption is not as installed and designed: " + properties[:300])
        time.sleep(0.5)  # let the first expose be painted before the first click
        for action in actions:
            act(window, action, env)
        # The pointer off the window, so that it shows nowhere near the picture.
        run(["xdotool", "mousemove", "1000", "750"], env=env)

        # Painting reaches the screen at the next repaint: look until it shows.
        check_two_looks(lambda: picture_area(box, env, folder), expected, f"e2e-{case}")

        check_saved(actions, folder)
        if program.poll() is not None:
            raise Failure(f"verdigris exited with status {program.returncode} during the case")
        close_and_wait(program, window, env)
    finally:
        end(program, server)


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        print("cases: " + ", ".join(CASES), file=sys.stderr)
        return 2
    tools = ("Xvfb", "xdotool", "import") + (("convert",) if any(k == "save" for k, _ in CASES[sys.argv[3]]) else ())
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    verdigris, replay, case = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="verdigris-e2e-") as folder:
        try:
            check(verdigris, replay, case, folder)
        except (Failure, subprocess.CalledProcessError) as problem:
            detail = getattr(problem, "stderr", None)
            print(f"{case}: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
            return 1
    print(f"{case}: the window's picture area equals the replay's shot")
    return 0


if __name__ == "__main__":
    sys.exit(main())
