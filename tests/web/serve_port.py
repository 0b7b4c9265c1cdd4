#!/usr/bin/env python3
"""scripts/web.sh --port N serves the page on that port of the loopback
interface, and refuses a port that is no port.

Usage: serve_port.py WEB_DIR
Exit status 0 on a pass, 1 on a failure, 77 when the page is not built or
Emscripten is missing (skipped), since web.sh builds before it serves.
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import urllib.request

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
WEB_SH = os.path.join(ROOT, "scripts", "web.sh")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serves(web_dir, port):
    """The page's first bytes as web.sh --port serves them."""
    environment = dict(os.environ, VERDIGRIS_WASM_BUILD_DIR=os.path.dirname(os.path.abspath(web_dir)))
    server = subprocess.Popen([WEB_SH, "--port", str(port)], env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, start_new_session=True)
    try:
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and server.poll() is None:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=2) as answer:
                    return answer.read().decode()
            except OSError:
                time.sleep(0.2)
        return None
    finally:
        os.killpg(server.pid, signal.SIGTERM)
        server.wait()


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    web_dir = sys.argv[1]
    if not os.path.isfile(os.path.join(web_dir, "index.html")) or not shutil.which("emcmake"):
        print("skipped: the page is not built, or emcmake is missing")
        return 77
    page = serves(web_dir, free_port())
    if not page or "verdigris.js" not in page:
        print(f"web.sh --port did not serve the page there: {page!r}", file=sys.stderr)
        return 1
    for bad in (["--port", "x"], ["--port", "70000"], ["--port"]):
        refused = subprocess.run([WEB_SH, *bad], capture_output=True, text=True)
        if refused.returncode != 2 or "port" not in refused.stderr:
            print(f"web.sh {' '.join(bad)} gave {refused.returncode}: {refused.stderr!r}", file=sys.stderr)
            return 1
    print("serve_port: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
