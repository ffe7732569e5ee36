#pragma once
// A global keyboard shortcut as the recorder holds it: the key as a
// classic virtual key code (KeyCommands/QMXClassicKeyCodes.h: the keys of
// a US keyboard, D 2, J 38) and the modifier keys as event flags.
//
// Two sets of modifier flags exist. The stored preference (and the helper
// that reads it) uses the classic masks; the recorder works with event
// flags. Qt's keys map onto them so: Super (Qt's Meta) is command, Ctrl
// is control, Alt is option, Shift is shift.

#include "qmxkit_export.h"
#include "QMXKit/KeyCommands/QMXClassicKeyCodes.h"

#include <QKeySequence>
#include <QString>
#include <QVariantMap>

#include <optional>

// Event flags (the recorder's form).
inline constexpr quint32 QMXEventShiftFlag = 0x20000;
inline constexpr quint32 QMXEventControlFlag = 0x40000;
inline constexpr quint32 QMXEventOptionFlag = 0x80000;
inline constexpr quint32 QMXEventCommandFlag = 0x100000;

struct QMXKIT_EXPORT QMXKeyShortcut {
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
QMXKIT_EXPORT quint32 QMXEventFlagsFromClassicModifiers(quint32 classic);
QMXKIT_EXPORT quint32 QMXClassicModifiersFromEventFlags(quint32 eventFlags);

// The key under a symbol that Qt names with Shift held on a US keyboard
// (Key_Exclam is Key_1); any other key as it is.
QMXKIT_EXPORT int QMXUnshiftedKey(int key);
