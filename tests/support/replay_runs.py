"""Runs of a verdigris-replay build on one script, each in a fresh folder of
its own, and what two runs differ in: standard output, standard error, exit
status and every file written, byte for byte."""

import os
import subprocess
import tempfile


class Run:
    """A run of `command` on a script (given by its text), or with
    `arguments` alone."""

    def __init__(self, command, script_text=None, script_name="script", arguments=()):
        with tempfile.TemporaryDirectory(prefix="verdigris-replay-") as folder:
            script = os.path.join(folder, script_name)
            if script_text is not None:
                with open(script, "wb") as out:
                    out.write(script_text)
                arguments = [script]
            work = os.path.join(folder, "work")
            os.mkdir(work)
            done = subprocess.run(list(command) + list(arguments), cwd=work, capture_output=True, timeout=600)
            self.status = done.returncode
            self.out = done.stdout
            # The script's own path differs between runs: name it alike.
            self.err = done.stderr.replace(script.encode(), script_name.encode())
            self.files = {}
            for name in sorted(os.listdir(work)):
                with open(os.path.join(work, name), "rb") as data:
                    self.files[name] = data.read()


def differences(reference, other, what, fields=("status", "out", "err"), names=("reference", "other")):
    """What the two runs differ in, one line each; empty when they agree."""
    found = []
    for field in fields:
        if getattr(reference, field) != getattr(other, field):
            found.append(f"{what}: {field} differs: {names[0]} {getattr(reference, field)!r}, "
                         f"{names[1]} {getattr(other, field)!r}")
    if reference.files.keys() != other.files.keys():
        found.append(f"{what}: files differ: {names[0]} {sorted(reference.files)}, {names[1]} {sorted(other.files)}")
    for name in sorted(reference.files.keys() & other.files.keys()):
        if reference.files[name] != other.files[name]:
            found.append(f"{what}: {name} differs ({len(reference.files[name])} and {len(other.files[name])} bytes)")
    return found
