#!/usr/bin/env python3
"""How fast the web page ticks in headless Chromium.

Serves the page's build folder on a free loopback port and opens it with a
probe installed before the page's own script runs: every interval callback
the page registers is timed (performance.now() around it), so the page
itself carries no hook. A real click turns "Flow" on, another starts
"Start"; after a second of warm-up the probe counts the 10 ms timer's ticks
over SECONDS (default 10) and takes the median time a tick spends in the
page (step, scan, paint, canvas update). RUNS (default 5) fresh browsers;
prints each run and the medians.

Usage: web_tick_probe.py WEB_DIR [RUNS] [SECONDS]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

PROBE = """
(function () {
  var setInterval = window.setInterval;
  var ticks = [];
  window.verdigrisProbe = {
    start: function () { ticks = []; return performance.now(); },
    read: function () { return [performance.now(), ticks]; },
  };
  window.setInterval = function (callback, interval) {
    return setInterval.call(window, function () {
      var start = performance.now();
      callback();
      if (interval === 10) ticks.push(performance.now() - start);
    }, interval);
  };
})();
"""


def run_once(address, seconds):
    from selenium.webdriver.common.action_chains import ActionChains
    with browser.chromium(before_load=PROBE) as driver:
        browser.open_page(driver, address)
        for control in ("CBFlow", "Button1"):
            ActionChains(driver).move_to_element(driver.find_element("id", control)).click().perform()
        time.sleep(1)
        started = driver.execute_script("return verdigrisProbe.start();")
        time.sleep(seconds)
        ended, ticks = driver.execute_script("return verdigrisProbe.read();")
        reports = driver.execute_script("return document.querySelectorAll('dialog[open]').length;")
    if reports:
        raise RuntimeError("the page reported an error during the run")
    return len(ticks) / ((ended - started) / 1000), statistics.median(ticks)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    if lacking := browser.missing(web_dir):
        print("not present: " + ", ".join(lacking), file=sys.stderr)
        return 1
    rates, costs = [], []
    with browser.served(web_dir) as address:
        for run in range(runs):
            rate, cost = run_once(address, seconds)
            rates.append(rate)
            costs.append(cost)
            print(f"run {run + 1}: {rate:.1f} ticks/s, median tick {cost:.3f} ms")
    print(f"median of {runs}: {statistics.median(rates):.1f} ticks/s, median tick {statistics.median(costs):.3f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
