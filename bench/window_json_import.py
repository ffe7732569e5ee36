#!/usr/bin/env python3
# The program's window importing a JSON export archive, as a user does it:
# the program starts on an empty home, File > Import > JSON Zip File… is
# chosen with the keyboard, the archive's path is typed into the open panel,
# and from then on the program's resident memory is sampled every 0.5 s until
# the import is done ("Done importing" in its log file) and the program has used
# no processor time for three seconds (the index caught up). Prints, per run,
# the peak, the seconds to the end of the import and to idle, and the entries
# in the store; then the medians. The archive's entries are of a diary's
# length (about 1.4 KB of prose each). Run on an X server of its own:
#
#   QM_IMPORT_BENCH_WRITE_ARCHIVE=/tmp/100k.zip QM_IMPORT_BENCH_ENTRIES=100000 build-bench/bin/import_bench
#   scripts/xvfb-run.sh python3 bench/window_json_import.py build-bench /tmp/100k.zip [runs]
#
# QM_WINDOW_IMPORT_SAMPLES=FILE appends every sample of each run (seconds; resident, anonymous, file and
# shared MiB);
# QM_WINDOW_IMPORT_WRAPPER="heaptrack -o FILE" starts the program through a profiler;
# QM_WINDOW_IMPORT_KEEP_LOG=FILE keeps the program's logs of the last run (its terminal's and its files).

import os
import plistlib
import shlex
import signal
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLE_SECONDS = 0.5
QUIET_SECONDS = 3.0


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=60).stdout.split()


def resident_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def resident_parts(pid):
    """RssAnon, RssFile and RssShmem in MiB: what the samples file shows beside the total."""
    parts = {}
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(("RssAnon:", "RssFile:", "RssShmem:")):
                    parts[line.split(":")[0]] = int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return " ".join(f"{parts.get(key, 0):.1f}" for key in ("RssAnon", "RssFile", "RssShmem"))


def processor_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError):
        return -1


def program_pid(started, name="Quillmark"):
    """The program's own process: `started` itself or, under a wrapper, its descendant."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    text = stat.read()
                parents[int(entry)] = (int(text.rsplit(")", 1)[1].split()[1]), text.split("(", 1)[1].rsplit(")", 1)[0])
            except (OSError, IndexError, ValueError):
                pass
    for pid, (_, command) in parents.items():
        ancestor = pid
        while ancestor in parents and ancestor != started:
            ancestor = parents[ancestor][0]
        if ancestor == started and command == name:
            return pid
    return None


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"window_json_import: {what} did not come within {seconds} s")


def settle(pid, seconds):
    """Waits until the process used no processor time for `seconds`."""
    ticks, since = processor_ticks(pid), time.monotonic()
    while time.monotonic() - since < seconds:
        time.sleep(0.1)
        now = processor_ticks(pid)
        if now != ticks:
            ticks, since = now, time.monotonic()


def store_entries(home):
    for root, _, files in os.walk(home):
        if "Quillmark.sqlite" in files:
            out = subprocess.run(["sqlite3", os.path.join(root, "Quillmark.sqlite"), "SELECT count(*) FROM ZENTRY"],
                                 capture_output=True, text=True)
            return int(out.stdout.strip() or -1)
    return -1


def answer_helper_offer(home):
    """The one-time offer to run the panel helper, answered "No" as after any first launch."""
    folder = os.path.join(home, "Preferences")
    os.makedirs(folder)
    with open(os.path.join(folder, "QMTEAMID.quillmarkapp2.plist"), "wb") as suite:
        plistlib.dump({"QMHaveAskedToStartAgentAtLogin": True, "QMStartAgentAtLogin": False}, suite,
                      fmt=plistlib.FMT_BINARY)


def logged(home, text):
    """Whether a log file the program writes under its home holds `text`."""
    for root, _, files in os.walk(home):
        for name in files:
            if name.endswith(".log") and name != "stderr.log":
                with open(os.path.join(root, name), errors="replace") as log:
                    if text in log.read():
                        return True
    return False


def log_files(home):
    return [os.path.join(root, name) for root, _, files in os.walk(home) for name in files
            if name.endswith(".log") and name != "stderr.log"]


def one_run(build, archive, samples_file):
    home = tempfile.mkdtemp(prefix="window-json-import-")
    answer_helper_offer(home)
    log_path = os.path.join(home, "stderr.log")
    environment = dict(os.environ, QUILLMARK_HOME=home, QT_QPA_PLATFORM="xcb")
    with open(log_path, "w") as log:
        wrapper = shlex.split(os.environ.get("QM_WINDOW_IMPORT_WRAPPER", ""))
        # Logging as a user has it: the log file at info level, verbose lines left out.
        program = subprocess.Popen([*wrapper, os.path.join(build, "bin", "Quillmark")],
                                   env=environment, stdout=subprocess.DEVNULL, stderr=log)
    pid = None
    try:
        pid = wait_for(lambda: program_pid(program.pid), 60, "the program's process")
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--pid", str(pid)), 60, "the window")[-1]
        settle(pid, 1.0)
        before = resident_mib(pid)
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.3)
        # File, down to Import (the five entry and journal items above it), its first item.
        xdotool("key", "--delay", "120", "alt+f", *(["Down"] * 5), "Right", "Return")
        panel = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", "Import JSON Zip Export"), 20,
                         "the open panel")[-1]
        xdotool("windowactivate", "--sync", panel)
        time.sleep(0.3)
        xdotool("type", "--delay", "5", archive)
        xdotool("key", "Return")
        start = time.monotonic()
        peak, imported, ticks, last_busy = before, None, processor_ticks(pid), start
        samples = []
        while True:
            time.sleep(SAMPLE_SECONDS)
            now = time.monotonic() - start
            rss = resident_mib(pid)
            samples.append((now, rss, resident_parts(pid)))
            peak = max(peak, rss)
            current = processor_ticks(pid)
            if current != ticks:
                ticks, last_busy = current, now
            if imported is None and logged(home, "Done importing"):
                imported = now
            elif now - last_busy >= QUIET_SECONDS:
                break
            if program.poll() is not None:
                raise SystemExit("window_json_import: the program ended during the import")
            if now > 900:
                raise SystemExit("window_json_import: no end after 900 s")
        if samples_file:
            with open(samples_file, "a") as out:
                out.write(f"# run: before {before:.0f} MiB; seconds, resident, anonymous, file, shared (MiB)\n")
                out.writelines(f"{t:.1f} {r:.1f} {parts}\n" for t, r, parts in samples)
        return {"before": before, "peak": peak, "imported": imported, "idle": last_busy}
    finally:
        # Under a wrapper the program ends first, so the wrapper writes its report.
        if pid:
            os.kill(pid, signal.SIGTERM)
        else:
            program.terminate()
        try:
            program.wait(300)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        entries = store_entries(home)
        if os.environ.get("QM_WINDOW_IMPORT_KEEP_LOG"):
            with open(os.environ["QM_WINDOW_IMPORT_KEEP_LOG"], "w") as kept:
                for path in [log_path, *log_files(home)]:
                    with open(path, errors="replace") as log:
                        kept.write(log.read())
        shutil.rmtree(home, ignore_errors=True)
        print(f"  store: {entries} entries", flush=True)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__ or "usage: window_json_import.py BUILD ARCHIVE [RUNS]")
    build, archive = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = []
    for number in range(runs):
        result = one_run(build, archive, os.environ.get("QM_WINDOW_IMPORT_SAMPLES"))
        results.append(result)
        print(f"run {number + 1}: before {result['before']:.0f} MiB, peak {result['peak']:.0f} MiB, "
              f"\"Journal Imported\" after {result['imported']:.1f} s, idle after {result['idle']:.1f} s", flush=True)
    print(f"median of {runs}: peak {statistics.median(r['peak'] for r in results):.0f} MiB, "
          f"imported {statistics.median(r['imported'] for r in results):.1f} s, "
          f"idle {statistics.median(r['idle'] for r in results):.1f} s")


if __name__ == "__main__":
    main()
