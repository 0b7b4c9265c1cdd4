#!/usr/bin/env python3
"""What the README tells a user to do to list Verdigris in XScreenSaver,
checked with Debian's real xscreensaver-settings.

The README's command (its `sh` block that edits ~/.xscreensaver) is run
twice, as an unprivileged user (made here when run as root, since
XScreenSaver's programs refuse root) with a fresh HOME holding:

  fresh   no ~/.xscreensaver at all;
  saved   the ~/.xscreensaver that xscreensaver-settings 6.06 writes when a
          user first changes a setting (saved.xscreensaver), with the whole
          system-wide list of modes in it.

Then the `programs:` list must be what it was with one Verdigris entry added
at its end (so that `selected:` still names the same mode), and
xscreensaver-settings, started on a 1280 x 1024 Xvfb and walked with the
keyboard from the end of its list upwards, must list Verdigris: selecting it
reads our settings file and runs our program in its preview, where green
cells show.

xscreensaver-settings reads settings files from /usr/share/xscreensaver/config
alone: as root the test shows it that folder with packaging/verdigris.xml
added, in a mount namespace of its own; otherwise the installed file is used.
The program is found on PATH, first in /usr/libexec/xscreensaver (where the
package links it), then in a folder holding the built program.

Usage: saver_listing.py VERDIGRIS README CASE
Exit status 0 on success, 1 on a failure, 77 when a needed tool is missing.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pictures import Failure, read_ppm, start_xvfb, wait_for  # noqa: E402
from saver import as_user, unprivileged_user  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CONFIG = "/usr/share/xscreensaver/config"
SCREEN = "1280x1024"
SKIP = 77
# A point inside the list of modes, where a click gives the list the keyboard.
LIST_POINT = (80, 343)
CASES = {"fresh": None, "saved": os.path.join(HERE, "saved.xscreensaver")}


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def readme_command(readme):
    """The README's shell block that edits ~/.xscreensaver."""
    with open(readme) as file:
        blocks = re.findall(r"```sh\n(.*?)```", file.read(), re.S)
    found = [block for block in blocks if ".xscreensaver" in block]
    if len(found) != 1:
        raise Failure(f"{readme}: expected one sh block that edits ~/.xscreensaver, found {len(found)}")
    return found[0]


def programs(path):
    """The commands of the `programs:` list of an XScreenSaver settings file,
    in order ("-" and visual prefixes kept), or [] without a file or list."""
    if not os.path.exists(path):
        return []
    with open(path) as file:
        text = file.read()
    match = re.search(r"^programs:(.*)$", text.replace("\\\n", ""), re.M)
    if not match:
        return []
    return [" ".join(entry.split()) for entry in match.group(1).split("\\n") if entry.strip()]


def config_namespace(folder):
    """The command prefix that shows xscreensaver-settings our settings file,
    and a note on which file it sees; None when there is no way to."""
    if os.getuid() == 0 and shutil.which("unshare"):
        config = os.path.join(folder, "config")
        shutil.copytree(CONFIG, config)
        shutil.copy2(os.path.join(SOURCE, "packaging", "verdigris.xml"), config)
        prefix = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                  f'mount --bind "{config}" {CONFIG} && exec "$@"', "sh"]
        if subprocess.run(prefix + ["true"], capture_output=True).returncode == 0:
            return prefix, "packaging/verdigris.xml"
    if os.path.exists(os.path.join(CONFIG, "verdigris.xml")):
        return [], f"the installed {CONFIG}/verdigris.xml"
    return None


def preview_green_share(env, window, folder):
    """The share of pure green pixels in the picture the preview shows: the
    box around what is not black (the picture, reduced to fit the small
    preview, sits centred on black)."""
    shot = os.path.join(folder, "preview.ppm")
    run(["import", "-window", window, "-depth", "8", f"ppm:{shot}"], env=env)
    width, height, pixels = read_ppm(shot)
    lit = [(i // 3 % width, i // 3 // width) for i in range(0, len(pixels), 3) if pixels[i:i + 3] != b"\0\0\0"]
    if not lit:
        return 0
    left, right = min(x for x, _ in lit), max(x for x, _ in lit)
    top, bottom = min(y for _, y in lit), max(y for _, y in lit)
    green = sum(1 for y in range(top, bottom + 1) for x in range(left, right + 1)
                if (lambda at: pixels[at] == 0 and pixels[at + 2] == 0 and pixels[at + 1])((y * width + x) * 3))
    return green / ((right - left + 1) * (bottom - top + 1))


class Settings:
    """xscreensaver-settings --debug, its log read as it grows."""

    def __init__(self, command, env, folder):
        self.path = os.path.join(folder, "settings.log")
        self.log = open(self.path, "w")
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)

    def text(self):
        if self.process.poll() is not None:
            raise Failure(f"xscreensaver-settings ended with status {self.process.returncode}")
        with open(self.path, errors="replace") as file:
            return file.read()

    def previews(self):
        """The commands it scheduled for its preview, in order."""
        return re.findall(r'scheduling preview "([^"]*)"', self.text())

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()



def walk_to_verdigris(settings, env):
    """Press End in the list, then Up until the selected mode is ours; the
    top of the list without it is a failure."""
    def main_window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^XScreenSaver: "], env=env,
                               capture_output=True, text=True).stdout.split()
        return found[-1] if found else None
    window = wait_for(main_window, 60, "xscreensaver-settings showed no window")
    wait_for(lambda: "select list elt" in settings.text(), 30, "xscreensaver-settings selected no mode")
    run(["xdotool", "windowfocus", "--sync", window], env=env)
    run(["xdotool", "mousemove", str(LIST_POINT[0]), str(LIST_POINT[1]), "click", "1"], env=env)
    seen = []
    for key in ["End"] + ["Up"] * 400:
        before = len(settings.previews())
        run(["xdotool", "key", key], env=env)
        try:
            wait_for(lambda: len(settings.previews()) > before, 3, "")
        except Failure:
            raise Failure(f"the list of xscreensaver-settings has no Verdigris: walked {len(seen)} modes "
                          f"from {seen[0]!r} at its end up to {seen[-1]!r} at its top")
        command = settings.previews()[-1]
        if command.startswith("verdigris "):
            return command
        if not seen or seen[-1] != command:
            seen.append(command)
    raise Failure("walked 400 modes up the list without finding Verdigris")


def check(case, verdigris, readme, folder):
    user = unprivileged_user()
    namespace = config_namespace(folder)
    if namespace is None:
        print(f"skipped: xscreensaver-settings reads {CONFIG} alone, which has no verdigris.xml, "
              "and only root can show it ours (unshare --mount)")
        return SKIP
    prefix, config_note = namespace

    os.chmod(folder, 0o755)
    home, runtime, path = (os.path.join(folder, name) for name in ("home", "runtime", "bin"))
    os.mkdir(home)
    os.mkdir(runtime, 0o700)
    os.mkdir(path)
    # The user may not reach the build folder: the program is copied where it can.
    program = os.path.join(path, "verdigris")
    shutil.copy2(verdigris, program)
    os.chmod(path, 0o755)
    settings_file = os.path.join(home, ".xscreensaver")
    if CASES[case]:
        shutil.copy2(CASES[case], settings_file)
    before = programs(settings_file)
    env = {"PATH": f"{path}:/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"}
    as_user_prefix = as_user(user, [home, runtime], env)

    command = readme_command(readme)
    for _ in range(2):
        run(as_user_prefix + ["sh", "-eu", "-c", command], env=env, cwd=home)
    after = programs(settings_file)
    if after != before + ["verdigris --saver --root"]:
        raise Failure(f"after the README's command, twice, programs: ends {after[-3:]} "
                      f"({len(after)} entries, {len(before)} before); want one Verdigris added at the end")

    server, display = start_xvfb(SCREEN)
    env["DISPLAY"] = display
    settings = Settings(prefix + as_user_prefix + ["xscreensaver-settings", "--debug"], env, folder)
    ours = None
    try:
        chosen = walk_to_verdigris(settings, env)
        ours, window = wait_for(lambda: preview_start(settings.text()), 20,
                                "xscreensaver-settings did not start verdigris in its preview")
        text = settings.text()
        if f"{CONFIG}/verdigris.xml does not exist" in text or f"reading {CONFIG}/verdigris.xml" not in text:
            raise Failure(f"xscreensaver-settings did not read {CONFIG}/verdigris.xml")
        share = wait_for(lambda: (lambda got: got if got >= 0.5 else None)(preview_green_share(env, window, folder)),
                         20, "the preview did not show Verdigris's green cells")
        exe = os.readlink(f"/proc/{ours}/exe")
        print(f"{case}: xscreensaver-settings lists Verdigris ({chosen!r}), read {config_note}, "
              f"and runs {exe} in its preview, {share:.0%} of it green")
    except Failure:
        sys.stderr.write(open(settings.path, errors="replace").read()[-3000:])
        raise
    finally:
        settings.stop()
        if ours:
            try:
                os.kill(ours, signal.SIGKILL)
            except ProcessLookupError:
                pass
        server.terminate()
        server.wait()
    return 0


def preview_start(text):
    """The process xscreensaver-settings forked for Verdigris's preview and
    the window it handed over (decimal), once its log has both, else None.
    The parent writes "forked N (verdigris)" and the child
    "XSCREENSAVER_WINDOW=0x..." just before it starts the program: two
    processes, so either line may come first, a line or two apart."""
    lines = text.splitlines()
    for at, line in enumerate(lines):
        forked = re.search(r"forked (\d+) \(verdigris\)", line)
        if not forked:
            continue
        near = sorted(range(max(0, at - 2), min(len(lines), at + 3)), key=lambda other: abs(other - at))
        for other in near:
            handed = re.search(r"XSCREENSAVER_WINDOW=(0x[0-9A-Fa-f]+)", lines[other])
            if handed:
                return int(forked.group(1)), str(int(handed.group(1), 16))
    return None


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    verdigris, readme, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    tools = ["Xvfb", "xdotool", "import", "xscreensaver-settings", "awk"] + (["setpriv"] if os.getuid() == 0 else [])
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="verdigris-listing-") as folder:
        try:
            status = check(case, verdigris, readme, folder)
        except (Failure, subprocess.CalledProcessError) as problem:
            detail = getattr(problem, "stderr", None)
            print(f"{case}: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
            return 1
    if status == 0:
        print(f"{case}: passed")
    return status


if __name__ == "__main__":
    sys.exit(main())
