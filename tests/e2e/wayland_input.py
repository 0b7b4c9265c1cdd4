#!/usr/bin/env python3
"""Full screen on a second Wayland compositor, Debian's sway (wlroots) with
its headless backend and pixman renderer, keys from wtype's virtual keyboard
and clicks from a virtual pointer (tests/support/virtual_pointer.py).

`verdigris --fullscreen --modes frac --length 0` must show verdigris-replay's
shot of the same actions scaled by 2, centred on black, pixel for pixel
(grim takes the output). The picture is shown above the window, in a surface
of its own, and clicks and keys must still reach the window: a right click
on the picture must open the menu, and its "Full screen" (chosen with the
arrow keys and Return) bring back the designed window (its picture area
showing the shot unscaled); F11 must then show full screen again, as exact as
the first time, and Esc bring back the window.

sway refuses to run as root: as root the test runs it, and everything in
the session, as an unprivileged user made for the tests.

Usage: wayland_input.py VERDIGRIS VERDIGRIS_REPLAY
Exit status 0 on success, 1 on a failure, 77 when a needed tool is missing.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Failure, read_ppm, wait_for  # noqa: E402
from virtual_pointer import BUTTON_RIGHT, VirtualPointer  # noqa: E402
from wayland import (full_screen_mismatches, missing_sway_tools, replay_shot, stop, sway_session,  # noqa: E402
                     window_shows)

SKIP = 77
FACTOR = 2  # on the 1920 x 1080 output


def check(verdigris, replay, folder):
    expected = replay_shot(replay, folder)
    with sway_session(verdigris, folder, "1920x1080") as sway:
        env = sway.env
        env["QT_QPA_PLATFORM"] = "wayland"
        shown = subprocess.Popen(sway.prefix + [sway.program, "--fullscreen", "--modes", "frac", "--length", "0"],
                                 env=env, cwd=sway.home, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            def screen():
                if shown.poll() is not None:
                    raise Failure(f"verdigris exited with status {shown.returncode}: "
                                  + shown.stderr.read().decode(errors="replace")[-500:])
                shot = os.path.join(sway.home, "output.ppm")  # where the user may write
                sway.run(["grim", "-t", "ppm", shot])
                return read_ppm(shot)

            def full_screen():
                return full_screen_mismatches(screen(), expected, FACTOR) == 0

            def keys(*names):
                # A pause first: the window binds the new virtual keyboard.
                sway.run(["wtype", "-s", "300"] + [word for name in names for word in ("-k", name)] + ["-s", "100"])

            def window():
                return window_shows(screen(), expected)

            wait_for(full_screen, 30, "full screen did not show the shot scaled by 2, centred on black", every=0.5)
            pointer = VirtualPointer(os.path.join(sway.runtime, env["WAYLAND_DISPLAY"]))
            try:
                time.sleep(0.5)  # the window binds the new pointer
                pointer.move_to(960, 540, 1920, 1080)
                time.sleep(0.3)
                pointer.click(BUTTON_RIGHT)
                wait_for(lambda: not full_screen(), 10, "a right click on full screen opened no menu", every=0.5)
                keys("Down", "Down", "Down", "Return")  # Save picture..., Copy picture, Full screen
                wait_for(window, 20, "the menu's \"Full screen\" did not bring back the window", every=0.5)
            finally:
                pointer.close()
            keys("F11")
            wait_for(full_screen, 20, "F11 did not show the shot scaled by 2 again", every=0.5)
            keys("Escape")
            wait_for(window, 20, "Esc did not bring back the window", every=0.5)
        finally:
            stop(shown)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    verdigris, replay = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = missing_sway_tools(["grim", "wtype"])
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="verdigris-wayland-") as folder:
        try:
            check(verdigris, replay, folder)
        except (Failure, subprocess.CalledProcessError) as problem:
            detail = getattr(problem, "stderr", None)
            print(f"wayland input: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
            return 1
    print("wayland input: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
