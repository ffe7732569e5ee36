// The rectangle and header queries, the bounds test and invalidation of the
// flowing-columns algorithm.
#include "core/services/FlowingColumns/QMFlowingColumnsLayout.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"
#include "core/services/FlowingColumns/QMFlowingColumnsLayoutCache.h"

#include <algorithm>

// Answers which elements lie in a rectangle, where section headers sit, pinned or not, and how
// much of the computed layout survives a change. A rectangle query first has the layout extended
// to cover the rectangle, then finds the first and last placed items that can reach it and
// collects those between them that do. Header positions come from sectionYOffset() and, when
// pinned, also from the delegate's current content offset. All of this reads one shared cache,
// whose pointer is tested again after calls that may lay out or measure, because a reset in
// between would leave it null. Invalidation either resets that cache or cuts it back to what
// precedes the earliest changed item.
std::vector<QMCollectionViewLayoutAttributes> QMFlowingColumnsLayoutAlgorithm::layoutAttributesForElementsInRect(
    const QRectF& rect)
{
    const double minY = rect.top();
    const double maxY = rect.bottom();
    ensureLayoutInRect(rect);

    std::vector<QMCollectionViewLayoutAttributes> result;
    // The content header spans 0 to its height, so a height of 40 is still visible at minY 39 but
    // not at 40. A height of 0 can pass this test when minY is negative; the call below then
    // returns none.
    if (m_globalHeaderHeight > minY) {
        if (auto header = layoutAttributesForSupplementaryView(
                QMFlowingColumnsLayout::collectionViewHeader(), QMIndexPath::indexPathWithSection(0, 0)))
            result.push_back(*header);
    }
    if (!m_cache || m_cache->sectionCount() == 0)
        return result;

    // Bottoms do not rise with the index, so this is only the earliest item that can reach the
    // rectangle. With heights 500, 20, 20 in three columns and minY 100, item 0 ends at 510 and is
    // the start, although items 1 and 2 end at 30; collectAttributes() filters those out.
    std::optional<QMIndexPath> first;
    for (qint64 section = 0; section < m_cache->sectionCount() && !first; ++section) {
        const auto& attrs = m_cache->calculatedAttrsBySection[size_t(section)];
        for (size_t item = 0; item < attrs.size(); ++item) {
            if (attrs[item].frame.bottom() > minY) {
                first = QMIndexPath::indexPathWithSection(section, qint64(item));
                break;
            }
        }
    }
    std::optional<QMIndexPath> last;
    for (qint64 section = m_cache->sectionCount() - 1; section >= 0 && !last; --section) {
        const auto& attrs = m_cache->calculatedAttrsBySection[size_t(section)];
        for (qint64 item = qint64(attrs.size()) - 1; item >= 0; --item) {
            // Strictly less: an item that starts exactly at the bottom edge is outside. Items
            // placed beyond the rectangle by the layout run are cut off here.
            if (attrs[size_t(item)].frame.top() < maxY) {
                last = QMIndexPath::indexPathWithSection(section, item);
                break;
            }
        }
    }
    if (!first || !last)
        return result;

    collectAttributes(*first, *last, rect, result);

    if (m_useHeaders && m_cache) {
        for (qint64 section = 0; m_cache && section < m_cache->sectionCount(); ++section) {
            const auto header = sectionHeaderAttributes(QMIndexPath::indexPathWithSection(section, 0));
            if (!header)
                continue;
            if (header->frame.intersects(rect))
                result.push_back(*header);
            // Header tops grow with the section index, so no later header can reach the rectangle
            // once one starts below it.
            if (header->frame.top() > maxY)
                break;
        }
    }
    return result;
}

// Walks the index range from first to last, both included. For first 0/4 and last 2/1 it takes
// section 0 from item 4, all of section 1, and items 0 and 1 of section 2.
void QMFlowingColumnsLayoutAlgorithm::collectAttributes(const QMIndexPath& first, const QMIndexPath& last,
    const QRectF& rect, std::vector<QMCollectionViewLayoutAttributes>& into)
{
    for (qint64 section = first.sectionIndex();
         m_cache && section <= last.sectionIndex() && section < m_cache->sectionCount(); ++section) {
        const qint64 begin = section == first.sectionIndex() ? first.itemIndex() : 0;
        const qint64 count = m_cache->itemCountsBySection[size_t(section)];
        const qint64 end = section == last.sectionIndex() ? std::min(last.itemIndex(), count - 1) : count - 1;
        for (qint64 item = begin; m_cache && item <= end; ++item) {
            const auto indexPath = QMIndexPath::indexPathWithSection(section, item);
            if (!m_cache->calculatedSizes.contains(indexPath))
                requestSize(indexPath);
            if (!m_cache)
                return;
            // Looked up only after requestSize(), since growth of the vector would make an earlier
            // pointer dangle. Null means the item has no place yet, and it is left out.
            const auto* attrs = m_cache->attributesForItem(indexPath);
            // QRectF::intersects() needs a shared area, so items that only touch an edge, or have
            // zero height, are not returned.
            if (attrs && attrs->frame.intersects(rect))
                into.push_back(*attrs);
        }
    }
}

std::optional<QMCollectionViewLayoutAttributes> QMFlowingColumnsLayoutAlgorithm::layoutAttributesForSupplementaryView(
    const QString& kind, const QMIndexPath& indexPath)
{
    if (!m_cache)
        return std::nullopt;
    if (kind == QMFlowingColumnsLayout::sectionHeader())
        return sectionHeaderAttributes(indexPath);
    if (kind == QMFlowingColumnsLayout::collectionViewHeader()) {
        if (m_globalHeaderHeight == 0)
            return std::nullopt;
        auto attributes = QMCollectionViewLayoutAttributes::forSupplementaryView(kind, indexPath);
        attributes.frame = QRectF(0, 0, m_cache->collectionViewWidth, m_globalHeaderHeight);
        return attributes;
    }
    return std::nullopt;
}

// Starts from the section's own top and replaces it only for the section at the top of the visible
// area, when pinning is on. An index outside the cached sections gives none.
std::optional<QMCollectionViewLayoutAttributes> QMFlowingColumnsLayoutAlgorithm::sectionHeaderAttributes(
    const QMIndexPath& indexPath)
{
    if (!m_cache)
        return std::nullopt;
    const qint64 section = indexPath.sectionIndex();
    if (section < 0 || section >= m_cache->sectionCount())
        return std::nullopt;

    double y = sectionYOffset(section);
    if (!m_cache)
        return std::nullopt;
    const double width = m_cache->collectionViewWidth;
    if (m_useStickySectionHeaders) {
        const double offsetY = m_delegate ? m_delegate->contentOffset().y() : 0;
        if (indexOfLastSectionBeforeContentOffset() == section && m_cache) {
            const bool hasNext = section + 1 < m_cache->sectionCount();
            const double nextTop = hasNext ? sectionYOffset(section + 1) : 0;
            // The next section's header pushes the pinned one up once less than a header height
            // remains. With height 38 and the next top at 288, offset 200 leaves 88 and y is 200;
            // offset 260 leaves 28, so y is 250 and the header ends exactly at 288.
            if (hasNext && m_headerRowHeight > nextTop - offsetY)
                y = nextTop - m_headerRowHeight;
            else
                y = std::max(m_globalHeaderHeight, offsetY);
        }
    }
    if (!m_cache)
        return std::nullopt;
    // The default padding of 16 gives x 0 and a padding of 24 gives 8; smaller paddings are
    // clamped to 0.
    const double x = std::max(m_horizontalPadding - 16, 0.0);
    auto attributes
        = QMCollectionViewLayoutAttributes::forSupplementaryView(QMFlowingColumnsLayout::sectionHeader(), indexPath);
    attributes.frame = QRectF(x, y, width, m_headerRowHeight);
    attributes.zIndex = 16;
    return attributes;
}

std::optional<qint64> QMFlowingColumnsLayoutAlgorithm::indexOfLastSectionBeforeContentOffset()
{
    if (!m_cache)
        return std::nullopt;
    const double offsetY = m_delegate ? m_delegate->contentOffset().y() : 0;
    // Runs one past the last section on purpose: that entry is the bottom of the last section,
    // without which an offset inside the last section would find no top below it.
    for (qint64 section = 0; m_cache && section <= m_cache->sectionCount(); ++section) {
        // With tops 0, 288 and 356, offset 300 stops at 356 and gives section 1. Offset 288 equals
        // the top of section 1 and still gives section 0. A negative offset gives section 0.
        if (sectionYOffset(section) >= offsetY)
            return section == 0 ? 0 : section - 1;
    }
    return m_cache ? std::optional<qint64>(0) : std::nullopt;
}

// True only without a cache or when the width differs from the cached one, on which the columns
// depend. Scrolling and height changes leave the cache in place.
bool QMFlowingColumnsLayoutAlgorithm::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds)
{
    if (!m_cache || newBounds.width() != m_cache->collectionViewWidth)
        return true;
    // The delegate must still report the old bounds at this point, otherwise the two y values are
    // equal and the scroll goes unnoticed. Without a delegate the old y counts as 0.
    const double oldY = m_delegate ? m_delegate->collectionViewBounds().y() : 0;
    if (newBounds.y() != oldY && m_useStickySectionHeaders) {
        auto context = stickyHeaderInvalidationContext();
        invalidateLayout(context);
    }
    return false;
}

QMCollectionViewLayoutInvalidationContext QMFlowingColumnsLayoutAlgorithm::stickyHeaderInvalidationContext()
{
    QMCollectionViewLayoutInvalidationContext context;
    const auto index = indexOfLastSectionBeforeContentOffset();
    if (!index || !m_cache)
        return context;
    QSet<QMIndexPath> headers;
    // The range is half open: index 5 of 10 sections gives headers 2 to 7, and index 0 gives 0 to
    // 2. With no sections the set stays empty and the context is returned untouched.
    const qint64 end = std::min(*index + 3, m_cache->sectionCount());
    for (qint64 section = std::max<qint64>(*index - 3, 0); section < end; ++section)
        headers.insert(QMIndexPath::indexPathWithSection(section, 0));
    if (!headers.isEmpty())
        context.invalidateSupplementaryElements(QMFlowingColumnsLayout::sectionHeader(), headers);
    return context;
}

void QMFlowingColumnsLayoutAlgorithm::invalidateLayout()
{
    m_cache.reset();
}

void QMFlowingColumnsLayoutAlgorithm::invalidateLayout(QMCollectionViewLayoutInvalidationContext& context)
{
    if (!m_cache || !context.invalidatedItemIndexPaths() || context.invalidatedItemIndexPaths()->isEmpty())
        return;
    // A copy, because invalidateItems() below adds to the context, while only the items
    // invalidated by the caller may lose their measured sizes.
    const QSet<QMIndexPath> invalidated = *context.invalidatedItemIndexPaths();
    const QMIndexPath first = *std::min_element(invalidated.begin(), invalidated.end());
    const qint64 firstSection = first.sectionIndex();
    const qint64 firstItem = first.itemIndex();
    // Paths the cache's counts cannot describe: start again from nothing.
    if (firstSection < 0 || firstSection >= m_cache->sectionCount() || firstItem < 0
        || firstItem >= m_cache->itemCountsBySection[size_t(firstSection)]) {
        m_cache.reset();
        return;
    }

    for (const auto& indexPath : invalidated)
        m_cache->calculatedSizes.remove(indexPath);

    // Any item after the first changed one may land in another column, so all of them count as
    // moved. With counts 3, 4, 2 and item 1/2 changed, these are 1/2, 1/3, 2/0 and 2/1, plus the
    // header of section 2. The header of section 1 lies above the change and stays.
    QSet<QMIndexPath> moved;
    for (qint64 item = firstItem; item < m_cache->itemCountsBySection[size_t(firstSection)]; ++item)
        moved.insert(QMIndexPath::indexPathWithSection(firstSection, item));
    QSet<QMIndexPath> movedHeaders;
    for (qint64 section = firstSection + 1; section < m_cache->sectionCount(); ++section) {
        for (qint64 item = 0; item < m_cache->itemCountsBySection[size_t(section)]; ++item)
            moved.insert(QMIndexPath::indexPathWithSection(section, item));
        movedHeaders.insert(QMIndexPath::indexPathWithSection(section, 0));
    }
    context.invalidateItems(moved);
    if (!movedHeaders.isEmpty())
        context.invalidateSupplementaryElements(QMFlowingColumnsLayout::sectionHeader(), movedHeaders);

    // Cutting from the end keeps each section's attributes a gapless prefix. The size test matters
    // because resize() would otherwise lengthen a shorter vector with default attributes that look
    // like placed items.
    auto& firstAttrs = m_cache->calculatedAttrsBySection[size_t(firstSection)];
    if (qint64(firstAttrs.size()) > firstItem)
        firstAttrs.resize(size_t(firstItem));
    for (qint64 section = firstSection + 1; section < m_cache->sectionCount(); ++section)
        m_cache->calculatedAttrsBySection[size_t(section)].clear();
    // Keeps the tops of the sections before the changed one. The changed section's own top goes
    // too and is worked out again on demand.
    if (qint64(m_cache->sectionYOffsets.size()) > firstSection)
        m_cache->sectionYOffsets.resize(size_t(firstSection));
}
