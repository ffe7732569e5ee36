#!/usr/bin/python3
"""Reads the accessibility tree of a running program through AT-SPI and
fails on an interactive control without a name.

  accessible-names.py PID [SECONDS]

Waits up to SECONDS (30) for the program's first frame to show, selects the
first entry of the list named "Timeline" as a screen reader user would, then
prints one line per interactive control ("role<TAB>name<TAB>path") and exits
0 when every one has a name, 1 when some have none, 2 when the program's
window never showed in the tree, 3 when the entry's text could not be read
through the editor's text interface. Where the editor's first line ends
follows ("editor title end<TAB>offset"), then its attribute runs
("run<TAB>start<TAB>end<TAB>name:value;...")."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application, showing  # noqa: E402

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL,
    pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_LINK,
    pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
    pyatspi.ROLE_TABLE_ROW_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER,
}
# Scroll bars are left out: readers announce them by role and orientation.


def walk(node, path, found, depth=0):
    if depth > 40 or not showing(node):
        return
    role = node.getRole()
    here = path + "/" + node.getRoleName()
    if role in INTERACTIVE:
        found.append((node.getRoleName(), node.name or "", here))
    for index in range(min(node.childCount, 400)):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, here, found, depth + 1)


def all_nodes(frames):
    pending = list(frames)
    while pending:
        node = pending.pop()
        if node is None or not showing(node):
            continue
        yield node
        pending.extend(node.getChildAtIndex(i) for i in range(min(node.childCount, 400)))


def main():
    pid = int(sys.argv[1])
    deadline = time.time() + (float(sys.argv[2]) if len(sys.argv) > 2 else 30)
    frames = []
    while time.time() < deadline:
        app = application(pid)
        frames = [app.getChildAtIndex(i) for i in range(app.childCount)] if app is not None else []
        frames = [f for f in frames if f is not None and f.getRole() == pyatspi.ROLE_FRAME and showing(f)]
        if frames:
            break
        time.sleep(0.5)
    if not frames:
        print("no window of process %d in the accessibility tree" % pid)
        return 2
    # Rows fill in after the first frame.
    time.sleep(2)
    found = []
    for frame in frames:
        walk(frame, "", found)
    timeline = [node for node in all_nodes(frames) if node.getRole() == pyatspi.ROLE_LIST and node.name == "Timeline"]
    if timeline and timeline[0].childCount > 1:
        # Qt's list cells offer "Toggle", which selects the row.
        row = timeline[0].getChildAtIndex(1)
        action = row.queryAction()
        for index in range(action.nActions):
            if action.getName(index) == "Toggle":
                action.doAction(index)
        time.sleep(3)
        found = []
        for frame in frames:
            walk(frame, "", found)
    editors = [node for node in all_nodes(frames) if node.name == "Entry Text"]
    read = ""
    runs = []
    for editor in editors:
        try:
            text = editor.queryText()
            read = text.getText(0, text.characterCount)
        except NotImplementedError:
            continue
        if read:
            # The text's attribute runs, as a reader walks them.
            offset = 0
            while offset < text.characterCount and len(runs) < 200:
                attributes, start, end = text.getAttributeRun(offset, False)
                runs.append((start, end, attributes))
                offset = max(end, offset + 1)
            break
    unnamed = [entry for entry in found if not entry[1].strip()]
    for role, name, path in found:
        print("%s\t%s\t%s" % (role, name, path))
    print("%d interactive controls, %d without a name" % (len(found), len(unnamed)))
    print("editor text: %r" % read[:60])
    print("editor title end\t%d" % read.find("\n"))
    for start, end, attributes in runs:
        print("run\t%d\t%d\t%s" % (start, end, ";".join(sorted(str(a) for a in attributes))))
    if unnamed:
        return 1
    return 0 if read else 3


if __name__ == "__main__":
    sys.exit(main())
