"""The program's accessibility tree as a screen reader reads it (AT-SPI on
the walk's bus): its windows, the controls inside them with their names,
states and places on the screen, the objects that take the focus (a context
menu is found through its first item), and whether the program still
answers (every call is a round trip through its event loop)."""

import time

import pyatspi
from gi.repository import GLib

# A call the program does not answer within this time counts as a blocked
# event loop.
ANSWER_SECONDS = 5
pyatspi.setTimeout(ANSWER_SECONDS * 1000, 30000)

BUTTON_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK}
try:
    BUTTON_ROLES.add(pyatspi.ROLE_PUSH_BUTTON_MENU)
except AttributeError:
    pass
WINDOW_ROLES = {pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW, pyatspi.ROLE_ALERT,
                pyatspi.ROLE_FILE_CHOOSER}


class Blocked(Exception):
    """The program did not answer a call in time."""


def _timed_out(error):
    text = str(error).lower()
    return "timeout" in text or "timed out" in text or "did not receive a reply" in text


def answered(call, *arguments):
    """call(*arguments); Blocked when the program did not answer in time,
    None when the object went away meanwhile."""
    try:
        return call(*arguments)
    except Exception as error:  # pyatspi raises GLib errors of many kinds
        if _timed_out(error):
            raise Blocked(str(error))
        return None


def application(pid, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        time.sleep(0.3)
    return None


def states(node):
    found = answered(lambda: node.getState())
    return found


def showing(node):
    found = states(node)
    return bool(found) and found.contains(pyatspi.STATE_SHOWING)


def enabled(node):
    found = states(node)
    return bool(found) and found.contains(pyatspi.STATE_ENABLED) and found.contains(pyatspi.STATE_SENSITIVE)


def has_state(node, state):
    found = states(node)
    return bool(found) and found.contains(state)


def role(node):
    return answered(lambda: node.getRole())


def role_name(node):
    return answered(lambda: node.getRoleName()) or ""


def name(node):
    return answered(lambda: node.name) or ""


def children(node, limit=400):
    count = answered(lambda: node.childCount) or 0
    found = []
    for index in range(min(count, limit)):
        child = answered(node.getChildAtIndex, index)
        if child is not None:
            found.append(child)
    return found


def parent(node):
    return answered(lambda: node.parent)


def extents(node):
    """(x, y, width, height) on the screen, or None for an object without a
    place or an empty one."""
    def read():
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height
    box = answered(read)
    if not box or box[2] <= 0 or box[3] <= 0:
        return None
    return box


def centre(node):
    box = extents(node)
    return (box[0] + box[2] // 2, box[1] + box[3] // 2) if box else None


def action_names(node):
    def read():
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    return answered(read) or []


def text_of(node):
    def read():
        text = node.queryText()
        return text.getText(0, min(text.characterCount, 2000))
    return answered(read) or ""


def windows(app):
    """The program's showing windows (frames, dialogs, popovers)."""
    return [child for child in children(app) if showing(child)]


def descendants(node, limit=1500):
    """The showing objects below `node`, breadth first, with their paths of
    names."""
    pending = [(child, name(node)) for child in children(node)]
    seen = 0
    while pending and seen < limit:
        child, path = pending.pop(0)
        seen += 1
        if not showing(child):
            continue
        yield child, path
        label = name(child)
        pending.extend((grandchild, path + " ▸ " + label if label else path) for grandchild in children(child))


def ping(app):
    """Seconds the program took to answer a call; Blocked when it did not
    answer in time."""
    started = time.time()
    try:
        count = app.childCount
        if count:
            app.getChildAtIndex(0).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception as error:
        if _timed_out(error):
            raise Blocked(str(error))
    return time.time() - started


class FocusWatch:
    """The objects of the program that took the focus, as the screen reader
    is told of them."""

    def __init__(self, pid):
        self.pid = pid
        self.heard = []
        pyatspi.Registry.registerEventListener(self._focused, "object:state-changed:focused")
        self.context = GLib.MainContext.default()

    def _focused(self, event):
        try:
            if event.detail1 == 1 and event.source is not None and event.source.get_process_id() == self.pid:
                self.heard.append(event.source)
        except Exception:  # an object that went away meanwhile
            pass

    def pump(self, seconds=0.0):
        deadline = time.time() + seconds
        while True:
            while self.context.iteration(False):
                pass
            if time.time() >= deadline:
                return
            time.sleep(0.01)

    def mark(self):
        self.pump()
        return len(self.heard)

    def wait_for(self, since, accept, seconds):
        """The first object heard after `since` that `accept` takes, within
        the time."""
        deadline = time.time() + seconds
        while True:
            self.pump()
            for node in self.heard[since:]:
                if accept(node):
                    return node
            if time.time() >= deadline:
                return None
            time.sleep(0.02)

    def last(self):
        self.pump()
        return self.heard[-1] if self.heard else None

    def close(self):
        try:
            pyatspi.Registry.deregisterEventListener(self._focused, "object:state-changed:focused")
        except Exception:
            pass
