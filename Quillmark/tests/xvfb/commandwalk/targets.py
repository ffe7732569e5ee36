"""The items a user right-clicks, found in the journal window's tree each time
they are needed: an entry's timeline row, the editor's text and the media
embedded in it, a media cell, a calendar day, a map pin, a sidebar row, a
tag and a search result. Each gives the screen point to click, scrolled into
view when it is not."""

import time

import pyatspi

from . import screen, tree


def find(root, accept, limit=1500):
    for node, _ in tree.descendants(root, limit=limit):
        if accept(node):
            return node
    return None


def named_list(root, name):
    return find(root, lambda n: tree.role(n) in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE) and tree.name(n) == name)


def inside(box, outer):
    return box and outer and box[1] >= outer[1] and box[1] + box[3] <= outer[1] + outer[3] \
        and box[0] >= outer[0] and box[0] + box[2] <= outer[0] + outer[2]


def scrolled_into_view(container, item_of, rounds=12):
    """The item once it lies inside its container, turning the wheel over
    the container until it does."""
    outer = tree.extents(container)
    for turn in range(rounds):
        item = item_of()
        if item is None or outer is None:
            return None
        box = tree.extents(item)
        if inside(box, outer):
            return item
        if box is None:
            down = True
        else:
            down = box[1] > outer[1]
        screen.wheel(outer[0] + outer[2] // 2, outer[1] + outer[3] // 2, down=down, clicks=3)
    return None


class Target:
    label = ""

    def node(self, walk):
        raise NotImplementedError

    def locate(self, walk, seconds=4):
        """The point once the item shows and stays at it over three looks: a
        click on an item still being laid out, or in a window the window
        manager is still placing, lands somewhere else. The last look's
        point when it never settles."""
        deadline = time.time() + seconds
        last, alike = None, 0
        while True:
            found = self.node(walk)
            point = self.point(found) if found is not None and tree.showing(found) else None
            alike = alike + 1 if point is not None and point == last else 0
            last = point
            if alike >= 2 or time.time() >= deadline:
                return point
            time.sleep(0.1)

    def point(self, node):
        return tree.centre(node)


class EntryRow(Target):
    """The entry's row in the timeline (or the Trash's list)."""

    def __init__(self, entry):
        self.entry = entry
        self.label = "the entry's row"

    def item_of(self, listing):
        # By its day; a command that moved its date leaves its title.
        rows = [(child, tree.name(child)) for child in tree.children(listing)]
        for child, label in rows:
            if self.entry.row_key in label:
                return child
        for child, label in rows:
            if label.startswith(self.entry.title + ","):
                return child
        return None

    def node(self, walk):
        listing = named_list(walk.journal, "Timeline")
        if listing is None:
            return None
        return scrolled_into_view(listing, lambda: self.item_of(listing))

    def point(self, node):
        box = tree.extents(node)
        return (box[0] + box[2] // 3, box[1] + box[3] // 2) if box else None


def entry_text(walk):
    return find(walk.journal, lambda n: tree.role(n) == pyatspi.ROLE_TEXT and tree.name(n) == "Entry Text")


class EditorText(Target):
    label = "the editor's text"

    def node(self, walk):
        return entry_text(walk)

    def point(self, node):
        def first_character():
            text = node.queryText()
            box = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
            return box[0] + max(box[2], 2) // 2, box[1] + max(box[3], 2) // 2
        point = tree.answered(first_character)
        outer = tree.extents(node)
        if point and outer and inside((point[0], point[1], 1, 1), outer):
            return point
        return (outer[0] + 80, outer[1] + 50) if outer else None


class EmbeddedMedia(Target):
    """The `index`-th named object inside the editor's text (a photo, a
    gallery, a recording, a PDF)."""

    def __init__(self, name, index):
        self.name = name
        self.index = index
        self.label = "the embedded %s" % name

    def node(self, walk):
        text = entry_text(walk)
        if text is None:
            return None
        found = [n for n, _ in tree.descendants(text, limit=300) if tree.name(n) == self.name]
        return found[self.index] if len(found) > self.index else None

    def point(self, node):
        box = tree.extents(node)
        if not box:
            return None
        return box[0] + min(box[2] // 2, 120), box[1] + min(box[3] // 2, 80)


def embedded_media(walk):
    """The media embedded in the editor's text: the outermost named objects
    inside it (a media view's own buttons, its play button or its length,
    are part of it, not media of their own)."""
    text = entry_text(walk)
    if text is None:
        return []
    seen = {}
    found = []
    pending = tree.children(text)
    while pending and len(found) < 40:
        node = pending.pop(0)
        if not tree.showing(node):
            continue
        label = tree.name(node)
        if label and tree.extents(node) and tree.role(node) != pyatspi.ROLE_SCROLL_BAR:
            index = seen.get(label, 0)
            seen[label] = index + 1
            found.append(EmbeddedMedia(label, index))
        else:
            pending.extend(tree.children(node))
    return found


class SidebarRow(Target):
    """A row of the sidebar, by the start of its name ("Garden" for
    "Garden, 1")."""

    def __init__(self, name):
        self.name = name
        self.label = "the sidebar's %s" % name

    def node(self, walk):
        table = named_list(walk.journal, "Journals")
        if table is None:
            return None
        for child in tree.children(table):
            label = tree.name(child)
            if label == self.name or label.startswith(self.name + ","):
                return child if tree.extents(child) else None
        return None


def sidebar_rows(walk):
    table = named_list(walk.journal, "Journals")
    rows = []
    for child in tree.children(table) if table is not None else []:
        label = tree.name(child)
        if tree.role(child) == pyatspi.ROLE_TABLE_CELL and label and label != "Separator" and tree.extents(child):
            rows.append(label.split(",")[0])
    return rows


def _equal_siblings(node):
    kids = [c for c in tree.children(node) if tree.showing(c) and tree.extents(c)]
    sizes = {}
    for kid in kids:
        box = tree.extents(kid)
        sizes.setdefault((box[2], box[3]), []).append(kid)
    best = max(sizes.values(), key=len) if sizes else []
    return best if len(best) >= 2 else []


class MediaCell(Target):
    """The first cell of the media pane's grid: the first of the pictures
    laid out side by side at one size."""

    label = "a media cell"

    def node(self, walk):
        listing = walk.list_column()
        if listing is None:
            return None
        for node, _ in tree.descendants(listing, limit=200):
            cells = _equal_siblings(node)
            if cells and tree.role(cells[0]) != pyatspi.ROLE_CHECK_BOX and min(tree.extents(cells[0])[2:]) > 60:
                return cells[0]
        return None


class CalendarDay(Target):
    """The first day of the calendar that has an entry."""

    label = "a calendar day with an entry"

    def node(self, walk):
        listing = walk.list_column()
        if listing is None:
            return None
        return find(listing, lambda n: tree.role(n) == pyatspi.ROLE_TABLE_CELL and "entr" in tree.name(n)
                    and tree.extents(n) is not None, limit=600)


class MapPin(Target):
    """A pin of the entries map."""

    label = "a map pin"

    def node(self, walk):
        listing = walk.list_column()
        if listing is None:
            return None
        map_view = find(listing, lambda n: tree.name(n) == "Entry locations", limit=200)
        if map_view is None:
            return None
        for child in tree.children(map_view):
            if tree.role(child) != pyatspi.ROLE_PUSH_BUTTON and tree.extents(child):
                return child
        return None


class TagChip(Target):
    """A tag of the entry, where the window shows it."""

    def __init__(self, name):
        self.name = name
        self.label = "the tag %s" % name

    def node(self, walk):
        return find(walk.journal, lambda n: self.name in tree.name(n) and tree.role(n) != pyatspi.ROLE_LIST_ITEM
                    and tree.role(n) != pyatspi.ROLE_TEXT and tree.extents(n) is not None)


class SearchResult(Target):
    """The first result listed in the search popover for the words typed
    (the sections' headers left out)."""

    def __init__(self, words):
        self.words = words
        self.label = "a search result"

    def node(self, walk):
        popover = walk.window_named("Search")
        if popover is None:
            return None
        return find(popover, lambda n: tree.role(n) in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL)
                    and self.words.lower() in tree.name(n).lower() and tree.extents(n) is not None, limit=400)
