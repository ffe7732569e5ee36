#pragma once
// The key-binding table: which editing and movement commands a key press
// stands for ("moveUp:", "deleteWordBackward:", "insertNewline:"). One table
// serves every responder and the text view.
//
// Movement and deletion follow a Linux keyboard: Ctrl+Left/Right and
// Ctrl+Backspace/Delete work by words, Home and End go to the line's ends,
// Ctrl+Home/End to the document's, Ctrl+Up/Down by paragraphs, page keys move
// the caret, and Shift extends the selection. Command shortcuts of the
// system's original keyboard are Ctrl here (Ctrl+Z "undo:", Ctrl+F), its
// Option keys Alt (Alt+Left the word to the left, Alt+Escape completion).
//
// A binding may run several commands in order (Ctrl+Up runs "moveBackward:"
// then "moveToBeginningOfParagraph:") and may carry one argument for them
// (the find keys carry the number of their find-panel action: 1 show, 2
// next, 3 previous, 7 use the selection). Plain data, no state.

#include "platform_ui_export.h"
#include <Qt>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QKeyEvent;

namespace platform {

struct KeyBinding {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QStringList selectors;
    QVariant argument;
};

class PLATFORM_UI_EXPORT KeyBindings {
public:
    explicit KeyBindings(std::vector<KeyBinding> bindings);

    // The bindings of every window and text view.
    static const KeyBindings& standard();

    // The binding of `key` with exactly `modifiers` (Shift, Ctrl, Alt and
    // Meta count; the keypad does not; Backtab is Shift+Tab, Enter is
    // Return); null when the key is not bound (ordinary text, shortcuts of
    // menus such as Ctrl+B).
    const KeyBinding* find(int key, Qt::KeyboardModifiers modifiers) const;
    const KeyBinding* find(const QKeyEvent& event) const;

    const std::vector<KeyBinding>& bindings() const { return m_bindings; }

private:
    std::vector<KeyBinding> m_bindings;
};

// The commands of the standard binding of the key, in the order they are to
// run; empty for a key without a binding.
PLATFORM_UI_EXPORT QStringList keyBindingSelectors(int key, Qt::KeyboardModifiers modifiers);
PLATFORM_UI_EXPORT QStringList keyBindingSelectors(const QKeyEvent& event);

} // namespace platform
