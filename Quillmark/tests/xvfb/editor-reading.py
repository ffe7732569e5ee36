#!/usr/bin/python3
"""Reads a running program's editor as a screen reader does, through AT-SPI.

  editor-reading.py PID tree [SECONDS]
  editor-reading.py PID focused
  editor-reading.py PID text NAME
  editor-reading.py PID events NAME [SECONDS]

Each waits up to 60 seconds for the program's first frame to show.

"tree" reads every object of every frame of the program, asking each what
a reader asks (role, name, description, state, place, relations, actions,
children; a text's lines, words, characters' places and style runs), and
prints "walked N objects"; for each named object it prints
"object<TAB>role<TAB>name<TAB>", for each object that has the focused state
"focused<TAB>role<TAB>name<TAB>path" among the showing ones, and
"revisited<TAB>path" for an object reached twice (a cycle of children).
It exits 0, or 5 when the program stopped answering (the call's error is
printed) or the read took longer than SECONDS (150).

"focused" prints "focused<TAB>role<TAB>name" for each showing object that
has the focused state, then "N focused".

"text" prints the text of the showing object named NAME
("text<TAB>'...'", as Python's ascii() writes it), its description
("description<TAB>..."), its attribute runs
("run<TAB>start<TAB>end<TAB>a:b;c:d<TAB>'text of the run'") and its
children ("child<TAB>role<TAB>name<TAB>description"); exits 3 when no such
object has text.

"events" prints "ready", then for SECONDS (20) one line per text event of
an object named NAME: "insert<TAB>offset<TAB>text",
"delete<TAB>offset<TAB>text" and "caret<TAB>offset"."""

import sys
import time

import pyatspi

sys.dont_write_bytecode = True  # no __pycache__ beside the probes
from atspi_tree import application, showing  # noqa: E402
from gi.repository import GLib


def frames_of(pid):
    deadline = time.time() + 60
    while time.time() < deadline:
        app = application(pid)
        if app is not None:
            frames = [app.getChildAtIndex(i) for i in range(app.childCount)]
            frames = [f for f in frames if f is not None]
            if any(f.getRole() == pyatspi.ROLE_FRAME and showing(f) for f in frames):
                return frames
        time.sleep(0.5)
    return None


def asked(question, *arguments):
    """The answer to one question; None where the object has no such
    interface."""
    try:
        return question(*arguments)
    except NotImplementedError:
        return None


def read_all_of(node):
    """Asks `node` every question a reader asks: its description, place,
    relations, actions, attributes, and for a text its lines, words and
    runs."""
    node.description
    node.getAttributes()
    node.getRelationSet()
    node.getIndexInParent()
    component = asked(node.queryComponent)
    if component is not None:
        component.getExtents(pyatspi.DESKTOP_COORDS)
    action = asked(node.queryAction)
    for index in range(action.nActions if action is not None else 0):
        action.getName(index)
    text = asked(node.queryText)
    if text is None:
        return
    count = text.characterCount
    text.getText(0, count)
    offset = 0
    while offset < count:
        text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)
        text.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
        attributes, start, end = text.getAttributeRun(offset, False)
        offset = max(end, offset + 1)


def tree(frames, seconds):
    started = time.time()
    seen = set()
    walked = 0
    pending = [(frame, "") for frame in frames]
    try:
        while pending:
            if time.time() - started > seconds:
                print("no answer: the read took longer than %d seconds" % seconds)
                return 5
            node, path = pending.pop()
            key = node.path
            if key in seen:
                print("revisited\t%s" % path)
                continue
            seen.add(key)
            walked += 1
            here = path + "/" + node.getRoleName()
            state = node.getState()
            if state.contains(pyatspi.STATE_FOCUSED) and state.contains(pyatspi.STATE_SHOWING):
                print("focused\t%s\t%s\t%s" % (node.getRoleName(), node.name or "", here))
            if node.name:
                print("object\t%s\t%s\t" % (node.getRoleName(), node.name))
            read_all_of(node)
            count = node.childCount
            for index in range(min(count, 2000)):
                child = node.getChildAtIndex(index)
                if child is not None:
                    pending.append((child, here))
    except Exception as error:  # a call the program did not answer
        print("no answer: %r at %s" % (error, path))
        return 5
    print("walked %d objects" % walked)
    return 0


def showing_nodes(frames):
    pending = list(frames)
    while pending:
        node = pending.pop()
        if node is None or not showing(node):
            continue
        yield node
        pending.extend(node.getChildAtIndex(i) for i in range(min(node.childCount, 2000)))


def focused(frames):
    count = 0
    for node in showing_nodes(frames):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            print("focused\t%s\t%s" % (node.getRoleName(), node.name or ""))
            count += 1
    print("%d focused" % count)
    return 0


def text(frames, name):
    for node in showing_nodes(frames):
        if node.name != name:
            continue
        try:
            reading = node.queryText()
        except NotImplementedError:
            continue
        print("text\t%s" % ascii(reading.getText(0, reading.characterCount)))
        print("description\t%s" % (node.description or ""))
        offset = 0
        while offset < reading.characterCount:
            attributes, start, end = reading.getAttributeRun(offset, False)
            print("run\t%d\t%d\t%s\t%s" % (start, end, ";".join(sorted(str(a) for a in attributes)),
                                            ascii(reading.getText(start, end))))
            offset = max(end, offset + 1)
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                print("child\t%s\t%s\t%s" % (child.getRoleName(), child.name or "", child.description or ""))
        return 0
    print("no text object named %r" % name)
    return 3


def events(frames, pid, name, seconds):
    # The objects named NAME now, known by their path: an event's source is
    # matched without a call back to the program, which may be busy with
    # what the event tells of (a call then would time out).
    named = {node.path for node in showing_nodes(frames) if node.name == name}

    def told(event):
        try:
            source = event.source
            if source is None:
                return
            if source.path not in named:
                if source.get_process_id() != pid or source.name != name:
                    return
                named.add(source.path)
            if event.type.startswith("object:text-changed:insert"):
                print("insert\t%d\t%s" % (event.detail1, event.any_data), flush=True)
            elif event.type.startswith("object:text-changed:delete"):
                print("delete\t%d\t%s" % (event.detail1, event.any_data), flush=True)
            elif event.type.startswith("object:text-caret-moved"):
                print("caret\t%d" % event.detail1, flush=True)
        except Exception:  # an object that went away meanwhile
            pass

    # Listened to as a screen reader listens: to everything objects say.
    pyatspi.Registry.registerEventListener(told, "object:", "window:", "focus:")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    return 0


def main():
    pid = int(sys.argv[1])
    mode = sys.argv[2]
    frames = frames_of(pid)
    if frames is None:
        print("no window of process %d in the accessibility tree" % pid)
        return 2
    if mode == "tree":
        return tree(frames, float(sys.argv[3]) if len(sys.argv) > 3 else 150)
    if mode == "focused":
        return focused(frames)
    if mode == "text":
        return text(frames, sys.argv[3])
    return events(frames, pid, sys.argv[3], float(sys.argv[4]) if len(sys.argv) > 4 else 20)


if __name__ == "__main__":
    sys.exit(main())
