#!/usr/bin/env python3
"""verdigris-replay for WebAssembly under Node against the native tool.

Times both on 10,000 "Start" ticks with "Flow" on, each the whole run of the
tool (start-up included), RUNS times (default 5), the two taking turns so
that a busy spell of the machine falls on both; prints each one's median
and the ratio of the medians.

Usage: replay_speed.py NATIVE_REPLAY WASM_REPLAY_JS [RUNS]
(Node is the `node` on PATH.)
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

SCRIPT = b"click Start\nclick Flow\ntick Timer1 10000\n"


def seconds(command, folder):
    start = time.perf_counter()
    subprocess.run(command, cwd=folder, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    native, wasm = (os.path.abspath(path) for path in sys.argv[1:3])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with tempfile.TemporaryDirectory(prefix="verdigris-speed-") as folder:
        script = os.path.join(folder, "start-flow.replay")
        with open(script, "wb") as out:
            out.write(SCRIPT)
        tools = {"native": [native, script], "WebAssembly": ["node", wasm, script]}
        times = {name: [] for name in tools}
        for _ in range(runs):
            for name, command in tools.items():
                times[name].append(seconds(command, folder))
    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, values in times.items():
        print(f"{name}: median {medians[name]:.3f} s of {', '.join(f'{v:.3f}' for v in values)}")
    print(f"WebAssembly / native: {medians['WebAssembly'] / medians['native']:.2f}")


if __name__ == "__main__":
    main()
