"""Who has the keys after a command, as a screen reader finds out: exactly
one of the program's objects reads as focused, it has a name, and it lies in
the active window (or in the menu that is open); and no text event of a
password field carries the characters typed into it."""

import pyatspi

from . import tree

MENU_ROLES = {pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU}
# What a password field shows in place of each character.
MASKS = set("*\u2022\u25cf\u2217\u2731")
# The objects last heard taking the focus that are looked at again.
LOOKED_AT = 8


class Holder:
    """What the judge needs of one object that may have the keys."""

    def __init__(self, focused, name, role, window_active, in_menu):
        self.focused = focused
        self.name = name
        self.role = role
        self.window_active = window_active
        self.in_menu = in_menu


def faults(holders, echoes=(), windows_shown=True):
    """What is wrong with who has the keys: `holders` are the objects that
    may have them, `echoes` the texts password fields told of. A program
    that shows no window (its last one closed, as the program keeps
    running) has nothing to hold them."""
    found = []
    focused = [holder for holder in holders if holder.focused]
    if not focused and windows_shown:
        found.append("no object has the keys")
    elif len(focused) > 1:
        found.append("%d objects read as focused: %s" % (len(focused), ", ".join(
            "%s %r" % (holder.role, holder.name) for holder in focused)))
    for holder in focused[:1] if len(focused) == 1 else []:
        if not holder.name.strip():
            found.append("the focused %s has no name" % holder.role)
        if not holder.window_active and not holder.in_menu:
            found.append("the focused %s %r is not in the active window" % (holder.role, holder.name))
    for text in echoes:
        found.append("a password field told the characters typed: %r" % text)
    return found


def echoes_typing(text):
    """Whether a password field's inserted text shows what was typed."""
    return any(character not in MASKS and not character.isspace() for character in text)


def top_window(node):
    """The window an object lies in: its ancestor just below the application."""
    window = node
    for _ in range(60):
        up = tree.parent(window)
        if up is None or tree.role(up) == pyatspi.ROLE_APPLICATION:
            return window
        window = up
    return window


def fresh(node):
    """The object read anew from the program: the bus's copy of its states
    is only as new as the last event about it."""
    try:
        node.clear_cache()
    except Exception:  # gone meanwhile, or a bus without a cache
        pass
    return node


def holder_of(node):
    focused = tree.has_state(fresh(node), pyatspi.STATE_FOCUSED)
    role = tree.role_name(node)
    if not focused:
        return Holder(False, "", role, False, False)
    window = top_window(node)
    in_menu = tree.role(node) in MENU_ROLES
    return Holder(True, tree.name(node), role, tree.has_state(fresh(window), pyatspi.STATE_ACTIVE), in_menu)


class PasswordEchoes:
    """The text events of the program's password fields that carry more
    than their masks."""

    def __init__(self, pid):
        self.pid = pid
        self.heard = []
        pyatspi.Registry.registerEventListener(self._inserted, "object:text-changed:insert")

    def _inserted(self, event):
        try:
            source = event.source
            if source is None or source.get_process_id() != self.pid:
                return
            if source.getRole() == pyatspi.ROLE_PASSWORD_TEXT and echoes_typing(str(event.any_data or "")):
                self.heard.append(str(event.any_data))
        except Exception:  # an object that went away meanwhile
            pass

    def take(self):
        heard, self.heard = self.heard, []
        return heard

    def close(self):
        try:
            pyatspi.Registry.deregisterEventListener(self._inserted, "object:text-changed:insert")
        except Exception:
            pass


def look(watch, since, echoes, app=None):
    """The faults after a command whose focus events start at `since` in
    the watch: the objects heard taking the focus since (and the one that
    had it before) looked at now; `app`, the program's accessible, tells
    whether it shows a window."""
    watch.pump(0.1)
    candidates = []
    for node in reversed(watch.heard[max(0, since - 1):]):
        if not any(node == seen for seen in candidates):
            candidates.append(node)
        if len(candidates) >= LOOKED_AT:
            break
    windows_shown = app is None or bool(tree.windows(app))
    return faults([holder_of(node) for node in candidates], echoes.take(), windows_shown)
