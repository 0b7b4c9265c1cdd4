#!/usr/bin/env python3
"""verdigris.scr running under Wine on a private Xvfb of 1280 x 1024, with
Modes "frac" and Length 0 stored for it (the picture then stays the same
after the first tick).

Cases:
  full_screen    /s: the screen is black but for verdigris-replay's shot of
                 the same actions (type 0, click Frac) scaled by 2, centred;
                 a key press ends it with status 0.
  small_move     /s: the mouse moved by 3 pixels leaves it running; moved
                 by 40 it ends.
  click          /s: a click ends it.
  preview        /p HWND of a 320 x 240 window made here in another
                 process: the saver makes one child window filling that
                 client area exactly; destroying the window ends the saver
                 within 5 s, with status 0.
  no_window      /p with a handle that names no window: status 1, saying so.
  errors_once    /s with Modes "start" alone: with "Flow" off the values
                 overflow after about 8.5 s and every tick after fails; no
                 box comes up, and standard error has the report once.

Usage: saver_under_wine.py WINEPREFIX VERDIGRIS_SCR PREVIEW_PARENT_EXE VERDIGRIS_REPLAY [CASE...]
Exit status 0 on success, 1 on a failure, 77 when Wine, Xvfb, xdotool or
ImageMagick is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, centred_on_black, read_ppm, scaled, start_xvfb, wait_for, x_screen  # noqa: E402

SCREEN = (1280, 1024)  # the picture enlarged by 2
KEY = r"HKCU\Software\Verdigris"
SKIP = 77


def run(command, env, timeout=60, **more):
    return subprocess.run(command, env=env, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL, **more)


def expected_screen(replay, folder):
    shot = os.path.join(folder, "shot.ppm")
    subprocess.run([replay], input=f"type 0\nclick Frac\nwait 500\nshot {shot}\n".encode(), check=True,
                   capture_output=True, timeout=60)
    return centred_on_black(scaled(read_ppm(shot), 2), SCREEN)


def start_saver(saver, env, *arguments):
    return subprocess.Popen(["wine", saver, *arguments], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def ends(process, seconds, what):
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: the saver still runs after {seconds} s")
    if process.returncode != 0:
        raise Failure(f"{what}: status {process.returncode}, {process.stderr.read()!r}")


def showing(env, folder):
    """True once the saver's full-screen picture is up (not all black)."""
    return any(x_screen(env, folder)[2][i] for i in range(0, SCREEN[0] * SCREEN[1] * 3, 997))


def full_screen(saver, env, folder, replay, _parent):
    expected = expected_screen(replay, folder)
    process = start_saver(saver, env, "/s")
    wait_for(lambda: x_screen(env, folder) == expected, 20, "the screen showing the shot scaled by 2 on black")
    run(["xdotool", "key", "space"], env)
    ends(process, 10, "after a key")


def small_move(saver, env, folder, _replay, _parent):
    run(["xdotool", "mousemove", "600", "500"], env)
    process = start_saver(saver, env, "/s")
    wait_for(lambda: showing(env, folder), 20, "the full-screen picture")
    run(["xdotool", "mousemove", "603", "502"], env)
    try:
        process.wait(timeout=2)
        raise Failure("a 3-pixel move ended the saver")
    except subprocess.TimeoutExpired:
        pass
    run(["xdotool", "mousemove", "640", "500"], env)
    ends(process, 10, "after a 40-pixel move")


def click(saver, env, folder, _replay, _parent):
    process = start_saver(saver, env, "/s")
    wait_for(lambda: showing(env, folder), 20, "the full-screen picture")
    run(["xdotool", "click", "1"], env)
    ends(process, 10, "after a click")


def preview(saver, env, _folder, _replay, parent_exe):
    parent = subprocess.Popen(["wine", parent_exe, "320", "240"], env=env, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        handle = parent.stdout.readline().strip()
        if not handle.isdigit():
            raise Failure(f"the parent window printed {handle!r}, not a handle")
        process = start_saver(saver, env, "/p", handle)

        def children():
            parent.stdin.write("children\n")
            parent.stdin.flush()
            listed = []
            for line in iter(parent.stdout.readline, ""):
                if line.strip() == "end":
                    return listed
                listed.append(line.split()[1:])
            raise Failure("the parent window ended")

        listed = wait_for(lambda: children() or None, 20, "a child window in the preview")
        if listed != [["0", "0", "320", "240", "1"]]:
            raise Failure(f"the preview's children: {listed}, not one of another process filling 320 x 240")
        if process.poll() is not None:
            raise Failure(f"the saver ended with the window still there: status {process.returncode}")
        parent.stdin.write("close\n")
        parent.stdin.flush()
        ends(process, 5, "after its window was destroyed")
    finally:
        if parent.poll() is None:
            parent.kill()
        parent.wait(timeout=10)


def no_window(saver, env, _folder, _replay, _parent):
    result = run(["wine", saver, "/p", "123456789"], env)
    if result.returncode != 1 or b"no window 123456789" not in result.stderr:
        raise Failure(f"/p with no window: status {result.returncode}, {result.stderr!r}")


def errors_once(saver, env, folder, _replay, _parent):
    run(["wine", "reg", "add", KEY, "/v", "Modes", "/t", "REG_SZ", "/d", "start", "/f"], env, check=True)
    try:
        process = start_saver(saver, env, "/s")
        wait_for(lambda: showing(env, folder), 20, "the full-screen picture")
        try:
            process.wait(timeout=12)
            raise Failure(f"the saver ended by itself: status {process.returncode}")
        except subprocess.TimeoutExpired:
            pass
        boxes = run(["xdotool", "search", "--onlyvisible", "--name", "^verdigris$"], env).stdout.split()
        if boxes:
            raise Failure("a box came up")
        run(["xdotool", "key", "space"], env)
        ends(process, 10, "after a key")
        errors = process.stderr.read().decode()
        if errors != "verdigris: Floating point overflow.\n":
            raise Failure(f"standard error: {errors!r}, not the report once")
    finally:
        run(["wine", "reg", "add", KEY, "/v", "Modes", "/t", "REG_SZ", "/d", "frac", "/f"], env, check=True)


CASES = {case.__name__: case for case in (full_screen, small_move, click, preview, no_window, errors_once)}


def main():
    if len(sys.argv) < 5 or any(case not in CASES for case in sys.argv[5:]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    missing = [tool for tool in ("wine", "wineserver", "Xvfb", "xdotool", "import") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    prefix, saver, parent_exe, replay = (os.path.abspath(path) for path in sys.argv[1:5])
    cases = sys.argv[5:] or list(CASES)
    env = {key: value for key, value in os.environ.items() if key != "WAYLAND_DISPLAY"}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    server, display = start_xvfb(f"{SCREEN[0]}x{SCREEN[1]}")
    env["DISPLAY"] = display
    failed = []
    # Wine's own processes take the display of the server's first program:
    # one Wine server for this X server's cases, ended with them.
    run(["wineserver", "-k"], env)
    run(["wineserver", "-w"], env)
    try:
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run(["wineserver", "-p"], env=env, check=True, timeout=60, **quiet)
        # Wine's services start with its first program and live as long as
        # the server: started here, away from the pipes of the runs below,
        # which they would otherwise hold open.
        subprocess.run(["wine", "wineboot"], env=env, timeout=120, **quiet)
        run(["wine", "reg", "add", KEY, "/v", "Modes", "/t", "REG_SZ", "/d", "frac", "/f"], env, check=True)
        run(["wine", "reg", "add", KEY, "/v", "Length", "/t", "REG_DWORD", "/d", "0", "/f"], env, check=True)
        for case in cases:
            with tempfile.TemporaryDirectory(prefix="verdigris-saver-") as folder:
                try:
                    CASES[case](saver, env, folder, replay, parent_exe)
                    print(f"{case}: passed", flush=True)
                except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as problem:
                    print(f"{case}: {problem}", file=sys.stderr)
                    failed.append(case)
    finally:
        run(["wine", "reg", "delete", KEY, "/f"], env)
        run(["wineserver", "-k"], env)
        server.terminate()
        server.wait()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
