// One media grid row: what each column holds, including continuing 2 × 2 blocks.
#include "Quillmark/Media/QMXMediaCollectionViewLayoutRowInfo.h"

#include <QStringList>

#include <algorithm>

// Records which item fills each column of a row, placing new items from the left and carrying
// unfinished blocks into the row below. The layout alternates the two: it adds items until the row
// is full, then derives the next row from it. The smallest and largest item are worked out on
// first request and cached, so code that changes the columns must drop both caches. A negative
// count gives a row without columns.
QMXMediaCollectionViewLayoutRowInfo::QMXMediaCollectionViewLayoutRowInfo(int count)
    : m_columnContents(std::max(count, 0), Contents::empty())
{
}

QMXMediaCollectionViewLayoutRowInfo QMXMediaCollectionViewLayoutRowInfo::rowFollowing(
    const QMXMediaCollectionViewLayoutRowInfo& previous)
{
    QMXMediaCollectionViewLayoutRowInfo row(previous.columnCount());
    for (int column = 0; column < previous.columnCount(); ++column) {
        const Contents& above = previous.m_columnContents.at(column);
        // Items keep their columns, with one row less to go: [7, 7, 8, -] with 7 double yields [7,
        // 7, -, -], and the row after that starts empty.
        if (above.filled && above.remainingRows != 0)
            row.m_columnContents[column] = Contents::item(above.itemIndex, above.remainingRows - 1);
    }
    return row;
}

int QMXMediaCollectionViewLayoutRowInfo::filledColumnCount() const
{
    return int(std::count_if(
        m_columnContents.begin(), m_columnContents.end(), [](const Contents& contents) { return contents.filled; }));
}

bool QMXMediaCollectionViewLayoutRowInfo::addItemIndex(int itemIndex, int preferredColumnSpan)
{
    const auto firstFree = std::find_if(
        m_columnContents.begin(), m_columnContents.end(), [](const Contents& contents) { return !contents.filled; });
    if (firstFree == m_columnContents.end())
        return false;
    const int start = int(firstFree - m_columnContents.begin());
    int run = 0;
    // The run ends at a block carried down from above. In [-, 6, 6, -] an item asking for two
    // columns gets only column 0, although column 3 is free too.
    while (start + run < columnCount() && !m_columnContents.at(start + run).filled)
        ++run;
    const int size = std::max(0, std::min(run, preferredColumnSpan));
    // The rows still to come follow from the width actually taken, not the one asked for, so an
    // item cut to one column does not continue below.
    for (int column = start; column < start + size; ++column)
        m_columnContents[column] = Contents::item(itemIndex, size - 1);
    if (size > 0)
        columnsChanged();
    return true;
}

bool QMXMediaCollectionViewLayoutRowInfo::isFilledAtColumn(int column) const
{
    return column >= 0 && column < columnCount() && m_columnContents.at(column).filled;
}

int QMXMediaCollectionViewLayoutRowInfo::itemIndexAtColumn(int column) const
{
    if (!isFilledAtColumn(column))
        qFatal("There is no itemIndex at column %d", column);
    return m_columnContents.at(column).itemIndex;
}

// Test the length for absence, since location 0 is also a real column. An item's columns are
// always adjacent, so counting them gives the range: item 6 in [5, 6, 6, 7] is (1, 2).
std::pair<int, int> QMXMediaCollectionViewLayoutRowInfo::columnRangeOfItemIndex(int itemIndex) const
{
    int location = -1;
    int length = 0;
    for (int column = 0; column < columnCount(); ++column) {
        const Contents& contents = m_columnContents.at(column);
        if (!contents.filled || contents.itemIndex != itemIndex)
            continue;
        if (location < 0)
            location = column;
        ++length;
    }
    return location < 0 ? std::pair<int, int>(0, 0) : std::pair<int, int>(location, length);
}

int QMXMediaCollectionViewLayoutRowInfo::firstItemIndex() const
{
    if (!m_firstItemIndex) {
        std::optional<int> smallest;
        for (const Contents& contents : m_columnContents) {
            // All columns are compared because indices need not rise from left to right: a carried
            // block can leave [4, 5, 3, 3], whose smallest item is 3.
            if (contents.filled && (!smallest || contents.itemIndex < *smallest))
                smallest = contents.itemIndex;
        }
        m_firstItemIndex = smallest.value_or(0);
    }
    return *m_firstItemIndex;
}

int QMXMediaCollectionViewLayoutRowInfo::lastItemIndex() const
{
    if (!m_lastItemIndex) {
        std::optional<int> largest;
        for (const Contents& contents : m_columnContents) {
            if (contents.filled && (!largest || contents.itemIndex > *largest))
                largest = contents.itemIndex;
        }
        // An empty row also answers 0, the same as a row holding only item 0; the filled count
        // tells them apart.
        m_lastItemIndex = largest.value_or(0);
    }
    return *m_lastItemIndex;
}

QString QMXMediaCollectionViewLayoutRowInfo::columnsText() const
{
    QStringList columns;
    for (const Contents& contents : m_columnContents)
        columns.append(contents.filled ? QString::number(contents.itemIndex) : QStringLiteral("-"));
    return QLatin1Char('[') + columns.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString QMXMediaCollectionViewLayoutRowInfo::description() const
{
    return QStringLiteral("<QMXPhotosCollectionViewLayoutRowInfo: 0x%1> ").arg(quintptr(this), 0, 16) + columnsText();
}

// Needed after each change to a row whose first or last item may have been read; otherwise the old
// values would keep being returned.
void QMXMediaCollectionViewLayoutRowInfo::columnsChanged()
{
    m_firstItemIndex.reset();
    m_lastItemIndex.reset();
}
