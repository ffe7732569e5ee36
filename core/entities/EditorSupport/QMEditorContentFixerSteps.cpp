// The shared helper of the content fixer's separate repair steps: a range widened by one character.
#include "core/entities/EditorSupport/QMEditorContentFixerSteps.h"

#include <algorithm>

QMEditorContentFixerSteps::Range QMEditorContentFixerSteps::widenedByOneCharacter(Range range, qsizetype length)
{
    if (range.isNotFound())
        return Range(length, 0);
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    const qsizetype stop = std::clamp<qsizetype>(start + std::max<qsizetype>(range.length, 0), start, length);
    Range widened(start, stop - start);
    if (widened.location >= 1)
        widened = Range(widened.location - 1, widened.length + 1);
    if (widened.end() < length)
        widened.length += 1;
    return widened;
}
