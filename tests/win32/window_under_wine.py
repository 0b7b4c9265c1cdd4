#!/usr/bin/env python3
"""verdigris.exe under Wine on a private Xvfb, against verdigris-replay.

Starts one Xvfb (no window manager) and, for each case, verdigris.exe under
Wine on it; does the case's actions with xdotool as a person would (clicks on
the controls, keys, typing into the edit box), and checks:

  - the window: its outer place and size are the designed ones (162, 94,
    670 x 561), as Windows reports them (verdigris-win32-probe window);
  - the picture area of a screenshot, pixel for pixel, against
    verdigris-replay's shot after the same actions (cases whose picture does
    not depend on how many ticks ran, as in tests/e2e/window_vs_replay.py);
  - while that box is up, the ticks of a mode that runs ("Start") go on
    changing the picture under it;
  - for the failing mode ("Frac" with "abc" in the edit box): exactly one
    message box, captioned "verdigris", with the stop icon and the text
    "'abc' is not a valid integer value.", for as long as it is up; after OK,
    none for the hold-back, then exactly one again;
  - at 150 % (the prefix's LogPixels 144 for that case), the window 1.5
    times its designed size and the picture the shot enlarged 1.5 times,
    nearest pixel, each cell a 9-pixel square;
  - made smaller than its controls, the window shows scroll bars;
  - the picture's menu (right-click) runs a mode; Ctrl+S saves the replay's
    shot's very bytes, and Ctrl+C puts its pixels on the clipboard;
  - full screen (--fullscreen) shows the shot centred on black, scaled by
    the largest whole factor that fits, and Esc brings back the window
    showing the same picture;
  - closed as a window manager closes it, the program exits with status 0.

Usage: window_under_wine.py VERDIGRIS_EXE PROBE_EXE VERDIGRIS_REPLAY [CASE...]
WINEPREFIX names the Wine prefix (a server of it is started and ended here).
Exit status 0 when every case passes, 1 on a failure, 77 when Wine, Xvfb,
xdotool or ImageMagick's import is missing (the test is then skipped).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from pictures import (Failure, centred_on_black, check_two_looks, crop, read_ppm, scaled, start_xvfb,  # noqa: E402
                      wait_for, x_screen)
from window_vs_replay import CONTROLS, PICTURE, close_and_wait, replay_script  # noqa: E402

OUTER = (162, 94, 670, 561)  # the designed outer place and size
SCREEN = (1280, 1024)  # where full screen enlarges the picture by 2
SKIP = 77

# As in tests/e2e/window_vs_replay.py, and two more: the controls reached
# by Tab and Shift+Tab alone (so in their tab order: Start, Flow, Flow
# toggle, Frac, Line, the edit box, whose text Tab selects), and the
# failing mode's report.
CASES = {
    "unpainted": [("wait", 300)],
    "frac_walk0": [("type", "0"), ("click", "Frac"), ("wait", 500)],
    "frac_walk0_stopped": [("type", "0"), ("click", "Frac"), ("wait", 500), ("click", "Frac"), ("wait", 300)],
    "line_walk0": [("type", "0"), ("click", "Line"), ("wait", 1000)],
    "tab_order": [("keys", ["Tab"] * 5, "type 0"), ("text", "0"), ("keys", ["shift+Tab"] * 2, None),
                  ("keys", ["space"], "click Frac"), ("wait", 500)],
    "report": [("type", "abc"), ("click", "Frac")],
    # "Start" running (its values overflow only after some 8 s) while the
    # report of "Frac" is up: its ticks still come, and the picture changes
    # under the box.
    "report_while_running": [("click", "Start"), ("type", "abc"), ("click", "Frac")],
    # Ctrl+S into a file named in the save dialog, and Ctrl+C: the same
    # bytes as the replay's shot (as PNG), the same pixels on the clipboard.
    # The picture's menu, by keys: its sixth entry is the mode "Frac".
    "menu": [("type", "0"), ("menu", 6), ("wait", 500)],
    # Started in full screen with "Frac" running: the shot by 2 on black;
    # Esc, and the window shows it as it is.
    "fullscreen": [("type", "0"), ("click", "Frac"), ("wait", 500)],
    # At 150 % (Wine's LogPixels 144): the window and its layout 1.5 times
    # the designed size, every pixel of the shot shown as the 1.5-times
    # nearest enlargement, so every 6-pixel cell a 9-pixel square.
    "dpi150": [("type", "0"), ("click", "Frac"), ("wait", 500)],
    # Made smaller than its controls (400 x 300), it shows both scroll
    # bars; as designed, none.
    "scroll_bars": [],
    "saved_and_copied": [("type", "0"), ("click", "Line"), ("wait", 1000), ("save", "saved.png"), ("copy", None)],
}


def run(command, env, timeout=60):
    return subprocess.run(command, check=True, capture_output=True, text=True, env=env, timeout=timeout).stdout


def find(name, env):
    """The shown X windows of that name (none is no error)."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True, text=True,
                          env=env, timeout=60).stdout.split()


def probe(env, verb, value):
    result = subprocess.run(["wine", env["PROBE"], verb, value], capture_output=True, text=True, env=env, timeout=60)
    return result.returncode, result.stdout


def window_box(env):
    """Outer and client rectangles of Form1, as Windows reports them."""
    status, out = probe(env, "window", "Form1")
    if status != 0:
        return None
    fields = out.split()
    return tuple(int(v) for v in fields[1:5]), tuple(int(v) for v in fields[6:10])


def boxes(env):
    _, out = probe(env, "boxes", "verdigris")
    return [line for line in out.splitlines() if line]


def at(place, env):
    """A designed place in the client area at the case's DPI, for xdotool."""
    return [str(value * int(env.get("DPI", 96)) // 96) for value in place]


def act(window, action, env):
    kind = action[0]
    if kind == "keys":
        run(["xdotool", "windowfocus", "--sync", window], env)  # no window manager gives it the focus
    if kind == "wait":
        time.sleep(action[1] / 1000)
    elif kind == "type":
        run(["xdotool", "mousemove", "--window", window] + at(CONTROLS["edit box"], env) + ["click", "1"], env)
        run(["xdotool", "key", "End", "shift+Home"], env)  # the whole text selected
        run(["xdotool", "type", "--delay", "20", action[1]], env)
    elif kind == "save":
        run(["xdotool", "windowfocus", "--sync", window], env)
        run(["xdotool", "key", "ctrl+s"], env)
        dialog = wait_for(lambda: find("^Save picture$", env), 20, "the save dialog did not open")[0]
        time.sleep(0.5)  # the dialog takes keys once it has the focus
        run(["xdotool", "windowfocus", "--sync", dialog], env)
        # The offered name is selected: typed over with the case's file.
        target = "Z:" + os.path.join(env["CASE_FOLDER"], "window-" + action[1]).replace("/", "\\")
        run(["xdotool", "type", "--delay", "10", target], env)
        run(["xdotool", "key", "Return"], env)
        wait_for(lambda: not find("^Save picture$", env), 20, "the save dialog did not close")
    elif kind == "menu":
        run(["xdotool", "mousemove", "--window", window, "300", "200", "click", "3"], env)
        time.sleep(0.5)
        for _ in range(action[1]):
            run(["xdotool", "key", "Down"], env)
        run(["xdotool", "key", "Return"], env)
    elif kind == "copy":
        run(["xdotool", "windowfocus", "--sync", window], env)
        run(["xdotool", "key", "ctrl+c"], env)
        time.sleep(0.3)
    elif kind == "text":
        run(["xdotool", "type", "--delay", "20", action[1]], env)
    elif kind == "keys":
        time.sleep(0.2)
        for key in action[1]:
            run(["xdotool", "key", key], env)
            time.sleep(0.05)
    else:
        run(["xdotool", "mousemove", "--window", window] + at(CONTROLS[action[1]], env) + ["click", "1"], env)


def replay_lines(actions):
    """The replay script's actions: what each of ours means to the replay tool."""
    plain = []
    for action in actions:
        if action[0] == "keys":
            if action[2]:
                plain.append(tuple(action[2].split(" ", 1)))
        elif action[0] == "menu":
            plain.append(("click", "Frac"))
        elif action[0] == "save":
            plain.append(("save", action[1]))
        elif action[0] not in ("text", "copy"):
            plain.append(action)
    return plain


def picture_area(client, env, folder, scale=(1, 1)):
    """The picture area as the X server shows it, at `scale` (a DPI over 96)."""
    left, top, width, height = (-(-value * scale[0] // scale[1]) for value in PICTURE)
    return crop(x_screen(env, folder), client[0] + left, client[1] + top, width, height)


def enlarged(image, scale):
    """Device pixel (x, y) showing picture pixel (x * 96 / dpi, y * 96 / dpi)."""
    width, height, pixels = image
    big_width, big_height = -(-width * scale[0] // scale[1]), -(-height * scale[0] // scale[1])
    columns = [min(width - 1, x * scale[1] // scale[0]) for x in range(big_width)]
    rows = []
    for y in range(big_height):
        source = min(height - 1, y * scale[1] // scale[0]) * width
        rows.append(b"".join(pixels[(source + x) * 3:(source + x) * 3 + 3] for x in columns))
    return big_width, big_height, b"".join(rows)


def check_picture(case, client, expected, env, folder, scale=(1, 1)):
    if scale != (1, 1):
        expected = enlarged(expected, scale)
    check_two_looks(lambda: picture_area(client, env, folder, scale), expected, f"wine-{case}")


def check_report(window, env):
    expected = ["stop\t'abc' is not a valid integer value."]
    wait_for(lambda: boxes(env), 20, "no report box came up")
    time.sleep(0.5)  # its icon painted
    shown = boxes(env)
    # Every tick of the mode fails, yet the one box stays the only one.
    for _ in range(3):
        if shown != expected:
            raise Failure(f"the boxes shown are {shown}; expected {expected}")
        time.sleep(0.5)
        shown = boxes(env)
    closed_at = press_ok(env)
    # Held back for a second after OK, then the next failing tick reports.
    wait_for(lambda: boxes(env), 20, "no report came back after the hold-back")
    if time.monotonic() - closed_at < 0.9:
        raise Failure("the report came back before the hold-back was over")
    time.sleep(0.5)
    again = boxes(env)
    if again != expected:
        raise Failure(f"the boxes shown are {again}; expected {expected}")
    # OK, and "Frac" clicked within the hold-back: the mode stops, and no
    # box comes again.
    press_ok(env)
    x, y = CONTROLS["Frac"]
    run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env)
    time.sleep(2)
    if boxes(env):
        raise Failure("a box came up after the mode was stopped")


def bars(env):
    status, out = probe(env, "window", "Form1")
    return out.split()[-1] if status == 0 else None


def check_scroll_bars(env):
    if bars(env) != "--":
        raise Failure(f"scroll bars {bars(env)} at the designed size; expected none")
    status, _ = probe(env, "resize", "Form1")
    if status != 0:
        raise Failure("the window could not be made smaller")
    wait_for(lambda: bars(env) == "hv", 10, "no scroll bars came on a window of 400 x 300")


def check_ticks_under_box(window, client, env, folder):
    wait_for(lambda: boxes(env), 20, "no report box came up")
    # The picture's top rows, above the box (which is centred on the window).
    strip = lambda: crop(picture_area(client, env, folder), 0, 0, PICTURE[2], 60)  # noqa: E731
    before = strip()
    time.sleep(0.5)
    after = strip()
    if len(boxes(env)) != 1:
        raise Failure("the box went before the picture was looked at twice")
    if before == after:
        raise Failure("the picture did not change while the box was up: no ticks reached the window")
    # OK, then both modes stopped within the hold-back.
    press_ok(env)
    for control in ("Frac", "Start"):
        x, y = CONTROLS[control]
        run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], env)
    time.sleep(1.5)
    if boxes(env):
        raise Failure("a box came up after the modes were stopped")


def press_ok(env):
    """Return on the one box: its OK. When it closed."""
    box = find("^verdigris$", env)
    if len(box) != 1:
        raise Failure(f"{len(box)} X windows named verdigris; expected the one box")
    run(["xdotool", "windowfocus", "--sync", box[0]], env)
    run(["xdotool", "key", "Return"], env)
    closed_at = time.monotonic()
    wait_for(lambda: not boxes(env), 10, "the box did not close on Return")
    return closed_at


def check_files(actions, env, folder):
    """What Ctrl+S saved and Ctrl+C copied, against the replay's shots."""
    for action in actions:
        if action[0] == "save":
            saved = os.path.join(folder, "window-" + action[1])
            wait_for(lambda: os.path.exists(saved), 10, "the saved picture did not appear")
            with open(saved, "rb") as one, open(os.path.join(folder, action[1]), "rb") as other:
                if one.read() != other.read():
                    raise Failure(f"the saved picture's bytes differ from the replay's {action[1]}")
        if action[0] == "copy":
            copied = os.path.join(folder, "copied.ppm")
            status, _ = probe(env, "clipboard", "Z:" + copied.replace("/", "\\"))
            if status != 0:
                raise Failure("no bitmap on the clipboard")
            if read_ppm(copied) != read_ppm(os.path.join(folder, "replay.ppm")):
                raise Failure("the clipboard's bitmap differs from the replay's shot")


def check_full_screen(expected, env, folder):
    factor = min(SCREEN[0] // expected[0], SCREEN[1] // expected[1])
    screen_expected = centred_on_black(scaled(expected, factor), SCREEN)
    wait_for(lambda: x_screen(env, folder) == screen_expected, 10,
             f"full screen did not show the shot scaled by {factor} on black")


def run_case(case, verdigris, replay, env, folder):
    actions = CASES[case]
    if case != "report":
        script = os.path.join(folder, "case.replay")
        with open(script, "w") as file:
            file.write(replay_script(replay_lines(actions), "replay.ppm"))
        subprocess.run([replay, script], check=True, cwd=folder, capture_output=True, timeout=60)
        expected = read_ppm(os.path.join(folder, "replay.ppm"))
    arguments = ["--fullscreen", "--length", "0", "--modes", "frac"] if case == "fullscreen" else []
    env["DPI"] = "144" if case == "dpi150" else "96"
    if case == "dpi150":
        set_dpi(env, 144)
    program = subprocess.Popen(["wine", verdigris] + arguments, env=env, cwd=folder, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    try:
        window = wait_for(lambda: find("^Form1$", env) if program.poll() is None else ["exited"], 60,
                          "the window Form1 did not appear")[0]
        if window == "exited":
            raise Failure(f"verdigris.exe exited with status {program.returncode} before showing its window")
        if case == "fullscreen":
            check_full_screen(expected, env, folder)
            shown = find("^Form1$", env)
            if len(shown) != 1:
                raise Failure(f"{len(shown)} windows Form1 shown in full screen; expected the one")
            run(["xdotool", "windowfocus", "--sync", shown[0]], env)
            run(["xdotool", "key", "Escape"], env)
            window = wait_for(lambda: [w for w in find("^Form1$", env) if w != shown[0]], 20,
                              "Esc did not bring back the window")[0]
        outer, client = wait_for(lambda: window_box(env), 20, "Windows does not know the window Form1")
        designed = OUTER if case != "dpi150" else OUTER[:2] + tuple(-(-v * 3 // 2) for v in OUTER[2:])
        if outer != designed:
            raise Failure(f"the window's outer place and size are {outer}; designed: {designed}")
        time.sleep(0.5)  # the first paint before the first click
        for action in actions if case != "fullscreen" else []:
            act(window, action, env)
        run(["xdotool", "mousemove", "1000", "750"], env)  # the pointer away from the picture
        if case == "report":
            check_report(window, env)
        elif case == "scroll_bars":
            check_scroll_bars(env)
        elif case == "report_while_running":
            check_ticks_under_box(window, client, env, folder)
        else:
            check_picture(case, client, expected, env, folder, (144, 96) if case == "dpi150" else (1, 1))
            check_files(actions, env, folder)
        if program.poll() is not None:
            raise Failure(f"verdigris.exe exited with status {program.returncode} during the case")
        close_and_wait(program, window, env, "verdigris.exe")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        if case == "dpi150":
            set_dpi(env, None)


def set_dpi(env, dpi):
    """The prefix's DPI (Wine's LogPixels), or its default for None."""
    key = "HKCU\\Control Panel\\Desktop"
    command = ["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"] if dpi else \
        ["reg", "delete", key, "/v", "LogPixels", "/f"]
    # Away from our pipes: Wine's services, started with its first program,
    # would hold them open.
    subprocess.run(["wine"] + command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)


def main():
    if len(sys.argv) < 4 or any(case not in CASES for case in sys.argv[4:]):
        print(__doc__.strip(), file=sys.stderr)
        print("cases: " + ", ".join(CASES), file=sys.stderr)
        return 2
    missing = [tool for tool in ("wine", "wineserver", "Xvfb", "xdotool", "import") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    verdigris, probe_exe, replay = (os.path.abspath(path) for path in sys.argv[1:4])
    cases = sys.argv[4:] or list(CASES)
    env = {key: value for key, value in os.environ.items() if key != "WAYLAND_DISPLAY"}
    env.update(WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", PROBE=probe_exe)
    server, display = start_xvfb(f"{SCREEN[0]}x{SCREEN[1]}")
    env["DISPLAY"] = display
    failed = []
    # Wine's own processes take the display of the server's first program:
    # one Wine server for this X server's cases, ended with them.
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)
    try:
        subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=60)
        for case in cases:
            with tempfile.TemporaryDirectory(prefix="verdigris-wine-") as folder:
                env["CASE_FOLDER"] = folder
                try:
                    run_case(case, verdigris, replay, env, folder)
                    print(f"{case}: passed", flush=True)
                except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as problem:
                    detail = getattr(problem, "stderr", None)
                    print(f"{case}: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
                    failed.append(case)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
        server.terminate()
        server.wait()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
