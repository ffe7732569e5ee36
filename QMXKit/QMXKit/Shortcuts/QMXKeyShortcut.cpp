// A global key shortcut as classic key code and modifier flags: Qt conversions, display text and
// dictionary form.
#include "QMXKit/Shortcuts/QMXKeyShortcut.h"

#include <vector>
#include <utility>

namespace {

// With Shift held Qt names the shifted symbol of a US keyboard.
const std::vector<std::pair<int, int>>& shiftedSymbols()
{
    // Built once, on first use. Each pair is the shifted key, then the plain one. Backtab is here
    // because Qt reports Shift+Tab as a key of its own.
    static const std::vector<std::pair<int, int>> table {
        { Qt::Key_Exclam, Qt::Key_1 },
        { Qt::Key_At, Qt::Key_2 },
        { Qt::Key_NumberSign, Qt::Key_3 },
        { Qt::Key_Dollar, Qt::Key_4 },
        { Qt::Key_Percent, Qt::Key_5 },
        { Qt::Key_AsciiCircum, Qt::Key_6 },
        { Qt::Key_Ampersand, Qt::Key_7 },
        { Qt::Key_Asterisk, Qt::Key_8 },
        { Qt::Key_ParenLeft, Qt::Key_9 },
        { Qt::Key_ParenRight, Qt::Key_0 },
        { Qt::Key_Underscore, Qt::Key_Minus },
        { Qt::Key_Plus, Qt::Key_Equal },
        { Qt::Key_BraceLeft, Qt::Key_BracketLeft },
        { Qt::Key_BraceRight, Qt::Key_BracketRight },
        { Qt::Key_Bar, Qt::Key_Backslash },
        { Qt::Key_Colon, Qt::Key_Semicolon },
        { Qt::Key_QuoteDbl, Qt::Key_Apostrophe },
        { Qt::Key_Less, Qt::Key_Comma },
        { Qt::Key_Greater, Qt::Key_Period },
        { Qt::Key_Question, Qt::Key_Slash },
        { Qt::Key_AsciiTilde, Qt::Key_QuoteLeft },
        { Qt::Key_Backtab, Qt::Key_Tab },
    };
    return table;
}

// Strings are refused even if they spell a number. ULongLong has to stay in the list because
// dictionary() writes the flags in that type and fromDictionary() reads them back through here.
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

// A linear search is enough for so short a table. No shifted key occurs twice, so the order of the
// entries doesn't matter.
int QMXUnshiftedKey(int key)
{
    for (const auto& [shifted, plain] : shiftedSymbols()) {
        if (shifted == key)
            return plain;
    }
    return key;
}

// Each modifier has its own shift distance, and the mask then drops what the other bits turned
// into. For 0x300, shifting by 12 leaves command 0x100000 and shifting by 8 leaves shift 0x20000,
// giving 0x120000.
quint32 QMXEventFlagsFromClassicModifiers(quint32 m)
{
    return ((m << 12) & QMXEventCommandFlag) | ((m << 8) & QMXEventOptionFlag) | ((m << 6) & QMXEventControlFlag)
        | ((m << 8) & QMXEventShiftFlag);
}

// The same distances the other way: command 0x100000 moves down 12 places to 0x100, shift 0x20000
// moves down 8 to 0x200. A change to one function needs the matching change in the other.
quint32 QMXClassicModifiersFromEventFlags(quint32 f)
{
    return ((f >> 8) & quint32(QMXClassicOptionModifier)) | ((f >> 12) & quint32(QMXClassicCommandModifier))
        | ((f >> 6) & quint32(QMXClassicControlModifier)) | ((f >> 8) & quint32(QMXClassicShiftModifier));
}

std::optional<QMXKeyShortcut> QMXKeyShortcut::fromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The plain key must be found first, since the codes name keys and not symbols: Ctrl+Shift+!
    // is looked up as 1. Shift isn't lost, as it is added to the flags below, which become
    // 0x60000.
    const std::optional<int> code = QMXClassicKeyCodeForQtKey(QMXUnshiftedKey(key));
    if (!code)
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
    return QMXKeyShortcut { *code, flags };
}

int QMXKeyShortcut::qtKey() const
{
    const std::optional<Qt::Key> key = QMXQtKeyForClassicKeyCode(keyCode);
    return key ? int(*key) : int(Qt::Key_unknown);
}

// Mirrors the mapping in fromQtKey(), so the two must change together. Flag bits outside these
// four are ignored.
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
    // Without this an unknown code would show as modifiers with no proper key.
    if (key == Qt::Key_unknown)
        return QString();
    return QKeySequence(QKeyCombination(qtModifiers(), Qt::Key(key))).toString(QKeySequence::NativeText);
}

std::optional<QMXKeyShortcut> QMXKeyShortcut::fromDictionary(const QVariantMap& dictionary)
{
    const std::optional<int> code = numberValue(dictionary.value(QStringLiteral("keyCode")));
    const std::optional<int> flags = numberValue(dictionary.value(QStringLiteral("modifierFlags")));
    // Tests for presence, not for zero, so key code 0 is accepted. Neither the code nor the
    // modifiers are checked further: an unknown code shows up later, when qtKey() answers
    // Key_unknown.
    if (!code || !flags)
        return std::nullopt;
    return QMXKeyShortcut { *code, quint32(*flags) };
}

QVariantMap QMXKeyShortcut::dictionary() const
{
    // The flags are widened to a 64-bit type that QVariant holds directly.
    return { { QStringLiteral("keyCode"), keyCode }, { QStringLiteral("modifierFlags"), qulonglong(modifierFlags) } };
}
