#!/usr/bin/python3
"""Prints what a screen reader is told of the text typed into a running
program, through AT-SPI.

  text-changes.py PID [SECONDS]

Waits up to 60 seconds for the program on the accessibility bus, prints
"ready", then for SECONDS (30) prints one line per text change of one of
its objects ("insert|delete<TAB>role<TAB>text told"), and exits 0; 2 when
the program never showed on the bus."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application  # noqa: E402
from gi.repository import GLib


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    deadline = time.time() + 60
    while application(pid) is None:
        if time.time() > deadline:
            print("no process %d on the accessibility bus" % pid, flush=True)
            return 2
        time.sleep(0.5)

    def changed(event):
        try:
            if event.source is None or event.source.get_process_id() != pid:
                return
            kind = event.type.split(":")[-1]
            told = event.any_data if isinstance(event.any_data, str) else ""
            print("%s\t%s\t%s" % (kind, event.source.getRoleName(), told), flush=True)
        except Exception:  # an object that went away meanwhile
            pass

    pyatspi.Registry.registerEventListener(changed, "object:text-changed")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
