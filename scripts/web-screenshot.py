#!/usr/bin/env python3
"""Makes the README's pictures of the web page: docs/web-screenshot.png (the
window in a desktop browser) and docs/web-phone-screenshot.png (a phone's
whole screen, 390 x 844 at three device pixels a pixel, upright).

Builds the page (scripts/web.sh --build-only), serves it on a free loopback
port, opens it in headless Chromium, clicks (or, on the phone, taps) "Frac",
lets the figure grow for SECONDS_TO_GROW seconds (default 15) and captures
it. Run it again whenever the page's look changes.
"""

import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import browser  # noqa: E402
from page_features import tap  # noqa: E402


def grow():
    time.sleep(float(os.environ.get("SECONDS_TO_GROW", "15")))


def desktop(address, output):
    from selenium.webdriver.common.action_chains import ActionChains
    with browser.chromium() as driver:
        browser.open_page(driver, address)
        ActionChains(driver).move_to_element(driver.find_element("id", "Button3")).click().perform()
        grow()
        # The pointer off the window, so no button shows its hover look.
        ActionChains(driver).move_to_element(driver.find_element("css selector", ".form > .caption")).perform()
        time.sleep(0.5)
        driver.find_element("css selector", ".form").screenshot(output)


def phone(address, output):
    with browser.chromium() as driver:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        browser.open_page(driver, address)
        tap(driver, "Button3")
        grow()
        driver.save_screenshot(output)


def main():
    subprocess.run([os.path.join(ROOT, "scripts", "web.sh"), "--build-only"], check=True, stdout=subprocess.DEVNULL)
    web_dir = os.path.join(ROOT, os.environ.get("VERDIGRIS_WASM_BUILD_DIR", "build-wasm"), "web")
    with browser.served(web_dir) as address:
        for make, name in ((desktop, "web-screenshot.png"), (phone, "web-phone-screenshot.png")):
            output = os.path.join(ROOT, "docs", name)
            make(address, output)
            print(f"web-screenshot: wrote {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
