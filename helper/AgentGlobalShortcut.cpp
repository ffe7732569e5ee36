// The quick-entry shortcut grabbed on the X11 root window with and without lock keys; elsewhere
// registering answers false.
#include "AgentGlobalShortcut.h"

#include "AgentX11.h"

#include "QMXKit/KeyCommands/QMXClassicKeyCodes.h"
#include "QMXKit/Logging/QMXLog.h"

#include <QGuiApplication>
#include <QVariantMap>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace {

// The X key symbol of a key: Latin letters in lower case, the rest by table.
xcb_keysym_t keysymForKey(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t('a' + (key - Qt::Key_A));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space || key == Qt::Key_Minus || key == Qt::Key_Equal
        || key == Qt::Key_BracketLeft || key == Qt::Key_BracketRight || key == Qt::Key_Backslash
        || key == Qt::Key_Semicolon || key == Qt::Key_Apostrophe || key == Qt::Key_Comma || key == Qt::Key_Period
        || key == Qt::Key_Slash || key == Qt::Key_QuoteLeft)
        return xcb_keysym_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return xcb_keysym_t(0xFFBE + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
        return 0xFF0D;
    case Qt::Key_Tab:
        return 0xFF09;
    case Qt::Key_Backspace:
        return 0xFF08;
    case Qt::Key_Escape:
        return 0xFF1B;
    case Qt::Key_Delete:
        return 0xFFFF;
    case Qt::Key_Left:
        return 0xFF51;
    case Qt::Key_Up:
        return 0xFF52;
    case Qt::Key_Right:
        return 0xFF53;
    case Qt::Key_Down:
        return 0xFF54;
    case Qt::Key_Home:
        return 0xFF50;
    case Qt::Key_End:
        return 0xFF57;
    default:
        return 0;
    }
}

unsigned maskForModifiers(Qt::KeyboardModifiers modifiers)
{
    unsigned mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Caps Lock and Num Lock must not stop the shortcut.
constexpr unsigned kIgnoredMasks[] = { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 };

} // namespace

std::optional<AgentShortcut> agentShortcutFromPreference(const QVariantMap& stored)
{
    const QVariant keyCode = stored.value(QStringLiteral("keyCode"));
    if (!keyCode.isValid())
        return std::nullopt;
    const std::optional<Qt::Key> key = QMXQtKeyForClassicKeyCode(keyCode.toInt());
    if (!key)
        return std::nullopt;
    return AgentShortcut { *key, QMXQtModifiersForClassicFlags(stored.value(QStringLiteral("modifierFlags")).toInt()) };
}

AgentGlobalShortcut::AgentGlobalShortcut(QObject* parent)
    : QObject(parent)
{
}

AgentGlobalShortcut::~AgentGlobalShortcut()
{
    unregisterAll();
    if (m_filterInstalled && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

bool AgentGlobalShortcut::registerShortcut(const AgentShortcut& shortcut)
{
    unregisterAll();
    xcb_connection_t* connection = agentX11Connection();
    if (!connection) {
        QMXLogInfo("No global shortcut outside X11; bind \"QuillmarkAgent --toggle\" in the desktop's settings.");
        return false;
    }
    const xcb_keysym_t keysym = keysymForKey(shortcut.key);
    if (!keysym)
        return false;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
        xcb_key_symbols_alloc(connection), &xcb_key_symbols_free);
    std::unique_ptr<xcb_keycode_t, decltype(&free)> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym), &free);
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
        return false;
    const xcb_keycode_t keycode = codes.get()[0];
    const unsigned mask = maskForModifiers(shortcut.modifiers);
    const xcb_window_t root = agentX11RootWindow(connection);
    bool granted = true;
    for (const unsigned ignored : kIgnoredMasks) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(
            connection, 1, root, uint16_t(mask | ignored), keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            granted = false;
            free(error);
        }
    }
    if (!granted) {
        // Another program holds it: the shortcut stays inactive.
        for (const unsigned ignored : kIgnoredMasks)
            xcb_ungrab_key(connection, keycode, root, uint16_t(mask | ignored));
        xcb_flush(connection);
        return false;
    }
    xcb_flush(connection);
    m_keycode = keycode;
    m_mask = mask;
    m_registered = shortcut;
    if (!m_filterInstalled) {
        qGuiApp->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return true;
}

void AgentGlobalShortcut::unregisterAll()
{
    if (!m_registered)
        return;
    if (xcb_connection_t* connection = agentX11Connection()) {
        const xcb_window_t root = agentX11RootWindow(connection);
        for (const unsigned ignored : kIgnoredMasks)
            xcb_ungrab_key(connection, xcb_keycode_t(m_keycode), root, uint16_t(m_mask | ignored));
        xcb_flush(connection);
    }
    m_registered.reset();
}

bool AgentGlobalShortcut::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_registered || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    const unsigned relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    if (press->detail != m_keycode || (press->state & relevant) != m_mask)
        return false;
    if (action)
        action();
    return true;
}
