"""Runs Windows programs under Wine on a private Xvfb for the tests here:
the build's own Wine prefix, Wine's debug output off, every wait bounded."""
import os
import select
import shutil
import subprocess
import sys
import time

SKIP = 77


def need(*tools):
    """Exits with status 77 (skipped), saying so, when a tool is missing."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed (scripts/build-windows.sh installs Wine)")
        sys.exit(SKIP)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"{what}: not within {seconds} s")


class WineSession:
    def __init__(self, prefix, screen="1024x768"):
        need("wine", "Xvfb", "xdotool")
        # Without winemenubuilder, which would copy Start menu entries into
        # the desktop's menus in $HOME.
        self.env = dict(
            os.environ,
            WINEPREFIX=prefix,
            WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
        )
        self.env.pop("WAYLAND_DISPLAY", None)
        # Xvfb picks a free display and writes its number once it takes clients.
        reading, writing = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writing), "-screen", "0", f"{screen}x24", "-nolisten", "tcp"],
            pass_fds=(writing,),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(writing)
        if not select.select([reading], [], [], 10)[0]:
            raise AssertionError("Xvfb gave no display within 10 s")
        self.env["DISPLAY"] = ":" + os.read(reading, 64).decode().strip()
        os.close(reading)
        self.processes = []

    def start(self, *command):
        process = subprocess.Popen(
            ["wine", *command], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE
        )
        self.processes.append(process)
        return process

    def run(self, *command, timeout=60):
        return subprocess.run(
            ["wine", *command], env=self.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout
        )

    def xdotool(self, *arguments):
        result = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True, timeout=20)
        return result.stdout.split()

    def windows_named(self, name):
        return self.xdotool("search", "--onlyvisible", "--name", f"^{name}$")

    def keys(self, *keys):
        self.xdotool("key", "--delay", "50", *keys)

    def registry(self, key):
        """{value: (type, data)} under `key`; None when the key is not there."""
        result = self.run("reg", "query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode(errors="replace").splitlines():
            parts = line.split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2] if len(parts) == 3 else "")
        return values

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait(timeout=10)
        self.xvfb.terminate()
        self.xvfb.wait(timeout=10)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
