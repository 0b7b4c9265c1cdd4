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
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Failure, read_ppm, wait_for  # noqa: E402
from saver import as_user, green_cells, our_processes, unprivileged_user  # noqa: E402

SKIP = 77
OUTPUT = "1920x1080"  # the screen of saver.py's green_cells
TIMEOUT = 2  # seconds of idleness before swayidle starts the saver


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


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
    user = unprivileged_user()
    home, runtime, path = (os.path.join(folder, name) for name in ("home", "runtime", "bin"))
    for name in (home, path):
        os.mkdir(name, 0o755)
    os.mkdir(runtime, 0o700)
    os.chmod(folder, 0o755)
    # The user may not reach the build folder: the program is copied where it can.
    program = os.path.join(path, "verdigris")
    shutil.copy2(verdigris, program)
    config = os.path.join(home, "sway.config")
    with open(config, "w") as file:
        file.write(f"output HEADLESS-1 mode {OUTPUT}\n{readme_line(readme)}\n")

    env = {"PATH": f"{path}:/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8",
           "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
    as_user_prefix = as_user(user, [home, runtime], env)

    log_path = os.path.join(folder, "sway.log")
    log = open(log_path, "w")
    sway = subprocess.Popen(as_user_prefix + ["sway", "--config", config], env=env, cwd=home, stdin=subprocess.DEVNULL,
                            stdout=log, stderr=subprocess.STDOUT)
    try:
        def socket():
            if sway.poll() is not None:
                raise Failure(f"sway ended with status {sway.returncode}")
            found = [name for name in os.listdir(runtime) if re.fullmatch(r"wayland-\d+", name)]
            return found[0] if found else None
        env["WAYLAND_DISPLAY"] = wait_for(socket, 30, "sway made no Wayland socket")
        real = os.path.realpath(program)
        pids = wait_for(lambda: our_processes(real), 30, "swayidle did not start verdigris --saver")

        def shown():
            shot = os.path.join(home, "output.ppm")  # where the user may write
            run(as_user_prefix + ["grim", "-t", "ppm", shot], env=env)
            found, total = green_cells(read_ppm(shot))
            return (found, total) if found >= 0.9 * total else None
        found, total = wait_for(shown, 20, "the saver's green cells, scaled by 2, did not fill the output's middle")
        if any(ended(pid) for pid in pids):
            raise Failure("verdigris --saver ended by itself")

        # Later idle periods start the saver again: only these must end.
        pressed = time.monotonic()
        run(as_user_prefix + ["wtype", "-k", "Shift_L"], env=env)
        wait_for(lambda: all(ended(pid) for pid in pids), 10, "the key press did not end verdigris --saver")
        print(f"swayidle started verdigris --saver; {found} of {total} cells shown; "
              f"the key press ended it within {(time.monotonic() - pressed) * 1000:.0f} ms")
    except Failure:
        log.flush()
        with open(log_path, errors="replace") as file:
            sys.stderr.write(file.read()[-3000:])
        raise
    finally:
        if sway.poll() is None:
            sway.send_signal(signal.SIGTERM)
            try:
                sway.wait(timeout=10)
            except subprocess.TimeoutExpired:
                sway.kill()
                sway.wait()
        log.close()
        for pid in our_processes(os.path.realpath(program)):
            os.kill(pid, signal.SIGKILL)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    verdigris, readme = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    tools = ["sway", "swayidle", "grim", "wtype"] + (["setpriv"] if os.getuid() == 0 else [])
    missing = [tool for tool in tools if not shutil.which(tool)]
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
        missing.append("Qt's Wayland platform plugin (qt6-wayland)")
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
