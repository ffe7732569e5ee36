#!/usr/bin/python3
"""Prints where a running program's objects of given roles are on the
screen, and their names, as a screen reader finds them through AT-SPI; a
test then clicks them where a user would.

  accessible-places.py PID ROLES [SECONDS]

ROLES is a comma-separated list of AT-SPI role names ("push button,list
item").

Waits up to SECONDS (30) for the program to show an object of one of ROLES,
then prints one line per object of ROLES in its showing windows, hidden ones
included ("object<TAB>role<TAB>name<TAB>window name<TAB>x<TAB>y<TAB>width
<TAB>height<TAB>showing" or empty<TAB>the name of its parent; the place in
screen coordinates) and exits 0; 2 when nothing of the kind showed in
time."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application, showing  # noqa: E402


def objects_of(window, roles):
    found = []
    pending = [window]
    while pending:
        node = pending.pop(0)
        if node is None:
            continue
        if node.getRoleName() in roles:
            found.append(node)
        # Hidden objects are read too (a reader may still be told of them),
        # but not what is inside them.
        if showing(node):
            pending.extend(node.getChildAtIndex(i) for i in range(min(node.childCount, 400)))
    return found


def read(pid, roles):
    app = application(pid)
    if app is None:
        return []
    lines = []
    shown = 0
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if window is None or not showing(window):
            continue
        for node in objects_of(window, roles):
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            visible = showing(node)
            parent = node.parent
            lines.append("object\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%s\t%s" % (
                node.getRoleName(), node.name or "", window.name or "", extents.x, extents.y, extents.width,
                extents.height, "showing" if visible else "", (parent.name if parent is not None else "") or ""))
            shown += 1 if visible else 0
    return lines if shown else []


def main():
    pid = int(sys.argv[1])
    roles = {role.strip() for role in sys.argv[2].split(",") if role.strip()}
    deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 30)
    while time.time() < deadline:
        try:
            lines = read(pid, roles)
        except Exception:  # a tree that changed while it was read
            lines = []
        if lines:
            print("\n".join(lines))
            return 0
        time.sleep(0.5)
    print("nothing of %s showed in process %d" % (sorted(roles), pid))
    return 2


if __name__ == "__main__":
    sys.exit(main())
