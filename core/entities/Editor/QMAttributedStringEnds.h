#pragma once
// The ends of attributed text: a final line feed before a template's text is
// inserted, and characters of a set trimmed from both ends. The characters
// that stay keep their attributes.

#include "qmcoreentities_export.h"
#include "platform/text/AttributedString.h"

#include <functional>
#include <memory>

// A set of characters, by Unicode scalar.
using QMCharacterSet = std::function<bool(char32_t)>;

// `text` itself when its last user-perceived character is a line feed (a
// carriage return and line feed pair is one such character, and no line
// feed); otherwise a copy with one "\n" without attributes appended (an
// empty text included).
QMCOREENTITIES_TESTING_EXPORT std::shared_ptr<const platform::AttributedString>
qm_stringByEnsuringLastCharacterIsNewline(const std::shared_ptr<const platform::AttributedString>& text);

// Removes the characters of `characterSet` at the start and at the end.
QMCOREENTITIES_TESTING_EXPORT void qm_trimCharactersInSet(
    platform::MutableAttributedString& text, const QMCharacterSet& characterSet);
// A trimmed copy.
QMCOREENTITIES_TESTING_EXPORT platform::AttributedString qm_attributedStringByTrimmingCharacterSet(
    const platform::AttributedString& text, const QMCharacterSet& characterSet);
