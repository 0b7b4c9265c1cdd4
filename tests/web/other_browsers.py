#!/usr/bin/env python3
"""The web page in the other engines: WebKit (the engine of every iPhone
browser) through Debian's WebKitWebDriver and its MiniBrowser on a private
Xvfb, and Firefox ESR, for which Debian packages no driver, by its own
`--headless --screenshot`.

webkit: the page loads, Frac at walk length 0 paints verdigris-replay's
shot pixel for pixel (also scaled down in a small window), and `abc` makes
exactly one report.
firefox: a screenshot of the page after load shows the window: its caption
bar, its face and the unpainted picture at their designed places.

Usage: other_browsers.py WEB_DIR VERDIGRIS_REPLAY CASE
Exit status 0 on a pass, 1 on a failure, 77 when the page is not built or
the browser, its driver, Xvfb or python3-selenium is missing (skipped).
"""

import functools
import http.server
import os
import shutil
import subprocess
import sys
import threading
import time
from contextlib import contextmanager

import browser
import page_features
import page_in_browser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, start_xvfb  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
NEEDS = {"webkit": ["WebKitWebDriver", MINIBROWSER, "Xvfb"], "firefox": ["firefox"]}


@contextmanager
def webkit():
    from selenium import webdriver
    server, display = start_xvfb("1024x768")
    saved = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = display
    try:
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        driver = webdriver.WebKitGTK(executable_path=shutil.which("WebKitWebDriver"), options=options)
        try:
            yield driver
        finally:
            driver.quit()
    finally:
        if saved is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = saved
        server.kill()
        server.wait()


def check_webkit(web_dir, replay, folder):
    with browser.served(web_dir) as address, webkit() as driver:
        page_in_browser.check_picture(driver, address, replay, "frac_walk0", folder)
        # In a small window the page fills the canvas's store by its own
        # nearest neighbour: WebKit shows the pixels Chromium does.
        driver.set_window_size(480, 420)
        deadline = time.monotonic() + 5
        while (store := page_features.store_and_place(driver, "#Image1"))[0] >= 601 and time.monotonic() < deadline:
            time.sleep(0.1)
        if store[:2] != store[2:] or store[0] >= 601:
            raise Failure(f"in a small window WebKit's canvas store is {store[:2]}, its place {store[2:]}")
        steps = page_in_browser.PICTURES["frac_walk0"][0]
        page_features.wait_for_picture(driver, page_features.resampled(
            page_in_browser.replay_shot(replay, steps, folder), *store[:2]))
        # One report for `abc`, and only one while the ticks go on failing
        # under it. (WebKit's driver clicks nothing under a modal box, so the
        # rest of the Chromium case is not repeated here.)
        browser.open_page(driver, address)
        page_in_browser.type_into_edit(driver, "abc")
        page_in_browser.click(driver, "Button3")
        page_in_browser.wait_for_reports(driver, 1, 5)
        time.sleep(1)
        report = [["verdigris", "'abc' is not a valid integer value.", True]]
        if (shown := page_in_browser.open_reports(driver)) != report:
            raise Failure(f"after 'abc' and Frac WebKit shows {shown}; wanted {report}")


class HeldLoad(http.server.SimpleHTTPRequestHandler):
    """The page inside a frame of a wrapper page whose load waits for one
    slow request: Firefox's --screenshot is taken at the load event, and the
    window shows only once the program has started, after that event."""

    WRAPPER = (b'<!DOCTYPE html><html><body style="margin:0"><iframe src="index.html" title="Verdigris" '
               b'style="border:0;width:100vw;height:100vh"></iframe><img src="hold" alt=""></body></html>')

    def do_GET(self):
        if self.path == "/wrapper.html":
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(self.WRAPPER)))
            self.end_headers()
            self.wfile.write(self.WRAPPER)
        elif self.path == "/hold":
            time.sleep(3)
            self.send_response(204)
            self.end_headers()
        else:
            super().do_GET()

    def log_message(self, *args):
        pass


def check_firefox(web_dir, folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(HeldLoad, directory=web_dir))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    shot, profile = os.path.join(folder, "firefox.png"), os.path.join(folder, "profile")
    os.mkdir(profile)
    try:
        subprocess.run(["firefox", "--headless", "--no-remote", "--profile", profile, "--window-size=900,800",
                        "--screenshot", shot, f"http://127.0.0.1:{server.server_address[1]}/wrapper.html"],
                       check=True, capture_output=True, timeout=120)
    finally:
        server.shutdown()
        server.server_close()
    with open(shot, "rb") as file:
        width, height, pixels = browser.read_png(file.read())

    def colour(x, y):
        return tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])

    # Page margin 16, frame 4, caption bar 22: the client area at (20, 42).
    places = {"caption bar": ((300, 30), (0xB9, 0xD1, 0xEA)), "window's face": ((30, 50), (240, 240, 240)),
              "unpainted picture": ((20 + 300, 42 + 200), (240, 240, 240)), "frame": ((18, 300), (0xB9, 0xD1, 0xEA)),
              "page beside it": ((800, 300), (255, 255, 255))}
    wrong = {name: colour(*where) for name, (where, wanted) in places.items() if colour(*where) != wanted}
    if wrong:
        raise Failure(f"Firefox's screenshot ({width} x {height}) does not show the window: {wrong}")


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in NEEDS:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web_dir, replay, case = sys.argv[1:]
    lacking = [f"{web_dir}/{name}" for name in browser.PAGE_FILES if not os.path.isfile(os.path.join(web_dir, name))]
    lacking += [tool for tool in NEEDS[case] if not shutil.which(tool) and not os.access(tool, os.X_OK)]
    if case == "webkit":
        try:
            import selenium  # noqa: F401
        except ImportError:
            lacking.append("python3-selenium")
    def check(folder):
        if case == "webkit":
            check_webkit(os.path.abspath(web_dir), os.path.abspath(replay), folder)
        else:
            check_firefox(os.path.abspath(web_dir), folder)
    return browser.run_case(case, lacking, check)


if __name__ == "__main__":
    sys.exit(main())
