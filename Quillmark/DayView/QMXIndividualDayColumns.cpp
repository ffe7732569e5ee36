// Laying a day page section out in flowing columns, each item to the column ending highest.
#include "Quillmark/DayView/QMXIndividualDayColumns.h"

#include "Quillmark/DayView/QMXIndividualDayLayout.h"

#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"

namespace QMXIndividualDayColumns {

namespace {

// One page section as the algorithm's only section: its item count and
// the page's heights; no scrolling, as every frame is wanted.
class LayoutAlgorithmDelegate : public QMFlowingColumnsLayoutAlgorithmDelegate {
public:
    LayoutAlgorithmDelegate(int itemCount, double usableWidth, const std::function<double(int, double)>& height)
        : m_itemCount(itemCount)
        , m_usableWidth(usableWidth)
        , m_height(height)
    {
    }
    QPointF contentOffset() const override { return {}; }
    QRectF collectionViewBounds() const override { return QRectF(0, 0, m_usableWidth, 0); }
    qint64 numberOfSections() const override { return 1; }
    qint64 numberOfItemsInSection(qint64) const override { return m_itemCount; }
    double itemHeightForIndexPath(const QMIndexPath& indexPath, double columnWidth) override
    {
        return m_height(int(indexPath.itemIndex()), columnWidth);
    }

private:
    int m_itemCount;
    double m_usableWidth;
    const std::function<double(int, double)>& m_height;
};

} // namespace

QList<QRectF> frames(int itemCount, double usableWidth, const std::function<double(int item, double width)>& height)
{
    QList<QRectF> result;
    if (itemCount <= 0 || usableWidth <= 0)
        return result;
    LayoutAlgorithmDelegate adapter(itemCount, usableWidth, height);
    QMFlowingColumnsLayoutAlgorithm algorithm(&adapter, usableWidth);
    algorithm.setItemSpacing(QMXIndividualDayLayout::itemSpacing);
    algorithm.setHorizontalPadding(0);
    algorithm.prepare();
    for (int item = 0; item < itemCount; ++item) {
        const auto attributes = algorithm.layoutAttributesForItem(QMIndexPath::indexPathWithSection(0, item));
        result.append(attributes ? attributes->frame : QRectF());
    }
    return result;
}

} // namespace QMXIndividualDayColumns
