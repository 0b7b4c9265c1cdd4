#!/usr/bin/env python3
"""Runs two builds of verdigris-replay on the same scripts and checks that they
write the same bytes: standard output, standard error, exit status and every
file (dumps, shots, frames). Used to hold the build with the software
extended type to the x87 build.

    compare_builds.py REFERENCE_TOOL OTHER_TOOL [--random N] [--seed S]
                      [--other-emulator "qemu-aarch64 -L /usr/aarch64-linux-gnu"]

The scripts are every *.replay beside this file and N random ones (50 unless
given) drawn from seed S. Exits 1 on the first difference, naming it."""

import argparse
import pathlib
import random
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
from replay_runs import Run, differences  # noqa: E402

CLICKS = ["Start", "Flow", "Frac", "Line", "Flow toggle", "Button1", "Button2", "Button3", "Button4", "CBFlow"]
TIMER_OF = {"Start": 1, "Button1": 1, "Flow toggle": 2, "Button2": 2, "Frac": 3, "Button3": 3, "Line": 4, "Button4": 4}
LENGTHS = ["10", "100", "1000", "4000", "0", "-3", "2147483647x", "abc", "", " 25", "0x40"]


def random_script(rng):
    """A script of clicks, edits, waits and ticks, with dumps and shots between
    them: long runs with "Flow" off reach the overflow, and the "Line" walk
    decays to zeros, so the faults come up too."""
    lines = []
    enabled = set()  # the timers the buttons have switched on, as far as known
    recording = False  # (then only short runs: every frame is a file)
    for step in range(rng.randint(5, 30)):
        kind = rng.random()
        if kind < 0.3:
            click = rng.choice(CLICKS)
            lines.append("click " + click)
            if click in TIMER_OF:
                enabled ^= {TIMER_OF[click]}
        elif kind < 0.4:
            lines.append("type " + rng.choice(LENGTHS))
        elif kind < 0.65:
            lines.append("wait %d" % rng.choice([0, 10, 55, 200] + ([] if recording else [1000, 3000, 9000])))
        elif kind < 0.72 and enabled:
            counts = [1, 5, 50] + ([] if recording else [900, 1200])
            lines.append("tick Timer%d %d" % (rng.choice(sorted(enabled)), rng.choice(counts)))
        elif kind < 0.82:
            lines.append("dump dump%d.txt" % step)
        elif kind < 0.92:
            lines.append("shot shot%d.%s" % (step, rng.choice(["ppm", "png"])))
        elif kind < 0.97:
            lines.append("record frames%d" % step)
            recording = True
        else:
            lines.append("record off")
            recording = False
    lines.append("dump final.txt")
    lines.append("shot final.ppm")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("reference")
    parser.add_argument("other")
    parser.add_argument("--random", type=int, default=50)
    parser.add_argument("--seed", type=int, default=16)
    parser.add_argument("--other-emulator", default="", help="runs the other tool, a cross build, through this")
    args = parser.parse_args()
    tools = [str(pathlib.Path(tool).resolve()) for tool in (args.reference, args.other)]

    rng = random.Random(args.seed)
    scripts = [(p.name, p.read_text()) for p in sorted(HERE.glob("*.replay"))]
    scripts += [("random script %d" % i, random_script(rng)) for i in range(args.random)]
    for name, script in scripts:
        found = differences(Run([tools[0]], script.encode(), "script.replay"),
                            Run(args.other_emulator.split() + [tools[1]], script.encode(), "script.replay"), name)
        if found:
            print("%s\n%s" % ("\n".join(found), script), file=sys.stderr)
            return 1
    print("%d scripts: the same output from both builds" % len(scripts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
