#pragma once
// The system-wide quick-entry shortcut. On X11 the key is grabbed on the
// root window (with and without Caps Lock and Num Lock), so it reaches the
// helper whichever window has the focus. Elsewhere (Wayland) no program may
// grab keys: the desktop's own shortcut settings run "QuillmarkAgent
// --toggle" instead, and registering answers false.
//
// Main thread only.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

// A shortcut as stored: a classic key code and modifier bits.
struct AgentShortcut {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    friend bool operator==(const AgentShortcut&, const AgentShortcut&) = default;
};

// The stored dictionary ("keyCode", "modifierFlags"); none when it is
// missing, cleared (no "keyCode") or names a key without a counterpart.
std::optional<AgentShortcut> agentShortcutFromPreference(const QVariantMap& stored);

class AgentGlobalShortcut : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit AgentGlobalShortcut(QObject* parent = nullptr);
    ~AgentGlobalShortcut() override;

    // Runs when the shortcut is pressed.
    std::function<void()> action;

    // Replaces the registered shortcut; false when it could not be grabbed
    // (another program holds it, or no X11 here).
    bool registerShortcut(const AgentShortcut& shortcut);
    void unregisterAll();
    std::optional<AgentShortcut> registeredShortcut() const { return m_registered; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::optional<AgentShortcut> m_registered;
    unsigned m_keycode = 0;
    unsigned m_mask = 0;
    bool m_filterInstalled = false;
};
