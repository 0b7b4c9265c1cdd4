"""The web page in headless Chromium, for the browser tests, the tick probe
and the README's screenshot.

Serves a build folder on a free loopback port (nothing else is reachable
from the page), opens it in Debian's chromium through chromium-driver with a
new empty profile, and reads the picture back as the page's canvas holds it.
"""

import base64
import functools
import http.server
import os
import shutil
import tempfile
import threading
import time
import subprocess
import sys
from contextlib import contextmanager

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure  # noqa: E402

SKIP = 77
PAGE_FILES = ("index.html", "verdigris.js", "verdigris.wasm", "verdigris-wasm.js", "offline.js")


def run_case(case, lacking, check):
    """A browser test's end: skipped (SKIP) when `lacking` names what is not
    present, else `check(folder)` in a fresh folder, 0 when it passes and 1,
    with what it found, when it fails."""
    if lacking:
        print("skipped: not present: " + ", ".join(lacking))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="verdigris-web-") as folder:
        try:
            check(folder)
        except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired, TimeoutError) as problem:
            detail = getattr(problem, "stderr", None)
            print(f"{case}: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
            return 1
    print(f"{case}: passed")
    return 0


def missing(web_dir):
    """What is lacking to run the page in a browser, as readable words."""
    lacking = [f"{web_dir}/{name}" for name in PAGE_FILES if not os.path.isfile(os.path.join(web_dir, name))]
    lacking += [tool for tool in ("chromium", "chromedriver") if not shutil.which(tool)]
    try:
        import selenium  # noqa: F401
    except ImportError:
        lacking.append("python3-selenium")
    return lacking


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files without logging; keeps each request's path in `requests`."""

    def __init__(self, *args, requests, **kwargs):
        self.requests = requests
        super().__init__(*args, **kwargs)

    def do_GET(self):
        self.requests.append(self.path)
        super().do_GET()

    def log_message(self, *args):
        pass


@contextmanager
def served(folder, requests=None):
    """The folder over HTTP on 127.0.0.1 at a port the system picks; yields the
    page's address. The path of every request is added to `requests`."""
    handler = functools.partial(QuietHandler, directory=folder, requests=[] if requests is None else requests)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


@contextmanager
def chromium(scale=None, before_load=None):
    """Headless Chromium under chromium-driver; `scale` forces a device pixel
    ratio, `before_load` is a script run in every new document before its own."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    profile = tempfile.mkdtemp(prefix="verdigris-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--window-size=900,800"):
        options.add_argument(flag)
    if os.geteuid() == 0:  # Chromium's sandbox refuses to run as root
        options.add_argument("--no-sandbox")
    if scale:
        options.add_argument(f"--force-device-scale-factor={scale}")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    try:
        if before_load:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def open_page(driver, address, timeout=30):
    """Loads the page and waits until the window shows."""
    driver.get(address)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if driver.execute_script("var form = document.querySelector('.form'); return !!form && !form.hidden;"):
            return
        time.sleep(0.05)
    raise TimeoutError("the page did not show its window")


def canvas_image(driver, canvas_id="Image1"):
    """The backing store of the canvas of that id (or CSS selector) as the page
    reads it: width, height and RGB bytes."""
    width, height, encoded = driver.execute_script("""
        var canvas = document.getElementById(arguments[0]) || document.querySelector(arguments[0]);
        var rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        var text = '';
        for (var i = 0; i < rgba.length; i += 0x8000)
          text += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
        return [canvas.width, canvas.height, btoa(text)];""", canvas_id)
    rgba = base64.b64decode(encoded)
    if any(alpha != 0xFF for alpha in rgba[3::4]):
        raise ValueError("the canvas has pixels that are not opaque")
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    return width, height, bytes(rgb)


def read_png(data):
    """Width, height and RGB bytes of an 8-bit RGB or RGBA PNG without
    interlacing, as the browsers write them."""
    import struct
    import zlib
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, packed, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"a PNG of depth {depth}, colour type {colour}, interlace {interlace}")
    step = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(packed), width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[i] = (line[i] + near[2]) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if step == 4:
        if any(alpha != 0xFF for alpha in pixels[3::4]):
            raise ValueError("the PNG has pixels that are not opaque")
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[0::4], pixels[1::4], pixels[2::4]
        pixels = bytes(rgb)
    return width, height, pixels
