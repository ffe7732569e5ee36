#pragma once
// Text boxes that stay quick on a line with no place to break. Qt's default
// wrap (at word boundaries, else anywhere) looks for a word boundary for
// each line it lays out, so a run of 300,000 characters without one (a data
// address in a note, a minified file) took five seconds to show, and a
// megabyte took nearly a minute. A text with such a run wraps anywhere; any
// other keeps wrapping at word boundaries.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QString>
#include <QTextOption>

class QPlainTextEdit;

namespace platform {

// The longest stretch of `text` without a place to break a line.
PLATFORM_UI_EXPORT qsizetype longestUnbreakableRun(const QString& text);
// Anywhere when `text` has a stretch of more than 2,000 characters without a
// place to break, else at word boundaries (or anywhere in a longer word).
PLATFORM_UI_EXPORT QTextOption::WrapMode quickWrapModeFor(const QString& text);
// Shows `text` in `edit`, wrapped as quickWrapModeFor says.
PLATFORM_UI_EXPORT void setPlainTextWrappedQuickly(QPlainTextEdit& edit, const QString& text);

} // namespace platform
