"""The program under the walk: started on a fresh copy of the fixture's home
with its tree published on the walk's bus, and what it says: its end (a
signal is a crash), the sanitizers' reports in its output, and the errors it
writes into its own log."""

import glob
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

SANITIZER_MARKERS = (
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "AddressSanitizer:DEADLYSIGNAL",
    "runtime error:",
    "SUMMARY: UndefinedBehaviorSanitizer",
    "SUMMARY: AddressSanitizer",
)

# "2027-01-02 11:19:54:869 [main            ] E <App>     text"
LOG_LINE = re.compile(r"^\S+ \S+ \[[^\]]*\] ([A-Z]) <[^>]*>\s*(.*)$")
ERROR_LEVELS = {"E", "F"}


class Program:
    def __init__(self, executable, fixture_home, work, stubs):
        self.executable = executable
        self.fixture_home = fixture_home
        self.work = work
        self.stubs = stubs
        self.runs = 0
        self.process = None
        self.home = None
        self.output_path = None
        self.output_read = 0
        self.log_read = {}
        # What the program declares of its commands, written by every run.
        self.command_table = os.path.join(work, "commands.tsv")

    # ---- the program's life ----

    def start(self, fresh=True):
        """Starts the program; on a fresh copy of the fixture unless `fresh`
        is false (the same home again, after a command that ended it)."""
        self.runs += 1
        if fresh or self.home is None:
            self.home = tempfile.mkdtemp(prefix="home-%d-" % self.runs, dir=self.work)
            shutil.copytree(self.fixture_home, self.home, symlinks=True, dirs_exist_ok=True)
            self.log_read = {}
        self.output_path = os.path.join(self.work, "program-%d.log" % self.runs)
        self.output_read = 0
        environment = dict(os.environ)
        environment.update({
            "QUILLMARK_HOME": self.home,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
            # Xvfb has no GPU: without this, the media framework converts
            # video frames through Mesa's software GL driver, which is
            # unloaded at exit with three blocks of its own still held, and
            # the leak checker, finding them in a module already gone, can
            # neither name nor pass over them. Frames are then converted on
            # the processor, through the same player code.
            "QT_XCB_GL_INTEGRATION": "none",
            # The desktop's settings (the panel helper's autostart entry) are
            # the run's own, not shared with the other shards' runs.
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            # Links and mail go to stand-ins that write down what they were given.
            "BROWSER": os.path.join(self.stubs, "browser"),
            "PATH": self.stubs + os.pathsep + environment.get("PATH", ""),
            "QUILLMARK_COMMAND_TABLE": self.command_table,
        })
        environment.pop("QUILLMARK_QUIT_AFTER_LAUNCH", None)
        # The walk answers Qt's own file panels; a platform theme named by
        # the session would bring the desktop's chooser instead.
        environment.pop("QT_QPA_PLATFORMTHEME", None)
        with open(self.output_path, "wb") as output:
            self.process = subprocess.Popen([self.executable], env=environment, stdout=output,
                                            stderr=subprocess.STDOUT, cwd=self.work)
        return self.process.pid

    @property
    def pid(self):
        return self.process.pid if self.process else None

    def running(self):
        return self.process is not None and self.process.poll() is None

    def end_description(self):
        """How the program ended, or None while it runs or when it ended well."""
        if self.process is None or self.process.poll() is None:
            return None
        code = self.process.returncode
        if code < 0:
            try:
                name = signal.Signals(-code).name
            except ValueError:
                name = "signal %d" % -code
            return "ended by %s" % name
        return "ended with status %d" % code if code != 0 else None

    def wait(self, seconds):
        try:
            self.process.wait(timeout=seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        """Ends the program as the desktop ends a session (it saves and quits
        on the signal); killed only when it does not. What it started on its
        home (the panel helper, a program it opened a file with) ends too."""
        if self.running():
            self.process.send_signal(signal.SIGTERM)
            if not self.wait(60):
                self.process.kill()
                self.process.wait()
        for pid in self.started_by_it():
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass

    def started_by_it(self):
        """Processes that run on this run's home (its environment names it),
        the walk's own left out."""
        if self.home is None:
            return []
        marker = ("QUILLMARK_HOME=%s" % self.home).encode()
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as environ:
                    if marker in environ.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                continue
        return found

    # ---- what it says ----

    def new_output(self):
        try:
            with open(self.output_path, "rb") as output:
                output.seek(self.output_read)
                text = output.read()
                self.output_read += len(text)
        except OSError:
            return ""
        return text.decode("utf-8", "replace")

    def sanitizer_reports(self, text):
        """The report blocks of the sanitizers in `text`, each cut to its
        first lines."""
        reports = []
        lines = text.splitlines()
        for index, line in enumerate(lines):
            if any(marker in line for marker in SANITIZER_MARKERS):
                reports.append(" | ".join(part.strip() for part in lines[index:index + 12] if part.strip()))
        return reports

    def log_files(self):
        return sorted(glob.glob(os.path.join(self.home, ".state", "*", "Logs", "Main", "*.log")))

    def new_log_errors(self):
        """Error lines the program wrote into its log since the last call."""
        errors = []
        for path in self.log_files():
            start = self.log_read.get(path, 0)
            try:
                with open(path, "rb") as log:
                    log.seek(start)
                    text = log.read()
            except OSError:
                continue
            # Only whole lines; a line being written is read next time.
            cut = text.rfind(b"\n") + 1
            self.log_read[path] = start + cut
            for line in text[:cut].decode("utf-8", "replace").splitlines():
                match = LOG_LINE.match(line)
                if match and match.group(1) in ERROR_LEVELS:
                    errors.append(match.group(2).strip())
        return errors

    def skip_log_so_far(self):
        self.new_log_errors()

    def store_path(self):
        found = glob.glob(os.path.join(self.home, "Group Containers", "*", "Data", "Documents", "Quillmark.sqlite"))
        return found[0] if found else None


def write_stubs(folder):
    """Stand-ins for the browser and the desktop's openers: each writes its
    arguments into opened.txt beside it and succeeds."""
    os.makedirs(folder, exist_ok=True)
    record = os.path.join(folder, "opened.txt")
    for name in ("browser", "xdg-open", "xdg-email"):
        path = os.path.join(folder, name)
        with open(path, "w") as stub:
            stub.write("#!/bin/sh\necho \"%s $*\" >> '%s'\nexit 0\n" % (name, record))
        os.chmod(path, 0o755)
    return record


def wait_until(condition, seconds, step=0.05):
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() >= deadline:
            return value
        time.sleep(step)
