#pragma once
// The stored form of the quick-entry shortcut ("menuEntryGlobalShortcut":
// "keyCode" and "modifierFlags") uses the classic virtual key codes of the
// ANSI keyboard layout and the classic modifier bits; these convert them to
// and from Qt's keys and modifiers. Command is the Super (Meta) key here,
// Control the Ctrl key, Option the Alt key.

#include "qmxkit_export.h"
#include <Qt>

#include <optional>

inline constexpr int QMXClassicCommandModifier = 0x100;
inline constexpr int QMXClassicShiftModifier = 0x200;
inline constexpr int QMXClassicOptionModifier = 0x800;
inline constexpr int QMXClassicControlModifier = 0x1000;

// The key of a classic key code; none for a code without one here.
QMXKIT_EXPORT std::optional<Qt::Key> QMXQtKeyForClassicKeyCode(int keyCode);
// The classic key code of a key (letters in either case); none when the
// key has none.
QMXKIT_EXPORT std::optional<int> QMXClassicKeyCodeForQtKey(int key);
// Unknown bits are dropped.
QMXKIT_EXPORT Qt::KeyboardModifiers QMXQtModifiersForClassicFlags(int flags);
QMXKIT_EXPORT int QMXClassicFlagsForQtModifiers(Qt::KeyboardModifiers modifiers);
