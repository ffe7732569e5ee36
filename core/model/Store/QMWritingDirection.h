#pragma once
// The writing direction of text, from its characters' bidirectional classes.

#include "qmcoremodel_export.h"
#include <QString>

class QMCOREMODEL_EXPORT QMWritingDirection {
public:
    static constexpr int Natural = -1;
    static constexpr int LeftToRight = 0;
    static constexpr int RightToLeft = 1;

    // LeftToRight for a strong left-to-right character, RightToLeft for a
    // strong right-to-left (Hebrew or Arabic) one, Natural for all others.
    static int directionForCharacter(char32_t character);
    // The direction of the first character (Unicode scalar) that has a
    // strong one; Natural for an empty text or one without.
    static int firstStrongDirection(const QString& text);
};
