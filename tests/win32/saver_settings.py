#!/usr/bin/env python3
"""verdigris.scr's settings dialog ("/c") under Wine on Xvfb, driven by keys.

Cases:
  stored_values  with nothing stored the dialog shows the defaults; Flow
                 unchecked, Frac checked and a walk length of 123 typed, OK
                 stores "start,flow-toggle,frac,line" and 123 under
                 HKCU\\Software\\Verdigris, and the dialog ends.
  bad_values     a stored mode list naming an unknown mode and a length of
                 the wrong type: the dialog shows the defaults, and OK stores
                 them.
  refused_length an empty walk length: OK brings a warning box and stores
                 nothing; after it, Cancel ends the dialog, still storing
                 nothing.
  gone_owner     "/c:HWND" with a handle that names no window (its owner
                 gone): the dialog still shows, without an owner.

Usage: saver_settings.py WINEPREFIX VERDIGRIS_SCR CASE
Exit status 0 on success, 1 on a failure, 77 when Wine, Xvfb or xdotool is missing.
"""
import sys

from wine_session import WineSession, wait_for

KEY = r"HKCU\Software\Verdigris"
CAPTION = "Verdigris screen saver settings"


def open_dialog(wine, saver, argument="/c"):
    process = wine.start(saver, argument)
    windows = wait_for(lambda: wine.windows_named(CAPTION), 30, "the settings dialog")
    wine.xdotool("windowfocus", "--sync", windows[0])
    return process


def stored(wine):
    values = wine.registry(KEY) or {}
    return values.get("Modes"), values.get("Length")


def ended(process):
    process.wait(timeout=20)
    assert process.returncode == 0, f"the dialog ended with status {process.returncode}"


def stored_values(wine, saver):
    process = open_dialog(wine, saver)
    # Focus starts on the first box (Flow); Tab goes box by box.
    wine.keys("space", "Tab", "Tab", "Tab", "space", "alt+w", "ctrl+a", "1", "2", "3", "Return")
    ended(process)
    got = stored(wine)
    assert got == (("REG_SZ", "start,flow-toggle,frac,line"), ("REG_DWORD", "0x7b")), got


def bad_values(wine, saver):
    wine.run("reg", "add", KEY, "/v", "Modes", "/t", "REG_SZ", "/d", "frac,spin", "/f")
    wine.run("reg", "add", KEY, "/v", "Length", "/t", "REG_SZ", "/d", "12", "/f")
    process = open_dialog(wine, saver)
    wine.keys("Return")
    ended(process)
    got = stored(wine)
    assert got == (("REG_SZ", "flow,start,flow-toggle,line"), ("REG_DWORD", "0x32")), got


def refused_length(wine, saver):
    process = open_dialog(wine, saver)
    wine.keys("alt+w", "ctrl+a", "BackSpace", "Return")
    wait_for(lambda: len(wine.windows_named(CAPTION)) == 2, 20, "the warning box over the dialog")
    assert process.poll() is None, "the dialog ended on a refused length"
    wine.keys("Return")
    wait_for(lambda: len(wine.windows_named(CAPTION)) == 1, 20, "the warning box closed")
    wine.keys("Escape")
    ended(process)
    assert wine.registry(KEY) is None, "settings stored after Cancel"


def gone_owner(wine, saver):
    process = open_dialog(wine, saver, "/c:123456789")
    wine.keys("Escape")
    ended(process)


CASES = {case.__name__: case for case in (stored_values, bad_values, refused_length, gone_owner)}


def main():
    prefix, saver, case = sys.argv[1:4]
    with WineSession(prefix) as wine:
        wine.run("reg", "delete", KEY, "/f")
        try:
            CASES[case](wine, saver)
        except AssertionError as failure:
            print(f"{case}: {failure}")
            return 1
        finally:
            wine.run("reg", "delete", KEY, "/f")
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
