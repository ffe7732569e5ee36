#pragma once
// QString and ICU's UnicodeString share UTF-16; this views one as the other.

#include <QString>

#include <unicode/unistr.h>

// A copy of `text` as an ICU string (same UTF-16 units).
inline icu::UnicodeString toICU(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}
