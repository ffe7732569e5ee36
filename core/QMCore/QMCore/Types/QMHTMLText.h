#pragma once
// Text prepared for HTML output.

#include <QString>

// `text` with "&", "\"", "<" and ">" replaced by "&amp;", "&quot;", "&lt;"
// and "&gt;"; nothing else changes.
QString stringByAddingHTMLEncoding(const QString& text);
QString addingHTMLEncoding(const QString& text);
// `text` for an HTML attribute value in either kind of quotes: as
// stringByAddingHTMLEncoding, and "'" as "&#39;".
QString htmlAttributeEncoding(const QString& text);

// A copy of `text` (already HTML) in which every user-perceived character
// whose first scalar is an emoji is wrapped in <span class='emoji'>…</span>.
QString wrapEmojiInHtmlClass(const QString& text);
QString wrapEmojiInHtmlClassFor(const QString& text);
