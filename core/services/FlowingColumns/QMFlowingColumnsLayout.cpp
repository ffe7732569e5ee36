// The flowing-columns layout adaptor: headers, the owned algorithm, and answers drawn from the view
// and its delegate.
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"

#include <QtGlobal>

namespace {

QString& collectionViewHeaderKind()
{
    static QString kind = QStringLiteral("CollectionViewHeader");
    return kind;
}

QString& sectionHeaderKind()
{
    static QString kind = QStringLiteral("SectionHeader");
    return kind;
}

} // namespace

QString QMFlowingColumnsLayout::collectionViewHeader()
{
    return collectionViewHeaderKind();
}
void QMFlowingColumnsLayout::setCollectionViewHeader(const QString& kind)
{
    collectionViewHeaderKind() = kind;
}
QString QMFlowingColumnsLayout::sectionHeader()
{
    return sectionHeaderKind();
}
void QMFlowingColumnsLayout::setSectionHeader(const QString& kind)
{
    sectionHeaderKind() = kind;
}

QMFlowingColumnsLayout::QMFlowingColumnsLayout() = default;
QMFlowingColumnsLayout::~QMFlowingColumnsLayout() = default;

QMFlowingColumnsLayoutAlgorithm& QMFlowingColumnsLayout::layoutAlgorithm()
{
    if (!m_layoutAlgorithm) {
        const double width = collectionView() ? collectionView()->bounds().width() : 0;
        m_layoutAlgorithm = std::make_unique<QMFlowingColumnsLayoutAlgorithm>(this, width);
        m_layoutAlgorithm->setHorizontalPadding(16);
    }
    return *m_layoutAlgorithm;
}

void QMFlowingColumnsLayout::setHeaderRowHeight(double height)
{
    m_headerRowHeight = height;
    layoutAlgorithm().setHeaderRowHeight(height);
}

void QMFlowingColumnsLayout::setMaxColumnWidth(double width)
{
    m_maxColumnWidth = width;
    layoutAlgorithm().setMaxColumnWidth(width);
}

void QMFlowingColumnsLayout::setGlobalHeaderHeight(double height)
{
    m_globalHeaderHeight = height;
    layoutAlgorithm().setGlobalHeaderHeight(height);
}

void QMFlowingColumnsLayout::setUseHeaders(bool use)
{
    m_useHeaders = use;
    layoutAlgorithm().setUseHeaders(use);
}

void QMFlowingColumnsLayout::setUseStickySectionHeaders(bool use)
{
    m_useStickySectionHeaders = use;
    layoutAlgorithm().setUseStickySectionHeaders(use);
}

QPointF QMFlowingColumnsLayout::contentOffset() const
{
    if (!collectionView())
        return QPointF(0, 0);
    const auto visible = collectionView()->documentVisibleRect();
    if (!visible)
        return QPointF(0, 0);
    return QPointF(visible->x(), visible->y() + collectionView()->contentInsetTop() - 1);
}

QRectF QMFlowingColumnsLayout::collectionViewBounds() const
{
    return collectionView() ? collectionView()->bounds() : QRectF();
}

qint64 QMFlowingColumnsLayout::numberOfSections() const
{
    if (!collectionView())
        qFatal("CollectionView must be set.");
    return collectionView()->numberOfSections().value_or(0);
}

qint64 QMFlowingColumnsLayout::numberOfItemsInSection(qint64 section) const
{
    if (!collectionView())
        qFatal("CollectionView must be set.");
    return collectionView()->numberOfItemsInSection(section);
}

double QMFlowingColumnsLayout::itemHeightForIndexPath(const QMIndexPath& indexPath, double columnWidth)
{
    if (!collectionView())
        return 0;
    auto* delegate = dynamic_cast<QMFlowingColumnsLayoutDelegate*>(collectionView()->layoutDelegate());
    if (!delegate || !(columnWidth >= 0))
        return 0;
    return delegate->collectionViewItemHeight(collectionView(), indexPath, columnWidth);
}

void QMFlowingColumnsLayout::prepare()
{
    QMCollectionViewLayout::prepare();
    const double width = collectionView() ? collectionView()->bounds().width() : 0;
    auto& algorithm = layoutAlgorithm();
    algorithm.setUsableWidth(width);
    algorithm.setHorizontalPadding(16);
    algorithm.prepare();
}

QSizeF QMFlowingColumnsLayout::collectionViewContentSize()
{
    return layoutAlgorithm().collectionViewContentSize();
}

std::vector<QMCollectionViewLayoutAttributes> QMFlowingColumnsLayout::layoutAttributesForElementsInRect(
    const QRectF& rect)
{
    return layoutAlgorithm().layoutAttributesForElementsInRect(rect);
}

std::optional<QMCollectionViewLayoutAttributes> QMFlowingColumnsLayout::layoutAttributesForItem(
    const QMIndexPath& indexPath)
{
    return layoutAlgorithm().layoutAttributesForItem(indexPath);
}

std::optional<QMCollectionViewLayoutAttributes> QMFlowingColumnsLayout::layoutAttributesForSupplementaryView(
    const QString& kind, const QMIndexPath& indexPath)
{
    return layoutAlgorithm().layoutAttributesForSupplementaryView(kind, indexPath);
}

bool QMFlowingColumnsLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds)
{
    return layoutAlgorithm().shouldInvalidateLayoutForBoundsChange(newBounds);
}

void QMFlowingColumnsLayout::invalidateLayout()
{
    layoutAlgorithm().invalidateLayout();
    QMCollectionViewLayout::invalidateLayout();
}

void QMFlowingColumnsLayout::invalidateLayout(QMCollectionViewLayoutInvalidationContext& context)
{
    layoutAlgorithm().invalidateLayout(context);
    QMCollectionViewLayout::invalidateLayout(context);
}
