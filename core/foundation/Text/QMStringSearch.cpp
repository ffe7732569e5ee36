// Walking over a search text's occurrences and testing what stands before or at a position.
#include "core/foundation/Text/QMStringSearch.h"

#include <QStringView>

// Searches for a target inside a bounded part of a text, and builds whole-text search and
// enumeration on that one function. Enumeration repeats the search on whatever lies beyond the
// last match until nothing is found or the handler stops it. The two tests at the end are
// separate: they compare a slice of the text exactly, with no options.
QMRange rangeOfString(const QString& text, const QString& target, unsigned options, QMRange searchRange)
{
    const qint64 size = text.size();
    // Refusing an empty target also lets enumeration end, since an empty match would never move it
    // forward. The length is checked by subtraction so that a huge value cannot overflow.
    if (target.isEmpty() || !searchRange.isFound() || searchRange.location < 0 || searchRange.length < 0
        || searchRange.location > size || searchRange.length > size - searchRange.location)
        return {};
    const QStringView view = QStringView(text).mid(searchRange.location, searchRange.length);
    // Keeps the start given to lastIndexOf from going negative, which Qt would count from the end.
    if (view.size() < target.size())
        return {};
    const Qt::CaseSensitivity cs = (options & QMCaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype index = -1;
    if (options & QMBackwardsSearch) {
        if (options & QMAnchoredSearch)
            index = view.endsWith(target, cs) ? view.size() - target.size() : -1;
        else
            index = view.lastIndexOf(target, view.size() - target.size(), cs);
    } else {
        if (options & QMAnchoredSearch)
            index = view.startsWith(target, cs) ? 0 : -1;
        else
            index = view.indexOf(target, 0, cs);
    }
    if (index < 0)
        return {};
    // The index is relative to the view, so the start of the search range is added back.
    return { searchRange.location + index, target.size() };
}

QMRange rangeOfString(const QString& text, const QString& target, unsigned options)
{
    return rangeOfString(text, target, options, { 0, text.size() });
}

void enumerateOccurrencesOfString(const QString& text, const QString& target, unsigned options,
    const std::function<void(QMRange range, bool& stop)>& handler)
{
    QMRange range = rangeOfString(text, target, options);
    while (range.isFound()) {
        bool stop = false;
        handler(range, stop);
        if (stop)
            return;
        // Cutting the range at the match prevents overlaps. For "aa" in "aaa", forwards gives
        // {0,2} and backwards {1,2}; the single unit left is too short for another.
        if (options & QMBackwardsSearch) {
            range = rangeOfString(text, target, options, { 0, range.location });
        } else {
            const qint64 start = range.end();
            // With QMAnchoredSearch the anchor moves to the new start, so only back-to-back
            // repeats are found: "ab" in "ababc" gives {0,2} and {2,2}.
            range = rangeOfString(text, target, options, { start, text.size() - start });
        }
    }
}

void enumerateOccurrencesOfString(
    const QString& text, const QString& target, const std::function<void(QMRange range, bool& stop)>& handler)
{
    enumerateOccurrencesOfString(text, target, 0, handler);
}

bool hasPrefixBeforeLocation(const QString& text, const QString& prefix, qint64 location)
{
    // Keeps the slice's start from going below 0. An empty prefix matches at any location from 0
    // to the text's size.
    if (location < prefix.size() || location > text.size())
        return false;
    return QStringView(text).mid(location - prefix.size(), prefix.size()) == prefix;
}

bool hasSuffixAfterLocation(const QString& text, const QString& suffix, qint64 location)
{
    // The suffix need not reach the end of the text: "el" at 1 in "hello" is true, while "lo" at 4
    // does not fit and is false.
    if (location < 0 || location > text.size() || text.size() - location < suffix.size())
        return false;
    return QStringView(text).mid(location, suffix.size()) == suffix;
}
