#pragma once
// Small text transforms and range conversions. Ranges count UTF-16 units.

#include "qmcorefoundation_export.h"
#include "core/foundation/Text/QMRange.h"

#include <QString>

#include <optional>

class QColor;
class QFont;
namespace platform {
class AttributedString;
}

// Lower-case hexadecimal SHA-1 of the UTF-8 bytes up to the first NUL.
QMCOREFOUNDATION_EXPORT QString sha1Hash(const QString& text);

// An attributed copy of `text` whose whole range carries exactly the font
// and foreground-colour attributes, nothing else (QMStringAttributes.cpp).
QMCOREFOUNDATION_EXPORT platform::AttributedString attributedStringWithFont(
    const QString& text, const QFont& font, const QColor& color);

// Removes trailing line feeds each followed by any spaces ("(?:\n[ ]*)+$");
// spaces before the first of them, tabs and carriage returns stay.
QMCOREFOUNDATION_EXPORT QString trimmingTrailingNewlines(const QString& text);

// True when the text holds only white space, punctuation and decimal digits
// (true for empty text).
QMCOREFOUNDATION_EXPORT bool isOnlyNumbersAndSymbols(const QString& text);

// The whole text as a range of positions and as a UTF-16 range.
QMCOREFOUNDATION_EXPORT QMStringIndexRange fullRange(const QString& text);
QMCOREFOUNDATION_EXPORT QMRange fullNSRange(const QString& text);

// A range of positions as a UTF-16 range.
QMCOREFOUNDATION_EXPORT QMRange nsRange(const QString& text, const QMStringIndexRange& range);
// A UTF-16 range as a range of positions; nothing when it is not found, lies
// outside the text or cuts a surrogate pair.
QMCOREFOUNDATION_EXPORT std::optional<QMStringIndexRange> range(const QString& text, const QMRange& utf16Range);
