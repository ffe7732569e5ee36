#!/usr/bin/python3
"""Tries every command a user can reach in the running program once and
reports what broke (commandwalk/walk.py says how).

  command-walk.py --program PATH --fixture HOME --work FOLDER --entries FILE [--shards N]

PATH is the program, HOME the home of the fixture (copied afresh for each
start), FOLDER the walk's own, FILE the fixture's entries, one a line
("kind<TAB>uuid<TAB>title<TAB>journal<TAB>trashed<TAB>day"). The session bus
is $DBUS_SESSION_BUS_ADDRESS, the display $DISPLAY. Prints a line per command
tried, "FAILED<TAB>road<TAB>what" per failure and "commands tried: N" at the
end; exits 1 when something failed, 0 otherwise. The walk runs as N shards
at once (6 unless said), each on an X server of its own but the first
(commandwalk/shards.py)."""

import argparse
import json
import os
import signal
import sys
import traceback

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from commandwalk import shards  # noqa: E402
from commandwalk.walk import Walk  # noqa: E402


def main():
    # Ended from outside (a time-out), the walk still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--entries", required=True)
    parser.add_argument("--shards", type=int, default=6)
    # One shard's part, as the walk starts its shards.
    parser.add_argument("--shard", type=int)
    parser.add_argument("--of", type=int, default=1)
    parser.add_argument("--summary")
    options = parser.parse_args()
    if options.shard is None:
        return shards.run(os.path.abspath(__file__), options, max(1, options.shards))
    walk = Walk(options.program, options.fixture, options.work, options.entries)
    try:
        status = walk.run(options.shard, options.of)
    except Exception:
        walk.report.fail("the walk itself", traceback.format_exc().replace("\n", " | "))
        status = walk.report.finish()
    finally:
        walk.program.stop()
    if options.summary:
        with open(options.summary, "w") as summary:
            json.dump(walk.report.summary(), summary)
    return status


if __name__ == "__main__":
    sys.exit(main())
