"""The walk in shards that run at once, each with a copy of the program on an
X server and window manager of its own (the first on the walk's display):
the program mostly waits for its windows and the walk for the program, so
shards share two cores well (Walk.share says which part each walks); their
reports are added up into one."""

import json
import os
import subprocess
import sys
import tempfile
import threading
import time

from .report import Report


def start_display(folder):
    """An Xvfb and openbox of the walk's own: (display, their processes)."""
    os.makedirs(os.path.join(folder, "config"), exist_ok=True)
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as said:
        while not number.endswith(b"\n"):
            chunk = said.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        server.terminate()
        raise RuntimeError("Xvfb gave no display")
    display = ":" + number.decode().strip()
    ready = os.path.join(folder, "wm-ready")
    environment = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=os.path.join(folder, "config"))
    manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + ready], env=environment,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while not os.path.exists(ready) and time.time() < deadline and manager.poll() is None:
        time.sleep(0.1)
    return display, [manager, server]


def start_bus(folder, display):
    """A session bus of the shard's own: the panel helper one shard's program
    starts registers its name there, which another shard's program must not
    take for its own. The accessibility bus it starts puts its socket in the
    runtime folder and its address on the display, both the shard's.
    Returns (address, runtime folder, its process)."""
    runtime = os.path.join(folder, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime)
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, env=environment)
    address = daemon.stdout.readline().strip()
    if not address:
        daemon.terminate()
        raise RuntimeError("dbus-daemon gave no address")
    return address, runtime, daemon


def stop(processes, seconds=70):
    for process in processes:
        if process.poll() is None:
            process.terminate()
    for process in processes:
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run(script, options, count):
    """Runs `count` shards of the walk and prints their report together;
    the exit status is 1 when one of them failed or found a failure."""
    report = Report()
    extras = []
    shards = []
    try:
        for index in range(count):
            environment = dict(os.environ)
            if index > 0:
                folder = tempfile.mkdtemp(prefix="display-", dir=options.work)
                display, processes = start_display(folder)
                extras.extend(processes)
                environment["DISPLAY"] = display
                address, runtime, bus = start_bus(folder, display)
                extras.append(bus)
                environment["DBUS_SESSION_BUS_ADDRESS"] = address
                environment["XDG_RUNTIME_DIR"] = runtime
            work = os.path.join(options.work, "shard-%d" % index)
            os.makedirs(work, exist_ok=True)
            summary = os.path.join(work, "summary.json")
            command = [sys.executable, script, "--program", options.program, "--fixture", options.fixture,
                       "--work", work, "--entries", options.entries, "--shard", str(index), "--of", str(count),
                       "--summary", summary]
            process = subprocess.Popen(command, env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       text=True, bufsize=1)
            shards.append((index, process, summary))

        def relay(index, process):
            for line in process.stdout:
                report.say("[%d] %s" % (index, line.rstrip("\n")))

        relays = [threading.Thread(target=relay, args=(index, process)) for index, process, _ in shards]
        for thread in relays:
            thread.start()
        for thread in relays:
            thread.join()
        status = 0
        for index, process, summary in shards:
            process.wait()
            if process.returncode not in (0, 1):
                report.fail("shard %d" % index, "the walk itself ended with status %d" % process.returncode)
            try:
                with open(summary) as data:
                    report.add(json.load(data))
            except (OSError, ValueError):
                report.fail("shard %d" % index, "the walk left no summary")
            status = max(status, process.returncode if process.returncode in (0, 1) else 1)
        return max(status, report.finish())
    finally:
        # Each shard stops its program when it is told to end.
        stop([process for _, process, _ in shards])
        stop(extras)
