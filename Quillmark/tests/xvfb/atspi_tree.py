"""What the window tests' screen-reader probes share: the running program's
application object on the accessibility bus, and whether an object shows."""

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)
