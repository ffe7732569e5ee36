#pragma once
// In-place clean-ups of editor text before it is shown or becomes a new
// entry's text. Each keeps the attributes of the characters that stay.
//
// Newlines are U+000A–U+000D, U+0085, U+2028 and U+2029; white space is
// those plus every space separator and the tab. A form feed (U+000C) is
// white space to trimWhitespacesAndNewlines but content to trimWhitespace,
// which never trims it (it stands for a page break).

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

// Removes every newline at the end.
QMCOREENTITIES_TESTING_EXPORT void qm_trimTrailingNewlines(platform::MutableAttributedString& text);
// Removes white space and newlines at the end, and at the start unless
// `onlyTrailing`.
QMCOREENTITIES_TESTING_EXPORT void qm_trimWhitespacesAndNewlines(
    platform::MutableAttributedString& text, bool onlyTrailing);
// Removes white space and newlines at both ends, but keeps protected content
// (QMTextAttributes::protectedContent) and everything between it and the
// rest of the text.
QMCOREENTITIES_TESTING_EXPORT void qm_trimWhitespace(platform::MutableAttributedString& text);
// qm_trimWhitespace, then every run of two or more "\n" becomes one.
QMCOREENTITIES_TESTING_EXPORT void qm_removeAllEmptyLines(platform::MutableAttributedString& text);
