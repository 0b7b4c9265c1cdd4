#!/usr/bin/env python3
"""Makes the README's picture of the web page, docs/web-screenshot.png.

Builds the page (scripts/web.sh --build-only), serves it on a free loopback
port, opens it in headless Chromium, clicks "Frac", lets the figure grow for
SECONDS_TO_GROW seconds (default 15) and captures the window's frame. Run it
again whenever the page's look changes.
"""

import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import browser  # noqa: E402


def main():
    from selenium.webdriver.common.action_chains import ActionChains
    subprocess.run([os.path.join(ROOT, "scripts", "web.sh"), "--build-only"], check=True, stdout=subprocess.DEVNULL)
    web_dir = os.path.join(ROOT, os.environ.get("VERDIGRIS_WASM_BUILD_DIR", "build-wasm"), "web")
    output = os.path.join(ROOT, "docs", "web-screenshot.png")
    with browser.served(web_dir) as address, browser.chromium() as driver:
        browser.open_page(driver, address)
        ActionChains(driver).move_to_element(driver.find_element("id", "Button3")).click().perform()
        time.sleep(float(os.environ.get("SECONDS_TO_GROW", "15")))
        # The pointer off the window, so no button shows its hover look.
        ActionChains(driver).move_to_element(driver.find_element("css selector", ".form > .caption")).perform()
        time.sleep(0.5)
        driver.find_element("css selector", ".form").screenshot(output)
    print(f"web-screenshot: wrote {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
