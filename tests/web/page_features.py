#!/usr/bin/env python3
"""The web page beyond a desktop Chromium on a served folder, in headless
Chromium: phones (emulated, with real taps), a change of density, the page
opened from a file, load failures, accessibility (axe-core in the page), full
screen, Save, Copy, the picture's menu, and installing it and a reload
without network.

Pictures are compared pixel for pixel with verdigris-replay's shot of the
same actions, resampled as the page draws: store pixel (x, y) shows picture
pixel (floor(x * W / width), floor(y * H / height)).

Usage: page_features.py WEB_DIR VERDIGRIS_REPLAY CASE
Exit status 0 on a pass, 1 on a failure, 77 when the page is not built or
a browser, its driver, python3-selenium or (for accessibility) the npm
packages of tests/web are missing (skipped).
"""

import datetime
import os
import re
import shutil
import sys
import tempfile
import time

import browser
from page_in_browser import BUTTONS, act, actions, click, mismatch, replay_shot, type_into_edit

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, scaled  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
AXE = os.path.join(HERE, "node_modules", "axe-core", "axe.min.js")
FRAC_WALK0 = [("type", "0"), ("click", "Frac"), ("wait", 500)]
PICTURE_SIZE = (601, 457)


def resampled(image, width, height):
    """The picture on a store of width x height, by the page's nearest neighbour."""
    source_width, source_height, pixels = image
    columns = [x * source_width // width for x in range(width)]
    rows = []
    for y in range(height):
        base = (y * source_height // height) * source_width
        rows.append(b"".join(pixels[(base + column) * 3:(base + column) * 3 + 3] for column in columns))
    return width, height, b"".join(rows)


def wait_until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise Failure(what)
        time.sleep(0.05)
    return result


def wait_for_picture(driver, expected, canvas="Image1"):
    """Looks until the canvas shows `expected`, then once more a moment
    later: the picture must not depend on the number of ticks."""
    deadline = time.monotonic() + 10
    while (problem := mismatch(browser.canvas_image(driver, canvas), expected)) and time.monotonic() < deadline:
        time.sleep(0.2)
    if not problem:
        time.sleep(0.5)
        problem = mismatch(browser.canvas_image(driver, canvas), expected)
    if problem:
        raise Failure(problem)


def store_and_place(driver, selector):
    """A canvas's backing store and its size on the screen in device pixels."""
    return driver.execute_script("""
        var canvas = document.querySelector(arguments[0]), box = canvas.getBoundingClientRect();
        return [canvas.width, canvas.height, Math.round(box.width * devicePixelRatio),
                Math.round(box.height * devicePixelRatio)];""", selector)


def tap(driver, element_id, selector=None):
    """A finger's tap at the middle of the element of that id (or CSS
    selector), as touch events."""
    x, y = driver.execute_script("""
        var element = arguments[1] ? document.querySelector(arguments[1]) : document.getElementById(arguments[0]);
        var box = element.getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];""", element_id, selector)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def double_tap(driver, selector):
    tap(driver, None, selector)
    time.sleep(0.05)
    tap(driver, None, selector)


def press(driver, *keys):
    """A key press, with Control held when the first key is Keys.CONTROL."""
    from selenium.webdriver.common.keys import Keys
    chain = actions(driver)
    if keys[0] == Keys.CONTROL:
        chain.key_down(Keys.CONTROL).send_keys(*keys[1:]).key_up(Keys.CONTROL)
    else:
        chain.send_keys(*keys)
    chain.perform()


# Phones, as Chromium's device emulation shows them: CSS size, density.
PHONES = {"phone_portrait": (390, 844, 3), "phone_landscape": (844, 390, 3)}


def check_phone(driver, address, replay, case, folder):
    width, height, ratio = PHONES[case]
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    browser.open_page(driver, address)
    fit = driver.execute_script("""
        var room = document.documentElement, box = document.querySelector('.form').getBoundingClientRect();
        return {scrolls: room.scrollWidth > room.clientWidth || room.scrollHeight > room.clientHeight,
                inside: box.left >= 0 && box.top >= 0 && box.right <= room.clientWidth &&
                        box.bottom <= room.clientHeight,
                fills: Math.max(box.width / room.clientWidth, box.height / room.clientHeight)};""")
    if fit["scrolls"] or not fit["inside"] or fit["fills"] < 0.9:
        raise Failure(f"on a {width} x {height} phone the window does not fit the page: {fit}")
    # A finger's tap lands on a control from a margin around it too.
    above = driver.execute_script("""
        return [...document.querySelectorAll('.client > button, .client > label')].filter(function (control) {
          var box = control.getBoundingClientRect();
          return !control.contains(document.elementFromPoint(box.left + box.width / 2, box.top - 4));
        }).map(function (control) { return control.id || control.querySelector('input').id; });""")
    if above:
        raise Failure(f"a tap just above {above} misses them")
    tap(driver, "eMaxLength")
    from selenium.webdriver.common.keys import Keys
    press(driver, Keys.CONTROL, "a")
    press(driver, "0")
    tap(driver, BUTTONS["Frac"])
    store = store_and_place(driver, "#Image1")
    if store[:2] != store[2:]:
        raise Failure(f"the canvas's store is {store[:2]}, its place on the screen {store[2:]} device pixels")
    expected = resampled(replay_shot(replay, FRAC_WALK0, folder), *store[:2])
    wait_for_picture(driver, expected)
    background = driver.execute_script("return getComputedStyle(document.getElementById('Button3')).backgroundColor;")
    if background != "rgb(225, 225, 225)":
        raise Failure(f"after the tap Frac keeps the hover look: {background}")
    # A phone's way to full screen and back, with no F11: a double tap.
    double_tap(driver, "#Image1")
    wait_until(lambda: driver.execute_script("return !!document.querySelector('.full-screen');"), 5,
               "a double tap on the picture did not show it full screen")
    double_tap(driver, ".full-screen")
    wait_until(lambda: driver.execute_script("return !document.querySelector('.full-screen');"), 5,
               "a double tap on the full-screen picture did not leave full screen")


# Run before the page's own script: counts the window's resize events.
RESIZES = "window.resizes = 0; addEventListener('resize', function () { ++window.resizes; });"


def check_density_change(driver, address, replay, folder):
    browser.open_page(driver, address)
    steps = FRAC_WALK0 + [("click", "Frac"), ("wait", 300)]  # stopped: no tick paints again
    for step in steps:
        act(driver, step)
    expected = replay_shot(replay, steps, folder)
    wait_for_picture(driver, expected)
    # The same window moved to a screen of two device pixels a pixel.
    width, height = driver.execute_script("return [innerWidth, innerHeight];")
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": False})
    wait_for_picture(driver, scaled(expected, 2))
    if resizes := driver.execute_script("return window.resizes;"):
        raise Failure(f"the change of density came with {resizes} resize events: the case is not the one meant")


def check_file_url(driver, web_dir, replay, folder):
    browser.open_page(driver, "file://" + os.path.join(web_dir, "index.html"))
    for step in FRAC_WALK0:
        act(driver, step)
    wait_for_picture(driver, replay_shot(replay, FRAC_WALK0, folder))


# Load failures: the file taken away (or the script run before the page's),
# how the page is opened, and words the sentence in the page must hold.
FAILURES = [
    ("no WebAssembly", None, "delete window.WebAssembly;", "http", "does not run WebAssembly"),
    ("no .wasm", "verdigris.wasm", None, "http", "verdigris.wasm did not load"),
    ("no .js", "verdigris.js", None, "http", "verdigris.js did not load"),
    ("from a file without the embedded .wasm", "verdigris-wasm.js", None, "file", "verdigris-wasm.js did not load"),
]


def check_load_failures(web_dir):
    problems = []
    for name, missing_file, before_load, how, words in FAILURES:
        with tempfile.TemporaryDirectory(prefix="verdigris-page-") as copy:
            shutil.copytree(web_dir, copy, dirs_exist_ok=True)
            if missing_file:
                os.remove(os.path.join(copy, missing_file))
            with browser.served(copy) as address, browser.chromium(before_load=before_load) as driver:
                driver.get(address if how == "http" else "file://" + os.path.join(copy, "index.html"))
                try:
                    said = wait_until(lambda: driver.execute_script(
                        "var text = document.querySelector('.failure[role=alert]'); return text && text.textContent;"),
                        10, "no sentence")
                except Failure:
                    said = ""
                shows = driver.execute_script(
                    "var form = document.querySelector('.form'); return !!form && !form.hidden;")
            if words not in said or shows:
                problems.append(f"{name}: the page says {said!r}{' and shows the window' if shows else ''}")
    if problems:
        raise Failure("; ".join(problems))


def axe_violations(driver):
    if not driver.execute_script("return typeof axe === 'object';"):
        with open(AXE) as file:
            driver.execute_script(file.read())
    return driver.execute_async_script("""
        var done = arguments[arguments.length - 1];
        axe.run(document).then(function (results) {
          done(results.violations.map(function (rule) {
            return rule.id + ': ' + rule.nodes.map(function (node) { return node.target.join(' '); }).join(', ');
          }));
        }, function (error) { done(['axe failed: ' + error]); });""")


def contrast(a, b):
    def luminance(colour):
        values = [int(part) / 255 for part in re.findall(r"\d+", colour)[:3]]
        linear = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 for v in values]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    high, low = sorted([luminance(a), luminance(b)], reverse=True)
    return (high + 0.05) / (low + 0.05)


def check_accessibility(driver, address):
    from selenium.webdriver.common.keys import Keys
    browser.open_page(driver, address)
    problems = []
    for state, enter in [("at start", None), ("with the picture's menu", open_menu),
                         ("in full screen", lambda d: press(d, Keys.F11)),
                         ("with the report", lambda d: (press(d, Keys.ESCAPE), type_into_edit(d, "abc"),
                                                        click(d, BUTTONS["Frac"])))]:
        if enter:
            enter(driver)
            time.sleep(0.3)
        if state == "with the report":
            wait_until(lambda: driver.execute_script("return !!document.querySelector('dialog[open]');"), 5,
                       "no report")
        problems += [f"{state}: {violation}" for violation in axe_violations(driver)]
        if state == "with the picture's menu":
            press(driver, Keys.ESCAPE)
    if problems:
        raise Failure("axe-core: " + "; ".join(problems))
    named = driver.execute_script("""
        var box = document.querySelector('dialog[open]');
        function text(id) { return document.getElementById(id).textContent; }
        return [box.getAttribute('aria-labelledby') && text(box.getAttribute('aria-labelledby')),
                box.getAttribute('aria-describedby') && text(box.getAttribute('aria-describedby'))];""")
    if named != ["verdigris", "'abc' is not a valid integer value."]:
        raise Failure(f"the report is named {named}")
    # OK by keyboard: the focus goes back to Frac, which had it.
    press(driver, Keys.ENTER)
    time.sleep(0.2)
    back = driver.execute_script("return document.activeElement.id;")
    if back != "Button3":
        raise Failure(f"after the report the focus is on {back!r}, not on Frac")
    ring = driver.execute_script("""
        var style = getComputedStyle(document.activeElement);
        return [style.outlineStyle, parseFloat(style.outlineWidth)];""")
    if ring[0] in ("none", "dotted") or ring[1] < 2:
        raise Failure(f"the focus ring is {ring}")
    borders = driver.execute_script("""
        var face = getComputedStyle(document.querySelector('.form')).backgroundColor;
        return [...document.querySelectorAll('.client > button, .client input[type=text]')].map(function (e) {
          return [e.id, getComputedStyle(e).borderTopColor, face];
        });""")
    weak = [(name, round(contrast(border, face), 2)) for name, border, face in borders if contrast(border, face) < 3]
    if weak:
        raise Failure(f"control borders below 3:1 on the window's face: {weak}")


def check_full_screen(driver, address, replay, folder):
    from selenium.webdriver.common.keys import Keys
    browser.open_page(driver, address)
    for step in FRAC_WALK0:
        act(driver, step)
    shot = replay_shot(replay, FRAC_WALK0, folder)
    wait_for_picture(driver, shot)
    enter_ways = [("F11", lambda: press(driver, Keys.F11)), ("F", lambda: press(driver, "f")),
                  ("a double-click", lambda: actions(driver).double_click(
                      driver.find_element("id", "Image1")).perform())]
    leave_ways = [("Esc", lambda: press(driver, Keys.ESCAPE)), ("F", lambda: press(driver, "f")),
                  ("F11", lambda: press(driver, Keys.F11))]
    for (enter_name, enter), (leave_name, leave) in zip(enter_ways, leave_ways):
        enter()
        wait_until(lambda: driver.execute_script("return !!document.querySelector('.full-screen');"), 5,
                   f"{enter_name} did not show the picture full screen")
        view = driver.execute_script("""
            var view = document.querySelector('.full-screen');
            return [view.clientWidth * devicePixelRatio, view.clientHeight * devicePixelRatio,
                    getComputedStyle(view).backgroundColor, document.querySelector('.form').inert];""")
        store = store_and_place(driver, ".full-screen > canvas")
        factor = store[0] // PICTURE_SIZE[0]
        fits = PICTURE_SIZE[0] * factor <= view[0] and PICTURE_SIZE[1] * factor <= view[1]
        larger_fits = PICTURE_SIZE[0] * (factor + 1) <= view[0] and PICTURE_SIZE[1] * (factor + 1) <= view[1]
        if store != [PICTURE_SIZE[0] * factor, PICTURE_SIZE[1] * factor] * 2 or not fits or larger_fits:
            raise Failure(f"full screen on {view[:2]} device pixels shows a store of {store[:2]} on {store[2:]}")
        if view[2] != "rgb(0, 0, 0)" or not view[3]:
            raise Failure(f"full screen is on {view[2]}, the window under it inert: {view[3]}")
        wait_for_picture(driver, scaled(shot, factor), ".full-screen > canvas")
        leave()
        wait_until(lambda: driver.execute_script("""
            return !document.querySelector('.full-screen') && !document.querySelector('.form').inert;"""), 5,
                   f"{leave_name} did not leave full screen")


def open_menu(driver):
    actions(driver).context_click(driver.find_element("id", "Image1")).perform()
    wait_until(lambda: driver.execute_script("return !!document.querySelector('.menu');"), 5, "no menu")


def menu_entries(driver):
    return driver.execute_script("""
        return [...document.querySelectorAll('.menu > *')].map(function (entry) {
          return entry.getAttribute('role') === 'separator' ? '-'
               : entry.textContent.slice(entry.querySelector('.mark').textContent.length) +
                 (entry.getAttribute('aria-checked') === 'true' ? ' (checked)' : '');
        });""")


def choose(driver, label):
    entry = driver.execute_script("""
        var label = arguments[0];
        return [...document.querySelectorAll('.menu > button')].find(function (entry) {
          return entry.childNodes[1].textContent === label;
        });""", label)
    actions(driver).move_to_element(entry).click().perform()


def check_menu(driver, address):
    browser.open_page(driver, address)
    click(driver, BUTTONS["Frac"])
    open_menu(driver)
    wanted = ["Save picture...Ctrl+S", "Copy pictureCtrl+C", "Full screenF11", "-", "Start", "Flow toggle",
              "Frac (checked)", "Line", "-", "About"]
    if (shown := menu_entries(driver)) != wanted:
        raise Failure(f"the picture's menu shows {shown}; wanted {wanted}")
    choose(driver, "Frac")  # a click on Frac: the mode stops
    time.sleep(0.2)
    open_menu(driver)
    if "Frac" not in menu_entries(driver) or driver.execute_script("return Object.keys(verdigrisPage.timers);"):
        raise Failure(f"Frac in the menu did not stop the mode: {menu_entries(driver)}")
    choose(driver, "About")
    about = driver.execute_script("""
        var box = document.querySelector('dialog[open]');
        return box && [box.querySelector('.caption').textContent, box.querySelector('.message').textContent];""")
    if not about or about[0] != "About Verdigris" or not re.match(r"Verdigris \d+\.\d+", about[1]):
        raise Failure(f"About shows {about}")


def saved_picture(folder, before):
    names = wait_until(lambda: [name for name in os.listdir(folder) if name.endswith(".png")], 10,
                       "Ctrl+S saved no picture")
    match = re.fullmatch(r"verdigris-(\d{4}-\d\d-\d\d-\d{6})\.png", names[0])
    if len(names) != 1 or not match:
        raise Failure(f"Ctrl+S saved {names}")
    when = datetime.datetime.strptime(match.group(1), "%Y-%m-%d-%H%M%S")
    if abs((when - before).total_seconds()) > 30:
        raise Failure(f"the saved picture's name says {when}, the save was at {before}")
    with open(os.path.join(folder, names[0]), "rb") as file:
        return browser.read_png(file.read())


def check_save(driver, address, replay, folder):
    from selenium.webdriver.common.keys import Keys
    downloads = os.path.join(folder, "downloads")
    os.mkdir(downloads)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    browser.open_page(driver, address)
    # The unpainted picture saves as the window's face, then Frac's picture.
    before = datetime.datetime.now().replace(microsecond=0)
    press(driver, Keys.CONTROL, "s")
    face = (*PICTURE_SIZE, bytes([240, 240, 240]) * (PICTURE_SIZE[0] * PICTURE_SIZE[1]))
    if problem := mismatch(saved_picture(downloads, before), face):
        raise Failure("the unpainted picture saved: " + problem)
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    steps = FRAC_WALK0 + [("click", "Frac"), ("wait", 300)]  # stopped, so the save sees the shot's picture
    for step in steps:
        act(driver, step)
    press(driver, Keys.CONTROL, "s")
    if problem := mismatch(saved_picture(downloads, before), replay_shot(replay, steps, folder)):
        raise Failure("Frac's picture saved: " + problem)


def check_copy(driver, address, replay, folder):
    from selenium.webdriver.common.keys import Keys
    driver.execute_cdp_cmd("Browser.grantPermissions", {"origin": address.rstrip("/"),
                                                        "permissions": ["clipboardReadWrite",
                                                                        "clipboardSanitizedWrite"]})
    browser.open_page(driver, address)
    steps = FRAC_WALK0 + [("click", "Frac"), ("wait", 300)]
    for step in steps:
        act(driver, step)
    click(driver, "Image1")  # the focus out of the edit box, which copies its own text
    press(driver, Keys.CONTROL, "c")
    time.sleep(0.5)
    encoded = driver.execute_async_script("""
        var done = arguments[arguments.length - 1];
        navigator.clipboard.read().then(function (items) {
          return items[0].getType('image/png');
        }).then(function (blob) {
          var reader = new FileReader();
          reader.onload = function () { done(reader.result.split(',')[1]); };
          reader.readAsDataURL(blob);
        }).catch(function (error) { done('no picture: ' + error); });""")
    if encoded.startswith("no picture"):
        raise Failure(f"Ctrl+C put no picture on the clipboard: {encoded}")
    import base64
    if problem := mismatch(browser.read_png(base64.b64decode(encoded)), replay_shot(replay, steps, folder)):
        raise Failure("the copied picture: " + problem)


def check_offline(web_dir):
    with tempfile.TemporaryDirectory(prefix="verdigris-page-") as copy:
        shutil.copytree(web_dir, copy, dirs_exist_ok=True)
        with browser.chromium() as driver:
            with browser.served(copy) as address:
                browser.open_page(driver, address)
                wait_until(lambda: driver.execute_script("return !!navigator.serviceWorker.controller;"), 10,
                           "no service worker took the page")
                # Installable: the manifest parses, and Chromium finds nothing missing.
                manifest = driver.execute_cdp_cmd("Page.getAppManifest", {})
                lacking = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
                if manifest.get("errors") or lacking or '"Verdigris"' not in manifest.get("data", ""):
                    raise Failure(f"the page is not installable: {manifest.get('errors')} {lacking}")
            # The server is gone: the reload finds no network.
            driver.refresh()
            try:
                browser.open_page(driver, address, timeout=10)
            except TimeoutError:
                raise Failure("a reload without network did not show the window") from None


CASES = list(PHONES) + ["density_change", "file_url", "load_failures", "accessibility", "full_screen", "save",
                        "copy", "menu", "offline"]


def check(web_dir, replay, case, folder):
    if case == "load_failures":
        return check_load_failures(web_dir)
    if case == "offline":
        return check_offline(web_dir)
    before_load = RESIZES if case == "density_change" else None
    with browser.served(web_dir) as address, browser.chromium(before_load=before_load) as driver:
        if case in PHONES:
            check_phone(driver, address, replay, case, folder)
        elif case == "density_change":
            check_density_change(driver, address, replay, folder)
        elif case == "file_url":
            check_file_url(driver, web_dir, replay, folder)
        elif case == "accessibility":
            check_accessibility(driver, address)
        elif case == "full_screen":
            check_full_screen(driver, address, replay, folder)
        elif case == "save":
            check_save(driver, address, replay, folder)
        elif case == "copy":
            check_copy(driver, address, replay, folder)
        else:
            check_menu(driver, address)


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        print("cases: " + ", ".join(CASES), file=sys.stderr)
        return 2
    web_dir, replay, case = sys.argv[1:]
    lacking = browser.missing(web_dir)
    if case == "accessibility" and not os.path.isfile(AXE):
        lacking.append(f"{AXE} (npm ci --prefix tests/web)")
    return browser.run_case(case, lacking,
                            lambda folder: check(os.path.abspath(web_dir), os.path.abspath(replay), case, folder))


if __name__ == "__main__":
    sys.exit(main())
