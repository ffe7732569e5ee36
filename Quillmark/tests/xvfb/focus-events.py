#!/usr/bin/python3
"""Prints what a screen reader is told about the focus of a running
program, through AT-SPI.

  focus-events.py PID [SECONDS] [descriptions] [names] [windows]

Waits up to 60 seconds for the program's first frame to show, prints
"ready", then for SECONDS (10) prints one line per object of the program
that takes the focus ("focus<TAB>role<TAB>name"), and exits 0; 2 when the
program's window never showed in the tree. With "descriptions", each new
description an object tells is a line too ("description<TAB>role<TAB>name
<TAB>description"); with "names", each new name of a window
or of a list's row ("name<TAB>role<TAB>name"); with "windows", each
window told as activated or deactivated ("activate<TAB>role<TAB>name",
"deactivate<TAB>role<TAB>name")."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application  # noqa: E402
from gi.repository import GLib


def shown_frame(app):
    for index in range(app.childCount):
        frame = app.getChildAtIndex(index)
        if frame is not None and frame.getRole() == pyatspi.ROLE_FRAME \
                and frame.getState().contains(pyatspi.STATE_SHOWING):
            return frame
    return None


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    deadline = time.time() + 60
    while time.time() < deadline:
        app = application(pid)
        if app is not None and shown_frame(app) is not None:
            break
        time.sleep(0.5)
    else:
        print("no window of process %d in the accessibility tree" % pid, flush=True)
        return 2

    def focused(event):
        try:
            if event.detail1 != 1 or event.source is None or event.source.get_process_id() != pid:
                return
            print("focus\t%s\t%s" % (event.source.getRoleName(), event.source.name or ""), flush=True)
        except Exception:  # an object that went away meanwhile
            pass

    def described(event):
        try:
            if event.source is None or event.source.get_process_id() != pid:
                return
            told = event.any_data if isinstance(event.any_data, str) else event.source.description
            print("description\t%s\t%s\t%s" % (event.source.getRoleName(), event.source.name or "", told or ""),
                  flush=True)
        except Exception:  # an object that went away meanwhile
            pass

    def renamed(event):
        try:
            if event.source is None or event.source.get_process_id() != pid \
                    or event.source.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG,
                                                      pyatspi.ROLE_LIST_ITEM):
                return
            told = event.any_data if isinstance(event.any_data, str) else event.source.name
            print("name\t%s\t%s" % (event.source.getRoleName(), told or ""), flush=True)
        except Exception:  # an object that went away meanwhile
            pass

    def windowed(event):
        try:
            if event.source is None or event.source.get_process_id() != pid:
                return
            print("%s\t%s\t%s" % (str(event.type).split(":")[1], event.source.getRoleName(), event.source.name or ""),
                  flush=True)
        except Exception:  # an object that went away meanwhile
            pass

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    if "windows" in sys.argv[3:]:
        pyatspi.Registry.registerEventListener(windowed, "window:activate", "window:deactivate")
    if "names" in sys.argv[3:]:
        pyatspi.Registry.registerEventListener(renamed, "object:property-change:accessible-name")
    if "descriptions" in sys.argv[3:]:
        pyatspi.Registry.registerEventListener(described, "object:property-change:accessible-description")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
