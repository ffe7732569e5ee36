#pragma once
// Text prepared for HTML output.

#include "qmcorefoundation_export.h"
#include <QString>

// `text` with "&", "\"", "<" and ">" replaced by "&amp;", "&quot;", "&lt;"
// and "&gt;"; nothing else changes.
QMCOREFOUNDATION_EXPORT QString stringByAddingHTMLEncoding(const QString& text);
QMCOREFOUNDATION_EXPORT QString addingHTMLEncoding(const QString& text);
// `text` for an HTML attribute value in either kind of quotes: as
// stringByAddingHTMLEncoding, and "'" as "&#39;".
QMCOREFOUNDATION_EXPORT QString htmlAttributeEncoding(const QString& text);

// Emoji for styling: U+1F300–U+1F64F, U+1F680–U+1F6FF, U+2600–U+26FF,
// U+2700–U+27BF, U+FE00–U+FE0F, U+1F900–U+1F9FF and U+20D0–U+20FF.
QMCOREFOUNDATION_EXPORT bool isEmojiScalar(char32_t scalar);

// A copy of `text` (already HTML) in which every user-perceived character
// whose first scalar is an emoji is wrapped in <span class='emoji'>…</span>.
QMCOREFOUNDATION_EXPORT QString wrapEmojiInHtmlClass(const QString& text);
QMCOREFOUNDATION_EXPORT QString wrapEmojiInHtmlClassFor(const QString& text);
