#!/usr/bin/env python3
"""The web page in headless Chromium, driven by real clicks and key presses.

Serves the page's build folder on a free loopback port, opens it in Debian's
chromium and does a case's actions through chromium-driver as a person would
(pointer clicks, key presses). The picture is read back through the page from
its canvas and compared, pixel for pixel, with verdigris-replay's shot of the
same actions; the cases that compare pictures are those whose picture does
not depend on how many ticks ran, since the page's timers and the replay's
virtual clock never tick alike.

Usage: page_in_browser.py WEB_DIR VERDIGRIS_REPLAY CASE
Exit status 0 on a pass, 1 on a failure, 77 when the page is not built or
chromium, chromium-driver or python3-selenium is missing (skipped).
"""

import os
import subprocess
import sys
import time

import browser

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pictures  # noqa: E402
from pictures import Failure, read_ppm, scaled  # noqa: E402

FRAME = (670, 561)  # the window's outer size
FACE = "rgb(240, 240, 240)"
# Each control: its place in the client area, its caption or text, in tab order.
CONTROLS = [("Button1", (24, 488, 75, 25), "Start"), ("CBFlow", (112, 496, 97, 17), "Flow"),
            ("Button2", (232, 488, 75, 25), "Flow toggle"), ("Button3", (320, 488, 75, 25), "Frac"),
            ("Button4", (408, 488, 75, 25), "Line"), ("eMaxLength", (496, 488, 57, 21), "50")]
PICTURE = (16, 16, 601, 457)
BUTTONS = {caption: name for name, _, caption in CONTROLS if name.startswith("Button")}

# Picture cases: what a person does, as ("type", text), ("click", caption)
# and ("wait", ms), and the device pixel ratio. The replay script says the same.
PICTURES = {
    "unpainted": ([("wait", 300)], 1),
    "frac_walk0": ([("type", "0"), ("click", "Frac"), ("wait", 500)], 1),
    "frac_walk0_stopped": ([("type", "0"), ("click", "Frac"), ("wait", 500), ("click", "Frac"), ("wait", 300)], 1),
    "line_walk0": ([("type", "0"), ("click", "Line"), ("wait", 1000)], 1),
    # Two device pixels a pixel: each picture pixel a sharp 2 x 2 block.
    "frac_walk0_hidpi": ([("type", "0"), ("click", "Frac"), ("wait", 500)], 2),
    "unpainted_hidpi": ([("wait", 300)], 2),
}


def actions(driver):
    from selenium.webdriver.common.action_chains import ActionChains
    return ActionChains(driver)


def click(driver, element_id):
    actions(driver).move_to_element(driver.find_element("id", element_id)).click().perform()


def type_into_edit(driver, text):
    from selenium.webdriver.common.keys import Keys
    click(driver, "eMaxLength")
    actions(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys(text).perform()


def act(driver, action):
    kind, value = action
    if kind == "wait":
        time.sleep(value / 1000)
    elif kind == "type":
        type_into_edit(driver, value)
    else:
        click(driver, BUTTONS[value])


def replay_shot(replay, steps, folder):
    lines = [f"{kind} {value}" for kind, value in steps] + ["shot replay.ppm", ""]
    with open(os.path.join(folder, "case.replay"), "w") as file:
        file.write("\n".join(lines))
    subprocess.run([replay, "case.replay"], check=True, cwd=folder, capture_output=True)
    return read_ppm(os.path.join(folder, "replay.ppm"))


def mismatch(a, b):
    if a[:2] != b[:2]:
        return f"the canvas is {a[0]} x {a[1]}, the replay's shot {b[0]} x {b[1]}"
    wrong = pictures.differences(a, b)
    return f"{len(wrong)} of {a[0] * a[1]} pixels differ, first at {wrong[:5]}" if wrong else ""


def check_picture(driver, address, replay, case, folder):
    steps, ratio = PICTURES[case]
    expected = scaled(replay_shot(replay, steps, folder), ratio)
    browser.open_page(driver, address)
    for step in steps:
        act(driver, step)
    # A tick paints at its own time: look until the picture shows.
    deadline = time.monotonic() + 10
    while (problem := mismatch(browser.canvas_image(driver), expected)) and time.monotonic() < deadline:
        time.sleep(0.2)
    if problem:
        raise Failure(problem)
    time.sleep(0.5)  # the picture must not depend on the number of ticks
    if problem := mismatch(browser.canvas_image(driver), expected):
        raise Failure("a second look: " + problem)


def check_requests(driver, address, requests):
    """The page asks for its own files and nothing else, of no other host."""
    time.sleep(0.5)  # a late request, such as one for an icon, has its time
    others = driver.execute_script("""
        var origin = arguments[0];
        return performance.getEntriesByType('resource').map(function (entry) { return entry.name; })
               .filter(function (name) { return !name.startsWith(origin); });""", address)
    own = {"/", "/verdigris.js", "/verdigris.wasm", "/verdigris.svg", "/verdigris.webmanifest", "/offline.js"}
    if not {"/", "/verdigris.js", "/verdigris.wasm"} <= set(requests) <= own or others:
        raise Failure(f"the page asked its server for {sorted(requests)} and elsewhere for {others}")


def check_layout(driver, address):
    browser.open_page(driver, address)
    found = driver.execute_script("""
        var form = document.querySelector('.form'), client = form.querySelector('.client');
        var origin = client.getBoundingClientRect(), style = getComputedStyle(client.parentElement);
        function place(element) {
          var box = element.closest('.client > *').getBoundingClientRect();
          return [box.left - origin.left, box.top - origin.top, box.width, box.height];
        }
        var controls = arguments[0].map(function (name) {
          var element = document.getElementById(name);
          var text = element.tagName === 'INPUT' && element.type === 'text' ? element.value
                   : element.closest('.client > *').textContent;
          return [name, place(element), text];
        });
        var canvas = document.getElementById('Image1');
        return {frame: [form.offsetWidth, form.offsetHeight], face: style.backgroundColor, title: document.title,
                controls: controls, picture: place(canvas), store: [canvas.width, canvas.height],
                checked: document.getElementById('CBFlow').checked};""", [name for name, _, _ in CONTROLS])
    wanted = {"frame": list(FRAME), "face": FACE, "title": "Form1",
              "controls": [[name, list(bounds), text] for name, bounds, text in CONTROLS],
              "picture": list(PICTURE), "store": list(PICTURE[2:]), "checked": False}
    wrong = {key: (found[key], wanted[key]) for key in wanted if found[key] != wanted[key]}
    if wrong:
        raise Failure("; ".join(f"{key}: shows {shown}, designed {designed}" for key, (shown, designed) in
                                wrong.items()))


def check_tab_order(driver, address):
    from selenium.webdriver.common.keys import Keys
    browser.open_page(driver, address)
    click(driver, "Image1")  # the picture takes no focus: the walk starts from nothing focused
    walked = []
    for _ in CONTROLS:
        actions(driver).send_keys(Keys.TAB).perform()
        walked.append(driver.execute_script("return document.activeElement.id;"))
    designed = [name for name, _, _ in CONTROLS]
    if walked != designed:
        raise Failure(f"Tab walks {walked}; designed {designed}")


def open_reports(driver):
    return driver.execute_script("""
        return [...document.querySelectorAll('dialog[open]')].map(function (box) {
          return [box.querySelector('.caption').textContent, box.querySelector('.message').textContent,
                  box.matches(':modal')];
        });""")


def wait_for_reports(driver, wanted, seconds):
    deadline = time.monotonic() + seconds
    while (shown := len(open_reports(driver))) != wanted and time.monotonic() < deadline:
        time.sleep(0.05)
    return shown


def check_error_report(driver, address):
    report = ["verdigris", "'abc' is not a valid integer value.", True]
    browser.open_page(driver, address)
    type_into_edit(driver, "abc")
    click(driver, "Button3")
    if wait_for_reports(driver, 1, 5) != 1:
        raise Failure(f"after 'abc' and Frac the page shows {open_reports(driver)}, not one report")
    # The ticks fail again and again under the box; it stays the only one, and
    # the window under it takes no click (this one would stop the mode).
    click(driver, "Button3")
    time.sleep(0.5)
    if open_reports(driver) != [report]:
        raise Failure(f"under the failing ticks the page shows {open_reports(driver)}; wanted {[report]}")
    click_ok(driver)
    time.sleep(0.3)
    if open_reports(driver):
        raise Failure("OK did not close the report, or the next came at once")
    # The mode still runs: after the hold-back its next failing tick reports again.
    if wait_for_reports(driver, 1, 5) != 1 or open_reports(driver) != [report]:
        raise Failure(f"the failing ticks did not report again after OK: {open_reports(driver)}")
    click_ok(driver)
    click(driver, "Button3")  # within the hold-back: the window takes the click and stops the mode
    time.sleep(2)
    if open_reports(driver):
        raise Failure("Frac did not stop on its click: the page reports again")


# Run before the page's own script: keeps the interval of every live
# interval timer the page has set, so the test sees the timers from outside.
INTERVALS = """
(function () {
  var setInterval = window.setInterval, clearInterval = window.clearInterval, live = new Map();
  window.setInterval = function (callback, interval) {
    var handle = setInterval.call(window, callback, interval);
    live.set(handle, interval);
    return handle;
  };
  window.clearInterval = function (handle) {
    live.delete(handle);
    clearInterval.call(window, handle);
  };
  window.liveIntervals = function () { return [...live.values()].sort(function (a, b) { return a - b; }); };
})();
"""


def check_timers(driver, address):
    def live():
        return driver.execute_script("return liveIntervals();")

    modes = ["Start", "Flow toggle", "Frac", "Line"]
    browser.open_page(driver, address)
    if live():
        raise Failure(f"timers run before any click: {live()} ms")
    for caption in modes:
        click(driver, BUTTONS[caption])
    if live() != [10, 10, 200, 2000]:
        raise Failure(f"the four modes run timers of {live()} ms; designed 10, 10, 200 and 2000")
    # The flow schedule's first tick checks "Flow" and keeps it on for 30 s.
    deadline = time.monotonic() + 5
    while not driver.execute_script("return document.getElementById('CBFlow').checked;"):
        if time.monotonic() > deadline:
            raise Failure("the flow schedule did not check Flow within 5 s")
        time.sleep(0.05)
    if live() != [10, 10, 200, 30000]:
        raise Failure(f"after the flow schedule's tick the timers are {live()} ms; designed 10, 10, 200 and 30000")
    for caption in modes:
        click(driver, BUTTONS[caption])
    if live():
        raise Failure(f"timers still run after every mode was stopped: {live()} ms")


def click_ok(driver):
    click_target = driver.find_element("css selector", "dialog[open] button")
    actions(driver).move_to_element(click_target).click().perform()


def check(web_dir, replay, case, folder):
    ratio = PICTURES[case][1] if case in PICTURES else None
    before_load = INTERVALS if case == "timers" else None
    requests = []
    with browser.served(web_dir, requests) as address, \
            browser.chromium(scale=ratio, before_load=before_load) as driver:
        if case in PICTURES:
            check_picture(driver, address, replay, case, folder)
        elif case == "layout":
            check_layout(driver, address)
            check_requests(driver, address, requests)
        elif case == "tab_order":
            check_tab_order(driver, address)
        elif case == "timers":
            check_timers(driver, address)
        else:
            check_error_report(driver, address)


CASES = list(PICTURES) + ["layout", "tab_order", "timers", "error_report"]


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        print("cases: " + ", ".join(CASES), file=sys.stderr)
        return 2
    web_dir, replay, case = sys.argv[1:]
    return browser.run_case(case, browser.missing(web_dir),
                            lambda folder: check(os.path.abspath(web_dir), os.path.abspath(replay), case, folder))


if __name__ == "__main__":
    sys.exit(main())
