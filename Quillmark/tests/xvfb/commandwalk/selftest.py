#!/usr/bin/python3
"""The command walk's own judges on small made-up inputs, without a display:
a sanitizer report in the program's output, an error line in its log (a
line still being written waits), an end by a signal, a store that fails its
integrity check, a packed body read back, a body changed under a command
the program does not declare as editing, a program that stays busy after
a command, the keys held by no object, by two or by one without a name or
outside the active window, a password field that tells what was typed, and
the log errors the fixture makes by design. A walk whose judges miss these
would pass over every fault it meets."""

import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from commandwalk import cpu, focus, store  # noqa: E402
from commandwalk.program import Program  # noqa: E402
from commandwalk.report import Report  # noqa: E402
from commandwalk.declared import Declarations  # noqa: E402
from commandwalk.roads import ContextMenu, Control, MenuItem, Road, Title  # noqa: E402
from commandwalk.walk import Entry, Walk, expected_log_error  # noqa: E402

ASAN_OUTPUT = """some line of Qt
=================================================================
==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010
READ of size 8 at 0x602000000010 thread T0
    #0 0x55 in QMXSideMenuTableView::contextMenuEvent
"""
UBSAN_OUTPUT = "QMEntry.cpp:12:5: runtime error: signed integer overflow\n"


# Every folder the judges write in, removed when they are done.
SCRATCH = tempfile.TemporaryDirectory(prefix="command-walk-selftest-")


def scratch():
    return tempfile.mkdtemp(dir=SCRATCH.name)


class Quiet(Report):
    def say(self, text):
        pass


def program_on(home):
    program = Program("/bin/true", home, home, home)
    program.home = home
    return program


class ProgramJudges(unittest.TestCase):
    def test_sanitizer_reports_are_found_and_clean_output_is_not(self):
        program = program_on(scratch())
        cases = [(ASAN_OUTPUT, 1), (UBSAN_OUTPUT, 1), ("qt.qpa.xcb: a warning\nall fine\n", 0)]
        for text, count in cases:
            reports = program.sanitizer_reports(text)
            self.assertEqual(len(reports), count, text)
        self.assertIn("heap-use-after-free", program.sanitizer_reports(ASAN_OUTPUT)[0])

    def test_error_lines_of_the_log_are_read_once_and_a_line_being_written_waits(self):
        home = scratch()
        folder = os.path.join(home, ".state", "com.example", "Logs", "Main")
        os.makedirs(folder)
        path = os.path.join(folder, "main.log")
        with open(path, "w") as log:
            log.write("2027-01-02 11:19:54:869 [main            ] I <App>     started\n"
                      "2027-01-02 11:19:55:001 [main            ] E <Store>   Could not save: disk full\n"
                      "2027-01-02 11:19:55:002 [worker          ] W <Sync>    slow\n"
                      "2027-01-02 11:19:55:003 [main            ] F <App>     Half a li")
        program = program_on(home)
        self.assertEqual(program.new_log_errors(), ["Could not save: disk full"])
        with open(path, "a") as log:
            log.write("ne, now whole\n")
        self.assertEqual(program.new_log_errors(), ["Half a line, now whole"])
        self.assertEqual(program.new_log_errors(), [])

    def test_an_end_by_a_signal_is_a_crash_and_a_plain_quit_is_not(self):
        program = program_on(scratch())
        program.process = subprocess.Popen(["sleep", "30"])
        program.process.send_signal(signal.SIGSEGV)
        program.process.wait()
        self.assertEqual(program.end_description(), "ended by SIGSEGV")
        program.process = subprocess.Popen(["true"])
        program.process.wait()
        self.assertIsNone(program.end_description())


def make_store(path, rows):
    with sqlite3.connect(path) as connection:
        connection.execute("create table ZENTRY (ZUUID text, ZRICHTEXTJSON blob, ZMARKDOWNTEXT text)")
        connection.execute("create index ZENTRY_UUID on ZENTRY (ZUUID)")
        connection.executemany("insert into ZENTRY values (?, ?, ?)", rows)
    connection.close()


def packed(text):
    data = text.encode("utf-8")
    squeeze = zlib.compressobj(wbits=-15)
    return b"\x01" + len(data).to_bytes(4, "little") + squeeze.compress(data) + squeeze.flush()


class StoreJudges(unittest.TestCase):
    def test_a_damaged_store_fails_its_integrity_check_and_a_sound_one_passes(self):
        folder = scratch()
        path = os.path.join(folder, "store.sqlite")
        make_store(path, [("uuid-%04d" % n, "{}", "text %d" % n) for n in range(2000)])
        self.assertEqual(store.integrity(path), "ok")
        # Every page after the first two overwritten, as a torn write leaves them.
        size = os.path.getsize(path)
        with open(path, "r+b") as damaged:
            damaged.seek(8192)
            damaged.write(b"\xa5" * (size - 8192))
        self.assertNotEqual(store.integrity(path), "ok")

    def test_bodies_read_packed_and_plain_texts_alike(self):
        path = os.path.join(scratch(), "store.sqlite")
        document = '{"string": "Plain kettle morning"}'
        make_store(path, [("a", packed(document), "Plain kettle morning"), ("b", document, "B"), ("c", "{}", "C")])
        self.assertEqual(store.bodies(path, {"a", "b"}),
                         {"a": (document, "Plain kettle morning"), "b": (document, "B")})


# What the program declares of the commands below, as it writes it: the
# items of the menus it showed and the controls marked as editing.
COMMAND_TABLE = """menu\tHelp \u25b8 Command Line Guide\t0
menu\tExport \u25b8 PDF\u2026\t0
menu\tShow in Calendar\t0
menu\tEdit \u25b8 Favorite\t0
menu\tPaste\t1
menu\tCut\t0
menu\tCut\t1
menu\tDelete\t1
menu\tFormat \u25b8 Bold\t1
control\tAdd to Entry\t1
"""


class Target:
    label = "the item"


def road_to(area, kind, path):
    """The road to a main menu's item ("Help ▸ …"), a context menu's
    ("Edit ▸ Favorite") or a control ("Play Audio"), by its area."""
    names = path.split(" \u25b8 ")
    items = [MenuItem(name, submenu=True) for name in names[:-1]] + [MenuItem(names[-1])]
    if area == "main menu":
        steps = [Title(names[0])] + items[1:]
    elif area.endswith("menu"):
        steps = [ContextMenu(Target())] + items
    else:
        steps = [Control(area, pyatspi.ROLE_PUSH_BUTTON, path)]
    return Road(area, kind, steps)


class BodyJudge(unittest.TestCase):
    """Walk.check_bodies on a store beside it, the rest of the walk left out."""

    def walk_on(self, path, kinds, table=COMMAND_TABLE):
        walk = Walk.__new__(Walk)
        walk.report = Quiet()
        walk.program = program_on(os.path.dirname(path))
        walk.program.store_path = lambda: path
        table_path = os.path.join(os.path.dirname(path), "commands.tsv")
        with open(table_path, "w") as written:
            written.write(table)
        walk.declared = Declarations(table_path)
        walk.entries = [Entry("%s\tuuid-%s\t%s\tJournal\t0\tday %d" % (kind, kind, kind, n))
                        for n, kind in enumerate(kinds)]
        walk.baseline = store.bodies(path, {entry.uuid for entry in walk.entries})
        walk.unchecked = []
        walk.checked_last = []
        return walk

    @staticmethod
    def road(area, kind, label):
        return road_to(area, kind, label)

    def change(self, path, uuid, document):
        with sqlite3.connect(path) as connection:
            connection.execute("update ZENTRY set ZRICHTEXTJSON = ? where ZUUID = ?", (document, uuid))
        connection.close()

    def test_a_body_changed_under_a_command_that_does_not_edit_it_fails_that_command(self):
        cases = [
            # (kind changed, road's area, road's kind, road's label, new document, failures)
            ("plain", "row menu", "plain", "Show in Calendar", '{"x": 1}', 1),
            # The same document written again with other spacing is the same body.
            ("plain", "row menu", "plain", "Show in Calendar", '{ }', 0),
            ("plain", "row menu", "plain", "Show in Calendar", '{"meta": {"platform": "quillmark"}}', 0),
            ("plain", "row menu", "plain", "Show in Calendar", '{"meta": {}, "a": [{"string": "x"}]}', 1),
            ("plain", "editor menu", "plain", "Paste", '{"x": 1}', 0),
            ("plain", "editor menu", "photo", "Paste", '{"x": 1}', 1),
            ("plain", "editor menu", "plain", "Paste", '{"x": ', 1),
            ("unreadable", "editor menu", "unreadable", "Paste", '{"x": 1}', 1),
        ]
        for kind, area, road_kind, label, document, failures in cases:
            with self.subTest(kind=kind, label=label, road_kind=road_kind, document=document):
                path = os.path.join(scratch(), "store.sqlite")
                make_store(path, [("uuid-plain", "{}", "plain"), ("uuid-unreadable", '{"cut', "unreadable")])
                walk = self.walk_on(path, ["plain", "unreadable"])
                walk.check_bodies(self.road(area, road_kind, label))
                self.assertEqual(walk.report.failures, [])
                self.change(path, "uuid-" + kind, document)
                walk.check_bodies(self.road(area, road_kind, label))
                self.assertEqual(len(walk.report.failures), failures, walk.report.failures)

    def test_a_body_changed_after_a_command_not_declared_to_edit_fails_it(self):
        cases = [
            # (road's area, the command, failures)
            ("main menu", "Help \u25b8 Command Line Guide", 1),
            ("entry controls", "Un-Favorite", 1),
            ("row menu", "Edit \u25b8 Favorite", 1),
            ("row menu", "Export \u25b8 PDF\u2026", 1),
            ("Photo Source", "View Photo", 1),
            ("entry controls", "Play Audio", 1),
            ("row menu", "Show in Calendar", 1),
            # Declared: by its menu's path, or as a marked control.
            ("main menu", "Format \u25b8 Bold", 0),
            ("entry controls", "Add to Entry", 0),
            # The same path declared editing in one menu and not in another.
            ("editor menu", "Cut", 0),
            # Only the path it has: a word of an editing item's name is not it.
            ("editor menu", "Bold", 1),
            ("main menu", "Edit \u25b8 Paste", 1),
        ]
        for area, command, failures in cases:
            with self.subTest(command=command):
                path = os.path.join(scratch(), "store.sqlite")
                make_store(path, [("uuid-plain", "{}", "plain")])
                walk = self.walk_on(path, ["plain"])
                walk.check_bodies(self.road(area, "plain", command))
                self.change(path, "uuid-plain", '{"x": 1}')
                walk.check_bodies(self.road(area, "plain", command))
                self.assertEqual(len(walk.report.failures), failures, walk.report.failures)

    def test_a_declaration_counts_once_its_line_is_whole(self):
        path = os.path.join(scratch(), "store.sqlite")
        make_store(path, [("uuid-plain", "{}", "plain")])
        walk = self.walk_on(path, ["plain"], table="menu\tInsert Text Below\t")
        paste = self.road("embedded media menu", "plain", "Insert Text Below")
        self.assertFalse(walk.declared.edits(paste))
        with open(walk.declared.path, "a") as table:
            table.write("1\n")
        self.assertTrue(walk.declared.edits(paste))
        self.change(path, "uuid-plain", '{"x": 1}')
        walk.check_bodies(paste)
        self.assertEqual(walk.report.failures, [])

    def test_an_edit_saved_after_its_commands_look_is_charged_to_that_command(self):
        cases = [
            # (the commands looked after in turn, the change landing after the last, failures)
            # A confirmed delete of the entry's media, saved after the look
            # that followed it, seen at the next command's look.
            ([("embedded media menu", "plain", "Delete"), ("entry controls", "trash", "Empty Trash")], 0),
            # A command that does not edit it before: the change is still a fault.
            ([("row menu", "plain", "Show in Calendar"), ("entry controls", "trash", "Empty Trash")], 1),
            # An edit two looks back does not cover it.
            ([("embedded media menu", "plain", "Delete"), ("row menu", "trash", "Show in Calendar"),
              ("entry controls", "trash", "Empty Trash")], 1),
            # Another entry's edit does not cover it.
            ([("embedded media menu", "photo", "Delete"), ("entry controls", "trash", "Empty Trash")], 1),
        ]
        for roads, failures in cases:
            with self.subTest(roads=roads):
                path = os.path.join(scratch(), "store.sqlite")
                make_store(path, [("uuid-plain", "{}", "plain")])
                walk = self.walk_on(path, ["plain"])
                for area, road_kind, label in roads[:-1]:
                    walk.check_bodies(self.road(area, road_kind, label))
                self.assertEqual(walk.report.failures, [])
                self.change(path, "uuid-plain", '{"x": 1}')
                walk.check_bodies(self.road(*roads[-1]))
                self.assertEqual(len(walk.report.failures), failures, walk.report.failures)


class RestJudge(unittest.TestCase):
    """cpu.Watch on made-up CPU traces: the CPU seconds the program has
    spent, by the walk's clock in seconds since the command."""

    @staticmethod
    def watch_on(trace, looked_after, waits=lambda t: {}):
        """A watch whose program spends CPU as `trace(t)` says, and whose
        threads have waited for a core as `waits(t)` says, asked
        `looked_after` seconds after the command."""
        clock = [0.0]
        watch = cpu.Watch(4242, read=lambda pid: trace(clock[0]), clock=lambda: clock[0],
                          sleep=lambda seconds: clock.__setitem__(0, clock[0] + seconds),
                          waits=lambda pid: waits(clock[0]))
        watch.since()
        clock[0] = looked_after
        return watch, clock

    def test_a_program_that_never_settles_fails_and_one_that_settles_passes(self):
        cases = [
            # (trace of CPU seconds, seconds the walk looked after, rests, seconds it waited at most)
            # A timer that keeps a quarter of a core busy.
            (lambda t: 0.25 * t, 0.5, False, 3.0),
            # Busy in bursts of 0.3 s every second.
            (lambda t: 0.3 * int(t), 0.5, False, 3.0),
            # Idle from the start: rests as soon as 2 s have gone since the command.
            (lambda t: 1.0, 0.5, True, 1.5),
            # Already 2 s since the command, idle: no wait at all.
            (lambda t: 1.0, 2.5, True, 0.0),
            # Busy for its first second, then idle: rests once 2 idle seconds passed.
            (lambda t: min(t, 1.0), 0.5, True, 2.5),
            # A little work now and then, under 0.2 s in 2 s.
            (lambda t: 0.05 * t, 0.5, True, 1.5),
        ]
        for trace, looked_after, rests, waited in cases:
            with self.subTest(looked_after=looked_after, rests=rests, waited=waited):
                watch, clock = self.watch_on(trace, looked_after)
                found, _ = watch.rests()
                self.assertEqual(found, rests)
                self.assertLessEqual(clock[0] - looked_after, waited + 1e-9)

    def test_time_spent_waiting_for_a_core_is_added_to_the_wait_but_a_loop_still_fails(self):
        # One second of work that a loaded machine spreads over four, then
        # rest: the program's main thread waited 0.75 s of each second.
        spread = (lambda t: min(0.25 * t, 1.0))
        starved = (lambda t: {"1": 5.0 + 0.75 * min(t, 4.0), "2": 1.0})
        cases = [
            # (CPU trace, waits for a core, rests, seconds it waited at most)
            (spread, lambda t: {"1": 5.0, "2": 1.0}, False, 3.0),
            (spread, starved, True, 6.0),
            # A loop keeps failing however long it waited, within 30 s more.
            (lambda t: 0.25 * t, lambda t: {"1": 0.75 * t}, False, 3.0 + cpu.MOST_WAITED_FOR_A_CORE + 0.25),
            # A thread that came after the command counts from nothing.
            (spread, lambda t: {"1": 5.0, "9": 0.75 * min(t, 4.0)} if t > 0 else {"1": 5.0}, True, 6.0),
        ]
        for trace, waits, rests, waited in cases:
            with self.subTest(rests=rests, waited=waited):
                watch, clock = self.watch_on(trace, 0.25, waits)
                found, _ = watch.rests()
                self.assertEqual(found, rests)
                self.assertLessEqual(clock[0] - 0.25, waited + 1e-9)

    def test_each_threads_wait_for_a_core_is_read(self):
        waits = cpu.waits_for_a_core(os.getpid())
        self.assertIn(str(threading.get_native_id()), waits)
        self.assertTrue(all(seconds >= 0 for seconds in waits.values()))
        self.assertEqual(cpu.waits_for_a_core(2 ** 22 + 7), {})

    def test_a_gone_program_is_left_to_the_other_judges(self):
        watch, _ = self.watch_on(lambda t: None if t > 1 else 0.0, 1.5)
        self.assertEqual(watch.rests(), (True, None))

    def test_the_program_own_cpu_time_is_read(self):
        spent = cpu.cpu_seconds(os.getpid())
        deadline = time.process_time() + 0.3
        while time.process_time() < deadline:
            pass
        self.assertGreaterEqual(cpu.cpu_seconds(os.getpid()) - spent, 0.2)
        self.assertIsNone(cpu.cpu_seconds(2 ** 22 + 7))

    def test_the_busy_commands_are_counted_in_the_report(self):
        report = Quiet()
        report.left_busy("Help ▸ Command Line Guide", 0.9)
        shard = Quiet()
        shard.add(report.summary())
        self.assertEqual((shard.busy, len(shard.failures)), (1, 1))


class FocusJudge(unittest.TestCase):
    """focus.faults on made-up holders of the keys: (focused, name, role,
    in the active window, in an open menu)."""

    def test_the_keys_are_held_by_one_named_object_of_the_active_window(self):
        H = focus.Holder
        field = H(True, "Search", "text", True, False)
        cases = [
            # (holders, password texts told, faults)
            ([field], [], 0),
            ([H(False, "Old", "push button", True, False), field], [], 0),
            ([], [], 1),
            ([H(False, "Gone", "push button", False, False)], [], 1),
            ([field, H(True, "Journals", "list", True, False)], [], 1),
            ([H(True, "", "push button", True, False)], [], 1),
            ([H(True, "Done", "push button", False, False)], [], 1),
            # An open menu's item has the keys while its window stays active.
            ([H(True, "Copy", "menu item", False, True)], [], 0),
            ([H(True, "", "push button", False, False)], [], 2),
            ([field], ["hunter2"], 1),
        ]
        for holders, echoes, count in cases:
            with self.subTest(holders=[(h.focused, h.name, h.role) for h in holders], echoes=echoes):
                found = focus.faults(holders, echoes)
                self.assertEqual(len(found), count, found)
        # Its last window closed, the program has nothing to hold the keys;
        # a program that shows one still must, and a fault of the one that
        # holds them still counts.
        for holders, shown, count in (([], False, 0), ([], True, 1),
                                      ([H(False, "Gone", "push button", False, False)], False, 0),
                                      ([H(True, "", "push button", True, False)], False, 1)):
            with self.subTest(holders=len(holders), shown=shown):
                self.assertEqual(len(focus.faults(holders, [], windows_shown=shown)), count)

    def test_a_password_field_tells_its_masks_and_not_the_letters(self):
        for text, echoes in (("\u2022\u2022\u2022", False), ("*", False), ("", False), ("a", True),
                             ("\u2022x", True), ("1", True)):
            with self.subTest(text=text):
                self.assertEqual(focus.echoes_typing(text), echoes)

    def test_the_focus_faults_are_counted_in_the_report(self):
        report = Quiet()
        report.focus_fault("main menu: Help \u25b8 About Quillmark", ["no object has the keys"])
        report.focus_fault("main menu: Help \u25b8 Keyboard Shortcuts", ["the focused list has no name"])
        shard = Quiet()
        shard.add(report.summary())
        shard.add(report.summary())
        self.assertEqual((shard.focus_faulty, len(shard.focus_faults), len(shard.failures)), (4, 4, 0))


class LogErrorsByDesign(unittest.TestCase):
    def test_only_the_fixtures_own_errors_are_expected(self):
        self.assertIsNotNone(expected_log_error("Error decoding rich text JSON: unterminated string"))
        self.assertIsNotNone(expected_log_error("Can't get video device"))
        self.assertIsNotNone(expected_log_error("Error fetching daily prompt: The content service is not configured"))
        self.assertIsNone(expected_log_error("Error fetching daily prompt: The answer is not valid JSON"))
        self.assertIsNone(expected_log_error("Could not save the entry: disk full"))
        self.assertIsNone(expected_log_error("Unhandled error in export: not available"))


if __name__ == "__main__":
    unittest.main()
