#pragma once
// Text in the 8-bit code pages that older files and RTF documents name by
// number (Windows' numbering: 1252 Western, 1251 Cyrillic, 1250 Central
// European, 932 Japanese…, and 437 and 10000 for the PC and Mac sets), read
// through ICU's converters. A number without a converter reads as 1252, the
// set those documents mean when they name none.
//
// Windows-1252's five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) give
// the control character of the same number, as browsers read them.
//
// Thread: any; no state is shared.

#include "platform_text_export.h"
#include <QByteArray>
#include <QString>

namespace platform::CodePages {

inline constexpr int Windows1252 = 1252;

PLATFORM_TEXT_EXPORT QString decode(const QByteArray& bytes, int codePage);
// Whether `codePage` has a converter (else decode reads it as 1252).
PLATFORM_TEXT_EXPORT bool isKnown(int codePage);

inline QString decodeWindows1252(const QByteArray& bytes)
{
    return decode(bytes, Windows1252);
}

} // namespace platform::CodePages
