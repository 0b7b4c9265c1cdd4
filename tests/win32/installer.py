#!/usr/bin/env python3
"""The Windows installer under Wine on Xvfb, silently, and its uninstaller.

verdigris-VERSION-setup.exe /S puts the programs in Program Files\\Verdigris,
the screen saver in System32, its shortcuts in the Start menu of all users
and the uninstall key in HKLM, the files the build's. The programs start from
there: verdigris-replay.exe --version, verdigris.exe --version when built,
and verdigris.scr's settings dialog, whose OK stores the settings. Then
uninstall.exe /S, and the Wine prefix's files and registry are as before
the install: no file, shortcut or key left, the settings included.

Usage: installer.py WINEPREFIX SETUP_EXE BUILD_DIR VERSION
Exit status 0 on success, 1 on a failure, 77 when Wine, Xvfb or xdotool is missing.
"""
import filecmp
import os
import re
import sys
import tempfile

from wine_session import WineSession, wait_for

PROGRAMS = r"C:\Program Files\Verdigris"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Verdigris"
SETTINGS_KEY = r"HKCU\Software\Verdigris"
# Wine's own notes of what ran, which Windows keeps too; not the installer's.
WINE_OWN = re.compile(r"^(drive_c/users/[^/]+/(AppData/Local/Temp|Temp)/|drive_c/windows/(temp|Temp)/)")


def files(prefix):
    found = set()
    for folder, _, names in os.walk(os.path.join(prefix, "drive_c")):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), prefix)
            if not WINE_OWN.match(path):
                found.add(path)
    return found


def registry_lines(wine, mentioning):
    """The lines of the whole registry, as regedit exports it, mentioning `mentioning`."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "all.reg")
        result = wine.run("regedit", "/E", out, timeout=120)
        assert result.returncode == 0 and os.path.exists(out), "regedit /E failed"
        with open(out, "rb") as file:
            text = file.read().decode("utf-16", errors="replace")
    return [line for line in text.splitlines() if mentioning in line.lower()]


def check(wine, prefix, setup, build, version):
    files_before = files(prefix)
    keys_before = registry_lines(wine, "verdigris")

    result = wine.run(setup, "/S", timeout=120)
    assert result.returncode == 0, f"setup /S: status {result.returncode}"
    drive = os.path.join(prefix, "drive_c")
    installed = {
        os.path.join(drive, "Program Files", "Verdigris", "verdigris-replay.exe"): "verdigris-replay.exe",
        os.path.join(drive, "windows", "system32", "verdigris.scr"): "verdigris.scr",
    }
    start_menu = os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")
    shortcuts = ["Verdigris screen saver settings.lnk"]
    with_window = os.path.exists(os.path.join(build, "verdigris.exe"))
    if with_window:
        installed[os.path.join(drive, "Program Files", "Verdigris", "verdigris.exe")] = "verdigris.exe"
        shortcuts.append("Verdigris.lnk")
    for path, name in installed.items():
        assert os.path.isfile(path), f"{path}: not installed"
        assert filecmp.cmp(path, os.path.join(build, name), shallow=False), f"{path}: not the build's {name}"
    for shortcut in shortcuts:
        assert os.path.isfile(os.path.join(start_menu, shortcut)), f"no Start menu entry {shortcut}"
    assert os.path.isfile(os.path.join(drive, "Program Files", "Verdigris", "uninstall.exe")), "no uninstaller"
    key = wine.registry(UNINSTALL_KEY) or {}
    assert key.get("DisplayVersion") == ("REG_SZ", version), f"uninstall key: {key}"
    assert key.get("QuietUninstallString") == ("REG_SZ", f'"{PROGRAMS}\\uninstall.exe" /S'), f"uninstall key: {key}"

    for program in ["verdigris-replay.exe"] + (["verdigris.exe"] if with_window else []):
        result = wine.run(PROGRAMS + "\\" + program, "--version")
        name = program.removesuffix(".exe")
        assert result.stdout.decode() == f"{name} {version}\n", f"{program} --version: {result.stdout!r}"
    saver = wine.start(r"C:\windows\system32\verdigris.scr", "/c")
    dialog = wait_for(lambda: wine.windows_named("Verdigris screen saver settings"), 30, "the installed saver's dialog")
    wine.xdotool("windowfocus", "--sync", dialog[0])
    wine.keys("Return")
    saver.wait(timeout=20)
    assert wine.registry(SETTINGS_KEY), "the installed saver stored no settings"

    # The uninstaller runs a copy of itself from the temporary folder and
    # returns at once; it is done when the folder it removes is gone.
    result = wine.run(PROGRAMS + "\\uninstall.exe", "/S", timeout=120)
    assert result.returncode == 0, f"uninstall /S: status {result.returncode}"
    wait_for(lambda: not os.path.exists(os.path.join(drive, "Program Files", "Verdigris")), 60, "the uninstall")
    wait_for(lambda: wine.registry(UNINSTALL_KEY) is None, 30, "the uninstall key removed")
    left = sorted(files(prefix) - files_before)
    assert not left, f"left behind: {left}"
    keys_left = [line for line in registry_lines(wine, "verdigris") if line not in keys_before]
    assert not keys_left, f"left in the registry: {keys_left}"


def main():
    prefix, setup, build, version = sys.argv[1:5]
    with WineSession(prefix) as wine:
        wine.run("reg", "delete", SETTINGS_KEY, "/f")
        try:
            check(wine, prefix, setup, build, version)
        except AssertionError as failure:
            print(f"installer: {failure}")
            return 1
        finally:
            uninstaller = os.path.join(prefix, "drive_c", "Program Files", "Verdigris", "uninstall.exe")
            if os.path.exists(uninstaller):
                wine.run(PROGRAMS + "\\uninstall.exe", "/S", timeout=120)
    print("installer: installs, the programs start from where it put them, and it uninstalls cleanly")
    return 0


if __name__ == "__main__":
    sys.exit(main())
