#!/usr/bin/env python3
"""Two builds of the real window, after the same clicks, show the same pixels.

Opens each build of `verdigris` on a private Xvfb of its own (no window
manager), does one of window_vs_replay.py's cases with xdotool, and takes
screenshots of the whole window from the X server, several over two and a
half seconds: the edit box's cursor blinks, so each build shows one or two
distinct windows, and both must show the same ones, pixel for pixel, the
picture area equal to verdigris-replay's shot of the same actions. A picture
saved with Ctrl+S must be, byte for byte, the replay's shot at that point. The
other build is started through a command (an emulator: qemu-aarch64 with
its prefix), so a cross-built window is checked against the native one.
Every wait is generous: under emulation the window starts and paints slowly.

Usage: window_vs_window.py CASE VERDIGRIS VERDIGRIS_REPLAY [--] OTHER_COMMAND...
Exit status 0 on a match, 1 on a failure, 77 when Xvfb, xdotool or
ImageMagick's import is missing (the test is then skipped).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, crop, differences, start_xvfb, wait_for, write_ppm, x_screen  # noqa: E402
from window_vs_replay import CASES, PICTURE, WINDOW, act, close_and_wait, end, replay_shot, run, save  # noqa: E402

SKIP = 77
LOOKS = 10  # screenshots, a quarter of a second apart: both phases of the cursor's blink


def find_window(program, env):
    def shown():
        if program.poll() is not None:
            output = program.stdout.read().decode(errors="replace")
            raise Failure(f"verdigris exited with status {program.returncode} before showing its window:\n{output}")
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"],
                              capture_output=True, text=True, env=env).stdout.split()
    return wait_for(shown, 120, "the window Form1 did not appear", every=0.2)[0]


def whole_window(env, folder):
    return crop(x_screen(env, folder), WINDOW[0], WINDOW[1], WINDOW[2], WINDOW[3])


def picture_of(window):
    return crop(window, PICTURE[0], PICTURE[1], PICTURE[2], PICTURE[3])


def windows_shown(command, actions, expected, folder):
    """The distinct whole windows one build shows after the case's actions,
    once its picture area shows the replay's shot, and the bytes of the
    pictures it saved (Ctrl+S into the Pictures folder), in order."""
    server, display = start_xvfb()
    env = {key: value for key, value in os.environ.items() if key not in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME")}
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", HOME=folder)
    os.makedirs(os.path.join(folder, "Pictures"), exist_ok=True)
    program = None
    try:
        program = subprocess.Popen(command, env=env, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        window = find_window(program, env)
        box = tuple(int(line.split("=")[1]) for line in
                    run(["xdotool", "getwindowgeometry", "--shell", window], env=env).split()
                    if line.split("=")[0] in ("X", "Y", "WIDTH", "HEIGHT"))
        if box != WINDOW:
            raise Failure(f"the window is at {box[:2]}, {box[2]} x {box[3]}; designed: {WINDOW}")
        # The first expose painted (the window's face, not the black root
        # behind it) before the first click.
        wait_for(lambda: any(whole_window(env, folder)[2]), 120, "the window was not painted", every=0.5)
        time.sleep(1)
        for action in actions:
            if action[0] == "save":
                save(env)
            else:
                act(window, action, env)
        run(["xdotool", "mousemove", "1000", "750"], env=env)
        wait_for(lambda: picture_of(whole_window(env, folder)) == expected, 120,
                 "the picture area did not show the replay's shot", every=0.5)
        shown = []
        for _ in range(LOOKS):
            look = whole_window(env, folder)
            if picture_of(look) != expected:
                raise Failure("the picture area changed after it showed the replay's shot")
            if look not in shown:
                shown.append(look)
            time.sleep(0.25)
        close_and_wait(program, window, env, seconds=120)
        pictures = os.path.join(folder, "Pictures")
        saved = []
        for name in sorted(os.listdir(pictures)):
            with open(os.path.join(pictures, name), "rb") as file:
                saved.append(file.read())
        return shown, saved
    finally:
        end(program, server)


def check(case, verdigris, replay, other, folder):
    actions = CASES[case]
    expected = replay_shot(replay, actions, folder)

    native, native_saved = windows_shown([verdigris], actions, expected, os.path.join(folder, "native"))
    emulated, emulated_saved = windows_shown(other, actions, expected, os.path.join(folder, "other"))
    replayed = []
    for kind, name in actions:
        if kind == "save":
            with open(os.path.join(folder, name), "rb") as file:
                replayed.append(file.read())
    for build, saved in (("native", native_saved), ("other", emulated_saved)):
        if saved != replayed:
            raise Failure(f"the {build} window saved {len(saved)} pictures, not the bytes of the replay's "
                          f"{len(replayed)} shots")
    unmatched = [look for look in emulated if look not in native] + [look for look in native if look not in emulated]
    if unmatched:
        for number, look in enumerate(native):
            write_ppm(f"e2e-{case}-native-{number}.ppm", look)
        for number, look in enumerate(emulated):
            write_ppm(f"e2e-{case}-other-{number}.ppm", look)
        wrong = differences(emulated[0], native[0])
        raise Failure(f"the windows differ: {len(native)} distinct looks natively, {len(emulated)} in the other "
                      f"build, first look {len(wrong)} pixels apart, first at {wrong[:5]}; saved e2e-{case}-*.ppm in "
                      f"{os.getcwd()}")
    return len(native), len(replayed)


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--"]
    if len(arguments) < 4 or arguments[0] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        print("cases: " + ", ".join(CASES), file=sys.stderr)
        return 2
    missing = [tool for tool in ("Xvfb", "xdotool", "import") if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    case, other = arguments[0], arguments[3:]
    verdigris, replay = os.path.abspath(arguments[1]), os.path.abspath(arguments[2])
    with tempfile.TemporaryDirectory(prefix="verdigris-e2e-") as folder:
        try:
            looks, saved = check(case, verdigris, replay, other, folder)
        except (Failure, subprocess.CalledProcessError) as problem:
            detail = getattr(problem, "stderr", None)
            print(f"{case}: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
            return 1
    print(f"{case}: both windows show the same {looks} look(s), the picture area the replay's shot"
          + (f", and saved {saved} picture(s) with its shots' bytes" if saved else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
