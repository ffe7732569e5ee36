#pragma once
// Which character's writing direction stands for a range of editor text:
// the first letter-like character of the range's paragraph, else the last
// one before it. Digits, punctuation, symbols and white space never decide,
// so "1. שלום" is right to left and an empty line follows the direction of
// the text above it.
//
// Positions are UTF-16 offsets; letters outside the basic plane count as
// one character of two units.

#include "qmcoreentities_export.h"
#include "platform/text/TextRange.h"

#include <QString>

// True for a character in none of the white-space-and-newline, punctuation,
// decimal-digit and symbol classes.
QMCOREENTITIES_TESTING_EXPORT bool qm_isLetterLikeCharacter(char32_t character);

// The range of the character whose direction stands for `positions` of
// `string` (lower = positions.location, upper = positions.end()):
// 1. the first letter-like character from lower up to the end of lower's
//    paragraph (the next newline character, or the end of the text);
// 2. else the last letter-like character before lower;
// 3. else `positions` itself, or from lower to the end of the text when it
//    is empty.
// `positions.location` must not lie beyond the end of `string`.
QMCOREENTITIES_TESTING_EXPORT platform::TextRange qm_strongCharacterRange(
    platform::TextRange positions, const QString& string);

// The first strong direction (QMWritingDirection: -1 natural, 0 left to
// right, 1 right to left) among the characters qm_strongCharacterRange
// finds for `range`; natural for an empty text or a range that starts
// beyond its end. A range reaching past the end is cut at the end.
QMCOREENTITIES_TESTING_EXPORT int qm_writingDirectionForCharacterRange(
    const QString& string, platform::TextRange range);
