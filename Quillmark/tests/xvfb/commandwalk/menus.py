"""Menus as a user opens them: the main menu's titles clicked, a context
menu by a right-click or the Menu key, submenus by a click on their item;
their items read from the accessibility tree while they show (a command's
item is validated when its menu opens, so only then does it say whether it
is enabled)."""

import time

import pyatspi

from . import screen, tree


class Item:
    def __init__(self, node):
        self.node = node
        self.name = tree.name(node)
        self.enabled = tree.enabled(node)
        actions = tree.action_names(node)
        self.submenu = "ShowMenu" in actions
        self.box = tree.extents(node)

    def __repr__(self):
        return "Item(%r%s%s)" % (self.name, "" if self.enabled else ", disabled", ", submenu" if self.submenu else "")


def items_of(popup):
    """The menu's items that show, separators left out."""
    found = []
    for child in tree.children(popup):
        if tree.role(child) != pyatspi.ROLE_MENU_ITEM and tree.role(child) != pyatspi.ROLE_CHECK_MENU_ITEM \
                and tree.role(child) != pyatspi.ROLE_RADIO_MENU_ITEM:
            continue
        if not tree.showing(child):
            continue
        item = Item(child)
        if item.name and item.box:
            found.append(item)
    return found


def menu_bar(frame):
    for node, _ in tree.descendants(frame, limit=60):
        if tree.role(node) == pyatspi.ROLE_MENU_BAR:
            return node
    return None


def titles(bar):
    return [Item(child) for child in tree.children(bar) if tree.role(child) == pyatspi.ROLE_MENU_ITEM]


def popup_of(item_node, seconds=4):
    """The item's own popup once it shows; None when it does not."""
    deadline = time.time() + seconds
    while True:
        for child in tree.children(item_node):
            if tree.role(child) == pyatspi.ROLE_POPUP_MENU or tree.role(child) == pyatspi.ROLE_MENU:
                if tree.showing(child) and items_of(child):
                    return child
        if time.time() >= deadline:
            return None
        time.sleep(0.04)


def open_title(bar, title):
    """Clicks the main menu's title; its popup, or None."""
    for item in titles(bar):
        if item.name == title and item.box:
            screen.click(item.box[0] + item.box[2] // 2, item.box[1] + item.box[3] // 2)
            return popup_of(item.node)
    return None


def open_submenu(item):
    screen.click(item.box[0] + min(item.box[2] // 2, 40), item.box[1] + item.box[3] // 2)
    return popup_of(item.node)


def find(popup, name):
    """The item named `name`; an item whose count after a tab ("All\t10")
    changed since is the same item."""
    items = items_of(popup)
    for item in items:
        if item.name == name:
            return item
    if "\t" in name:
        for item in items:
            if item.name.split("\t")[0] == name.split("\t")[0]:
                return item
    return None


def popup_windows_after(pid, before, seconds):
    """X windows of the program that came after `before` (a menu is one),
    waited for up to `seconds`."""
    deadline = time.time() + seconds
    while True:
        now = [w for w in screen.windows(pid) if w not in before]
        if now or time.time() >= deadline:
            return now
        time.sleep(0.03)


def context_menu(pid, focus, opener, by_key=False, seconds=6):
    """Opens a context menu with `opener` (a right-click or the Menu key)
    and finds it through the item that takes the focus (the Menu key
    focuses the first item; after a right-click Down does). Returns
    (popup, why): the popup, or None and why not."""
    before = screen.windows(pid)
    since = focus.mark()
    opener()
    appeared = popup_windows_after(pid, before, seconds)
    if not appeared:
        return None, "no menu window appeared"
    def item(n):
        return tree.role(n) in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM)

    # The Menu key may open a menu with its first item chosen; a menu that
    # opens with none (as after a right-click) takes Down, as a user's next key.
    node = focus.wait_for(since, item, 1.5) if by_key else None
    if node is None:
        screen.keys("Down")
        node = focus.wait_for(since, item, 4)
    if node is None:
        return None, "a window appeared but no menu item took the focus"
    popup = tree.parent(node)
    if popup is None:
        return None, "the focused menu item has no menu"
    return popup, None


def close_all(pid, keep, seconds=4):
    """Escape until only the windows in `keep` show (menus closed)."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        extra = [w for w in screen.windows(pid) if w not in keep]
        if not extra:
            return True
        screen.keys("Escape")
        time.sleep(0.1)
    return not [w for w in screen.windows(pid) if w not in keep]
