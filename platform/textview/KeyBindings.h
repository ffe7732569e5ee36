#pragma once
// The key bindings of text views: which commands (selector names such as
// "moveUp:") a key with its modifiers runs. The table is data, written as a
// keyboard of this platform reads the usual bindings of text editing:
// Command becomes Ctrl and Option becomes Alt, so Alt+Left is the word to
// the left and Ctrl+Left the start of the line; Home, End and the page keys
// of a PC keyboard move the caret too.
//
// A binding may run several commands in order (Alt+Up runs "moveBackward:"
// then "moveToBeginningOfParagraph:") and may carry one argument for them.

#include <QKeyCombination>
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

class KeyBindings {
public:
    explicit KeyBindings(std::vector<KeyBinding> bindings);

    // The bindings of every text view.
    static const KeyBindings& standard();

    // The binding of `key` with exactly `modifiers` (Shift, Ctrl, Alt and
    // Meta count; the keypad does not; Backtab is Shift+Tab, Enter is
    // Return); null when the key is not bound.
    const KeyBinding* find(int key, Qt::KeyboardModifiers modifiers) const;
    const KeyBinding* find(const QKeyEvent& event) const;

    const std::vector<KeyBinding>& bindings() const { return m_bindings; }

private:
    std::vector<KeyBinding> m_bindings;
};

} // namespace platform
