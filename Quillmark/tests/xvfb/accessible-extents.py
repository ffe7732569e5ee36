#!/usr/bin/python3
"""Tells where a running program shows an object, as a screen reader's
mouse review finds it through AT-SPI.

  accessible-extents.py PID ROLE WORDS [SECONDS]

Waits up to SECONDS (20) for a showing object of role ROLE ("list item")
whose name contains WORDS, then prints its area on the screen
("extents<TAB>x<TAB>y<TAB>width<TAB>height") and exits 0; 2 when none
showed in time."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application, showing  # noqa: E402


def find(app, role, words):
    pending = [app.getChildAtIndex(i) for i in range(app.childCount)]
    while pending:
        node = pending.pop(0)
        if node is None or not showing(node):
            continue
        if node.getRoleName() == role and words in (node.name or ""):
            return node
        pending.extend(node.getChildAtIndex(i) for i in range(min(node.childCount, 400)))
    return None


def main():
    pid = int(sys.argv[1])
    role = sys.argv[2]
    words = sys.argv[3]
    deadline = time.time() + (float(sys.argv[4]) if len(sys.argv) > 4 else 20)
    while time.time() < deadline:
        try:
            app = application(pid)
            node = find(app, role, words) if app is not None else None
            if node is not None:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width > 0 and box.height > 0:
                    print("extents\t%d\t%d\t%d\t%d" % (box.x, box.y, box.width, box.height))
                    return 0
        except Exception:  # a tree that changed while it was read
            pass
        time.sleep(0.3)
    print("no %s with %r showed in process %d" % (role, words, pid))
    return 2


if __name__ == "__main__":
    sys.exit(main())
