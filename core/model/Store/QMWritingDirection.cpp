// Text's writing direction from a character's bidirectional class and the first strong character.
#include "core/model/Store/QMWritingDirection.h"

#include <QList>

#include <unicode/uchar.h>

// Maps ICU's bidirectional class of a character to a direction, and scans a text for the first
// character whose class is strong.
int QMWritingDirection::directionForCharacter(char32_t character)
{
    switch (u_charDirection(static_cast<UChar32>(character))) {
    case U_LEFT_TO_RIGHT:
        return LeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return RightToLeft;
    default:
        return Natural;
    }
}

int QMWritingDirection::firstStrongDirection(const QString& text)
{
    // UCS-4 joins surrogate pairs, so each character is classed whole. In "12 abc" the digits and
    // the space are Natural and "a" decides: LeftToRight.
    for (char32_t scalar : text.toUcs4()) {
        const int direction = directionForCharacter(scalar);
        if (direction != Natural)
            return direction;
    }
    return Natural;
}
