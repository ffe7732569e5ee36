"""Real input and the X windows of the program: clicks, right-clicks and
keys as a user gives them (the XTEST extension, as xdotool uses it; xdotool
itself for typing and the window manager's activation), and which windows
(menus, popovers, dialogs) the program shows."""

import subprocess
import time

from .xserver import server


def _xdotool(*arguments, timeout=20):
    try:
        done = subprocess.run(["xdotool"] + [str(a) for a in arguments], capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    return done.stdout if done.returncode == 0 else None


def pointer():
    return server().pointer()


def move_to(x, y):
    if pointer() == (x, y):
        return
    server().move(x, y)
    deadline = time.time() + 3
    while pointer() != (x, y) and time.time() < deadline:
        time.sleep(0.01)


# Two clicks on one spot within this time are a double-click, which the
# walk's separate clicks must not become.
DOUBLE_CLICK_SECONDS = 0.7
_last_click = (None, 0.0)


def click(x, y, button=1):
    global _last_click
    spot, when = _last_click
    if spot == (x, y, button) and time.time() - when < DOUBLE_CLICK_SECONDS:
        time.sleep(DOUBLE_CLICK_SECONDS - (time.time() - when))
    move_to(x, y)
    server().button(button, True)
    time.sleep(0.02)
    server().button(button, False)
    _last_click = ((x, y, button), time.time())


def wheel(x, y, down=True, clicks=3):
    move_to(x, y)
    for _ in range(clicks):
        click(x, y, 5 if down else 4)
        time.sleep(0.03)


def keys(*names):
    """Key combinations as xdotool names them ("ctrl+q", "Escape")."""
    for name in names:
        if not server().combination(name):
            _xdotool("key", "--clearmodifiers", name)
        time.sleep(0.04)


def type_text(text):
    _xdotool("type", "--delay", 20, "--", text)


def windows(pid):
    """The program's visible X windows, menus and popovers among them."""
    return server().windows(pid)


def window_name(window):
    return server().name(window)


def geometry(window):
    return server().geometry(window)


def activate(window):
    _xdotool("windowactivate", "--sync", window, timeout=5)


def place(window, x, y, width, height):
    _xdotool("windowmove", window, x, y)
    _xdotool("windowsize", window, width, height)


def active_window():
    return (_xdotool("getactivewindow") or "").strip()
