#pragma once
// Tells the person why typing adds nothing (or a paste only part) once an
// entry reached the editor's length limit: a beep and a notice under the
// caret, so keys that only move the caret are never left unexplained.

#include "qmxkit_export.h"
#include <QString>

namespace platform {
class TextView;
}

// The notice's words, with the limit in the system locale's digits.
QMXKIT_TESTING_EXPORT QString QMXLengthLimitNoticeText();

// Beeps and shows the notice under the text view's caret. Main thread.
QMXKIT_TESTING_EXPORT void QMXShowLengthLimitNotice(platform::TextView& textView);
