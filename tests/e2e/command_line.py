#!/usr/bin/env python3
"""The built `verdigris` started with no display it can use: what it prints
and its exit status, for --help, --version, bad values and a plain start,
with no display at all, an X server without the screen asked for (a private
Xvfb) and a Wayland display that names no socket, and with standard output
on /dev/full. A display that cannot be used ends the program with status 1
and a line saying so, never with Qt's abort (status 134 and a core file).

Usage: command_line.py VERDIGRIS
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, start_xvfb  # noqa: E402

NO_DISPLAY = "verdigris: cannot open the display (DISPLAY is not set); set DISPLAY or use verdigris-replay\n"
NO_WAYLAND = "verdigris: cannot connect to the Wayland display 'nosuch'; set WAYLAND_DISPLAY or use verdigris-replay\n"

# Arguments, extra environment, the exit status, the start of standard
# output and the whole of standard error (None: anything).
CASES = [
    (["--help"], {}, 0, "Usage: verdigris [OPTION]...\n", ""),
    (["--version"], {}, 0, "verdigris 0.", ""),
    ([], {}, 1, "", NO_DISPLAY),
    (["--fullscreen", "--modes", "frac"], {}, 1, "", NO_DISPLAY),
    (["--saver", "--root"], {}, 1, "", NO_DISPLAY),
    ([], {"DISPLAY": ":65001"}, 1, "",
     "verdigris: cannot open the display ':65001'; set DISPLAY or use verdigris-replay\n"),
    (["--modes", "start,warp"], {}, 2, "", None),
    (["--length", "x"], {}, 2, "", None),
    (["--bogus"], {}, 2, "", None),
    # An X server that answers, asked for a screen it does not have; {x} is
    # a private Xvfb's display.
    ([], {"DISPLAY": "{x}.7"}, 1, "",
     "verdigris: cannot open the display '{x}.7': it has no screen 7; set DISPLAY or use verdigris-replay\n"),
    (["-display", "{x}.7", "--saver", "--root"], {}, 1, "",
     "verdigris: cannot open the display '{x}.7': it has no screen 7; set DISPLAY or use verdigris-replay\n"),
    # A Wayland display with no socket: Qt tries Wayland, then X.
    ([], {"WAYLAND_DISPLAY": "nosuch"}, 1, "", NO_WAYLAND + NO_DISPLAY),
    (["-platform", "wayland"], {"WAYLAND_DISPLAY": "nosuch"}, 1, "", NO_WAYLAND),
    (["-platform", "wayland"], {"WAYLAND_DISPLAY": "nosuch", "DISPLAY": "{x}"}, 1, "", NO_WAYLAND),
    ([], {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "nosuch"}, 1, "", NO_WAYLAND),
]


# Standard output on /dev/full: what cannot be written is said on standard
# error and the status is 1, as GNU tools do.
LOST = "verdigris: cannot write standard output: No space left on device\n"
FULL_CASES = [
    (["--help"], 1, LOST),
    (["--version"], 1, LOST),
    (["--bogus"], 2, None),  # nothing went to standard output
]


def check_full_output(base):
    """Failures of the FULL_CASES, as messages."""
    if not os.path.exists("/dev/full"):
        print("skipped the /dev/full cases: no /dev/full here")
        return []
    problems = []
    for arguments, status, err in FULL_CASES:
        with open("/dev/full", "w") as full:
            result = subprocess.run([sys.argv[1]] + arguments, env=base, stdout=full, stderr=subprocess.PIPE,
                                    text=True, timeout=30)
        if result.returncode != status or (err is not None and result.stderr != err) or (
                err is None and LOST in result.stderr):
            problems.append(f"verdigris {' '.join(arguments)} >/dev/full: exit status {result.returncode}, "
                            f"standard error {result.stderr!r}")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    base = {key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                           "XSCREENSAVER_WINDOW")}
    runtime = tempfile.mkdtemp()  # an empty XDG_RUNTIME_DIR: no Wayland socket in it
    base["XDG_RUNTIME_DIR"] = runtime
    try:
        xvfb = start_xvfb("640x480") if shutil.which("Xvfb") else None
    except Failure:
        xvfb = None
    try:
        return run_cases(base, xvfb[1] if xvfb else None)
    finally:
        if xvfb:
            xvfb[0].kill()
            xvfb[0].wait()
        shutil.rmtree(runtime)


def run_cases(base, x_display):
    failures = 0
    for arguments, extra, status, out, err in CASES:
        if any("{x}" in text for text in arguments + list(extra.values())):
            if not x_display:
                print(f"verdigris {' '.join(arguments)}: skipped, Xvfb is missing", file=sys.stderr)
                continue
            arguments = [text.replace("{x}", x_display) for text in arguments]
            extra = {key: value.replace("{x}", x_display) for key, value in extra.items()}
            err = err.replace("{x}", x_display)
        result = subprocess.run([sys.argv[1]] + arguments, env=dict(base, **extra), capture_output=True,
                                text=True, timeout=30)
        problems = []
        if result.returncode != status:
            problems.append(f"exit status {result.returncode}, expected {status}")
        if not result.stdout.startswith(out) or (not out and result.stdout):
            problems.append(f"standard output {result.stdout!r}")
        if err is not None and result.stderr != err:
            problems.append(f"standard error {result.stderr!r}")
        if err is None and (not result.stderr.startswith("verdigris: ") or "Try 'verdigris --help'." not in
                            result.stderr):
            problems.append(f"standard error {result.stderr!r}")
        if problems:
            failures += 1
            print(f"verdigris {' '.join(arguments)} ({extra or 'no display'}): " + "; ".join(problems),
                  file=sys.stderr)
    for problem in check_full_output(base):
        failures += 1
        print(problem, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
