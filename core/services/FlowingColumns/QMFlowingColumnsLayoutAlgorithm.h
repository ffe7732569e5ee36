#pragma once
// Variable-height items in equal-width flowing columns: each item goes to the
// column that ends highest, so the columns grow evenly and items keep their
// order from top to bottom. Sections follow one another, each optionally
// under a header row (which can stay pinned at the top while its section
// scrolls), and the whole content may start with a header of its own.
//
// Measuring an item is costly (a text layout), so the algorithm measures and
// places items only as far down as a query needs, keeps what it computed,
// estimates the rest for the content height, and on invalidation drops only
// what follows the earliest changed item.
//
// Views use it through QMFlowingColumnsLayout; pages that place items in a
// layout of their own create it directly, set horizontalPadding and
// verticalOffset, call prepare() and read layoutAttributesForItem() per item.
// Main thread only.

#include "qmcoreservices_export.h"
#include "core/services/FlowingColumns/QMCollectionViewLayoutAttributes.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class QMCORESERVICES_EXPORT QMFlowingColumnsLayoutAlgorithmDelegate {
public:
    virtual ~QMFlowingColumnsLayoutAlgorithmDelegate() = default;
    // Top-left of the visible area in content coordinates.
    virtual QPointF contentOffset() const = 0;
    virtual QRectF collectionViewBounds() const = 0;
    virtual qint64 numberOfSections() const = 0;
    virtual qint64 numberOfItemsInSection(qint64 section) const = 0;
    virtual double itemHeightForIndexPath(const QMIndexPath& indexPath, double columnWidth) = 0;
};

class QMCORESERVICES_EXPORT QMFlowingColumnsLayoutAlgorithm {
public:
    // The delegate must outlive the algorithm or be cleared with setDelegate(nullptr).
    QMFlowingColumnsLayoutAlgorithm(QMFlowingColumnsLayoutAlgorithmDelegate* delegate, double usableWidth);
    ~QMFlowingColumnsLayoutAlgorithm();

    double headerRowHeight() const { return m_headerRowHeight; }
    void setHeaderRowHeight(double height) { m_headerRowHeight = height; }
    double usableWidth() const { return m_usableWidth; }
    // A different width (or not a number) drops everything computed.
    void setUsableWidth(double width);
    double maxColumnWidth() const { return m_maxColumnWidth; }
    void setMaxColumnWidth(double width) { m_maxColumnWidth = width; }
    double itemSpacing() const { return m_itemSpacing; }
    void setItemSpacing(double spacing) { m_itemSpacing = spacing; }
    // Added to the y of every section's first row.
    double verticalOffset() const { return m_verticalOffset; }
    void setVerticalOffset(double offset) { m_verticalOffset = offset; }
    // The height assumed for an item not measured yet (content height only).
    double estimatedHeight() const { return m_estimatedHeight; }
    void setEstimatedHeight(double height) { m_estimatedHeight = height; }
    double horizontalPadding() const { return m_horizontalPadding; }
    void setHorizontalPadding(double padding) { m_horizontalPadding = padding; }
    QMFlowingColumnsLayoutAlgorithmDelegate* delegate() const { return m_delegate; }
    void setDelegate(QMFlowingColumnsLayoutAlgorithmDelegate* delegate) { m_delegate = delegate; }
    // 0: no header above section 0.
    double globalHeaderHeight() const { return m_globalHeaderHeight; }
    void setGlobalHeaderHeight(double height) { m_globalHeaderHeight = height; }
    bool useHeaders() const { return m_useHeaders; }
    void setUseHeaders(bool use) { m_useHeaders = use; }
    bool useStickySectionHeaders() const { return m_useStickySectionHeaders; }
    void setUseStickySectionHeaders(bool use) { m_useStickySectionHeaders = use; }

    // Builds the cache (columns, counts) when there is none.
    void prepare();
    // Measures and places the item again; none without a position.
    std::optional<QMCollectionViewLayoutAttributes> layoutAttributesForItem(const QMIndexPath& indexPath);
    QSizeF collectionViewContentSize();

    // Everything in `rect`: the content header, items in index order, then section headers.
    std::vector<QMCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect);
    std::optional<QMCollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const QString& kind, const QMIndexPath& indexPath);
    std::optional<QMCollectionViewLayoutAttributes> sectionHeaderAttributes(const QMIndexPath& indexPath);
    // The section the visible area starts in; none without a cache.
    std::optional<qint64> indexOfLastSectionBeforeContentOffset();
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds);
    // The pinned headers around the visible area, which move while scrolling.
    QMCollectionViewLayoutInvalidationContext stickyHeaderInvalidationContext();
    // Drops the cache.
    void invalidateLayout();
    // Drops what follows the earliest invalidated item and adds to `context`
    // the items and section headers that move because of it.
    void invalidateLayout(QMCollectionViewLayoutInvalidationContext& context);

    // Internal steps, public for the pages that drive the algorithm themselves.
    std::optional<QPointF> nextItemOrigin(const QMIndexPath& indexPath);
    void ensureLayoutInRect(const QRectF& rect);
    void ensureLayoutOfSection(qint64 section);
    void requestSize(const QMIndexPath& indexPath);
    double sectionYOffset(qint64 section);
    void recordSize(const QSizeF& size, const QMIndexPath& indexPath);
    void recordFrame(const QRectF& frame, const QMIndexPath& indexPath);

    // What the cache holds, for the views that draw it and for tests.
    bool hasCache() const { return m_cache != nullptr; }
    QUuid cacheIdentifier() const;
    qint64 columnCount() const;
    double columnWidth() const;
    std::vector<double> columnXOffsets() const;
    qint64 laidOutItemCount(qint64 section) const;
    bool hasMeasuredSize(const QMIndexPath& indexPath) const;
    std::vector<double> computedSectionYOffsets() const;

private:
    struct LayoutCache;

    void calculateItems(const std::optional<QMIndexPath>& start, const std::optional<QMIndexPath>& end,
        std::optional<double> untilBelowY);
    void collectAttributes(const QMIndexPath& first, const QMIndexPath& last, const QRectF& rect,
        std::vector<QMCollectionViewLayoutAttributes>& into);
    bool lastLaidOutIsLastItem() const;

    double m_headerRowHeight = 38;
    double m_usableWidth = 0;
    double m_maxColumnWidth = 415;
    double m_itemSpacing = 10;
    double m_verticalOffset = 0;
    double m_estimatedHeight = 300;
    double m_horizontalPadding = 16;
    QMFlowingColumnsLayoutAlgorithmDelegate* m_delegate = nullptr;
    double m_globalHeaderHeight = 0;
    bool m_useHeaders = false;
    bool m_useStickySectionHeaders = false;
    std::unique_ptr<LayoutCache> m_cache;
};
