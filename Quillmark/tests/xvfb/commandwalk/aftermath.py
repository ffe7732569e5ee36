"""What a command left on the screen, and how the walk answers it: a
question is answered with Escape (or, in the second pass, its default button
with Return), a file dialog is given a path inside the walk's folder, and a
window, popover or menu it opened is handed back to be walked and closed.
A question or window that says a command is not available is a failure."""

import os
import re
import time

import pyatspi

from . import menus, screen, tree

NOT_AVAILABLE = re.compile(r"not available|isn't available|is unavailable|not supported|isn’t available", re.I)
NEEDS_DEVICE = re.compile(r"camera|microphone|video or audio device|no (audio|video) device", re.I)
QUESTION_ROLES = {pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT}
# What a question is made of; anything else (a list, a text field, tabs)
# makes the window one to walk.
QUESTION_PARTS = {pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_IMAGE, pyatspi.ROLE_FILLER,
                  pyatspi.ROLE_PANEL, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_ICON, pyatspi.ROLE_STATIC,
                  pyatspi.ROLE_SEPARATOR, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_SCROLL_BAR,
                  pyatspi.ROLE_TEXT, pyatspi.ROLE_PARAGRAPH}
TEXT_ENTRY_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX}
CANCEL_WORDS = ("Cancel", "No", "Close", "Don't", "Not Now", "Later", "OK", "Done")


class Opened:
    """A window, popover or menu a command opened, to be walked."""

    def __init__(self, kind, title, node, window):
        self.kind = kind  # "window" or "menu"
        self.title = title
        self.node = node
        self.window = window

    def __repr__(self):
        return "Opened(%s %r)" % (self.kind, self.title)


def describe(node, limit=80):
    """The words of a window: its labels' texts, for the report and the
    "not available" check."""
    words = []
    for child, _ in tree.descendants(node, limit=limit):
        if tree.role(child) == pyatspi.ROLE_LABEL:
            text = tree.name(child)
            if text:
                words.append(text.replace("\n", " "))
    return " / ".join(words)


def is_file_dialog(node):
    """The desktop's dialog to choose a file or folder: a name field, a list
    of files and its folder buttons."""
    names = set()
    roles = set()
    for child, _ in tree.descendants(node, limit=250):
        roles.add(tree.role(child))
        if tree.role(child) == pyatspi.ROLE_PUSH_BUTTON:
            names.add(tree.name(child))
    folder_buttons = {"Parent Directory", "Create New Folder"} <= names
    return tree.role(node) == pyatspi.ROLE_FILE_CHOOSER or (folder_buttons and bool(roles & TEXT_ENTRY_ROLES))


# The desktop's own dialogs, which the walk answers without walking them:
# Qt draws them, not the program.
DESKTOP_DIALOGS = {"Print", "Print Preview", "Page Setup", "Select Font", "Select Color", "Printer Properties"}


def is_question(node):
    if tree.role(node) not in QUESTION_ROLES:
        return False
    buttons = 0
    for child, _ in tree.descendants(node, limit=120):
        part = tree.role(child)
        if part not in QUESTION_PARTS:
            return False
        if part == pyatspi.ROLE_PUSH_BUTTON:
            buttons += 1
        if part == pyatspi.ROLE_TEXT and tree.has_state(child, pyatspi.STATE_EDITABLE):
            return False
    return buttons >= 1


def buttons_of(node):
    return [(child, tree.name(child)) for child, _ in tree.descendants(node, limit=200)
            if tree.role(child) == pyatspi.ROLE_PUSH_BUTTON and tree.name(child)]


class Answerer:
    """Answers what a command brought up; `mode` is "escape" or "default"."""

    def __init__(self, walk):
        self.walk = walk

    def x_window_for(self, title, among):
        for window in reversed(among):
            if screen.window_name(window) == title:
                return window
        return among[-1] if among else None

    def gone(self, node, window, seconds=3):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if window not in screen.windows(self.walk.program.pid) and not tree.showing(node):
                return True
            time.sleep(0.05)
        return window not in screen.windows(self.walk.program.pid) and not tree.showing(node)

    def answer_question(self, road, node, window):
        title = tree.name(node)
        words = describe(node)
        label = road.label if hasattr(road, "label") else road
        self.walk.report.question(label, title, words)
        if NEEDS_DEVICE.search(title + " " + words):
            self.walk.report.skip(label, "needs a camera or microphone, which this machine has not: %s" % title)
        if NOT_AVAILABLE.search(title + " " + words):
            self.walk.fail(road, "a question says the command is not available: %s — %s" % (title, words))
        screen.activate(window)
        # An alert without a Cancel button takes no Escape, and one whose
        # buttons are all choices takes no Return: the user picks a button,
        # as the walk does then (the one that declines, else the first).
        first, then = ("Escape", "Return") if self.walk.mode == "escape" else ("Return", "Escape")
        screen.keys(first)
        if self.gone(node, window):
            return
        self.walk.report.note(label, "the question %r takes no %s; answered with its buttons" % (title, first))
        buttons = buttons_of(node)
        declining = [child for child, name in buttons if any(name.startswith(word) for word in CANCEL_WORDS)]
        for child in declining + [child for child, _ in buttons[:1]]:
            point = tree.centre(child)
            if point:
                screen.click(*point)
                if self.gone(node, window):
                    return
        screen.keys(then)
        if not self.gone(node, window):
            self.walk.fail(road, "the question %r could not be answered with %s, %s or its buttons"
                           % (title, first, then))

    def close_desktop_dialog(self, road, node, window):
        label = road.label if hasattr(road, "label") else road
        self.walk.report.note(label, "the desktop's dialog %r, closed" % tree.name(node))
        screen.activate(window)
        screen.keys("Escape")
        if not self.gone(node, window):
            self.walk.fail(road, "the dialog %r stays after Escape" % tree.name(node))

    def answer_file_dialog(self, road, node, window):
        title = tree.name(node)
        label = road.label if hasattr(road, "label") else road
        path = self.walk.files.path_for(label, title + " " + describe(node, limit=200), node)
        self.walk.report.note(road.label if hasattr(road, "label") else road,
                              "file dialog %r given %s" % (title, path))
        screen.activate(window)
        # The file name field has the keys when the dialog opens.
        screen.keys("ctrl+a")
        screen.type_text(path)
        screen.keys("Return")
        if self.gone(node, window, seconds=5):
            return
        # A second Return takes a question about the file (replace it?).
        screen.keys("Return")
        if not self.gone(node, window, seconds=3):
            self.walk.fail(road, "the file dialog %r did not take the path %s" % (title, path))
            screen.keys("Escape")
            self.gone(node, window)

    def settle(self, before):
        """The program's X windows once they stop changing after a command."""
        pid = self.walk.program.pid
        deadline = time.time() + 0.25
        last = screen.windows(pid)
        changed_at = None
        while time.time() < deadline:
            time.sleep(0.06)
            now = screen.windows(pid)
            if now != last:
                last = now
                changed_at = time.time()
                deadline = max(deadline, changed_at + 0.25)
            elif changed_at is None and sorted(now) != sorted(before):
                changed_at = time.time()
        return last

    def after(self, road, before):
        """Answers questions and dialogs the command brought up, repeatedly,
        and returns what else it opened (windows, popovers, menus)."""
        opened = []
        handled = set(before)
        for _ in range(6):
            now = self.settle(handled)
            if not self.walk.check_program(road):
                return opened
            fresh = [w for w in now if w not in handled]
            if not fresh:
                break
            handled.update(fresh)
            app_windows = tree.windows(self.walk.app)
            known = self.walk.known_window_nodes
            new_nodes = [node for node in app_windows if not any(node == k for k in known)]
            titled = {}
            for node in new_nodes:
                titled.setdefault(tree.name(node), []).append(node)
            for window in fresh:
                title = screen.window_name(window)
                candidates = titled.get(title) or []
                node = candidates.pop(0) if candidates else None
                if node is None:
                    # A menu or another popup: it shows in the tree through
                    # the item that takes the focus.
                    popup = self.menu_in(window)
                    if popup is not None:
                        opened.append(Opened("menu", title, popup, window))
                    continue
                if tree.name(node) in DESKTOP_DIALOGS and tree.role(node) in QUESTION_ROLES | {pyatspi.ROLE_FRAME}:
                    self.close_desktop_dialog(road, node, window)
                elif is_question(node):
                    self.answer_question(road, node, window)
                elif is_file_dialog(node):
                    self.answer_file_dialog(road, node, window)
                else:
                    words = describe(node)
                    if NOT_AVAILABLE.search(words):
                        self.walk.fail(road, "the window %r says the command is not available: %s" % (title, words))
                    opened.append(Opened("window", title, node, window))
        return opened

    def menu_in(self, window):
        focus = self.walk.focus
        since = focus.mark()
        screen.keys("Down")
        node = focus.wait_for(since, lambda n: tree.role(n) in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                                                 pyatspi.ROLE_RADIO_MENU_ITEM), 1.5)
        if node is None:
            return None
        popup = tree.parent(node)
        return popup if popup is not None and menus.items_of(popup) else None


class Files:
    """Paths the walk gives file dialogs: to save, a new name inside the
    walk's folder named after the command (an export); to open, a file of
    the kind asked for, what the walk exported itself first (an import
    reads the walk's own export), else the fixture's media."""

    def __init__(self, folder, media):
        self.folder = folder
        self.media = media
        self.saved = 0
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "notes.txt"), "w") as notes:
            notes.write("Date: 2024-06-01 10:00\n\nWalk notes, a line of plain text.\n")

    def path_for(self, road, hint, node):
        # A dialog that opens says so on its button; any other one saves
        # (its button says Save, Export…).
        saving = not any(re.match(r"(Open|Choose|Select)\b", label) for _, label in buttons_of(node))
        if saving:
            self.saved += 1
            last = road.split(" ▸ ")[-1]
            slug = re.sub(r"[^A-Za-z0-9]+", "-", last).strip("-").lower() or "file"
            return os.path.join(self.folder, "%s-%d" % (slug, self.saved))
        if re.search(r"folder|directory", hint, re.I) and not re.search(r"\bfile\b", tree.name(node), re.I):
            return self.folder
        return self.existing(road + " " + hint)

    def existing(self, hint):
        wanted = [(r"json", r"^json.*\.zip$"), (r"csv", r"^csv.*\.zip$"), (r"plain text|txt", r"^plain-text.*\.txt$"),
                  (r"image|photo|picture|jpe?g|png", r"\.jpg$"), (r"video|movie", r"\.mp4$"),
                  (r"audio|sound|record", r"\.wav$"), (r"pdf", r"\.pdf$"), (r"classic|journal", r"\.zip$")]
        for asked, pattern in wanted:
            if re.search(asked, hint, re.I):
                for folder in (self.folder, self.media):
                    for name in sorted(os.listdir(folder)):
                        if re.search(pattern, name, re.I):
                            return os.path.join(folder, name)
        return os.path.join(self.folder, "notes.txt")
