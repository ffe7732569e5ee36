#pragma once
// The media grid's layout: one vertically scrolling section of square cells
// with 2-point gaps, as many columns as keep a cell at most 220 points wide,
// stretched to fill the width exactly; items that ask for it take a 2 × 2
// block. Rows are built once, item by item, and kept while the column count
// stays; every frame is computed from the rows and the current cell size,
// so a width change that keeps the columns moves frames without a rebuild.
//
// Items are the grid's item indices (its only section). Main thread only.

#include "Quillmark/Media/QMXMediaCollectionViewLayoutRowInfo.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Answered by the grid's delegate: whether the item takes a 2 × 2 block.
class QMXMediaCollectionViewLayoutDelegate {
public:
    virtual ~QMXMediaCollectionViewLayoutDelegate() = default;
    virtual bool preferDoubleSizeForItemAtIndex(int item) = 0;
};

// What the layout reads of the grid it lays out.
class QMXMediaCollectionViewLayoutHost {
public:
    virtual ~QMXMediaCollectionViewLayoutHost() = default;
    virtual qreal layoutBoundsWidth() const = 0;
    virtual int layoutNumberOfItems() const = 0;
    // None: every item is single.
    virtual QMXMediaCollectionViewLayoutDelegate* layoutDelegate() const = 0;
};

struct QMXMediaCollectionViewLayoutAttributes {
    int item = -1;
    QRectF frame;
    qreal alpha = 1;
};

class QMXMediaCollectionViewLayout {
public:
    static constexpr qreal maximumCellSize = 220;
    static constexpr qreal gap = 2;
    // The width used when the grid has none (one cell of 218).
    static constexpr qreal fallbackWidth = maximumCellSize + gap;

    QMXMediaCollectionViewLayout() = default;

    // Not owned; the host outlives the layout or is reset first.
    void setHost(QMXMediaCollectionViewLayoutHost* host) { m_host = host; }
    QMXMediaCollectionViewLayoutHost* host() const { return m_host; }

    const QList<QMXMediaCollectionViewLayoutRowInfo>& rowInfos() const { return m_rowInfos; }
    int columnCount() const { return m_columnCount; }
    qreal actualCellSize() const { return m_actualCellSize; }
    qreal preparedLayoutWidth() const { return m_preparedLayoutWidth; }
    qreal preparedLayoutHeight() const { return m_preparedLayoutHeight; }

    // Drops the rows; the next preparation builds them again.
    void invalidateLayout();
    void prepareLayout();
    void recalculateRowInfo();
    QSizeF collectionViewContentSize() const { return { m_preparedLayoutWidth, m_preparedLayoutHeight }; }
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const;

    qreal minXOfContentInColumnAtIndex(int column) const;
    qreal maxXOfContentInColumnAtIndex(int column) const;
    qreal minYOfContentInRowAtIndex(int row) const { return minXOfContentInColumnAtIndex(row); }
    qreal maxYOfContentInRowAtIndex(int row) const { return maxXOfContentInColumnAtIndex(row); }
    // Negative above the content.
    int rowForYPosition(qreal y) const;
    // The first row holding the item; -1 for none.
    int rowForItemIndex(int item) const;
    const QMXMediaCollectionViewLayoutRowInfo* rowInfoForRowIndex(int row) const;
    const QMXMediaCollectionViewLayoutRowInfo* rowInfoForItemIndex(int item) const;

    // The item's frame (alpha 1); an empty frame for an item of no row.
    QMXMediaCollectionViewLayoutAttributes layoutAttributesForItemAtIndex(int item);
    // The items whose frames intersect the rect, in increasing order.
    QList<int> indexPathsForItemsInRect(const QRectF& rect);
    QList<QMXMediaCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect);
    std::optional<int> indexPathForXPositionInRow(qreal x, int row) const;
    std::optional<int> indexPathOfItemAtPoint(const QPointF& point) const;
    QRectF rectForSectionAtIndex(int section = 0) const;

private:
    qreal pitch() const { return m_actualCellSize + gap; }
    QRectF frameForItem(int item) const;

    QMXMediaCollectionViewLayoutHost* m_host = nullptr;
    QList<QMXMediaCollectionViewLayoutRowInfo> m_rowInfos;
    int m_columnCount = 0;
    qreal m_actualCellSize = maximumCellSize;
    qreal m_preparedLayoutWidth = 0;
    qreal m_preparedLayoutHeight = 0;
};
