#!/usr/bin/env python3
"""The resources the build puts in each Windows program, read from the files.

Every program: the application icon (one image per PNG in window/icons, the
PNG itself), the manifest (packaging/windows/verdigris.manifest, byte for
byte, the only one) and version information with the version and the
program's own name and description. The screen saver also has its
description as string 1, where the Screen Saver dialog reads its name.

Usage: resources.py SOURCE_DIR VERSION PROGRAM=DESCRIPTION...
Exit status 0 on success, 1 on a failure.
"""
import glob
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_resources as pe  # noqa: E402


def check(program, description, source, version):
    problems = []
    found = pe.resources(program)
    name = os.path.basename(program)

    def of_type(kind):
        return {key: value for key, value in found.items() if key[0] == kind}

    manifests = of_type(pe.RT_MANIFEST)
    with open(os.path.join(source, "packaging", "windows", "verdigris.manifest"), "rb") as file:
        manifest = file.read()
    if [key[1] for key in manifests] != [1] or next(iter(manifests.values()), None) != manifest:
        problems.append(f"manifests {sorted(manifests)}: not exactly ours as resource 1")

    groups = of_type(pe.RT_GROUP_ICON)
    pngs = []
    for path in glob.glob(os.path.join(source, "window", "icons", "verdigris-*.png")):
        with open(path, "rb") as file:
            pngs.append(file.read())
    if len(groups) != 1:
        problems.append(f"{len(groups)} icon groups, not 1")
    else:
        group = next(iter(groups.values()))
        count = struct.unpack_from("<H", group, 4)[0]
        images = []
        for i in range(count):
            width, height, _, _, _, bits, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            images.append(next((v for k, v in found.items() if k[:2] == (pe.RT_ICON, ident)), b""))
        if sorted(images) != sorted(pngs):
            problems.append(f"the icon's {count} images are not the {len(pngs)} PNGs of window/icons")

    versions = list(of_type(pe.RT_VERSION).values())
    strings = pe.version_strings(versions[0]) if len(versions) == 1 else {}
    wanted = {
        "FileDescription": description,
        "FileVersion": version,
        "ProductVersion": version,
        "ProductName": "Verdigris",
        "OriginalFilename": name,
    }
    for key, value in wanted.items():
        if strings.get(key) != value:
            problems.append(f"version information {key} is {strings.get(key)!r}, not {value!r}")
    fixed = versions[0].find(struct.pack("<I", 0xFEEF04BD)) if versions else -1
    if fixed < 0:
        problems.append("no fixed version information")
    else:
        major_minor, patch_build = struct.unpack_from("<II", versions[0], fixed + 8)
        numbers = f"{major_minor >> 16}.{major_minor & 0xFFFF}.{patch_build >> 16}"
        if numbers != version:
            problems.append(f"file version number {numbers}, not {version}")

    if name.endswith(".scr") and pe.string_table_entry(found, 1) != description:
        problems.append(f"string 1 is {pe.string_table_entry(found, 1)!r}, not {description!r}")
    return [f"{name}: {problem}" for problem in problems]


def main():
    source, version = sys.argv[1], sys.argv[2]
    problems = []
    for argument in sys.argv[3:]:
        program, description = argument.split("=", 1)
        problems += check(program, description, source, version)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"resources: {len(sys.argv) - 3} programs have their icon, manifest and version information")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
