#!/usr/bin/python3
"""Prints the rows of a running program's list as a screen reader reads
them, through AT-SPI.

  accessible-rows.py PID LIST [SECONDS]

Waits up to SECONDS (30) for a showing list or table named LIST in any of
the program's windows to have a named row, then prints one line per row
("row<TAB>name<TAB>description") and exits 0; 2 when no such list showed."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application, showing  # noqa: E402

LISTS = {pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE}


def find_list(app, name):
    pending = [app.getChildAtIndex(i) for i in range(app.childCount)]
    while pending:
        node = pending.pop()
        if node is None or not showing(node):
            continue
        if node.getRole() in LISTS and node.name == name:
            return node
        pending.extend(node.getChildAtIndex(i) for i in range(min(node.childCount, 400)))
    return None


def rows(node):
    found = []
    for index in range(min(node.childCount, 200)):
        child = node.getChildAtIndex(index)
        if child is not None and child.getRole() not in LISTS and (child.name or "").strip():
            found.append((child.name, child.description or ""))
    return found


def main():
    pid = int(sys.argv[1])
    name = sys.argv[2]
    deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 30)
    while time.time() < deadline:
        try:
            app = application(pid)
            node = find_list(app, name) if app is not None else None
            found = rows(node) if node is not None else []
        except Exception:  # a tree that changed while it was read
            found = []
        if found:
            for row_name, description in found:
                print("row\t%s\t%s" % (row_name, description))
            return 0
        time.sleep(0.5)
    print("no list named %r with rows in process %d" % (name, pid))
    return 2


if __name__ == "__main__":
    sys.exit(main())
