#pragma once
// A global keyboard shortcut as the programs of the system store it: the
// key as a virtual key code of the stored form (the positions of the keys
// of a US keyboard: A 0, S 1, D 2 … J 38) and the modifier keys as flags.
//
// Two sets of modifier flags exist. The stored preference (and the helper
// that reads it) uses the classic masks; the recorder works with event
// flags. Qt's keys map onto them so: Super (Qt's Meta) is command, Ctrl
// is control, Alt is option, Shift is shift.

#include <QKeySequence>
#include <QString>
#include <QVariantMap>

#include <optional>

// Classic masks (stored in "modifierFlags" of the preference).
inline constexpr quint32 QMXClassicCommandKey = 0x100;
inline constexpr quint32 QMXClassicShiftKey = 0x200;
inline constexpr quint32 QMXClassicOptionKey = 0x800;
inline constexpr quint32 QMXClassicControlKey = 0x1000;
// Event flags (the recorder's form).
inline constexpr quint32 QMXEventShiftFlag = 0x20000;
inline constexpr quint32 QMXEventControlFlag = 0x40000;
inline constexpr quint32 QMXEventOptionFlag = 0x80000;
inline constexpr quint32 QMXEventCommandFlag = 0x100000;

struct QMXKeyShortcut {
    int keyCode = 0;
    // Event flags.
    quint32 modifierFlags = 0;

    friend bool operator==(const QMXKeyShortcut&, const QMXKeyShortcut&) = default;

    // From a key with Qt modifiers; none for a key the stored form lacks
    // or without any modifier but Shift (a global shortcut needs one).
    static std::optional<QMXKeyShortcut> fromQtKey(int key, Qt::KeyboardModifiers modifiers);
    // The Qt key and modifiers; Qt::Key_unknown for an unknown key code.
    int qtKey() const;
    Qt::KeyboardModifiers qtModifiers() const;
    // What the user reads ("Ctrl+Shift+D").
    QString displayText() const;

    // The recorder's dictionary form ("keyCode", "modifierFlags" as event
    // flags); none when either is missing or not a number.
    static std::optional<QMXKeyShortcut> fromDictionary(const QVariantMap& dictionary);
    QVariantMap dictionary() const;
};

// Between the two sets of masks; bits of other keys are dropped.
quint32 QMXEventFlagsFromClassicModifiers(quint32 classic);
quint32 QMXClassicModifiersFromEventFlags(quint32 eventFlags);

// The stored key code of a Qt key, or -1; the Qt key of a stored key code,
// or Qt::Key_unknown.
int QMXVirtualKeyCodeForQtKey(int key);
int QMXQtKeyForVirtualKeyCode(int keyCode);
