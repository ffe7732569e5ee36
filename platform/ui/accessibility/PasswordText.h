#pragma once
// What screen readers are told of a password field (a QLineEdit whose echo
// mode hides its text): that characters were typed or removed, each as a
// bullet, never which. Qt's line edit sends the typed, removed and replaced
// characters themselves with its text events whatever its echo mode, and
// the accessibility bus hands them to every program listening. Installed
// once, every such event of a hiding field reaches the bus with its text
// replaced by as many bullets. The same handler leaves untold the window
// activations readers already heard (windowactivation).
//
// Main thread only.

#include "platform_ui_export.h"

#include <QString>

class QObject;

namespace platform::passwordtext {

// The bullet a reader is told for each hidden character.
inline constexpr QChar bullet { 0x2022 };

// Whether `object` is a field whose text readers must not hear.
PLATFORM_UI_EXPORT bool hidesText(const QObject* object);

// Safe to call often. A handler another part installed before (a test's
// recorder) gets the events after this one, with the bullets.
PLATFORM_UI_EXPORT void install();

} // namespace platform::passwordtext
