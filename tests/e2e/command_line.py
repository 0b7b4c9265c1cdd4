#!/usr/bin/env python3
"""The built `verdigris` started with no display at all: what it prints and
its exit status, for --help, --version, bad values and a plain start, also
with standard output on /dev/full.

Usage: command_line.py VERDIGRIS
"""

import os
import subprocess
import sys

NO_DISPLAY = "verdigris: cannot open the display (DISPLAY is not set); set DISPLAY or use verdigris-replay\n"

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
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW")}
    failures = 0
    for arguments, extra, status, out, err in CASES:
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
