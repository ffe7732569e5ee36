#!/usr/bin/python3
"""Reads one window of a running program through AT-SPI, as a screen reader
does.

  accessible-window.py PID TITLE names [SECONDS]
  accessible-window.py PID TITLE focus [SECONDS]

Waits up to SECONDS (20) for a showing frame of process PID named TITLE.

"names" prints one line per interactive control of the frame
("role<TAB>name<TAB>label<TAB>description<TAB>path", the label being the
name of what it is labelled by) and exits 0 when every one has a name,
every combo box is labelled by a text (its own name is its current value)
and nothing else that takes the focus is nameless, 1 otherwise.

"focus" prints the focused control ("role<TAB>name<TAB>label") and exits 0,
or 4 when no control of the frame has the focus.

Both exit 2 when no such frame showed."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import showing  # noqa: E402

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL,
    pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK,
    pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
}


# Panes and groups may take the focus to hand it on; they need no name.
CONTAINERS = {
    pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL, pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG,
    pyatspi.ROLE_WINDOW, pyatspi.ROLE_VIEWPORT, pyatspi.ROLE_SPLIT_PANE, pyatspi.ROLE_SCROLL_BAR,
}


def frame_named(pid, title):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for child in range(app.childCount):
                frame = app.getChildAtIndex(child)
                if frame is not None and frame.name == title and showing(frame):
                    return frame
        except Exception:  # an application or window that went away meanwhile
            continue
    return None


def nodes(frame):
    pending = [(frame, "")]
    while pending:
        node, path = pending.pop(0)
        if node is None or not showing(node):
            continue
        here = path + "/" + node.getRoleName()
        yield node, here
        pending.extend((node.getChildAtIndex(i), here) for i in range(min(node.childCount, 400)))


def label_of(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names = [relation.getTarget(i).name or "" for i in range(relation.getNTargets())]
            return " ".join(name for name in names if name)
    return ""


def names(frame):
    found = []
    for node, path in nodes(frame):
        focusable = node.getState().contains(pyatspi.STATE_FOCUSABLE) and node.getRole() not in CONTAINERS
        if node.getRole() in INTERACTIVE or focusable:
            found.append((node, node.getRoleName(), node.name or "", label_of(node), path))
    faulty = 0
    for node, role, name, label, path in found:
        print("%s\t%s\t%s\t%s\t%s" % (role, name, label, node.description or "", path))
        unnamed = not name.strip()
        unlabelled = node.getRole() == pyatspi.ROLE_COMBO_BOX and not label.strip()
        if unnamed or unlabelled:
            faulty += 1
    print("%d interactive controls, %d without a name or label" % (len(found), faulty))
    return 1 if faulty else 0


def focus(frame):
    for node, path in nodes(frame):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            print("%s\t%s\t%s" % (node.getRoleName(), node.name or "", label_of(node)))
            return 0
    print("nothing focused")
    return 4


def main():
    pid = int(sys.argv[1])
    title = sys.argv[2]
    mode = sys.argv[3]
    deadline = time.time() + (float(sys.argv[4]) if len(sys.argv) > 4 else 20)
    frame = None
    while time.time() < deadline:
        frame = frame_named(pid, title)
        if frame is not None:
            break
        time.sleep(0.3)
    if frame is None:
        print("no window %r of process %d in the accessibility tree" % (title, pid))
        return 2
    return names(frame) if mode == "names" else focus(frame)


if __name__ == "__main__":
    sys.exit(main())
