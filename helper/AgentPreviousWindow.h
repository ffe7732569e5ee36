#pragma once
// The window the user worked in before the quick entry took the focus, so
// that closing the quick entry gives the focus back to it. On X11 it is the
// root window's _NET_ACTIVE_WINDOW when the quick entry opens (unless that
// is a window of the helper's own); giving it back asks the window manager
// to activate it again, and does nothing when that window has gone or the
// user has gone to another program's window meanwhile.
// Elsewhere (Wayland) no program may move the focus: nothing is kept and
// the desktop decides.
//
// Main thread only.

#include <QtGlobal>

class AgentPreviousWindow {
public:
    // The active window now, when it is another program's; false (and
    // nothing kept) otherwise or outside X11.
    bool remember();
    // Activates the kept window when it still shows and the focus is still
    // the helper's (or nobody's), and forgets it; false otherwise.
    bool activate();
    void forget() { m_window = 0; }
    // The kept window's X11 id; 0 for none.
    quint32 window() const { return m_window; }

    // The root window's _NET_ACTIVE_WINDOW; 0 outside X11 or for none.
    static quint32 activeWindow();

private:
    quint32 m_window = 0;
};
