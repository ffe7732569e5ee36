// The window focused before the quick entry: remembered from _NET_ACTIVE_WINDOW on X11 and
// activated again on closing.
#include "AgentPreviousWindow.h"

#include "AgentX11.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool isOwnWindow(quint32 window)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->internalWinId() && quint32(widget->internalWinId()) == window)
            return true;
    }
    return false;
}

} // namespace

quint32 AgentPreviousWindow::activeWindow()
{
    xcb_connection_t* connection = agentX11Connection();
    if (!connection)
        return 0;
    const xcb_atom_t active = atom(connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE)
        return 0;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, agentX11RootWindow(connection), active, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &free);
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(xcb_window_t)))
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool AgentPreviousWindow::remember()
{
    const quint32 window = activeWindow();
    if (!window || isOwnWindow(window))
        return false;
    m_window = window;
    return true;
}

bool AgentPreviousWindow::activate()
{
    const quint32 window = std::exchange(m_window, 0);
    xcb_connection_t* connection = agentX11Connection();
    if (!window || !connection)
        return false;
    // The user went to another program meanwhile: that one keeps the focus.
    const quint32 now = activeWindow();
    if (now && now != window && !isOwnWindow(now))
        return false;
    // Gone, or no longer shown: nothing to give the focus to.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr), &free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "_NET_ACTIVE_WINDOW");
    // The user closed the quick entry just now: a request on the user's
    // behalf, as a task bar makes it.
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = 0;
    xcb_send_event(connection, 0, agentX11RootWindow(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    return true;
}
