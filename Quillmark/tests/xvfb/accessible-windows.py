#!/usr/bin/python3
"""Prints the showing windows of a running program, and the objects of
given roles inside them, as a screen reader finds them through AT-SPI.

  accessible-windows.py PID ROLES [SECONDS]

ROLES is a comma-separated list of AT-SPI role names ("table,table cell",
"page tab list,page tab", "alert").

Waits up to SECONDS (30) for the program to show an object of one of ROLES,
then prints one line per showing window ("window<TAB>role<TAB>name")
followed by its objects of ROLES, the window itself among them when its
role is one ("object<TAB>role<TAB>name<TAB>window
name<TAB>selected" or an empty last field), and exits 0; 2 when nothing of
the kind showed in time."""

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
        if node is None or not showing(node):
            continue
        if node.getRoleName() in roles:
            found.append(node)
        pending.extend(node.getChildAtIndex(i) for i in range(min(node.childCount, 400)))
    return found


def read(pid, roles):
    app = application(pid)
    if app is None:
        return []
    lines = []
    wanted = 0
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if window is None or not showing(window):
            continue
        lines.append("window\t%s\t%s" % (window.getRoleName(), window.name or ""))
        for node in objects_of(window, roles):
            selected = "selected" if node.getState().contains(pyatspi.STATE_SELECTED) else ""
            lines.append("object\t%s\t%s\t%s\t%s" % (node.getRoleName(), node.name or "", window.name or "",
                                                      selected))
            wanted += 1
    return lines if wanted else []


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
