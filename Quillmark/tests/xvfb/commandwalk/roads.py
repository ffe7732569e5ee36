"""Roads to commands: the steps a user takes from the journal window at rest
to a command (a main menu's title and items, a right-click on an item and
its context menu's items, a button of a window, popover or pane), each done
with real input and checked to lead where it should before the next."""

import time

import pyatspi

from . import menus, screen, tree


class StepFailed(Exception):
    """A step did not lead where it should (its item, button or window was
    not there); `at` is its place in the road when it was not the last."""

    at = None


class TargetMissing(StepFailed):
    """The item to right-click was not on the screen (a media view's control
    that shows only under the pointer): nothing to judge its menu by."""


class Step:
    """One thing the user does. `expect` says what it must open for the next
    step: "menu", ("window", title) or None (the road's command)."""

    label = ""
    expect = None

    def perform(self, walk, context):
        """Does the step with `context` (the menu or window the step before
        opened); returns what it opened (a menu's or window's node), else None."""
        raise NotImplementedError

    def opened(self, walk, before, context=None):
        if self.expect == "same":
            walk.focus.pump(0.3)
            return context
        if self.expect == "menu":
            popup = walk.menu_after(before)
            if popup is None:
                raise StepFailed("%s opened no menu" % self.label)
            return popup
        if isinstance(self.expect, tuple):
            # The window it opened, whatever its title says now (an entry's
            # window is named by the time).
            node = walk.wait_for_new_window(before)
            if node is None:
                raise StepFailed("%s opened no window like %r" % (self.label, self.expect[1]))
            return node
        return None

    def leading_to(self, expect):
        copy = self.__class__.__new__(self.__class__)
        copy.__dict__.update(self.__dict__)
        copy.expect = expect
        return copy


class Title(Step):
    """A main menu's title clicked."""

    def __init__(self, title):
        self.title = title
        self.label = title
        self.expect = "menu"

    def perform(self, walk, context):
        bar = walk.menu_bar()
        if bar is None:
            raise StepFailed("the journal window has no menu bar")
        popup = menus.open_title(bar, self.title)
        if popup is None:
            raise StepFailed("the menu %s did not open" % self.title)
        return popup


class MenuItem(Step):
    """An item of the open menu: a submenu opened, or the command chosen."""

    def __init__(self, name, submenu=False):
        self.name = name
        self.label = name
        self.expect = "menu" if submenu else None

    def perform(self, walk, context):
        item = menus.find(context, self.name) if context is not None else None
        if item is None:
            raise StepFailed("no item %r in the menu" % self.name)
        if not item.enabled:
            raise StepFailed("the item %r is disabled now" % self.name)
        if self.expect == "menu":
            popup = menus.open_submenu(item)
            if popup is None:
                raise StepFailed("the submenu %r did not open" % self.name)
            return popup
        before = screen.windows(walk.program.pid)
        screen.click(item.box[0] + min(item.box[2] // 2, 40), item.box[1] + item.box[3] // 2)
        return self.opened(walk, before)


class ContextMenu(Step):
    """A right-click on an item, or the Menu key with the item focused (a
    click first), opening its context menu."""

    def __init__(self, target, by_key=False):
        self.target = target
        self.by_key = by_key
        self.label = ("Menu key on " if by_key else "right-click on ") + target.label
        self.expect = "menu"

    def perform(self, walk, context):
        point = self.target.locate(walk)
        if point is None:
            raise TargetMissing("%s is not on the screen" % self.target.label)

        def right_click():
            screen.click(point[0], point[1], button=3)

        def menu_key():
            screen.keys("Menu")

        if self.by_key:
            # The click gives the item the keys. What it opens (a photo's
            # full-size view) is closed with Escape, which gives the keys back
            # to the item, as a user who wanted its menu would.
            before = screen.windows(walk.program.pid)
            screen.click(point[0], point[1])
            walk.answerer.settle(before)
            menus.close_all(walk.program.pid, before)
            walk.focus.pump(0.2)

        popup, why = menus.context_menu(walk.program.pid, walk.focus, menu_key if self.by_key else right_click,
                                        by_key=self.by_key)
        if popup is None:
            raise StepFailed("%s opened no menu (%s)" % (self.label, why))
        return popup


class Control(Step):
    """A button, check box, tab or link of the window the step before
    opened (or of the journal window), found by its role and name."""

    def __init__(self, window_title, role, name, index=0, expect=None, ordinal=None, of_role=None):
        self.window_title = window_title
        self.role = role
        self.name = name
        self.index = index
        self.expect = expect
        # Its place among the controls of its role, for a name that says the
        # time (a date button) and so differs on the next visit.
        self.ordinal = ordinal
        self.of_role = of_role
        self.label = name + ("" if index == 0 else " (%d)" % (index + 1))

    def find(self, walk, root):
        # The control found the last time, while it still shows under its name.
        key = (self.window_title, self.role, self.name, self.index)
        node = walk.control_cache.get(key)
        if node is not None and tree.showing(node) and tree.name(node) == self.name and tree.extents(node):
            return node
        node = self.search(root)
        walk.control_cache[key] = node
        return node

    def perform(self, walk, context):
        root = context if context is not None else walk.journal
        node = self.find(walk, root)
        if not tree.enabled(node):
            raise StepFailed("%r is disabled now" % self.name)
        point = tree.centre(node)
        if point is None:
            raise StepFailed("%r has no place on the screen" % self.name)
        before = screen.windows(walk.program.pid)
        screen.click(*point)
        return self.opened(walk, before, context)

    def search(self, root):
        found = [node for node, _ in controls_of(root) if tree.role(node) == self.role]
        matches = [node for node in found if tree.name(node) == self.name]
        if not matches and self.ordinal is not None and len(found) == self.of_role:
            # A control named by what it shows (a date, the month chosen):
            # the one in its place, among as many as there were.
            return found[self.ordinal]
        if len(matches) <= self.index:
            raise StepFailed("no control %r in %s" % (self.name, self.window_title or "the journal window"))
        return matches[self.index]


class Cell(Step):
    """A row of a list or table (the sidebar's journals, a search result)
    clicked."""

    def __init__(self, target, expect=None):
        self.target = target
        self.expect = expect
        self.label = "click on " + target.label

    def perform(self, walk, context):
        point = self.target.locate(walk)
        if point is None:
            raise StepFailed("%s is not on the screen" % self.target.label)
        before = screen.windows(walk.program.pid)
        screen.click(*point)
        return self.opened(walk, before, context)


class Typing(Step):
    """Words typed where the keys are (a search field)."""

    def __init__(self, text):
        self.text = text
        self.label = "type %r" % text

    def perform(self, walk, context):
        screen.type_text(self.text)
        walk.focus.pump(0.6)
        return context


BUTTON_ROLES = tree.BUTTON_ROLES


def controls_of(root, limit=1500):
    """The showing, named buttons, check boxes, tabs and links under `root`."""
    found = []
    for node, path in tree.descendants(root, limit=limit):
        if tree.role(node) in BUTTON_ROLES and tree.name(node).strip() and tree.extents(node):
            found.append((node, path))
    return found


def control_steps(root, window_title):
    """A Control step for each enabled control under `root`, numbered among
    those of the same role and name."""
    steps = []
    seen = {}
    ordinals = {}
    for node, _ in controls_of(root):
        key = (tree.role(node), tree.name(node))
        index = seen.get(key, 0)
        seen[key] = index + 1
        ordinal = ordinals.get(key[0], 0)
        ordinals[key[0]] = ordinal + 1
        if tree.enabled(node):
            steps.append(Control(window_title, key[0], key[1], index, ordinal=ordinal))
    for step in steps:
        step.of_role = ordinals[step.role]
    # A tab shows another page of its window, which stays shown the next time
    # the window opens: the page's own controls first, the tabs after them.
    steps.sort(key=lambda step: step.role == pyatspi.ROLE_PAGE_TAB)
    return steps


class Road:
    """The steps to one command, the area it belongs to ("main menu", "row
    menu", "Preferences", …) and the kind of entry selected."""

    def __init__(self, area, kind, steps):
        self.area = area
        self.kind = kind
        self.steps = list(steps)

    @property
    def label(self):
        return "%s: %s" % (self.area, " ▸ ".join(step.label for step in self.steps))

    def key(self):
        return (self.kind, self.label)

    def extended(self, expect, step, area=None):
        """This road, its command now opening `expect`, then `step`."""
        steps = self.steps[:-1] + [self.steps[-1].leading_to(expect), step]
        return Road(area or self.area, self.kind, steps)


def wait(condition, seconds, step=0.05):
    deadline = time.time() + seconds
    while True:
        value = condition()
        if value or time.time() >= deadline:
            return value
        time.sleep(step)


def menu_roles():
    return (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)
