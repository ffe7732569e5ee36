// Finding the entry list row nearest a date by bisection, loading only the rows it visits.
#include "core/services/Lists/QMFilteredEntriesResultsControllerSearch.h"

namespace {

// Whether `a` comes before `b` in list order.
bool qmNearDateComesFirst(const QDateTime& a, const QDateTime& b, bool ascending)
{
    return ascending ? a < b : b < a;
}

} // namespace

std::optional<qsizetype> QMIndexOfEntryNearDate(qsizetype count,
    const std::function<QDateTime(qsizetype)>& sortingDateAt, const QDateTime& date, QMEntryDateDirection direction,
    bool ascending)
{
    if (count <= 0)
        return std::nullopt;

    // Before: the first row whose date is not before `date` in list order.
    // After: the row just past the last one whose date is not after it.
    qsizetype low = 0;
    qsizetype high = count;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const QDateTime rowDate = sortingDateAt(middle);
        const bool goRight = direction == QMEntryDateDirection::before
            ? qmNearDateComesFirst(rowDate, date, ascending)
            : !qmNearDateComesFirst(date, rowDate, ascending);
        if (goRight)
            low = middle + 1;
        else
            high = middle;
    }
    const qsizetype h = std::min(low, count - 1);

    const QDateTime found = sortingDateAt(h);
    if (found == date)
        return h;

    // Step to the neighbour on the asked side when the row found lies on
    // the other side of `date`.
    const bool dateIsLater = found < date;
    const bool dateIsEarlier = date < found;
    qsizetype step = 0;
    if (direction == QMEntryDateDirection::after) {
        if ((ascending && dateIsLater) || (!ascending && dateIsEarlier))
            step = 1;
    } else {
        if ((ascending && dateIsEarlier) || (!ascending && dateIsLater))
            step = -1;
    }
    const qsizetype index = h + step;
    if (index < 0 || index >= count)
        return std::nullopt;
    return index;
}
