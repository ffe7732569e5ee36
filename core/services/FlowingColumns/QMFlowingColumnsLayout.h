#pragma once
// The collection-view layout of entry cards in flowing columns: a thin
// adaptor that owns one QMFlowingColumnsLayoutAlgorithm, forwards the view's
// layout questions to it and answers the algorithm's questions from the view
// (bounds, counts, the visible area) and from the view's delegate (heights,
// through QMFlowingColumnsLayoutDelegate). Main thread only.

#include "qmcoreservices_export.h"
#include "core/services/FlowingColumns/QMCollectionViewLayout.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"

#include <memory>

// What the view's delegate adopts to give item heights.
class QMCORESERVICES_EXPORT QMFlowingColumnsLayoutDelegate : public virtual QMCollectionViewDelegateBase {
public:
    virtual double collectionViewItemHeight(
        QMCollectionViewLayoutHost* collectionView, const QMIndexPath& indexPath, double columnWidth)
        = 0;
};

class QMCORESERVICES_EXPORT QMFlowingColumnsLayout : public QMCollectionViewLayout,
                                                     public QMFlowingColumnsLayoutAlgorithmDelegate {
public:
    // The supplementary kinds, shared by every flowing-columns layout and
    // read afresh at each use.
    static QString collectionViewHeader();
    static void setCollectionViewHeader(const QString& kind);
    static QString sectionHeader();
    static void setSectionHeader(const QString& kind);

    QMFlowingColumnsLayout();
    ~QMFlowingColumnsLayout() override;

    // Made on first use, with this layout as its delegate.
    QMFlowingColumnsLayoutAlgorithm& layoutAlgorithm();

    // Each copied to the algorithm at once; none invalidates (callers do).
    double headerRowHeight() const { return m_headerRowHeight; }
    void setHeaderRowHeight(double height);
    double maxColumnWidth() const { return m_maxColumnWidth; }
    void setMaxColumnWidth(double width);
    double globalHeaderHeight() const { return m_globalHeaderHeight; }
    void setGlobalHeaderHeight(double height);
    bool useHeaders() const { return m_useHeaders; }
    void setUseHeaders(bool use);
    bool useStickySectionHeaders() const { return m_useStickySectionHeaders; }
    void setUseStickySectionHeaders(bool use);

    // QMFlowingColumnsLayoutAlgorithmDelegate
    QPointF contentOffset() const override;
    QRectF collectionViewBounds() const override;
    // Both stop the program when the layout is in no collection view.
    qint64 numberOfSections() const override;
    qint64 numberOfItemsInSection(qint64 section) const override;
    double itemHeightForIndexPath(const QMIndexPath& indexPath, double columnWidth) override;

    // QMCollectionViewLayout
    void prepare() override;
    QSizeF collectionViewContentSize() override;
    std::vector<QMCollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) override;
    std::optional<QMCollectionViewLayoutAttributes> layoutAttributesForItem(const QMIndexPath& indexPath) override;
    std::optional<QMCollectionViewLayoutAttributes> layoutAttributesForSupplementaryView(
        const QString& kind, const QMIndexPath& indexPath) override;
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) override;
    void invalidateLayout() override;
    void invalidateLayout(QMCollectionViewLayoutInvalidationContext& context) override;

private:
    std::unique_ptr<QMFlowingColumnsLayoutAlgorithm> m_layoutAlgorithm;
    double m_headerRowHeight = 38;
    double m_maxColumnWidth = 415;
    double m_globalHeaderHeight = 0;
    bool m_useHeaders = false;
    bool m_useStickySectionHeaders = false;
};
