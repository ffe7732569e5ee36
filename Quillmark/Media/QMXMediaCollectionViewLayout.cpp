// The media grid's layout: square cells at most 220 points wide, 2-point gaps, and 2 × 2 items.
#include "Quillmark/Media/QMXMediaCollectionViewLayout.h"

#include <algorithm>
#include <cmath>

// Turns the host's width and item count into rows, and answers geometry and hit-test queries from
// them. Preparation sets the column count and cell size and, when needed, walks the items into
// rows; frames then follow from an item's row, its columns and the pitch (cell plus gap). The rows
// are rebuilt only when the column count changes or no rows are left, so after a change in the
// items or their preferred sizes the rows must be dropped before preparing again. Of the queries,
// only the single-item attributes prepare missing rows themselves.
void QMXMediaCollectionViewLayout::invalidateLayout()
{
    m_rowInfos.clear();
}

void QMXMediaCollectionViewLayout::prepareLayout()
{
    qreal width = m_host ? m_host->layoutBoundsWidth() : 0;
    if (width <= 0)
        width = fallbackWidth;
    // Rounding up makes cells shrink, never grow past the maximum: width 1000 gives 998 / 222 =
    // 4.5, so 5 columns, a pitch of 199.6 and cells of 197.6.
    const int columns = std::max(1, int(std::ceil((width - gap) / (maximumCellSize + gap))));
    m_actualCellSize = (width - gap) / columns - gap;
    if (columns != m_columnCount || m_rowInfos.isEmpty()) {
        m_columnCount = columns;
        recalculateRowInfo();
    }
    m_preparedLayoutWidth = width;
    m_preparedLayoutHeight = m_rowInfos.isEmpty() ? 0 : maxYOfContentInRowAtIndex(int(m_rowInfos.size()) - 1);
}

void QMXMediaCollectionViewLayout::recalculateRowInfo()
{
    m_rowInfos.clear();
    const int count = m_host ? m_host->layoutNumberOfItems() : 0;
    // Without a host there are no items, and without a delegate each span is 1.
    QMXMediaCollectionViewLayoutDelegate* delegate = m_host ? m_host->layoutDelegate() : nullptr;
    const int columns = std::max(m_columnCount, 1);
    QMXMediaCollectionViewLayoutRowInfo current(columns);
    for (int item = 0; item < count; ++item) {
        const int span = delegate && delegate->preferDoubleSizeForItemAtIndex(item) ? 2 : 1;
        current.addItemIndex(item, span);
        // The last item closes its row even when columns stay free, or a partly filled row would
        // be lost.
        if (current.filledColumnCount() >= columns || item == count - 1) {
            m_rowInfos.append(current);
            // With 4 columns and item 0 double, the first row is [0, 0, 1, 2] and the next starts
            // as [0, 0, -, -], so items 3 and 4 fill it.
            QMXMediaCollectionViewLayoutRowInfo next = QMXMediaCollectionViewLayoutRowInfo::rowFollowing(current);
            if (next.isFull()) {
                // Only lower halves of double items: nothing else fits here.
                m_rowInfos.append(next);
                current = QMXMediaCollectionViewLayoutRowInfo(columns);
            } else {
                current = next;
            }
        }
    }
    // The lower halves of a double item that began the last row.
    if (current.filledColumnCount() > 0)
        m_rowInfos.append(current);
}

bool QMXMediaCollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const
{
    // Only the width shapes the columns, so scrolling or a new height keeps the layout.
    return newBounds.width() != m_preparedLayoutWidth;
}

// Edges are rounded down to whole points. As the gap is whole, neighbours stay exactly 2 apart
// while cell widths may differ by a point: at pitch 199.6, column 0 spans 2 to 199 and column 1
// spans 201 to 399. Rows use the same arithmetic.
qreal QMXMediaCollectionViewLayout::minXOfContentInColumnAtIndex(int column) const
{
    return std::floor(column * pitch() + gap);
}

qreal QMXMediaCollectionViewLayout::maxXOfContentInColumnAtIndex(int column) const
{
    return std::floor((column + 1) * pitch());
}

int QMXMediaCollectionViewLayout::rowForYPosition(qreal y) const
{
    // Floor, not truncation, keeps a y just above the content at row -1 instead of row 0.
    return int(std::floor(y / pitch()));
}

int QMXMediaCollectionViewLayout::rowForItemIndex(int item) const
{
    if (m_columnCount < 1 || item < 0)
        return -1;
    // A row takes at most columnCount new items, so no earlier row holds it.
    for (int row = item / m_columnCount; row < m_rowInfos.size(); ++row) {
        if (m_rowInfos.at(row).lastItemIndex() >= item)
            return row;
    }
    return -1;
}

const QMXMediaCollectionViewLayoutRowInfo* QMXMediaCollectionViewLayout::rowInfoForRowIndex(int row) const
{
    if (row < 0 || row >= m_rowInfos.size())
        return nullptr;
    // Points into the row list, so it must not be held across a rebuild.
    return &m_rowInfos.at(row);
}

const QMXMediaCollectionViewLayoutRowInfo* QMXMediaCollectionViewLayout::rowInfoForItemIndex(int item) const
{
    return rowInfoForRowIndex(rowForItemIndex(item));
}

QRectF QMXMediaCollectionViewLayout::frameForItem(int item) const
{
    const int row = rowForItemIndex(item);
    if (row < 0)
        return {};
    const auto [location, length] = m_rowInfos.at(row).columnRangeOfItemIndex(item);
    if (length == 0)
        return {};
    const qreal minX = minXOfContentInColumnAtIndex(location);
    const qreal maxX = maxXOfContentInColumnAtIndex(location + length - 1);
    const qreal minY = minYOfContentInRowAtIndex(row);
    // The column count doubles as the row count because blocks are square; a double item squeezed
    // into one free column has length 1 and stays one row high.
    const qreal maxY = maxYOfContentInRowAtIndex(row + length - 1);
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QMXMediaCollectionViewLayoutAttributes QMXMediaCollectionViewLayout::layoutAttributesForItemAtIndex(int item)
{
    if (m_rowInfos.isEmpty())
        prepareLayout();
    return { item, frameForItem(item), 1 };
}

QList<int> QMXMediaCollectionViewLayout::indexPathsForItemsInRect(const QRectF& rect)
{
    const QRectF area = rect.normalized();
    if (m_rowInfos.isEmpty())
        return {};
    const int count = int(m_rowInfos.size());
    const int first = std::max(rowForYPosition(area.top()), 0);
    const int lastY = rowForYPosition(area.bottom());
    // A rect reaching past the end stops at the last row. One that starts past the end is left
    // alone, and the missing first row then returns nothing.
    const int last = (first < count && (lastY < 0 || lastY >= count)) ? count - 1 : lastY;
    const QMXMediaCollectionViewLayoutRowInfo* lastRow = rowInfoForRowIndex(last);
    const QMXMediaCollectionViewLayoutRowInfo* rowBefore = rowInfoForRowIndex(last - 1);
    const QMXMediaCollectionViewLayoutRowInfo* firstRow = rowInfoForRowIndex(first);
    if ((!lastRow && !rowBefore) || !firstRow)
        return {};
    // The row before counts: a last row may hold only lower halves of
    // double items, whose indices are smaller.
    const int upper = std::max(lastRow ? lastRow->lastItemIndex() : 0, rowBefore ? rowBefore->lastItemIndex() : 0);
    QList<int> items;
    // The first row's smallest index may belong to a double item begun one row higher, so its
    // visible lower half is found. Other items of that higher row can fall in the range too, and
    // the intersection test drops them.
    for (int item = firstRow->firstItemIndex(); item <= upper; ++item) {
        if (frameForItem(item).intersects(area))
            items.append(item);
    }
    return items;
}

QList<QMXMediaCollectionViewLayoutAttributes> QMXMediaCollectionViewLayout::layoutAttributesForElementsInRect(
    const QRectF& rect)
{
    QList<QMXMediaCollectionViewLayoutAttributes> attributes;
    for (int item : indexPathsForItemsInRect(rect))
        attributes.append(layoutAttributesForItemAtIndex(item));
    return attributes;
}

std::optional<int> QMXMediaCollectionViewLayout::indexPathForXPositionInRow(qreal x, int row) const
{
    const QMXMediaCollectionViewLayoutRowInfo* info = rowInfoForRowIndex(row);
    if (!info)
        return std::nullopt;
    const int column = int(std::floor(x / pitch()));
    // A position in the gap left of a column hits nothing: at pitch 199.6, x = 200 falls in column
    // 1, which starts at 201. The filled test also rejects negative columns, and must come before
    // the item lookup, which aborts on an empty column.
    if (x < minXOfContentInColumnAtIndex(column) || column >= m_columnCount || !info->isFilledAtColumn(column))
        return std::nullopt;
    return info->itemIndexAtColumn(column);
}

std::optional<int> QMXMediaCollectionViewLayout::indexPathOfItemAtPoint(const QPointF& point) const
{
    // Only x is tested against the gaps; a point in the gap above a row counts as that row.
    const int row = rowForYPosition(point.y());
    if (row < 0 || row >= m_rowInfos.size())
        return std::nullopt;
    return indexPathForXPositionInRow(point.x(), row);
}

QRectF QMXMediaCollectionViewLayout::rectForSectionAtIndex(int) const
{
    // Adds the closing gap at the right and bottom, which the prepared height leaves out.
    return QRectF(0, 0, maxXOfContentInColumnAtIndex(m_columnCount - 1) + gap,
        maxYOfContentInRowAtIndex(int(m_rowInfos.size()) - 1) + gap);
}
