// The order of name lists: case and accents ignored, digit runs by value, code points as tie-
// breaker.
#include "QMXKit/Extensions/QMXStringCompare.h"

#include "core/foundation/Text/QMNumericStringCompare.h"

#include "platform/objectstore/value/TextFolding.h"

int QMXLocalizedStandardCompare(const QString& a, const QString& b)
{
    const auto options = platform::ComparisonOption::CaseInsensitive | platform::ComparisonOption::DiacriticInsensitive;
    const int folded = QMCompareNumericStrings(platform::foldText(a, options), platform::foldText(b, options));
    return folded != 0 ? folded : a.compare(b);
}
