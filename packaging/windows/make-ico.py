#!/usr/bin/env python3
"""Writes a Windows icon (.ico) holding the given PNG images as they are.

    make-ico.py OUT.ico IMAGE.png...

Windows (since Vista) reads PNG images in icons, so each PNG goes in whole;
the sizes come from each image's header and are at most 256 pixels.
"""
import os
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data, name):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"make-ico: {name} is not a PNG image")
    width, height = struct.unpack(">II", data[16:24])
    if not (1 <= width <= 256 and 1 <= height <= 256):
        sys.exit(f"make-ico: {name} is {width} x {height}; an icon's images are at most 256 x 256")
    return width, height


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make-ico.py OUT.ico IMAGE.png...")
    images = []
    for name in sys.argv[2:]:
        with open(name, "rb") as file:
            data = file.read()
        images.append((png_size(data, name), data))
    images.sort(key=lambda image: image[0])
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, payload = b"", b""
    for (width, height), data in images:
        # 256 is written as 0; 32 bits per pixel, one plane, as PNG icons are.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        payload += data
    with open(sys.argv[1] + ".part", "wb") as file:
        file.write(header + entries + payload)
    os.replace(sys.argv[1] + ".part", sys.argv[1])


if __name__ == "__main__":
    main()
