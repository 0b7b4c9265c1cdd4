#!/usr/bin/env python3
"""verdigris-replay for WebAssembly under Node against the native tool.

Runs both on one replay script, each in a fresh folder of its own, and
compares standard output, standard error, exit status and every file written,
byte for byte.

The WebAssembly build writes no PNG: there a "shot" to a .png file and
"record PREFIX" end the run as script errors. A script that has such a line
is compared twice:
  - as it is: the WebAssembly run must stop at the first such line with exit
    status 2 and a message naming that line, after printing and writing
    exactly what the native tool prints and writes for the lines before it;
  - with its PNG shots turned into PPM shots (NAME.png becomes NAME.png.ppm)
    and its "record PREFIX" lines into comments: the whole run, everything
    compared. So every tick the script makes is compared in both builds.

With --help in place of SCRIPT, compares the two tools' help: the
WebAssembly build's is the native text followed by a note on PNG.

Usage: wasm_vs_native.py NATIVE_REPLAY NODE WASM_REPLAY_JS SCRIPT|--help
Exit status 0 on a match, 1 on a difference, 77 when the WebAssembly build or
Node is missing (the test is then skipped).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import replay_runs  # noqa: E402
from replay_runs import Run  # noqa: E402

SKIP = 77
NO_PNG = "this build writes no PNG"


def words(line):
    return line.rstrip(b"\r").decode("latin-1").split()


def first_png_line(lines):
    """The number and command of the first line that writes PNG, or None."""
    for number, line in enumerate(lines, 1):
        w = words(line)
        if len(w) == 2 and w[0] == "shot" and w[1].endswith(".png"):
            return number, "shot"
        if len(w) == 2 and w[0] == "record" and w[1] != "off":
            return number, "record"
    return None


def as_ppm(line):
    w = words(line)
    if len(w) == 2 and w[0] == "shot" and w[1].endswith(".png"):
        return b"shot " + w[1].encode("latin-1") + b".ppm"
    if len(w) == 2 and w[0] == "record" and w[1] != "off":
        return b"# " + line
    return line


def differences(native, wasm, what, fields=("status", "out", "err")):
    return replay_runs.differences(native, wasm, what, fields, names=("native", "WebAssembly"))


def compare(native_tool, wasm_tool, path):
    with open(path, "rb") as source:
        text = source.read()
    name = os.path.basename(path)
    lines = text.split(b"\n")
    png = first_png_line(lines)
    if png is None:
        return differences(Run(native_tool, text, name), Run(wasm_tool, text, name), name)

    number, command = png
    found = []
    stopped = Run(wasm_tool, text, name)
    expected_err = f"{name}, line {number}: {command}: {NO_PNG}".encode()
    if stopped.status != 2 or not stopped.err.startswith(expected_err) or stopped.err.count(b"\n") != 1:
        found.append(f"{name}: the WebAssembly run should stop at line {number} ({command}) with status 2, "
                     f"but gave status {stopped.status} and {stopped.err!r}")
    before = Run(native_tool, b"\n".join(lines[:number - 1]) + b"\n", name)
    found += differences(before, stopped, f"{name} up to line {number}", fields=("out",))

    ppm = b"\n".join(as_ppm(line) for line in lines)
    found += differences(Run(native_tool, ppm, name), Run(wasm_tool, ppm, name), f"{name} with PPM shots")
    return found


def compare_help(native_tool, wasm_tool):
    """The WebAssembly build's --help is the native one and a note on PNG."""
    native, wasm = Run(native_tool, arguments=["--help"]), Run(wasm_tool, arguments=["--help"])
    found = differences(native, wasm, "--help", fields=("status", "err"))
    if not wasm.out.startswith(native.out) or b"no PNG writer" not in wasm.out[len(native.out):]:
        found.append(f"--help: expected the native text and a note on PNG, got {wasm.out!r}")
    return found


def main():
    native, node, wasm, script = (os.path.abspath(argument) if os.path.exists(argument) else argument
                                  for argument in sys.argv[1:])
    for needed in (wasm, node):
        if not os.path.exists(needed):
            print(f"{needed} not found: the WebAssembly replay is not compared")
            return SKIP
    if script == "--help":
        found = compare_help([native], [node, wasm])
    else:
        found = compare([native], [node, wasm], script)
    for difference in found:
        print(difference)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
