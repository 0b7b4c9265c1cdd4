#!/usr/bin/env python3
"""The README's Wayland saver route, on Debian's sway with its headless
backend (pixman renderer, one 1920 x 1080 output, no input devices).

The README's `exec swayidle ...` line goes into the sway configuration with
its timeout of 300 s cut to 2 s, and the built program first on PATH. Then:
swayidle must start `verdigris --saver` once the session is idle; grim's
shot of the output must show its cells, scaled by 2 and centred; and a key
press (from wtype's virtual keyboard) must make swayidle end that process.

sway refuses to run as root: as root the test runs it, and everything in
the session, as an unprivileged user made for the tests.

Usage: wayland_saver.py VERDIGRIS README
Exit status 0 on success, 1 on a failure, 77 when a needed tool is missing.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Failure, read_ppm, wait_for  # noqa: E402
from saver import green_cells, our_processes  # noqa: E402
from wayland import missing_sway_tools, sway_session  # noqa: E402

SKIP = 77
OUTPUT = "1920x1080"  # the screen of saver.py's green_cells
TIMEOUT = 2  # seconds of idleness before swayidle starts the saver


def readme_line(readme):
    """The README's sway configuration line that runs swayidle, with our
    short timeout."""
    with open(readme) as file:
        lines = [line for line in file.read().splitlines() if line.startswith("exec swayidle ")]
    if len(lines) != 1 or " timeout 300 " not in lines[0]:
        raise Failure(f"{readme}: expected one 'exec swayidle ... timeout 300 ...' line, found {lines}")
    return lines[0].replace(" timeout 300 ", f" timeout {TIMEOUT} ")


def ended(pid):
    try:
        with open(f"/proc/{pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def check(verdigris, readme, folder):
    try:
        with sway_session(verdigris, folder, OUTPUT, readme_line(readme) + "\n") as sway:
            real = os.path.realpath(sway.program)
            pids = wait_for(lambda: our_processes(real), 30, "swayidle did not start verdigris --saver")

            def shown():
                shot = os.path.join(sway.home, "output.ppm")  # where the user may write
                sway.run(["grim", "-t", "ppm", shot])
                found, total = green_cells(read_ppm(shot))
                return (found, total) if found >= 0.9 * total else None
            found, total = wait_for(shown, 20, "the saver's green cells, scaled by 2, did not fill the output's middle")
            if any(ended(pid) for pid in pids):
                raise Failure("verdigris --saver ended by itself")

            # Later idle periods start the saver again: only these must end.
            pressed = time.monotonic()
            sway.run(["wtype", "-k", "Shift_L"])
            wait_for(lambda: all(ended(pid) for pid in pids), 10, "the key press did not end verdigris --saver")
            print(f"swayidle started verdigris --saver; {found} of {total} cells shown; "
                  f"the key press ended it within {(time.monotonic() - pressed) * 1000:.0f} ms")
    finally:
        program = os.path.join(folder, "bin", "verdigris")
        if os.path.exists(program):
            for pid in our_processes(os.path.realpath(program)):
                os.kill(pid, signal.SIGKILL)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    verdigris, readme = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    missing = missing_sway_tools(["swayidle", "grim", "wtype"])
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="verdigris-wayland-") as folder:
        try:
            check(verdigris, readme, folder)
        except (Failure, subprocess.CalledProcessError) as problem:
            detail = getattr(problem, "stderr", None)
            print(f"wayland saver: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
            return 1
    print("wayland saver: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
