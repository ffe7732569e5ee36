"""The walk's report: how many commands it tried in each window and with
each kind of entry, the questions it answered, the commands it could not
reach and why, and every failure with the road that led to it. Failures are
printed as they happen ("FAILED<TAB>road<TAB>what"), the counts at the end,
with the lines "commands that left the program busy: N", "commands with
focus faults: N" and "commands tried: N"."""

import collections
import sys
import time

UNSTAMPED = ("FAILED", "commands tried", "commands with focus faults", "tried with", "tried in")


class Report:
    def __init__(self):
        self.started = time.time()
        self.tried = collections.Counter()
        self.by_kind = collections.Counter()
        self.failures = []
        self.skipped = []
        self.questions = []
        self.notes = []
        self.total = 0
        self.durations = []
        self.busy = 0
        self.focus_faulty = 0
        self.focus_faults = []

    def say(self, text):
        # The lines the test reads stay as they are; the others say when.
        plain = not text or text.startswith(UNSTAMPED)
        print(text if plain else "%6.1f %s" % (time.time() - self.started, text), flush=True)

    def tried_command(self, area, kind, road):
        self.total += 1
        self.tried[area] += 1
        self.by_kind[kind or "no entry"] += 1
        self.say("tried\t%s\t%s" % (kind or "-", road))

    def timed(self, road, seconds):
        self.durations.append((seconds, road))

    def fail(self, road, what):
        key = (road, what)
        if key in self.failures:
            return
        self.failures.append(key)
        self.say("FAILED\t%s\t%s" % (road, what))

    def left_busy(self, road, spent):
        """The program did not come to rest after the road's command."""
        self.busy += 1
        self.fail(road, "the program stayed busy after it: %.2f s of CPU in its last 2 s, still after 3 s" % spent)

    def focus_fault(self, road, faults):
        """After the road's command the keys were not where a screen reader
        can follow them."""
        self.focus_faulty += 1
        self.focus_faults.append((road, "; ".join(faults)))
        self.say("focus\t%s\t%s" % (road, "; ".join(faults)))

    def skip(self, road, why):
        self.skipped.append((road, why))
        self.say("skipped\t%s\t%s" % (road, why))

    def question(self, road, title, words):
        self.questions.append((road, title))
        self.say("question\t%s\t%s — %s" % (road, title, words[:200]))

    def note(self, road, text):
        self.notes.append((road, text))
        self.say("note\t%s\t%s" % (road, text))

    def summary(self):
        return {"tried": dict(self.tried), "by_kind": dict(self.by_kind), "failures": self.failures,
                "skipped": self.skipped, "questions": len(self.questions), "total": self.total, "busy": self.busy,
                "focus": self.focus_faulty, "focus_faults": self.focus_faults,
                "durations": sorted(self.durations, reverse=True)[:10]}

    def add(self, summary):
        """A shard's counts, added to these."""
        self.tried.update(summary["tried"])
        self.by_kind.update(summary["by_kind"])
        self.failures.extend(tuple(failure) for failure in summary["failures"])
        self.skipped.extend(tuple(skip) for skip in summary["skipped"])
        self.questions.extend([("", "")] * summary["questions"])
        self.total += summary["total"]
        self.busy += summary.get("busy", 0)
        self.focus_faulty += summary.get("focus", 0)
        self.focus_faults.extend(tuple(fault) for fault in summary.get("focus_faults", []))
        self.durations.extend(tuple(item) for item in summary["durations"])

    def finish(self):
        self.say("")
        self.say("== the walk's counts")
        for area, count in sorted(self.tried.items()):
            self.say("tried in %s: %d" % (area, count))
        for kind, count in sorted(self.by_kind.items()):
            self.say("tried with the %s entry: %d" % (kind, count) if kind != "no entry"
                     else "tried with no entry selected: %d" % count)
        self.say("questions answered: %d" % len(self.questions))
        self.say("skipped: %d" % len(self.skipped))
        for road, why in self.skipped:
            self.say("  %s — %s" % (road, why))
        self.say("failures: %d" % len(self.failures))
        for road, what in self.failures:
            self.say("FAILED\t%s\t%s" % (road, what))
        self.say("the slowest commands (their aftermath):")
        for seconds, road in sorted(self.durations, reverse=True)[:10]:
            self.say("  %.1f s  %s" % (seconds, road))
        self.say("commands that left the program busy: %d" % self.busy)
        for road, faults in self.focus_faults:
            self.say("  focus: %s — %s" % (road, faults))
        self.say("commands with focus faults: %d" % self.focus_faulty)
        self.say("took %d s" % (time.time() - self.started))
        self.say("commands tried: %d" % self.total)
        sys.stdout.flush()
        return 1 if self.failures else 0
