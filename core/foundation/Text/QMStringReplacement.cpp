// Replacing several ranges of a text in one pass, and its errors.
#include "core/foundation/Text/QMStringReplacement.h"

#include <QStringView>

namespace {

// Builds the result in one pass from left to right, with a cursor at the end of the source text
// already consumed. Each step copies the gap before a range and then its replacement; the tail
// follows the loop. Positions gather in a local list and reach the caller only on success.
QMError invalidArgument(const char* reason)
{
    return QMError::withDescription(QMInvalidArgumentErrorDomain, QMInvalidArgumentError, QString::fromLatin1(reason));
}

} // namespace

QMResult<QString> stringByReplacingCharactersInRanges(
    const QString& text, const QList<QMRange>& ranges, const QStringList& replacements, QList<QMRange>* newRanges)
{
    if (ranges.size() != replacements.size())
        return invalidArgument("ranges and replacements have different element counts");
    if (ranges.isEmpty())
        return text;

    QString result;
    QList<QMRange> placed;
    placed.reserve(ranges.size());
    qint64 cursor = 0;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const QMRange& range = ranges[i];
        // Catches unsorted, overlapping and negative locations alike, as the cursor starts at 0.
        // Equality passes, so ranges may touch.
        if (range.location < cursor)
            return invalidArgument("overlapping ranges not allowed");
        // Subtracting from the size avoids the overflow that location plus length could cause.
        if (range.length < 0 || range.location > text.size() || range.length > text.size() - range.location)
            return invalidArgument("range out of bounds");
        result += QStringView(text).mid(cursor, range.location - cursor);
        result += replacements[i];
        // In "abcdef", replacing {1,2} by "X" and {4,1} by "YZ" gives "aXdYZf" and the positions
        // {1,1} and {3,2}.
        placed.append({ result.size() - replacements[i].size(), replacements[i].size() });
        cursor = range.end();
    }
    result += QStringView(text).mid(cursor);
    if (newRanges)
        *newRanges = placed;
    return result;
}
