"""The walk: every command found in the program tried once from the journal
window at rest, first with no entry selected, then with each kind of entry
selected in turn (its row's, its editor's and its media's context menus, the
controls and main-menu items that only an entry makes available), and what
each command opens walked in turn. After each command the program must still
run, answer within five seconds, have said nothing through the sanitizers or
its log's errors, have come to rest (its CPU idle) within seconds, and have
left the fixture's bodies as they were unless the program declares that the
command edits one. A second pass over a fresh copy of the fixture answers
the questions met in the first with their default buttons."""

import collections
import json
import os
import re
import time

import pyatspi

from . import cpu, focus, menus, screen, store, targets, tree
from .aftermath import Answerer, Files, Opened
from .declared import Declarations
from .program import Program, write_stubs
from .report import Report
from .roads import (Cell, ContextMenu, Control, MenuItem, Road, StepFailed, TargetMissing, Title, Typing,
                    control_steps, wait)

MAX_STEPS = 6
# Errors the program logs by design for what the fixture holds, each with
# why; the walk notes them instead of failing.
EXPECTED_LOG_ERRORS = [
    (re.compile(r"^Error decoding rich text JSON"), "the fixture's damaged document, read and shown from its markdown"),
    (re.compile(r"^Can't get (video|audio) device"), "this machine has no camera or microphone"),
    (re.compile(r"^Can't load entry due to QMEditorRichTextSerialization returning nil"),
     "the fixture's damaged document, shown from its markdown and not editable"),
    (re.compile(r"^A non groupable type ended up in the embedded URL array"),
     "logged at error level by design when a moved or copied entry's embeds are checked against its attachments"),
    (re.compile(r"^Error pulling suggested templates: The content service is not configured"),
     "no content service answers here"),
    (re.compile(r"^Error fetching daily prompt: The content service is not configured"),
     "no content service answers here; the day's prompt is asked for again when the day changes"),
    (re.compile(r"^Can't .* for entry \(\w+\): its stored rich text JSON does not decode; the body is left"),
     "the fixture's damaged document, kept as it is when a command would rewrite it"),
    (re.compile(r"^Unable to fetch weather because we are missing a creation date or a location"),
     "a weather lookup for an entry without a place is refused with an error line by design"),
]


def expected_log_error(line):
    for pattern, why in EXPECTED_LOG_ERRORS:
        if pattern.search(line):
            return why
    return None


def area_name(title):
    """A window's title as the report counts it: numbers (an entry window's
    date and time) left out."""
    return re.sub(r"\d+", "#", title).replace("\u202f", " ")


def menu_signature(items):
    """What makes a menu the same as another: its items, those that count
    something (the entry menu's words and characters) left out."""
    return tuple(item.name for item in items if not re.search(r"\d", item.name))


class Entry:
    def __init__(self, line):
        fields = line.rstrip("\n").split("\t")
        self.kind, self.uuid, self.title, self.journal, trashed, self.day = fields[:6]
        # Its rows name it by its day (each entry has a day of its own).
        self.row_key = self.day
        self.trashed = trashed == "1"

    @property
    def sidebar(self):
        return "Trash" if self.trashed else self.journal


class Walk:
    def __init__(self, program, fixture, work, entries_path):
        self.work = work
        self.report = Report()
        self.stub_record = write_stubs(os.path.join(work, "stubs"))
        self.program = Program(program, fixture, work, os.path.join(work, "stubs"))
        self.declared = Declarations(self.program.command_table)
        self.files = Files(os.path.join(work, "files"), os.path.join(fixture, "fixture-media"))
        self.answerer = Answerer(self)
        with open(entries_path) as lines:
            self.entries = [Entry(line) for line in lines if line.strip()]
        self.mode = "escape"
        self.tried = set()
        self.questioned = {}
        self.destructive = set()
        self.walked_windows = set()
        self.app = None
        self.focus = None
        self.echoes = None
        self.focus_since = 0
        self.journal = None
        self.journal_window = None
        self.cache = {}
        self.baseline = {}
        self.unchecked = []
        self.checked_last = []
        self.queue = collections.deque()
        self.current_kind = None
        self.global_controls = set()
        self.global_menu = set()
        self.known_window_nodes = []
        self.expected_notes = set()
        self.control_cache = {}
        self.lost_prefixes = set()
        self.pending_errors = []
        self.walked_signatures = set()
        self.last_context = None
        # Windows and popovers the steps of the last road opened, kept open
        # for the next road that starts the same way: (labels, node, X
        # windows then).
        self.open_prefixes = []
        self.run_why = None
        self.cpu = None

    # ---- the program ----

    def launch(self, fresh=True, why="the walk's start"):
        self.report.say("start\t%s" % why)
        if self.focus is not None:
            self.focus.close()
            self.focus = None
        if self.echoes is not None:
            self.echoes.close()
            self.echoes = None
        if self.program.running():
            self.program.stop()
        if self.program.process is not None:
            self.finish_run()
        pid = self.program.start(fresh)
        self.run_why = why
        self.app = tree.application(pid, 90)
        if self.app is None:
            self.report.fail("start of the program", "the program never showed in the accessibility tree")
            return False
        self.focus = tree.FocusWatch(pid)
        self.echoes = focus.PasswordEchoes(pid)
        self.cpu = cpu.Watch(pid)
        self.cache = {}
        self.control_cache = {}
        self.open_prefixes = []
        frame = wait(lambda: self.find_journal(), 90, step=0.3)
        if frame is None:
            self.report.fail("start of the program", "no journal window showed")
            return False
        self.journal = frame
        self.journal_window = wait(lambda: self.x_window_of(frame), 20, step=0.2)
        if self.journal_window:
            screen.place(self.journal_window, 0, 0, 1280, 770)
        self.focus.pump(1.0)
        uuids = {entry.uuid for entry in self.entries}
        self.baseline = store.bodies(self.program.store_path(), uuids) or {}
        self.unchecked = []
        self.checked_last = []
        for error in self.program.new_log_errors():
            why = expected_log_error(error)
            if why:
                self.expected_notes.add((error[:80], why))
            else:
                self.report.fail("start of the program", "the log says: %s" % error)
        return True

    def find_journal(self):
        for node in tree.windows(self.app):
            if tree.role(node) == pyatspi.ROLE_FRAME and menus.menu_bar(node) is not None:
                return node
        return None

    def x_window_of(self, node):
        title = tree.name(node)
        for window in screen.windows(self.program.pid):
            if screen.window_name(window) == title:
                geometry = screen.geometry(window)
                if geometry and geometry[2] > 400:
                    return window
        return None

    def finish_run(self):
        """A run's end: the sanitizers' last words (leaks at exit), the
        store's integrity."""
        self.check_program_log_at_end()
        text = self.program.new_output()
        for report in self.program.sanitizer_reports(text):
            self.report.fail(self.run_label(), "sanitizer: " + report)
        path = self.program.store_path()
        if path:
            found = store.integrity(path)
            if found != "ok":
                self.report.fail(self.run_label(), "the store fails its integrity check: %s" % found)

    def run_label(self):
        """The road to what a run's end finds: the run and what it was for."""
        return "end of the program's run %d (started for %s)" % (self.program.runs, self.run_why or "the walk")

    def check_program_log_at_end(self):
        for error in self.program.new_log_errors():
            if not expected_log_error(error):
                self.pending_errors.append((self.run_label(), error))
        self.settle_errors(False)

    def check_program(self, road):
        """Whether the program still runs and answers; a crash, a sanitizer
        report, an event loop that does not answer or an error in the log
        fails the road."""
        label = road.label if isinstance(road, Road) else road
        text = self.program.new_output()
        for report in self.program.sanitizer_reports(text):
            self.fail(label, "sanitizer: " + report)
        if not self.program.running():
            how = self.program.end_description()
            if how:
                self.fail(label, "the program " + how)
            else:
                self.report.note(label, "the program quit")
            return False
        try:
            tree.ping(self.app)
        except tree.Blocked:
            self.fail(label, "the program did not answer for %d s (its event loop is blocked)" % tree.ANSWER_SECONDS)
            self.program.process.kill()
            self.program.process.wait()
            return False
        for error in self.program.new_log_errors():
            why = expected_log_error(error)
            if why:
                self.expected_notes.add((error[:80], why))
            else:
                self.pending_errors.append((label, error))
        return True

    def check_rest(self, road):
        """The program comes to rest after the road's command (or the step
        named by `road`), else the road fails."""
        if self.cpu is None or not self.program.running():
            return
        rests, spent = self.cpu.rests()
        if not rests:
            self.report.left_busy(road.label if isinstance(road, Road) else road, spent)

    def settle_errors(self, told):
        """Errors the log got during a command: handled when the command
        told the user (a question came), else a failure."""
        for label, error in self.pending_errors:
            if told:
                self.report.note(label, "the log says (and the user was told): %s" % error)
            else:
                self.fail(label, "the log says (and the user was not told): %s" % error)
        self.pending_errors = []

    def fail(self, road, what):
        self.report.fail(road.label if isinstance(road, Road) else road, what)

    # ---- finding things in the journal window ----

    def cached(self, key, finder):
        node = self.cache.get(key)
        if node is not None and tree.showing(node):
            return node
        node = finder()
        self.cache[key] = node
        return node

    def menu_bar(self):
        return self.cached("menu bar", lambda: menus.menu_bar(self.journal))

    def list_column(self):
        """The column between the sidebar and the entry: the timeline or the
        pane shown instead of it."""
        def column():
            split = targets.find(self.journal, lambda n: tree.role(n) == pyatspi.ROLE_SPLIT_PANE, limit=40)
            if split is None:
                return None
            sidebar = targets.named_list(split, "Journals")
            left = (tree.extents(sidebar) or (0, 0, 0, 0))
            columns = [c for c in tree.children(split) if tree.extents(c) and tree.role(c) != pyatspi.ROLE_UNKNOWN]
            columns = [c for c in columns if tree.extents(c)[0] > left[0] + left[2] - 10]
            columns.sort(key=lambda c: tree.extents(c)[0])
            return columns[0] if columns else None
        return self.cached("list column", column)

    def toolbar_box(self, name):
        def finder():
            return targets.find(self.journal, lambda n: tree.role(n) == pyatspi.ROLE_CHECK_BOX
                                and tree.name(n) == name, limit=400)
        return self.cached("toolbar " + name, finder)

    def window_named(self, title):
        for node in tree.windows(self.app):
            if tree.name(node) == title:
                return node
        return None

    def wait_for_new_window(self, before_x, seconds=4):
        """The accessible window of an X window that came after `before_x`."""
        def found():
            fresh = [w for w in screen.windows(self.program.pid) if w not in before_x]
            if not fresh:
                return None
            titles = [screen.window_name(w) for w in fresh]
            for node in tree.windows(self.app):
                if tree.name(node) in titles and not any(node == known for known in self.known_window_nodes):
                    return node
            return None
        return wait(found, seconds, step=0.08)

    def menu_after(self, before):
        appeared = menus.popup_windows_after(self.program.pid, before, 4)
        if not appeared:
            return None
        return self.answerer.menu_in(appeared[-1])

    def entry_of(self, kind):
        for entry in self.entries:
            if entry.kind == kind:
                return entry
        return None

    # ---- the window at rest ----

    def extra_windows(self):
        return [w for w in screen.windows(self.program.pid) if w != self.journal_window]

    def close_extras(self, road_label):
        for _ in range(8):
            extra = self.extra_windows()
            if not extra:
                return True
            window = extra[-1]
            title = screen.window_name(window)
            node = self.window_named(title) if title else None
            screen.activate(window)
            screen.keys("Escape")
            if wait(lambda: window not in screen.windows(self.program.pid), 0.6):
                continue
            if node is not None and tree.role(node) in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG):
                screen.keys("alt+F4")
                if wait(lambda: window not in screen.windows(self.program.pid), 1.5):
                    continue
                # Closing may ask (discard the changes?); the answer closes it.
                self.answerer.after(road_label, [w for w in screen.windows(self.program.pid)])
            if not self.check_program(road_label):
                return False
        return not self.extra_windows()

    def journal_button(self, name, limit=400):
        def finder():
            return targets.find(self.journal, lambda n: tree.role(n) == pyatspi.ROLE_PUSH_BUTTON
                                and tree.name(n) == name, limit=limit)
        node = self.cache.get("button " + name)
        if node is not None and tree.name(node) == name:
            return node
        node = finder()
        if node is not None:
            self.cache["button " + name] = node
        return node

    def rest(self, kind):
        """The journal window alone, active, its sidebar and timeline showing
        the journal of the kind's entry with that entry selected (none
        without a kind); False when that cannot be had."""
        if self.program.running() and self.journal is not None and not self.close_extras(
                "returning to the journal window"):
            if not self.launch(fresh=True, why="a window would not close"):
                return False
        if not self.program.running() or self.journal is None or not tree.showing(self.journal):
            if not self.launch(fresh=True, why="the program or its journal window had ended"):
                return False
        screen.activate(self.journal_window)
        sidebar = self.cached("sidebar", lambda: targets.named_list(self.journal, "Journals"))
        timeline = self.toolbar_box("Timeline")
        if sidebar is None or timeline is None:
            # A command hid them (the sidebar, the toolbar): a fresh start.
            if not self.launch(fresh=True, why="the sidebar or the toolbar was hidden"):
                return False
            sidebar = self.cached("sidebar", lambda: targets.named_list(self.journal, "Journals"))
            timeline = self.toolbar_box("Timeline")
            if sidebar is None or timeline is None:
                return False
        if not tree.has_state(timeline, pyatspi.STATE_CHECKED):
            point = tree.centre(timeline)
            if point:
                screen.click(*point)
                wait(lambda: tree.has_state(timeline, pyatspi.STATE_CHECKED), 3)
            self.cache.pop("list column", None)
        entry = self.entry_of(kind) if kind else None
        wanted = entry.sidebar if entry else "Journal"
        if tree.name(self.journal) != wanted:
            row = targets.SidebarRow(wanted)
            point = row.locate(self)
            if point is None:
                return False
            screen.click(*point)
            if not wait(lambda: tree.name(self.journal) == wanted, 4):
                return False
            self.cache.pop("list column", None)
        done = self.cache.get("button Done")
        if done is not None and tree.name(done) == "Done" and tree.extents(done):
            screen.click(*tree.centre(done))
            self.focus.pump(0.3)
        if entry is None:
            # The toolbar comes early in the tree.
            close = self.journal_button("Close Entry", limit=120)
            if close is not None and tree.extents(close) and tree.enabled(close):
                screen.click(*tree.centre(close))
                wait(lambda: not tree.extents(close), 3)
            return True
        row = targets.EntryRow(entry)
        node = row.node(self)
        if node is None:
            return False
        if not tree.has_state(node, pyatspi.STATE_SELECTED):
            point = row.point(node)
            if point is None:
                return False
            screen.click(*point)
            wait(lambda: tree.has_state(node, pyatspi.STATE_SELECTED), 3)
        if entry.trashed:
            return True
        # The entry's header button says Edit while the entry is read.
        edit = self.journal_button("Edit")
        if edit is None:
            done = self.journal_button("Done")
            if done is not None and tree.extents(done):
                screen.click(*tree.centre(done))
                self.focus.pump(0.3)
        return targets.entry_text(self) is not None

    # ---- trying a road ----

    def attempt(self, road):
        """Tries the road's command once; returns what it opened."""
        if road.key() in self.tried or len(road.steps) > MAX_STEPS:
            return []
        self.tried.add(road.key())
        for count in range(1, len(road.steps)):
            if (road.kind, tuple(step.label for step in road.steps[:count])) in self.lost_prefixes:
                self.report.skip(road.label, "the way to it (%s) led elsewhere before"
                                 % " ▸ ".join(step.label for step in road.steps[:count]))
                return []
        counted = False
        for trial in range(2):
            reused, context = self.reuse_prefix(road) if trial == 0 else (0, None)
            if not reused:
                self.open_prefixes = []
                if not self.rest(road.kind):
                    if trial == 0 and self.launch(fresh=True, why="the window could not be brought to rest"):
                        continue
                    self.report.skip(road.label, "the journal window could not be brought to rest for it")
                    return []
            self.focus.pump()
            try:
                for position in range(reused, len(road.steps) - 1):
                    step = road.steps[position]
                    self.known_window_nodes = tree.windows(self.app)
                    try:
                        context = step.perform(self, context)
                    except StepFailed as failed:
                        failed.at = position
                        raise
                    if not self.check_program(road):
                        return []
                    if isinstance(step.expect, tuple) or step.expect == "same":
                        labels = tuple(s.label for s in road.steps[:position + 1])
                        self.open_prefixes.append((labels, context if context is not None else self.journal,
                                                   set(screen.windows(self.program.pid))))
                # What shows before the command is not what it opened.
                before = screen.windows(self.program.pid)
                self.last_context = context
                self.known_window_nodes = tree.windows(self.app)
                if not counted:
                    self.report.tried_command(road.area, road.kind, road.label)
                    counted = True
                self.focus_since = self.focus.mark()
                context = road.steps[-1].perform(self, context)
                self.cpu.since()
            except StepFailed as failed:
                if trial == 0 and len(road.steps) > 1:
                    # A window or menu left half open by the step: once
                    # more from rest.
                    continue
                if failed.at is not None and failed.at < len(road.steps) - 1:
                    # The roads that share the failed way are not tried again.
                    self.lost_prefixes.add((road.kind, tuple(step.label for step in road.steps[:failed.at + 1])))
                self.report.skip(road.label, str(failed))
                return []
            except tree.Blocked:
                self.fail(road, "the program did not answer for %d s (its event loop is blocked)"
                          % tree.ANSWER_SECONDS)
                self.program.process.kill()
                self.program.process.wait()
                return []
            started = time.time()
            opened = self.aftermath(road, before, context)
            self.report.timed(road.label, time.time() - started)
            self.check_rest(road)
            return opened
        return []

    def reuse_prefix(self, road):
        """(steps already done, their window) when the last road's first
        steps opened the window this road starts in and it still shows;
        what the last command opened on top is closed first."""
        if road.kind != self.current_kind or not self.program.running():
            return 0, None
        labels = [s.label for s in road.steps]
        for kept_labels, node, windows in reversed(self.open_prefixes):
            count = len(kept_labels)
            if count >= len(labels) or tuple(labels[:count]) != kept_labels:
                continue
            for _ in range(4):
                extra = [w for w in screen.windows(self.program.pid) if w not in windows]
                if not extra:
                    break
                screen.activate(extra[-1])
                screen.keys("Escape")
                wait(lambda: extra[-1] not in screen.windows(self.program.pid), 0.8)
            now = set(screen.windows(self.program.pid))
            if now <= windows and node is not None and tree.showing(node):
                return count, (None if node == self.journal else node)
            break
        return 0, None

    def aftermath(self, road, before, context):
        questions_before = len(self.report.questions)
        if not self.check_program(road):
            self.settle_errors(False)
            self.learn_destructive(road)
            return []
        opened = self.answerer.after(road, before)
        if context is not None and road.steps[-1].expect is not None:
            opened = [o for o in opened if o.node != context]
            kind = "menu" if road.steps[-1].expect == "menu" else "window"
            opened.insert(0, Opened(kind, tree.name(context), context, None))
        told = len(self.report.questions) > questions_before
        if told and self.mode == "escape":
            # Each question is answered with its default button once, on the
            # first road that brought it.
            for _, title in self.report.questions[questions_before:]:
                self.questioned.setdefault(area_name(title), road)
        self.check_program(road)
        self.settle_errors(told)
        self.check_focus(road)
        self.check_bodies(road)
        if not self.program.running() or self.journal is None or not tree.showing(self.journal):
            self.learn_destructive(road)
        return opened

    def check_focus(self, road):
        """Who has the keys once the command is done; faults are counted."""
        if not self.program.running() or self.focus is None:
            return
        found = focus.look(self.focus, self.focus_since, self.echoes, self.app)
        if found:
            self.report.focus_fault(road.label, found)

    def learn_destructive(self, road):
        self.destructive.add(road.label)

    def check_bodies(self, road):
        """Bodies that changed since the last check, each charged to the
        commands tried since then."""
        path = self.program.store_path()
        if not path:
            return
        self.unchecked.append(road)
        now = store.bodies(path, set(self.baseline))
        if now is None:
            return
        for uuid, before in list(self.baseline.items()):
            after = now.get(uuid)
            if after is None:
                continue
            what = store.difference(before, after)
            if what is None:
                continue
            entry = next(e for e in self.entries if e.uuid == uuid)
            roads = [r.label for r in self.unchecked]
            # An edit the program saves a moment later (after a question is
            # answered, on its save timer) lands after its own command's
            # look: the commands of the look before may have made it too.
            editing = [r for r in self.checked_last + self.unchecked
                       if r.kind == entry.kind and self.declared.edits(r)]
            document = after[0]
            if entry.kind == "unreadable":
                self.fail(road, "the damaged document of the unreadable entry was replaced (%s; commands since "
                          "the last look: %s)" % (what, "; ".join(roads)))
            elif not editing:
                self.fail(road, "the body of the %s entry changed under commands that do not edit it (%s): %s"
                          % (entry.kind, what, "; ".join(roads)))
            elif document is not None and (isinstance(document, bytes) or not self.parses(document)):
                self.fail(road, "the %s entry's new document is not readable JSON" % entry.kind)
            self.baseline[uuid] = after
        self.checked_last = self.unchecked
        self.unchecked = []

    @staticmethod
    def parses(document):
        try:
            json.loads(document)
            return True
        except ValueError:
            return False

    # ---- finding roads ----

    def walk_queue(self):
        while self.queue:
            road = self.queue.popleft()
            opened = self.attempt(road)
            self.follow(road, opened)
            self.follow_page(road)

    def follow_page(self, road):
        """After a tab: roads to the controls of the page it showed."""
        last = road.steps[-1]
        window = self.last_context
        if not isinstance(last, Control) or last.role != pyatspi.ROLE_PAGE_TAB or window is None \
                or not self.program.running() or not tree.showing(window):
            return
        page = area_name(tree.name(window))
        steps = [step for step in control_steps(window, tree.name(window)) if step.role != pyatspi.ROLE_PAGE_TAB]
        signature = ("page", page, tuple(sorted(area_name(step.label) for step in steps)))
        if signature in self.walked_signatures:
            return
        self.walked_signatures.add(signature)
        for step in reversed(steps):
            new = road.extended("same", step, area=page)
            if new.key() not in self.tried:
                self.queue.appendleft(new)

    def follow(self, road, opened):
        """Roads into what the command opened: a menu's items, a window's
        or popover's controls."""
        found = []
        for thing in opened:
            if thing.kind == "menu":
                # A menu a control opens is the same for every entry; one
                # like the entry's own context menu was walked with it.
                names = menu_signature(menus.items_of(thing.node))
                signature = ("menu", None, names)
                if signature not in self.walked_signatures and ("menu", road.kind, names) not in self.walked_signatures:
                    self.walked_signatures.add(signature)
                    for path in self.menu_leaves(thing.node):
                        found.append(self.menu_road(road, path))
                self.close_menu(thing.node)
            else:
                if tree.role(thing.node) == pyatspi.ROLE_FRAME and menus.menu_bar(thing.node) is not None:
                    # Another journal window: the same as the one walked.
                    continue
                title = area_name(thing.title)
                steps = control_steps(thing.node, thing.title)
                # A window like one walked already (a second journal window,
                # a popover opened from another place) is not walked again.
                signature = ("window", title, tuple(sorted(area_name(step.label) for step in steps)))
                if signature in self.walked_signatures or not thing.title:
                    continue
                self.walked_signatures.add(signature)
                for step in steps:
                    found.append(road.extended(("window", thing.title), step, area=title))
        for new in reversed(found):
            if new.key() not in self.tried:
                self.queue.appendleft(new)

    def close_menu(self, popup):
        for _ in range(4):
            if not tree.showing(popup):
                return
            screen.keys("Escape")
            wait(lambda: not tree.showing(popup), 0.5)

    def menu_road(self, road, path):
        steps = [MenuItem(name, submenu=True) for name in path[:-1]] + [MenuItem(path[-1])]
        extended = road.extended("menu", steps[0])
        extended.steps.extend(steps[1:])
        return extended

    def menu_leaves(self, popup, depth=0):
        """Paths of names to every enabled leaf of an open menu, submenus
        opened on the way and closed again."""
        paths = []
        for item in menus.items_of(popup):
            if not item.enabled:
                continue
            if item.submenu and depth < 3:
                sub = menus.open_submenu(item)
                if sub is None:
                    continue
                for path in self.menu_leaves(sub, depth + 1):
                    paths.append([item.name] + path)
                screen.keys("Left")
                wait(lambda: not tree.showing(sub), 1)
            elif not item.submenu:
                paths.append([item.name])
        return paths

    def main_menu_leaves(self):
        bar = self.menu_bar()
        found = []
        for title in [t.name for t in menus.titles(bar)] if bar else []:
            popup = menus.open_title(bar, title)
            if popup is None:
                continue
            for path in self.menu_leaves(popup):
                found.append([title] + path)
            menus.close_all(self.program.pid, [self.journal_window])
        return found

    def main_menu_road(self, kind, path):
        steps = [Title(path[0])] + [MenuItem(name, submenu=True) for name in path[1:-1]] + [MenuItem(path[-1])]
        return Road("main menu", kind, steps)

    def context_roads(self, kind, area, target, prefix=(), has_menu=True):
        """A road to each enabled item of the item's context menu, found by a
        right-click; then the Menu key with the item focused, which must open
        a menu too when the right-click did. An item that `has_menu` must
        open one at all."""
        roads = []
        opened = False
        right_click = Road(area, kind, list(prefix) + [ContextMenu(target)])
        if self.rest(kind):
            try:
                context = None
                for step in prefix:
                    context = step.perform(self, context)
                popup = right_click.steps[-1].perform(self, context)
                opened = True
                signature = ("menu", kind, menu_signature(menus.items_of(popup)))
                # The same menu on another item that needs no entry (a second
                # journal's row) is walked once.
                seen = kind is None and signature in self.walked_signatures
                self.walked_signatures.add(signature)
                leaves = [] if seen else self.menu_leaves(popup)
                for path in leaves:
                    steps = right_click.steps + [MenuItem(n, submenu=True) for n in path[:-1]] + [MenuItem(path[-1])]
                    roads.append(Road(area, kind, steps))
            except TargetMissing as missing:
                self.report.skip(right_click.label, str(missing))
            except StepFailed as failed:
                if has_menu:
                    self.fail(right_click, str(failed))
            menus.close_all(self.program.pid, [self.journal_window])
            self.check_program(right_click)
            self.settle_errors(False)
        probe = Road(area, kind, list(prefix) + [ContextMenu(target, by_key=True)])
        if probe.key() not in self.tried and self.rest(kind):
            self.tried.add(probe.key())
            self.report.tried_command(area, kind, probe.label)
            try:
                context = None
                for step in probe.steps[:-1]:
                    context = step.perform(self, context)
                probe.steps[-1].perform(self, context)
            except TargetMissing as missing:
                self.report.skip(probe.label, str(missing))
            except StepFailed as failed:
                if opened or has_menu:
                    self.fail(probe, str(failed))
            menus.close_all(self.program.pid, [self.journal_window])
            self.check_program(probe)
            self.settle_errors(False)
        return roads

    def journal_controls(self):
        return {(step.role, step.name, step.index): step for step in control_steps(self.journal, None)}

    # ---- the phases ----

    def learn_no_entry_commands(self):
        """The journal window's controls and main-menu items with no entry
        selected: an entry's own commands are the others."""
        self.current_kind = None
        if not self.rest(None):
            self.report.fail("start of the walk", "the journal window could not be brought to rest")
            return {}, []
        controls = self.journal_controls()
        self.global_controls = set(controls)
        leaves = self.main_menu_leaves()
        self.global_menu = {tuple(path) for path in leaves}
        return controls, leaves

    def global_phase(self, parts=("window", "sidebar")):
        controls, leaves = self.learn_no_entry_commands()
        if not controls:
            return
        if "window" in parts:
            self.window_phase(controls, leaves)
        if "sidebar" in parts:
            self.sidebar_phase()

    def window_phase(self, controls, leaves):
        """The main menus' items and the journal window's controls, with no
        entry selected."""
        # An import reads what an export wrote.
        leaves.sort(key=lambda path: "Import" in path)
        for path in leaves:
            self.queue.append(self.main_menu_road(None, path))
        for step in controls.values():
            self.queue.append(Road("journal window", None, [step]))
        self.walk_queue()

    def sidebar_phase(self):
        """The sidebar's rows, the panes shown instead of the timeline and a
        search's results, their controls and context menus."""
        self.current_kind = None
        # The sidebar's rows, clicked and right-clicked.
        if self.rest(None):
            for row in targets.sidebar_rows(self):
                self.queue.append(Road("sidebar", None, [Cell(targets.SidebarRow(row))]))
            self.walk_queue()
            # A journal's row has a menu; the other rows may not, but the
            # keys that open one must do no harm there.
            for row in targets.sidebar_rows(self):
                journal = row in {entry.journal for entry in self.entries} | {"All Entries"}
                self.queue.extend(self.context_roads(None, "sidebar menu", targets.SidebarRow(row), has_menu=journal))
                self.walk_queue()
        # The panes shown instead of the timeline, their controls and items.
        for pane, target in (("Media Timeline", targets.MediaCell()), ("Map View", targets.MapPin()),
                             ("Calendar View", targets.CalendarDay())):
            if not self.rest(None):
                continue
            switch = Control(None, pyatspi.ROLE_CHECK_BOX, pane, expect="same")
            try:
                switch.perform(self, None)
            except StepFailed as failed:
                self.report.skip("pane %s" % pane, str(failed))
                continue
            self.focus.pump(1.0)
            for key, step in self.journal_controls().items():
                if key not in self.global_controls:
                    self.queue.append(Road(pane, None, [switch, step]))
            self.walk_queue()
            self.queue.extend(self.context_roads(None, pane + " menu", target, prefix=[switch]))
            self.walk_queue()
        # A search's results and their menu.
        search = Control(None, pyatspi.ROLE_PUSH_BUTTON, "Search", expect=("window", "Search"))
        typed = Typing("harbour")
        # A result opens with a click or Return; it has no menu of its own.
        self.queue.extend(self.context_roads(None, "search result menu", targets.SearchResult("harbour"),
                                             prefix=[search, typed], has_menu=False))
        self.walk_queue()

    def kind_phase(self, entry):
        kind = entry.kind
        self.current_kind = kind
        # Each kind on the fixture as it was made.
        self.launch(fresh=True, why="the %s entry's turn" % kind)
        if not self.rest(kind):
            self.report.skip("%s entry" % kind, "its row could not be selected")
            return
        # The entry shown and open for editing: the program at rest before its commands.
        self.cpu.since()
        self.check_rest("showing the %s entry to edit" % kind)
        controls = self.journal_controls()
        leaves = self.main_menu_leaves()
        later = []
        roads = []
        area_row = "Trash row menu" if entry.trashed else "row menu"
        roads.extend(self.context_roads(kind, area_row, targets.EntryRow(entry)))
        if not entry.trashed:
            roads.extend(self.context_roads(kind, "editor menu", targets.EditorText()))
            if self.rest(kind):
                for media in targets.embedded_media(self):
                    roads.extend(self.context_roads(kind, "embedded media menu", media))
        for key, step in controls.items():
            if key not in self.global_controls:
                roads.append(Road("entry controls", kind, [step]))
        for path in leaves:
            if tuple(path) not in self.global_menu:
                roads.append(self.main_menu_road(kind, path))
        for road in roads:
            (later if road.label in self.destructive or self.declared.edits(road) else self.queue).append(road)
        self.walk_queue()
        self.queue.extend(later)
        self.walk_queue()

    def share(self, shard, of):
        """This shard's part of the walk: (parts of the no-entry walk, kinds
        of entry). One shard walks everything; with two the second takes the
        kinds; with more the first takes the menus and the window's controls,
        the second the sidebar, the panes and the search, the others the
        kinds of entry, dealt out in turn (the costly media kinds apart)."""
        if of == 1:
            return ("window", "sidebar"), self.entries
        if of == 2:
            return (("window", "sidebar"), []) if shard == 0 else ((), self.entries)
        if of == 3:
            return [(("window",), []), (("sidebar",), self.entries[:2]), ((), self.entries[2:])][shard]
        if shard == 0:
            return ("window",), []
        if shard == 1:
            return ("sidebar",), []
        return (), self.entries[shard - 2::of - 2]

    def run(self, shard=0, of=1):
        """Walks this shard's part: with one shard everything; else the first
        walks what needs no entry, the others the kinds of entry between
        them."""
        self.launch(fresh=True)
        parts, kinds = self.share(shard, of)
        if parts:
            self.global_phase(parts)
        else:
            self.learn_no_entry_commands()
        for entry in kinds:
            self.kind_phase(entry)
        if self.program.running():
            self.program.stop()
        self.finish_run()
        # Every question met once more, answered with its default button.
        self.mode = "default"
        self.tried = set()
        self.walked_windows = set()
        roads = list(dict.fromkeys(self.questioned.values()))
        if roads:
            self.launch(fresh=True)
            for road in roads:
                self.attempt(road)
            if self.program.running():
                self.program.stop()
            self.finish_run()
        if self.focus is not None:
            self.focus.close()
        if self.echoes is not None:
            self.echoes.close()
        for line, why in sorted(self.expected_notes):
            self.report.note("the program's log", "%s… (expected: %s)" % (line, why))
        return self.report.finish()
