"""Pictures as the end-to-end and browser tests compare them: (width,
height, RGB bytes), read from and written to binary PPM files, private X
servers to show the real window on, and waiting for what they show."""

import os
import select
import subprocess
import time


class Failure(Exception):
    """What a check found: its message says what differs."""


def wait_for(condition, seconds, what, every=0.1):
    """The first true result of `condition()` within `seconds`, asked every
    `every` seconds; a Failure saying `what` did not happen otherwise."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(every)
    raise Failure(f"{what} within {seconds} s")


def read_ppm(path):
    """Width, height and RGB bytes of a binary PPM with maxval 255."""
    with open(path, "rb") as file:
        data = file.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        raise Failure(f"{path}: not a binary PPM with maxval 255")
    pixels = data[at + 1:at + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise Failure(f"{path}: short pixel data")
    return width, height, pixels


def write_ppm(path, image):
    width, height, pixels = image
    with open(path, "wb") as file:
        file.write(b"P6\n%d %d\n255\n" % (width, height) + pixels)


def crop(image, left, top, width, height):
    full_width, _, pixels = image
    rows = [pixels[((top + y) * full_width + left) * 3:((top + y) * full_width + left + width) * 3]
            for y in range(height)]
    return width, height, b"".join(rows)


def scaled(image, factor):
    """Each pixel as a factor x factor block."""
    width, height, pixels = image
    rows = []
    for y in range(height):
        row = b"".join(pixels[i:i + 3] * factor for i in range(y * width * 3, (y + 1) * width * 3, 3))
        rows.extend([row] * factor)
    return width * factor, height * factor, b"".join(rows)


def differences(a, b):
    """The (x, y) of every pixel in which two pictures of one size differ."""
    width = a[0]
    return [(i // 3 % width, i // 3 // width) for i in range(0, len(a[2]), 3) if a[2][i:i + 3] != b[2][i:i + 3]]


def start_xvfb(size="1024x768", *more_screens):
    """A private X server with a screen of `size` (WIDTHxHEIGHT) and one more
    of each size in `more_screens`, on a display number it picks itself;
    returns the server and its display."""
    read_end, write_end = os.pipe()
    screens = []
    for number, each in enumerate((size,) + more_screens):
        screens += ["-screen", str(number), f"{each}x24"]
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end)] + screens + ["-nolisten", "tcp"],
                              pass_fds=[write_end],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            raise Failure("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def x_screen(env, folder):
    """The whole screen of the X server in env["DISPLAY"], through
    ImageMagick's import (written to screen.ppm in `folder`)."""
    shot = os.path.join(folder, "screen.ppm")
    subprocess.run(["import", "-window", "root", "-depth", "8", f"ppm:{shot}"], env=env, check=True,
                   capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
    return read_ppm(shot)


def centred_on_black(image, size):
    """A screen of `size` (width, height) showing `image` in its middle, the
    rest black."""
    width, height = size
    left, top = (width - image[0]) // 2, (height - image[1]) // 2
    rows = []
    for y in range(height):
        row = b"\0" * (width * 3)
        if top <= y < top + image[1]:
            inside = image[2][(y - top) * image[0] * 3:(y - top + 1) * image[0] * 3]
            row = row[:left * 3] + inside + row[(left + image[0]) * 3:]
        rows.append(row)
    return width, height, b"".join(rows)


def check_two_looks(look, expected, name):
    """Waits up to 10 s for `look()` to show `expected`, then asks that it
    does, and still does half a second later: the picture must not depend on
    the number of ticks. On a difference both pictures are saved as
    NAME-window.ppm and NAME-replay.ppm in the working folder."""
    deadline = time.monotonic() + 10
    while True:
        shown = look()
        if shown == expected or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    for attempt in ("first", "second"):
        if attempt == "second":
            time.sleep(0.5)
            shown = look()
        if shown != expected:
            write_ppm(f"{name}-window.ppm", shown)
            write_ppm(f"{name}-replay.ppm", expected)
            wrong = differences(shown, expected)
            raise Failure(f"{attempt} look: {len(wrong)} of {expected[0] * expected[1]} pixels differ, first at "
                          f"{wrong[:5]}; saved {name}-window.ppm and {name}-replay.ppm in {os.getcwd()}")
