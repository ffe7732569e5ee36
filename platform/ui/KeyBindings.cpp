#include "platform/ui/KeyBindings.h"

#include <QHash>
#include <QKeyEvent>

namespace platform {

namespace {

struct KeyBinding {
    int key;
    Qt::KeyboardModifiers modifiers;
    QStringList selectors;
};

constexpr Qt::KeyboardModifiers noModifier = Qt::NoModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;

const std::vector<KeyBinding>& keyBindingTable()
{
    static const std::vector<KeyBinding> table = {
        // Arrows: caret, selection, words, line ends, paragraphs, document ends.
        { Qt::Key_Up, noModifier, { "moveUp:" } },
        { Qt::Key_Down, noModifier, { "moveDown:" } },
        { Qt::Key_Left, noModifier, { "moveLeft:" } },
        { Qt::Key_Right, noModifier, { "moveRight:" } },
        { Qt::Key_Up, shift, { "moveUpAndModifySelection:" } },
        { Qt::Key_Down, shift, { "moveDownAndModifySelection:" } },
        { Qt::Key_Left, shift, { "moveLeftAndModifySelection:" } },
        { Qt::Key_Right, shift, { "moveRightAndModifySelection:" } },
        { Qt::Key_Left, alt, { "moveWordLeft:" } },
        { Qt::Key_Right, alt, { "moveWordRight:" } },
        { Qt::Key_Left, alt | shift, { "moveWordLeftAndModifySelection:" } },
        { Qt::Key_Right, alt | shift, { "moveWordRightAndModifySelection:" } },
        { Qt::Key_Up, alt, { "moveBackward:", "moveToBeginningOfParagraph:" } },
        { Qt::Key_Down, alt, { "moveForward:", "moveToEndOfParagraph:" } },
        { Qt::Key_Up, alt | shift, { "moveParagraphBackwardAndModifySelection:" } },
        { Qt::Key_Down, alt | shift, { "moveParagraphForwardAndModifySelection:" } },
        { Qt::Key_Left, ctrl, { "moveToLeftEndOfLine:" } },
        { Qt::Key_Right, ctrl, { "moveToRightEndOfLine:" } },
        { Qt::Key_Left, ctrl | shift, { "moveToLeftEndOfLineAndModifySelection:" } },
        { Qt::Key_Right, ctrl | shift, { "moveToRightEndOfLineAndModifySelection:" } },
        { Qt::Key_Up, ctrl, { "moveToBeginningOfDocument:" } },
        { Qt::Key_Down, ctrl, { "moveToEndOfDocument:" } },
        { Qt::Key_Up, ctrl | shift, { "moveToBeginningOfDocumentAndModifySelection:" } },
        { Qt::Key_Down, ctrl | shift, { "moveToEndOfDocumentAndModifySelection:" } },
        // Paging and the document ends.
        { Qt::Key_PageUp, noModifier, { "scrollPageUp:" } },
        { Qt::Key_PageDown, noModifier, { "scrollPageDown:" } },
        { Qt::Key_PageUp, alt, { "pageUp:" } },
        { Qt::Key_PageDown, alt, { "pageDown:" } },
        { Qt::Key_PageUp, shift, { "pageUpAndModifySelection:" } },
        { Qt::Key_PageDown, shift, { "pageDownAndModifySelection:" } },
        { Qt::Key_Home, noModifier, { "scrollToBeginningOfDocument:" } },
        { Qt::Key_End, noModifier, { "scrollToEndOfDocument:" } },
        { Qt::Key_Home, shift, { "moveToBeginningOfDocumentAndModifySelection:" } },
        { Qt::Key_End, shift, { "moveToEndOfDocumentAndModifySelection:" } },
        // Deleting.
        { Qt::Key_Backspace, noModifier, { "deleteBackward:" } },
        { Qt::Key_Backspace, shift, { "deleteBackward:" } },
        { Qt::Key_Backspace, alt, { "deleteWordBackward:" } },
        { Qt::Key_Backspace, ctrl, { "deleteToBeginningOfLine:" } },
        { Qt::Key_Delete, noModifier, { "deleteForward:" } },
        { Qt::Key_Delete, alt, { "deleteWordForward:" } },
        { Qt::Key_Delete, ctrl, { "deleteToEndOfLine:" } },
        // Line breaks, tabs and leaving.
        { Qt::Key_Return, noModifier, { "insertNewline:" } },
        { Qt::Key_Enter, noModifier, { "insertNewline:" } },
        { Qt::Key_Return, shift, { "insertNewline:" } },
        { Qt::Key_Return, alt, { "insertNewlineIgnoringFieldEditor:" } },
        { Qt::Key_Tab, noModifier, { "insertTab:" } },
        { Qt::Key_Tab, alt, { "insertTabIgnoringFieldEditor:" } },
        { Qt::Key_Backtab, shift, { "insertBacktab:" } },
        { Qt::Key_Backtab, noModifier, { "insertBacktab:" } },
        { Qt::Key_Escape, noModifier, { "cancelOperation:" } },
        { Qt::Key_Period, ctrl, { "cancelOperation:" } },
        { Qt::Key_Escape, alt, { "complete:" } },
    };
    return table;
}

quint64 keyBindingKey(int key, Qt::KeyboardModifiers modifiers)
{
    return (quint64(uint(key)) << 32) | quint64(modifiers.toInt());
}

} // namespace

QStringList keyBindingSelectors(int key, Qt::KeyboardModifiers modifiers)
{
    static const QHash<quint64, QStringList> index = [] {
        QHash<quint64, QStringList> byKey;
        for (const KeyBinding& binding : keyBindingTable())
            byKey.insert(keyBindingKey(binding.key, binding.modifiers), binding.selectors);
        return byKey;
    }();
    const Qt::KeyboardModifiers relevant = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return index.value(keyBindingKey(key, relevant));
}

QStringList keyBindingSelectors(const QKeyEvent& event)
{
    return keyBindingSelectors(event.key(), event.modifiers());
}

} // namespace platform
