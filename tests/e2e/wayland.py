#!/usr/bin/env python3
"""The window on a real Wayland compositor: Debian's weston with its headless
backend and pixman renderer (started here, with --debug so that
weston-screenshooter may take the screen), Qt's own Wayland platform, input
through the command line (headless weston has no seat).

Cases:
  fullscreen        a 1920 x 1080 output: `verdigris --fullscreen --modes frac
                    --length 0` shows verdigris-replay's shot of the same
                    actions scaled by 2, centred on black, pixel for pixel.
  fullscreen_scale2 a 4800 x 3200 output at scale 2 (2400 x 1600 logical
                    pixels, where 3 would fit): the factor is chosen in device
                    pixels, 7, and every device pixel is the shot's.
  window            the designed window on a 1920 x 1080 output: its picture
                    area shows the shot unscaled, somewhere on the screen.

Usage: wayland.py VERDIGRIS VERDIGRIS_REPLAY CASE
Exit status 0 on success, 1 on a failure, 77 when weston, its screenshooter,
ImageMagick or Qt's Wayland plugin is missing.
"""

import contextlib
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, read_ppm, scaled, wait_for  # noqa: E402
from saver import as_user, unprivileged_user  # noqa: E402

SKIP = 77
PICTURE = (601, 457)
# Output size in logical pixels, the scale, and the full-screen factor.
CASES = {
    "fullscreen": ((1920, 1080), 1, 2),
    "fullscreen_scale2": ((2400, 1600), 2, 7),
    "window": ((1920, 1080), 1, None),
}


def qt_wayland_plugin():
    return any(glob.glob(f"/usr/lib/*/qt6/plugins/platforms/libqwayland-{kind}.so") for kind in ("generic", "egl"))


def start_weston(runtime, size, scale):
    log = open(os.path.join(runtime, "weston.log"), "w")
    weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", "--idle-time=0",
                               f"--width={size[0]}", f"--height={size[1]}", f"--scale={scale}",
                               "--socket=verdigris-test"],
                              env=dict(os.environ, XDG_RUNTIME_DIR=runtime), stdout=log, stderr=log)
    socket = os.path.join(runtime, "verdigris-test")
    deadline = time.monotonic() + 20
    while not os.path.exists(socket):
        if weston.poll() is not None or time.monotonic() > deadline:
            raise Failure("weston did not start: " + open(log.name).read()[-500:])
        time.sleep(0.1)
    time.sleep(0.5)  # its shell and panel come up
    return weston


def screenshot(env, folder):
    """The whole output as (width, height, RGB bytes), in device pixels."""
    for old in glob.glob(os.path.join(folder, "wayland-screenshot-*.png")):
        os.remove(old)
    subprocess.run(["weston-screenshooter"], env=env, cwd=folder, check=True, capture_output=True, timeout=30)
    shots = glob.glob(os.path.join(folder, "wayland-screenshot-*.png"))
    if not shots:
        raise Failure("weston-screenshooter wrote no picture")
    converted = os.path.join(folder, "screen.ppm")
    subprocess.run(["convert", shots[0], "-depth", "8", f"ppm:{converted}"], check=True)
    return read_ppm(converted)


def replay_shot(replay, folder):
    script = os.path.join(folder, "case.replay")
    with open(script, "w") as file:
        file.write("type 0\nclick Frac\nwait 500\nshot replay.ppm\n")
    subprocess.run([replay, script], cwd=folder, check=True, capture_output=True)
    return read_ppm(os.path.join(folder, "replay.ppm"))


def full_screen_mismatches(shown, expected, factor):
    width, height, pixels = shown
    big = scaled(expected, factor)
    left, top = (width - big[0]) // 2, (height - big[1]) // 2
    wrong = 0
    black = b"\0\0\0"
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        inside = top <= y < top + big[1]
        want = (black * left + big[2][(y - top) * big[0] * 3:(y - top + 1) * big[0] * 3]
                + black * (width - left - big[0])) if inside else black * width
        if row != want:
            wrong += sum(1 for x in range(width) if row[x * 3:x * 3 + 3] != want[x * 3:x * 3 + 3])
    return wrong


def window_shows(shown, expected):
    """Whether the shot appears unscaled somewhere on the screen."""
    width, height, pixels = shown
    first = expected[2][:PICTURE[0] * 3]
    for y in range(height - PICTURE[1] + 1):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        at = row.find(first)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if all(pixels[((y + r) * width + x) * 3:((y + r) * width + x + PICTURE[0]) * 3]
                       == expected[2][r * PICTURE[0] * 3:(r + 1) * PICTURE[0] * 3] for r in range(PICTURE[1])):
                    return True
            at = row.find(first, at + 1)
    return False


def missing_sway_tools(tools):
    """Which of sway, `tools`, setpriv (as root) and Qt's Wayland plugin are
    not installed."""
    wanted = ["sway"] + tools + (["setpriv"] if os.getuid() == 0 else [])
    missing = [tool for tool in wanted if not shutil.which(tool)]
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
        missing.append("Qt's Wayland platform plugin (qt6-wayland)")
    return missing


def stop(process):
    """Ends `process` if it still runs: SIGTERM, then SIGKILL after 10 s."""
    if process and process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class SwaySession:
    """A running sway: its user's home and runtime folders, the program's
    copy, the environment with WAYLAND_DISPLAY and the command prefix that
    runs as its user."""

    def __init__(self, home, runtime, program, env, prefix):
        self.home, self.runtime, self.program, self.env, self.prefix = home, runtime, program, env, prefix

    def run(self, command):
        """Runs `command` in the session; its output."""
        return subprocess.run(self.prefix + command, env=self.env, check=True, capture_output=True,
                              text=True).stdout


@contextlib.contextmanager
def sway_session(verdigris, folder, output, config=""):
    """Debian's sway with its headless backend and pixman renderer, one
    `output` (WIDTHxHEIGHT), no input devices and the lines `config` more in
    its configuration, inside `folder`. sway refuses to run as root: as root
    it, and everything in the session, runs as an unprivileged user, and
    `verdigris` is copied where that user may reach it, first on PATH. On a
    Failure inside, the end of sway's log goes to stderr."""
    user = unprivileged_user()
    home, runtime, path = (os.path.join(folder, name) for name in ("home", "runtime", "bin"))
    for name in (home, path):
        os.mkdir(name, 0o755)
    os.mkdir(runtime, 0o700)
    os.chmod(folder, 0o755)
    program = os.path.join(path, "verdigris")
    shutil.copy2(verdigris, program)
    config_path = os.path.join(home, "sway.config")
    with open(config_path, "w") as file:
        file.write(f"output HEADLESS-1 mode {output}\n{config}")

    env = {"PATH": f"{path}:/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8",
           "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
    prefix = as_user(user, [home, runtime], env)
    log_path = os.path.join(folder, "sway.log")
    log = open(log_path, "w")
    sway = subprocess.Popen(prefix + ["sway", "--config", config_path], env=env, cwd=home,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    try:
        def socket():
            if sway.poll() is not None:
                raise Failure(f"sway ended with status {sway.returncode}")
            found = [name for name in os.listdir(runtime) if re.fullmatch(r"wayland-\d+", name)]
            return found[0] if found else None
        env["WAYLAND_DISPLAY"] = wait_for(socket, 30, "sway made no Wayland socket")
        yield SwaySession(home, runtime, program, env, prefix)
    except Failure:
        log.flush()
        with open(log_path, errors="replace") as file:
            sys.stderr.write(file.read()[-3000:])
        raise
    finally:
        stop(sway)
        log.close()


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    verdigris, replay, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    missing = [tool for tool in ("weston", "weston-screenshooter", "convert") if not shutil.which(tool)]
    if not qt_wayland_plugin():
        missing.append("Qt's Wayland plugin (qt6-wayland)")
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    size, scale, factor = CASES[case]
    with tempfile.TemporaryDirectory(prefix="verdigris-wayland-") as folder:
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        expected = replay_shot(replay, folder)
        weston = program = None
        try:
            weston = start_weston(runtime, size, scale)
            env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "QT_QPA_PLATFORM",
                                                                                  "QT_SCALE_FACTOR")}
            env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="verdigris-test", QT_QPA_PLATFORM="wayland")
            arguments = ["--modes", "frac", "--length", "0"] + (["--fullscreen"] if factor else [])
            program = subprocess.Popen([verdigris] + arguments, env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE)
            deadline = time.monotonic() + 30
            while True:
                if program.poll() is not None:
                    raise Failure(f"verdigris exited with status {program.returncode}: "
                                  + program.stderr.read().decode(errors="replace")[-500:])
                shown = screenshot(env, folder)
                if (shown[0], shown[1]) != (size[0] * scale, size[1] * scale):
                    raise Failure(f"the screen is {shown[0]} x {shown[1]} device pixels")
                wrong = full_screen_mismatches(shown, expected, factor) if factor else (
                    0 if window_shows(shown, expected) else -1)
                if wrong == 0:
                    break
                if time.monotonic() > deadline:
                    raise Failure(f"{case}: " + (f"{wrong} pixels differ from the shot scaled by {factor}, centred"
                                                 if factor else "the window's picture area is nowhere on screen"))
                time.sleep(0.5)
        except (Failure, subprocess.CalledProcessError) as problem:
            print(f"{case}: {problem}", file=sys.stderr)
            return 1
        finally:
            for process in (program, weston):
                if process and process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        process.kill()
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
