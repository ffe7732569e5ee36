"""Whether the program comes to rest after a command: its CPU time (user
and system, from /proc) read every quarter second until some 2 s since the
command cost it at most 0.2 s, waited for at most 3 s. A program still busy
then (a timer that never stops, a loop of repaints) fails the command.

The 3 s are the program's own: time one of its threads spent ready to run
but waiting for a core (a loaded machine) is added to them, up to 30 s, so
work that ends promptly where it gets a core is not taken for a busy
program. The limit on CPU in 2 s stays as it is, so a loop still fails."""

import os
import time

WINDOW_SECONDS = 2.0
BUSY_SECONDS = 0.2
WAIT_SECONDS = 3.0
SAMPLE_SECONDS = 0.25
MOST_WAITED_FOR_A_CORE = 30.0
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The process's user and system CPU time so far; None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            text = stat.read()
    except OSError:
        return None
    # The name in parentheses may hold spaces; the fields follow its end.
    fields = text[text.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def waits_for_a_core(pid):
    """Each thread's time so far ready to run but without a core, in
    seconds, by thread id (/proc/PID/task/TID/schedstat); empty once the
    process is gone or where the kernel keeps no such count."""
    waits = {}
    try:
        threads = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return waits
    for thread in threads:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, thread)) as stat:
                waits[thread] = int(stat.read().split()[1]) / 1e9
        except (OSError, IndexError, ValueError):
            continue
    return waits


def settled(samples):
    """The CPU the program spent in the last 2 s or more of `samples`
    ((time, CPU seconds) in order), when it is at most 0.2 s; else None."""
    if not samples:
        return None
    now, cpu_now = samples[-1]
    # The latest sample 2 s back or more: a window at least that long.
    for when, cpu in reversed(samples[:-1]):
        if now - when >= WINDOW_SECONDS - 1e-9:
            spent = cpu_now - cpu
            return spent if spent <= BUSY_SECONDS else None
    return None


class Watch:
    """Samples one process's CPU time; `since` marks a command's end, and
    `rests` waits for the rest after it."""

    def __init__(self, pid, read=cpu_seconds, clock=time.monotonic, sleep=time.sleep, waits=waits_for_a_core):
        self.pid = pid
        self.read = read
        self.clock = clock
        self.sleep = sleep
        self.waits = waits
        self.samples = []
        self.waits_before = {}

    def waited_for_a_core(self):
        """The longest time one thread has waited for a core since the
        command, at most MOST_WAITED_FOR_A_CORE."""
        now = self.waits(self.pid)
        waited = max((total - self.waits_before.get(thread, 0.0) for thread, total in now.items()), default=0.0)
        return min(max(waited, 0.0), MOST_WAITED_FOR_A_CORE)

    def sample(self):
        cpu = self.read(self.pid)
        if cpu is not None:
            self.samples.append((self.clock(), cpu))
        return cpu is not None

    def since(self):
        """The command is done: the window starts here."""
        self.samples = []
        self.waits_before = self.waits(self.pid)
        self.sample()

    def rests(self):
        """(True, CPU spent in the window) once the program rests, (False,
        what it spent in its last 2 s) when it is still busy after 3 s;
        (True, None) when it is gone (its end is judged elsewhere)."""
        started = self.clock()
        while True:
            if not self.sample():
                return True, None
            spent = settled(self.samples)
            if spent is not None:
                return True, spent
            if self.clock() >= started + WAIT_SECONDS + self.waited_for_a_core():
                return False, self.last_window()
            self.sleep(SAMPLE_SECONDS)

    def last_window(self):
        now, cpu_now = self.samples[-1]
        earlier = [cpu for when, cpu in self.samples if now - when >= WINDOW_SECONDS - 1e-9]
        return cpu_now - (earlier[-1] if earlier else self.samples[0][1])
