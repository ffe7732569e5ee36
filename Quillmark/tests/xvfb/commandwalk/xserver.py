"""One connection to the X server for the walk's many small questions (which
windows the program shows, their names and places, where the pointer is)
and its input (clicks, keys through the XTEST extension, as xdotool gives
them): a process per question would cost more than the rest of a command."""

import ctypes
import ctypes.util
import os

_x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = Window
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XInternAtom.restype = Atom
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                    Atom, ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_void_p)]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
_x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(Window)]
_x11.XQueryPointer.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                               ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                               ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                               ctypes.POINTER(ctypes.c_uint)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XSetErrorHandler.restype = ctypes.c_void_p
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# A window that goes away between two questions is no error of the walk's.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)
_x11.XSetErrorHandler(_ERROR_HANDLER)

MODIFIERS = {"ctrl": "Control_L", "control": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}
KEY_NAMES = {"Return": "Return", "Enter": "Return", "Escape": "Escape", "Menu": "Menu"}


class Server:
    def __init__(self):
        self.display = _x11.XOpenDisplay(os.environ.get("DISPLAY", "").encode() or None)
        if not self.display:
            raise RuntimeError("no X server at DISPLAY=%r" % os.environ.get("DISPLAY"))
        self.root = _x11.XDefaultRootWindow(self.display)
        self.pid_atom = _x11.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.name_atom = _x11.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.utf8_atom = _x11.XInternAtom(self.display, b"UTF8_STRING", 0)

    def _property(self, window, atom, kind, count=1024):
        actual = Atom()
        format_ = ctypes.c_int()
        items = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = _x11.XGetWindowProperty(self.display, window, atom, 0, count, 0, kind, ctypes.byref(actual),
                                         ctypes.byref(format_), ctypes.byref(items), ctypes.byref(after),
                                         ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if format_.value == 32:
                return [ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[i] for i in range(items.value)]
            if format_.value == 8:
                return ctypes.string_at(data, items.value)
            return None
        finally:
            _x11.XFree(data)

    def _children(self, window):
        root = Window()
        parent = Window()
        kids = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if not _x11.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                               ctypes.byref(count)):
            return []
        try:
            return [kids[i] for i in range(count.value)]
        finally:
            if kids:
                _x11.XFree(kids)

    def _attributes(self, window):
        attributes = XWindowAttributes()
        if not _x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        return attributes

    def windows(self, pid):
        """The program's viewable windows, bottom to top (the newest last),
        as xdotool's "search --onlyvisible --pid" finds them."""
        found = []
        pending = [self.root]
        while pending:
            window = pending.pop(0)
            for child in self._children(window):
                attributes = self._attributes(child)
                if attributes is None or attributes.map_state != 2:  # IsViewable
                    continue
                owner = self._property(child, self.pid_atom, 6)  # XA_CARDINAL
                if owner and owner[0] == pid:
                    found.append(str(child))
                pending.append(child)
        return found

    def name(self, window):
        value = self._property(int(window), self.name_atom, self.utf8_atom)
        if value is None:
            value = self._property(int(window), 39, 31)  # WM_NAME, STRING
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else ""

    def geometry(self, window):
        attributes = self._attributes(int(window))
        if attributes is None:
            return None
        x = ctypes.c_int()
        y = ctypes.c_int()
        child = Window()
        _x11.XTranslateCoordinates(self.display, int(window), self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                   ctypes.byref(child))
        return x.value, y.value, attributes.width, attributes.height

    def pointer(self):
        root = Window()
        child = Window()
        x = ctypes.c_int()
        y = ctypes.c_int()
        wx = ctypes.c_int()
        wy = ctypes.c_int()
        mask = ctypes.c_uint()
        _x11.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child), ctypes.byref(x),
                           ctypes.byref(y), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        return x.value, y.value

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        _x11.XSync(self.display, 0)

    def button(self, number, pressed):
        _xtst.XTestFakeButtonEvent(self.display, number, 1 if pressed else 0, 0)
        _x11.XSync(self.display, 0)

    def keycode(self, name):
        symbol = _x11.XStringToKeysym(KEY_NAMES.get(name, name).encode())
        return _x11.XKeysymToKeycode(self.display, symbol) if symbol else 0

    def combination(self, text):
        """Presses and lets go of a combination such as "ctrl+a" or
        "Escape"; False when a key has no code here."""
        parts = text.split("+")
        codes = [self.keycode(MODIFIERS.get(part.lower(), part)) for part in parts]
        if not all(codes):
            return False
        for code in codes:
            _xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            _xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        _x11.XSync(self.display, 0)
        return True


_server = None


def server():
    global _server
    if _server is None:
        _server = Server()
    return _server
