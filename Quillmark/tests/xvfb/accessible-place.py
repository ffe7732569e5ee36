#!/usr/bin/python3
"""Finds where a control of a running program is on the screen, through
AT-SPI as a screen reader finds it, so that a test can click it.

  accessible-place.py PID NAME [SECONDS] [WITHIN]

Waits up to SECONDS (20) for a showing object of process PID whose name is
NAME (or starts with NAME without its last character, when NAME ends with
"*"), inside the showing object named WITHIN when given (a list such as
"Timeline"), and prints its screen rectangle and its whole name as
"x y width height<TAB>name", exit 0; exit 2 when none showed."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application, showing  # noqa: E402


def matches(node, name):
    text = node.name or ""
    return text.startswith(name[:-1]) if name.endswith("*") else text == name


def find(node, name, depth=0):
    if node is None or depth > 40 or not showing(node):
        return None
    if matches(node, name):
        return node
    for index in range(min(node.childCount, 400)):
        found = find(node.getChildAtIndex(index), name, depth + 1)
        if found is not None:
            return found
    return None


def place(pid, name, within):
    app = application(pid)
    if app is None:
        return None
    for index in range(app.childCount):
        top = app.getChildAtIndex(index)
        if within:
            top = find(top, within)
        found = find(top, name) if top is not None else None
        if found is not None:
            extents = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if extents.width > 0 and extents.height > 0:
                return extents, found.name or ""
    return None


def main():
    pid = int(sys.argv[1])
    name = sys.argv[2]
    deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 20)
    within = sys.argv[4] if len(sys.argv) > 4 else None
    while time.time() < deadline:
        try:
            found = place(pid, name, within)
        except Exception:  # a tree that changed while it was read
            found = None
        if found is not None:
            extents, whole = found
            print("%d %d %d %d\t%s" % (extents.x, extents.y, extents.width, extents.height, whole))
            return 0
        time.sleep(0.3)
    print("nothing named %s showed in process %d" % (name, pid))
    return 2


if __name__ == "__main__":
    sys.exit(main())
