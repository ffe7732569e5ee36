"""What the program declares of its commands: the table it writes when the
walk names a file for it (see Program.start), one line for each menu item it
showed ("menu", its path of titles joined by " ▸ ", 1 when it edits an
entry's body, else 0) and for each control marked as editing ("control", its
name, 1). A road's command edits a body only when the table says so."""

from .roads import Control, MenuItem, Title

PATH_JOIN = " \u25b8 "


class Declarations:
    def __init__(self, path):
        self.path = path
        self.read_to = 0
        self.editing = set()

    def refresh(self):
        """Reads the lines the program wrote since the last look; a line
        still being written waits."""
        try:
            with open(self.path, "rb") as table:
                table.seek(self.read_to)
                text = table.read()
        except OSError:
            return
        cut = text.rfind(b"\n") + 1
        self.read_to += cut
        for line in text[:cut].decode("utf-8", "replace").splitlines():
            fields = line.split("\t")
            if len(fields) != 3:
                continue
            if fields[2] == "1":
                self.editing.add((fields[0], fields[1]))

    def edits(self, road):
        """Whether the road's command is declared to edit an entry's body."""
        key = command_key(road)
        if key is None:
            return False
        self.refresh()
        return key in self.editing


def command_key(road):
    """The table's key for the road's command: a menu item by the path of
    titles from its menu bar's title or from the first level of the menu a
    right-click or a control opened, a control by its name; None for a click
    on a row, typing or opening a menu."""
    steps = road.steps
    last = steps[-1] if steps else None
    if isinstance(last, Control):
        return ("control", last.name)
    if not isinstance(last, MenuItem) or last.expect is not None:
        return None
    names = []
    at = len(steps) - 1
    while at >= 0 and isinstance(steps[at], MenuItem):
        names.insert(0, steps[at].name)
        at -= 1
    if at >= 0 and isinstance(steps[at], Title):
        names.insert(0, steps[at].title)
    return ("menu", PATH_JOIN.join(names))
