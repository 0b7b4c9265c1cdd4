#!/usr/bin/env python3
"""Full screen and the screen saver on a real X server of 1920 x 1080.

Cases:
  fullscreen      `verdigris --fullscreen --modes frac --length 0`: the screen
                  is black but for verdigris-replay's shot of the same actions
                  scaled by 2, centred; Esc brings back the designed window at
                  its place, showing the same picture unscaled.
  fullscreen_scaled
                  the same full screen with QT_SCALE_FACTOR=2: the factor is
                  the largest that fits the device pixels, so the screen is
                  the same.
  fullscreen_factor3
                  the same full screen on a 1803 x 1371 screen, where the
                  factor is 3 (the server scales by other means than for 2).
  fullscreen_report
                  `verdigris --fullscreen --modes start`: with "Flow" off
                  the values overflow after about 8.5 s, and the report box
                  comes up on top of the full-screen picture.
  handed_window   `verdigris --window-id ID` in a window made here: the
                  picture fills it, scaled; destroying the window ends the
                  program with status 0.
  sigterm         the same, ended by SIGTERM, as XScreenSaver ends its modes.
  long_tick       the handed window destroyed while "Line" walks 2147483647
                  steps in one tick (about half a minute): the program still
                  ends within a second, with status 0.
  pixmap          `verdigris --window-id ID` with a pixmap's id: refused with
                  status 1, as no window.
  xscreensaver    Debian's XScreenSaver, as an unprivileged user (made here
                  when run as root, since XScreenSaver launches no display
                  mode as root) with a fresh HOME whose .xscreensaver selects
                  only Verdigris, started with `xscreensaver --no-splash` and
                  `xscreensaver-command -activate`: Verdigris's cells show on
                  the root window, and `-deactivate` ends our process.
  preview_window  `verdigris --window-id ID` in a 725 x 407 window, as
                  XScreenSaver's settings preview: the shot reduced by 2,
                  centred on black.
  screen_resize   full screen on a 1920 x 1080 Xvnc whose mode then changes to
                  1280 x 1024 (RandR): the picture follows, centred again.
  second_screen   `verdigris --saver --root` with DISPLAY=:N.1 on a server
                  whose screen 1 is 1300 x 1000: the picture fills that
                  screen's root window, scaled by 2 and centred.
  closed_stderr   `verdigris --saver --modes start` with standard error a
                  pipe nobody reads: the overflow reports fail to be written
                  and the saver goes on (no death by SIGPIPE).

Usage: saver.py VERDIGRIS VERDIGRIS_REPLAY CASE
Exit status 0 on success, 1 on a failure, 77 when a needed tool is missing.
"""

import ctypes
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from pictures import Failure, read_ppm, start_xvfb, wait_for  # noqa: E402

SCREEN = (1920, 1080)  # every case's screen but fullscreen_factor3's
PICTURE = (601, 457)
FACTOR = 2  # the largest whole factor that fits 601 x 457 into 1920 x 1080
CELL = 6
WINDOW = (162, 94, 670, 561)  # the designed window; no window manager, no frame
SKIP = 77
USER = "verdigris-e2e"


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def screen(env, folder):
    """The whole screen as (width, height, RGB bytes)."""
    shot = os.path.join(folder, "screen.ppm")
    run(["import", "-window", "root", "-depth", "8", f"ppm:{shot}"], env=env)
    with open(shot, "rb") as file:
        data = file.read()
    header = data.split(b"\n", 3)  # "P6", "W H", "255", pixels: as import writes it
    width, height = map(int, header[1].split())
    return width, height, header[3]


def pixel(image, x, y):
    width, _, pixels = image
    at = (y * width + x) * 3
    return tuple(pixels[at:at + 3])


def scaled_shot_mismatches(shown, expected, left, top):
    """Pixels of the screen that differ from the shot scaled by FACTOR at
    (left, top) on black."""
    width, height, _ = shown
    wrong = 0
    for y in range(height):
        for x in range(width):
            px, py = (x - left) // FACTOR, (y - top) // FACTOR
            inside = x >= left and y >= top and px < PICTURE[0] and py < PICTURE[1]
            want = pixel(expected, px, py) if inside else (0, 0, 0)
            wrong += pixel(shown, x, y) != want
    return wrong


def picture_box(image):
    """The smallest box around every pixel that is not black."""
    width, height, pixels = image
    xs, ys = [], []
    for y in range(0, height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        if row.count(0) == len(row):
            continue
        ys.append(y)
        nonblack = [i // 3 for i in range(0, len(row), 3) if row[i:i + 3] != b"\0\0\0"]
        xs += [nonblack[0], nonblack[-1]]
    return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1) if xs else None


def green_cells(image):
    """How many of the painted cells (columns and rows 1 to 98 and 1 to 74)
    show on `image` as square blocks of one pure green, FACTOR * CELL wide,
    where the picture lies centred on the screen; and how many there are."""
    left = (SCREEN[0] - PICTURE[0] * FACTOR) // 2
    top = (SCREEN[1] - PICTURE[1] * FACTOR) // 2
    side = CELL * FACTOR
    found = total = 0
    for c in range(1, PICTURE[0] // CELL - 1):
        for r in range(1, PICTURE[1] // CELL - 1):
            total += 1
            x0, y0 = left + c * side, top + r * side
            colour = pixel(image, x0, y0)
            if colour[0] or colour[2] or not colour[1]:
                continue
            found += all(pixel(image, x0 + dx, y0 + dy) == colour for dx in range(side) for dy in range(side))
    return found, total



def replay_shot(replay, script, folder):
    path = os.path.join(folder, "case.replay")
    with open(path, "w") as file:
        file.write(script + "shot replay.ppm\n")
    run([replay, path], cwd=folder)
    return read_ppm(os.path.join(folder, "replay.ppm"))


def check_fullscreen(verdigris, replay, env, folder, scaled=False):
    """`scaled`: only the full-screen picture, not the way back (with
    QT_SCALE_FACTOR=2 or another screen the window is not at its place)."""
    if scaled and FACTOR == 2:
        env = dict(env, QT_SCALE_FACTOR="2")
    expected = replay_shot(replay, "type 0\nclick Frac\nwait 500\n", folder)
    program = subprocess.Popen([verdigris, "--fullscreen", "--modes", "frac", "--length", "0"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        left = (SCREEN[0] - PICTURE[0] * FACTOR) // 2
        top = (SCREEN[1] - PICTURE[1] * FACTOR) // 2
        shown = wait_for(lambda: (lambda image: image if picture_box(image) == (
            left, top, PICTURE[0] * FACTOR, PICTURE[1] * FACTOR) else None)(screen(env, folder)), 20,
                         "the scaled picture did not fill the middle of the screen")
        time.sleep(0.5)  # the walks of length 0 repaint the same frame: it must not change
        shown = screen(env, folder)
        wrong = scaled_shot_mismatches(shown, expected, left, top)
        if wrong:
            raise Failure(f"full screen: {wrong} pixels differ from the replay's shot scaled by {FACTOR}")
        if scaled:
            return

        run(["xdotool", "key", "Escape"], env=env)
        window = wait_for(lambda: run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"], env=env).split()
                          if subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Form1$"], env=env,
                                            capture_output=True).returncode == 0 else None, 10,
                          "Esc did not bring back the window")[0]
        values = dict(line.split("=", 1) for line in run(["xdotool", "getwindowgeometry", "--shell", window],
                                                         env=env).split())
        box = tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        if box != WINDOW:
            raise Failure(f"after Esc the window is at {box}; designed: {WINDOW}")
        time.sleep(0.5)
        image = screen(env, folder)
        area_left, area_top = WINDOW[0] + 16, WINDOW[1] + 16
        wrong = sum(pixel(image, area_left + x, area_top + y) != pixel(expected, x, y)
                    for y in range(PICTURE[1]) for x in range(PICTURE[0]))
        if wrong:
            raise Failure(f"after Esc: {wrong} pixels of the picture area differ from the replay's shot")
        if program.poll() is not None:
            raise Failure(f"verdigris exited with status {program.returncode}")
    finally:
        program.kill()
        program.wait()


def check_fullscreen_report(verdigris, env, folder):
    program = subprocess.Popen([verdigris, "--fullscreen", "--modes", "start"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        def box():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^verdigris$"], env=env,
                                   capture_output=True, text=True).stdout.split()
            return found[0] if found else None
        window = wait_for(box, 60, "no report box came up")
        values = dict(line.split("=", 1) for line in run(["xdotool", "getwindowgeometry", "--shell", window],
                                                         env=env).split())
        x, y, width, height = (int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

        # The box's face, a light grey, shows where the picture would be.
        def shown():
            image = screen(env, folder)
            corner = pixel(image, x + 3, y + height - 3)
            return corner if corner[0] == corner[1] == corner[2] and corner[0] > 150 else None
        wait_for(shown, 10, "the report box did not show over the full-screen picture")
        if program.poll() is not None:
            raise Failure(f"verdigris exited with status {program.returncode}")
    finally:
        program.kill()
        program.wait()


def check_closed_stderr(verdigris, env):
    """The saver's errors go to standard error; when that is a pipe whose
    reader has gone, the writes fail and the saver goes on (no SIGPIPE)."""
    read, write = os.pipe()
    os.close(read)
    # "Start" overflows at 8460 ms of its ticks, and reports it at every tick.
    program = subprocess.Popen([verdigris, "--saver", "--modes", "start"], env=env, stdout=subprocess.DEVNULL,
                               stderr=write)
    os.close(write)
    try:
        time.sleep(15)
        if program.poll() is not None:
            raise Failure(f"the saver ended with status {program.returncode} when its errors could not be written")
    finally:
        program.kill()
        program.wait()


def check_preview_window(verdigris, replay, env, folder):
    """A handed window smaller than the picture, as XScreenSaver's settings
    preview: the picture reduced by 2 (each shown pixel the picture's pixel
    at twice its place), centred on black."""
    expected = replay_shot(replay, "type 0\nclick Frac\nwait 500\n", folder)
    size = (725, 407)
    shown_size = ((PICTURE[0] + 1) // 2, (PICTURE[1] + 1) // 2)
    left, top = (size[0] - shown_size[0]) // 2, (size[1] - shown_size[1]) // 2
    lib, display, window = handed_window(env, size, 0xFFFFFF)
    program = subprocess.Popen([verdigris, "--window-id", hex(window), "--modes", "frac", "--length", "0"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        def mismatches():
            image = screen(env, folder)
            wrong = 0
            for y in range(size[1]):
                for x in range(size[0]):
                    inside = left <= x < left + shown_size[0] and top <= y < top + shown_size[1]
                    want = pixel(expected, (x - left) * 2, (y - top) * 2) if inside else (0, 0, 0)
                    wrong += pixel(image, x, y) != want
            return wrong
        try:
            wait_for(lambda: mismatches() == 0, 20, "the reduced picture did not show")
        except Failure:
            raise Failure(f"preview: {mismatches()} pixels differ from the replay's shot reduced by 2")
    finally:
        program.kill()
        program.wait()
        lib.XCloseDisplay(display)


def start_xvnc(size):
    """A private Xvnc (TigerVNC's X server, which lets RandR change its size,
    as Xvfb does not), as (server, display)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvnc", "-displayfd", str(write_end), "-geometry", size, "-depth", "24",
                               "-SecurityTypes", "None", "-rfbport", "-1", "-nolisten", "tcp"], pass_fds=[write_end],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        raise Failure("Xvnc did not start")
    return server, ":" + number


def check_screen_resize(verdigris, env, folder):
    """Full screen on 1920 x 1080; the screen becomes 1280 x 1024 (as a
    monitor's mode changes): the picture follows, factor 2, centred again."""
    server, display = start_xvnc("1920x1080")
    env = dict(env, DISPLAY=display)
    program = subprocess.Popen([verdigris, "--fullscreen", "--modes", "frac", "--length", "0"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        for size in ((1920, 1080), (1280, 1024)):
            if size != (1920, 1080):
                run(["xrandr", "--output", "VNC-0", "--mode", "%dx%d" % size], env=env)
            box = ((size[0] - PICTURE[0] * 2) // 2, (size[1] - PICTURE[1] * 2) // 2, PICTURE[0] * 2, PICTURE[1] * 2)
            def placed():
                image = screen(env, folder)
                return (image[0], image[1]) == size and picture_box(image) == box
            wait_for(placed, 20, f"the picture did not fill the middle of the {size[0]} x {size[1]} screen")
        if program.poll() is not None:
            raise Failure(f"verdigris exited with status {program.returncode}")
    finally:
        program.kill()
        program.wait()
        server.terminate()
        server.wait()


def check_second_screen(verdigris, env, folder):
    global SCREEN
    SCREEN = (1300, 1000)
    server, display = start_xvfb("1920x1080", "%dx%d" % SCREEN)
    second = dict(env, DISPLAY=display + ".1")
    program = subprocess.Popen([verdigris, "--saver", "--root", "--modes", "flow,start"], env=second,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        found, total = wait_for(lambda: (lambda counted: counted if counted[0] >= 0.95 * counted[1] else None)(
            green_cells(screen(second, folder))), 20, "the saver's green cells did not fill the second screen")
        print(f"{found} of {total} cells shown on screen 1")
    finally:
        program.kill()
        program.wait()
        server.terminate()
        server.wait()


def x11():
    lib = ctypes.CDLL("libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    lib.XCreatePixmap.restype = ctypes.c_ulong
    lib.XCreatePixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
    for name in ("XMapWindow", "XDestroyWindow"):
        getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return lib


def handed_window(env, size, background):
    """A mapped top-level window of `size` at the screen's corner, made here
    as XScreenSaver makes the window it hands over: (the X library, the
    display connection, the window)."""
    lib = x11()
    display = lib.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise Failure("cannot open the display")
    window = lib.XCreateSimpleWindow(display, lib.XDefaultRootWindow(display), 0, 0, size[0], size[1], 0, 0,
                                     background)
    lib.XMapWindow(display, window)
    lib.XSync(display, 0)
    return lib, display, window


def check_handed_window(verdigris, env, folder, end):
    # A window over the whole screen, white, as XScreenSaver's would be black.
    lib, display, window = handed_window(env, SCREEN, 0xFFFFFF)
    program = subprocess.Popen([verdigris, "--window-id", hex(window), "--modes", "flow,start"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        found, total = wait_for(lambda: (lambda counted: counted if counted[0] >= 0.95 * counted[1] else None)(
            green_cells(screen(env, folder))), 20, "the saver's green cells did not fill the handed window")
        if program.poll() is not None:
            raise Failure(f"verdigris exited with status {program.returncode}")
        started = time.monotonic()
        if end == "destroy":
            lib.XDestroyWindow(display, window)
            lib.XSync(display, 0)
        else:
            program.send_signal(signal.SIGTERM)
        try:
            status = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure(f"verdigris did not exit after {end}")
        latency = (time.monotonic() - started) * 1000
        wanted = 0 if end == "destroy" else -signal.SIGTERM
        if status != wanted:
            raise Failure(f"after {end} verdigris exited with status {status}, not {wanted}:\n"
                          + program.stderr.read().decode(errors="replace"))
        print(f"{found} of {total} cells shown; exited {latency:.0f} ms after {end}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        lib.XCloseDisplay(display)


def cpu_seconds(pid):
    """User and system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def check_long_tick(verdigris, env):
    lib, display, window = handed_window(env, SCREEN, 0)
    program = subprocess.Popen([verdigris, "--window-id", hex(window), "--modes", "line", "--length", "2147483647"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        # "Line" ticks first 200 ms in; a second of work means the walk is on.
        wait_for(lambda: program.poll() is None and cpu_seconds(program.pid) >= 1.0, 20,
                 "the first tick of the long walk did not start")
        started = time.monotonic()
        lib.XDestroyWindow(display, window)
        lib.XSync(display, 0)
        try:
            status = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure("verdigris did not exit within 10 s of its window's end, mid-tick")
        latency = (time.monotonic() - started) * 1000
        if status != 0:
            raise Failure(f"verdigris exited with status {status}:\n" + program.stderr.read().decode(errors="replace"))
        if latency > 1000:
            raise Failure(f"verdigris took {latency:.0f} ms to exit after its window's end, mid-tick")
        print(f"exited {latency:.0f} ms after its window was destroyed, mid-tick")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        lib.XCloseDisplay(display)


def check_pixmap(verdigris, env):
    lib = x11()
    display = lib.XOpenDisplay(env["DISPLAY"].encode())
    if not display:
        raise Failure("cannot open the display")
    try:
        pixmap = lib.XCreatePixmap(display, lib.XDefaultRootWindow(display), 64, 64, 24)
        lib.XSync(display, 0)
        try:
            result = subprocess.run([verdigris, "--window-id", hex(pixmap)], env=env, capture_output=True, text=True,
                                    timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("verdigris took a pixmap for its window and ran")
        wanted = f"verdigris: cannot draw in window {hex(pixmap)}: there is no such window\n"
        if result.returncode != 1 or not result.stderr.endswith(wanted):  # after any warning of Qt's
            raise Failure(f"exit status {result.returncode}, standard error {result.stderr!r}; wanted 1 and "
                          f"{wanted!r}")
    finally:
        lib.XCloseDisplay(display)


def unprivileged_user():
    """The user to run XScreenSaver as: ourselves, or when root a system
    user made for this test."""
    if os.getuid() != 0:
        return None
    try:
        return pwd.getpwnam(USER)
    except KeyError:
        run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", USER])
        return pwd.getpwnam(USER)


def as_user(user, folders, env):
    """The command prefix that runs a program as `user` (none when `user` is
    None, the tests not running as root), who is given `folders` and whose
    name goes into `env`."""
    if not user:
        return []
    for folder in folders:
        for root, subfolders, files in os.walk(folder):
            for name in [root] + [os.path.join(root, entry) for entry in subfolders + files]:
                os.chown(name, user.pw_uid, user.pw_gid)
    env.update(USER=user.pw_name, LOGNAME=user.pw_name)
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]


def our_processes(program):
    """Pids of processes running `program`."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == program:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def check_xscreensaver(verdigris, env, folder):
    user = unprivileged_user()
    home = os.path.join(folder, "home")
    os.mkdir(home)
    # The user may not reach the build folder (under root's home, say): the
    # built program is copied where it can.
    program = verdigris
    if user:
        program = os.path.join(home, "verdigris")
        shutil.copy2(verdigris, program)
        os.chmod(folder, 0o755)
    with open(os.path.join(home, ".xscreensaver"), "w") as file:
        file.write("mode: one\nselected: 0\ntimeout: 1:00:00\nlock: False\nfade: False\nunfade: False\n"
                   "splash: False\ndpmsEnabled: False\ngrabDesktopImages: False\n"
                   f"programs: \"Verdigris\" {program} --saver --root \\n\n")
    env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_RUNTIME_DIR=home)
    prefix = as_user(user, [home], env)
    log = open(os.path.join(folder, "xscreensaver.log"), "w")
    daemon = subprocess.Popen(prefix + ["xscreensaver", "--no-splash", "--verbose"], env=env, cwd=home,
                              stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)

    def answering():
        if daemon.poll() is not None:
            raise Failure(f"xscreensaver ended with status {daemon.returncode}")
        return subprocess.run(prefix + ["xscreensaver-command", "-time"], env=env, capture_output=True).returncode == 0

    try:
        # Usually a second; on a loaded machine it has taken far longer.
        wait_for(answering, 60, "xscreensaver did not answer")
        run(prefix + ["xscreensaver-command", "-activate"], env=env)
        pids = wait_for(lambda: our_processes(os.path.realpath(program)), 20, "xscreensaver did not start verdigris")
        found, total = wait_for(lambda: (lambda counted: counted if counted[0] >= 0.9 * counted[1] else None)(
            green_cells(screen(env, folder))), 20, "Verdigris's green cells did not show on the screen")
        run(prefix + ["xscreensaver-command", "-deactivate"], env=env)
        wait_for(lambda: not any(os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z"
                                 for pid in pids), 10, "verdigris did not end after -deactivate")
        print(f"xscreensaver ran verdigris: {found} of {total} cells shown in green; -deactivate ended it")
    except Failure:
        log.flush()
        with open(os.path.join(folder, "xscreensaver.log")) as file:
            sys.stderr.write(file.read()[-3000:])
        raise
    finally:
        subprocess.run(prefix + ["xscreensaver-command", "-exit"], env=env, capture_output=True)
        try:
            daemon.wait(timeout=10)
        except subprocess.TimeoutExpired:
            daemon.kill()
            daemon.wait()
        for pid in our_processes(os.path.realpath(program)):
            os.kill(pid, signal.SIGKILL)


def main():
    cases = ("fullscreen", "fullscreen_scaled", "fullscreen_factor3", "fullscreen_report", "handed_window", "sigterm",
             "long_tick", "pixmap", "xscreensaver", "preview_window", "screen_resize", "second_screen",
             "closed_stderr")
    if len(sys.argv) != 4 or sys.argv[3] not in cases:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    verdigris, replay, case = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
    tools = ["Xvfb", "xdotool", "import"] + {"xscreensaver": ["xscreensaver", "xscreensaver-command", "setpriv"],
                                             "screen_resize": ["Xvnc", "xrandr"]}.get(case, [])
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    if case == "fullscreen_factor3":
        global SCREEN, FACTOR
        SCREEN, FACTOR = (1803, 1371), 3
    with tempfile.TemporaryDirectory(prefix="verdigris-saver-") as folder:
        server, display = start_xvfb("%dx%d" % SCREEN)
        env = {key: value for key, value in os.environ.items() if key not in ("QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW")}
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        try:
            if case in ("fullscreen", "fullscreen_scaled", "fullscreen_factor3"):
                check_fullscreen(verdigris, replay, env, folder, scaled=case != "fullscreen")
            elif case == "fullscreen_report":
                check_fullscreen_report(verdigris, env, folder)
            elif case == "long_tick":
                check_long_tick(verdigris, env)
            elif case == "pixmap":
                check_pixmap(verdigris, env)
            elif case == "xscreensaver":
                check_xscreensaver(verdigris, env, folder)
            elif case == "preview_window":
                check_preview_window(verdigris, replay, env, folder)
            elif case == "screen_resize":
                check_screen_resize(verdigris, env, folder)
            elif case == "second_screen":
                check_second_screen(verdigris, env, folder)
            elif case == "closed_stderr":
                check_closed_stderr(verdigris, env)
            else:
                check_handed_window(verdigris, env, folder, "destroy" if case == "handed_window" else "SIGTERM")
        except (Failure, subprocess.CalledProcessError) as problem:
            detail = getattr(problem, "stderr", None)
            print(f"{case}: {problem}" + (f"\n{detail}" if detail else ""), file=sys.stderr)
            return 1
        finally:
            server.terminate()
            server.wait()
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
