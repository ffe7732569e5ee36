#include "QMXKit/Shortcuts/QMXKeyShortcut.h"

#include <QHash>

#include <vector>
#include <utility>

namespace {

// Stored key codes by Qt key.
const std::vector<std::pair<int, int>>& shortcutKeyTable()
{
    static const std::vector<std::pair<int, int>> table {
        { Qt::Key_A, 0 }, { Qt::Key_S, 1 }, { Qt::Key_D, 2 }, { Qt::Key_F, 3 }, { Qt::Key_H, 4 }, { Qt::Key_G, 5 },
        { Qt::Key_Z, 6 }, { Qt::Key_X, 7 }, { Qt::Key_C, 8 }, { Qt::Key_V, 9 }, { Qt::Key_B, 11 }, { Qt::Key_Q, 12 },
        { Qt::Key_W, 13 }, { Qt::Key_E, 14 }, { Qt::Key_R, 15 }, { Qt::Key_Y, 16 }, { Qt::Key_T, 17 },
        { Qt::Key_1, 18 }, { Qt::Key_2, 19 }, { Qt::Key_3, 20 }, { Qt::Key_4, 21 }, { Qt::Key_6, 22 },
        { Qt::Key_5, 23 }, { Qt::Key_Equal, 24 }, { Qt::Key_9, 25 }, { Qt::Key_7, 26 }, { Qt::Key_Minus, 27 },
        { Qt::Key_8, 28 }, { Qt::Key_0, 29 }, { Qt::Key_BracketRight, 30 }, { Qt::Key_O, 31 }, { Qt::Key_U, 32 },
        { Qt::Key_BracketLeft, 33 }, { Qt::Key_I, 34 }, { Qt::Key_P, 35 }, { Qt::Key_Return, 36 }, { Qt::Key_L, 37 },
        { Qt::Key_J, 38 }, { Qt::Key_Apostrophe, 39 }, { Qt::Key_K, 40 }, { Qt::Key_Semicolon, 41 },
        { Qt::Key_Backslash, 42 }, { Qt::Key_Comma, 43 }, { Qt::Key_Slash, 44 }, { Qt::Key_N, 45 }, { Qt::Key_M, 46 },
        { Qt::Key_Period, 47 }, { Qt::Key_Tab, 48 }, { Qt::Key_Space, 49 }, { Qt::Key_QuoteLeft, 50 },
        { Qt::Key_Backspace, 51 }, { Qt::Key_Escape, 53 }, { Qt::Key_F17, 64 }, { Qt::Key_F18, 79 },
        { Qt::Key_F19, 80 }, { Qt::Key_F20, 90 }, { Qt::Key_F5, 96 }, { Qt::Key_F6, 97 }, { Qt::Key_F7, 98 },
        { Qt::Key_F3, 99 }, { Qt::Key_F8, 100 }, { Qt::Key_F9, 101 }, { Qt::Key_F11, 103 }, { Qt::Key_F13, 105 },
        { Qt::Key_F16, 106 }, { Qt::Key_F14, 107 }, { Qt::Key_F10, 109 }, { Qt::Key_F12, 111 }, { Qt::Key_F15, 113 },
        { Qt::Key_Help, 114 }, { Qt::Key_Home, 115 }, { Qt::Key_PageUp, 116 }, { Qt::Key_Delete, 117 },
        { Qt::Key_F4, 118 }, { Qt::Key_End, 119 }, { Qt::Key_F2, 120 }, { Qt::Key_PageDown, 121 },
        { Qt::Key_F1, 122 }, { Qt::Key_Left, 123 }, { Qt::Key_Right, 124 }, { Qt::Key_Down, 125 }, { Qt::Key_Up, 126 },
        { Qt::Key_Enter, 76 }, { Qt::Key_Insert, 114 }, { Qt::Key_Print, 105 }, { Qt::Key_ScrollLock, 107 },
        { Qt::Key_Pause, 113 },
        // With Shift held Qt names the shifted symbol of a US keyboard.
        { Qt::Key_Exclam, 18 }, { Qt::Key_At, 19 }, { Qt::Key_NumberSign, 20 }, { Qt::Key_Dollar, 21 },
        { Qt::Key_AsciiCircum, 22 }, { Qt::Key_Percent, 23 }, { Qt::Key_Plus, 24 }, { Qt::Key_ParenLeft, 25 },
        { Qt::Key_Ampersand, 26 }, { Qt::Key_Underscore, 27 }, { Qt::Key_Asterisk, 28 }, { Qt::Key_ParenRight, 29 },
        { Qt::Key_BraceRight, 30 }, { Qt::Key_BraceLeft, 33 }, { Qt::Key_QuoteDbl, 39 }, { Qt::Key_Colon, 41 },
        { Qt::Key_Bar, 42 }, { Qt::Key_Less, 43 }, { Qt::Key_Question, 44 }, { Qt::Key_Greater, 47 },
        { Qt::Key_AsciiTilde, 50 }, { Qt::Key_Backtab, 48 },
    };
    return table;
}

std::optional<int> numberValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return int(value.toLongLong());
    default:
        return std::nullopt;
    }
}

} // namespace

int QMXVirtualKeyCodeForQtKey(int key)
{
    for (const auto& [qtKey, code] : shortcutKeyTable()) {
        if (qtKey == key)
            return code;
    }
    return -1;
}

int QMXQtKeyForVirtualKeyCode(int keyCode)
{
    // The first Qt key of a code wins (Help before Insert).
    for (const auto& [qtKey, code] : shortcutKeyTable()) {
        if (code == keyCode)
            return qtKey;
    }
    return Qt::Key_unknown;
}

quint32 QMXEventFlagsFromClassicModifiers(quint32 m)
{
    return ((m << 12) & QMXEventCommandFlag) | ((m << 8) & QMXEventOptionFlag) | ((m << 6) & QMXEventControlFlag)
        | ((m << 8) & QMXEventShiftFlag);
}

quint32 QMXClassicModifiersFromEventFlags(quint32 f)
{
    return ((f >> 8) & QMXClassicOptionKey) | ((f >> 12) & QMXClassicCommandKey) | ((f >> 6) & QMXClassicControlKey)
        | ((f >> 8) & QMXClassicShiftKey);
}

std::optional<QMXKeyShortcut> QMXKeyShortcut::fromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    const int code = QMXVirtualKeyCodeForQtKey(key);
    if (code < 0)
        return std::nullopt;
    quint32 flags = 0;
    if (modifiers & Qt::MetaModifier)
        flags |= QMXEventCommandFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= QMXEventControlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= QMXEventOptionFlag;
    if (modifiers & Qt::ShiftModifier)
        flags |= QMXEventShiftFlag;
    // A global shortcut needs a modifier besides Shift, or every typed
    // capital would trigger it.
    if ((flags & ~QMXEventShiftFlag) == 0)
        return std::nullopt;
    return QMXKeyShortcut { code, flags };
}

int QMXKeyShortcut::qtKey() const
{
    return QMXQtKeyForVirtualKeyCode(keyCode);
}

Qt::KeyboardModifiers QMXKeyShortcut::qtModifiers() const
{
    Qt::KeyboardModifiers modifiers;
    if (modifierFlags & QMXEventCommandFlag)
        modifiers |= Qt::MetaModifier;
    if (modifierFlags & QMXEventControlFlag)
        modifiers |= Qt::ControlModifier;
    if (modifierFlags & QMXEventOptionFlag)
        modifiers |= Qt::AltModifier;
    if (modifierFlags & QMXEventShiftFlag)
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

QString QMXKeyShortcut::displayText() const
{
    const int key = qtKey();
    if (key == Qt::Key_unknown)
        return QString();
    return QKeySequence(QKeyCombination(qtModifiers(), Qt::Key(key))).toString(QKeySequence::NativeText);
}

std::optional<QMXKeyShortcut> QMXKeyShortcut::fromDictionary(const QVariantMap& dictionary)
{
    const std::optional<int> code = numberValue(dictionary.value(QStringLiteral("keyCode")));
    const std::optional<int> flags = numberValue(dictionary.value(QStringLiteral("modifierFlags")));
    if (!code || !flags)
        return std::nullopt;
    return QMXKeyShortcut { *code, quint32(*flags) };
}

QVariantMap QMXKeyShortcut::dictionary() const
{
    return { { QStringLiteral("keyCode"), keyCode }, { QStringLiteral("modifierFlags"), qulonglong(modifierFlags) } };
}
