#pragma once
// The key-binding table: which editing and movement commands a key press
// stands for ("moveUp:", "deleteWordBackward:", "insertNewline:"). Keys that
// the system's original platform reaches with Command are bound with Ctrl
// here, those it reaches with Option with Alt. Plain data, no state.

#include <Qt>
#include <QString>
#include <QStringList>

class QKeyEvent;

namespace platform {

// The commands bound to the key with exactly these modifiers (the keypad
// flag is ignored), in the order they are to run; empty for a key without a
// binding (ordinary text, shortcuts of menus).
QStringList keyBindingSelectors(int key, Qt::KeyboardModifiers modifiers);
QStringList keyBindingSelectors(const QKeyEvent& event);

} // namespace platform
