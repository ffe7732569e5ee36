// Placing variable-height items in equal-width columns, each into the column that ends highest,
// section by section.
#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"

#include "core/services/FlowingColumns/QMFlowingColumnsLayoutCache.h"
#include "core/foundation/Logging/QMLog.h"

#include <cmath>
#include <limits>
#include <map>

namespace {

// The column count for a width; 0 where the quotient is no usable count
// (no positive column width, a width that is not finite or too negative).
qint64 columnCountFor(double usableWidth, double maxColumnWidth)
{
    if (!(maxColumnWidth > 0) || !std::isfinite(usableWidth))
        return 0;
    const double quotient = std::ceil(usableWidth / maxColumnWidth);
    if (!std::isfinite(quotient) || quotient < 0 || quotient > double(std::numeric_limits<int>::max()))
        return 0;
    return qint64(quotient);
}

} // namespace

QMFlowingColumnsLayoutAlgorithm::QMFlowingColumnsLayoutAlgorithm(
    QMFlowingColumnsLayoutAlgorithmDelegate* delegate, double usableWidth)
    : m_usableWidth(usableWidth)
    , m_delegate(delegate)
{
}

QMFlowingColumnsLayoutAlgorithm::~QMFlowingColumnsLayoutAlgorithm() = default;

void QMFlowingColumnsLayoutAlgorithm::setUsableWidth(double width)
{
    if (width != m_usableWidth || std::isnan(width))
        m_cache.reset();
    m_usableWidth = width;
}

void QMFlowingColumnsLayoutAlgorithm::prepare()
{
    if (m_cache)
        return;
    auto cache = std::make_unique<LayoutCache>();
    const qint64 sections = m_delegate ? std::max<qint64>(m_delegate->numberOfSections(), 0) : 1;
    for (qint64 section = 0; section < sections; ++section)
        cache->itemCountsBySection.push_back(
            m_delegate ? std::max<qint64>(m_delegate->numberOfItemsInSection(section), 0) : 0);
    cache->columnCount = columnCountFor(m_usableWidth, m_maxColumnWidth);
    if (cache->columnCount > 0) {
        const double columns = double(cache->columnCount);
        cache->columnWidth
            = std::floor((m_usableWidth - (columns - 1) * m_itemSpacing - 2 * m_horizontalPadding) / columns);
        for (qint64 column = 0; column < cache->columnCount; ++column)
            cache->columnXOffsets.push_back(
                double(column) * m_itemSpacing + double(column) * cache->columnWidth + m_horizontalPadding);
    }
    cache->collectionViewWidth = m_usableWidth;
    cache->calculatedAttrsBySection.resize(size_t(sections));
    m_cache = std::move(cache);
}

double QMFlowingColumnsLayoutAlgorithm::sectionYOffset(qint64 section)
{
    if (!m_cache || section < 0 || section > m_cache->sectionCount())
        return 0;
    if (section < qint64(m_cache->sectionYOffsets.size()))
        return m_cache->sectionYOffsets[size_t(section)];
    // Tops are computed in section order, so the entry lands at its index.
    if (section > qint64(m_cache->sectionYOffsets.size()))
        sectionYOffset(section - 1);
    if (!m_cache)
        return 0;

    double top = m_globalHeaderHeight;
    if (section > 0) {
        ensureLayoutOfSection(section - 1);
        if (!m_cache)
            return 0;
        const auto& previous = m_cache->calculatedAttrsBySection[size_t(section - 1)];
        if (previous.empty()) {
            // An empty section (or one nothing could be placed in) still
            // takes its header row, so the next section starts below it.
            top = sectionYOffset(section - 1) + (m_useHeaders ? m_headerRowHeight : 0);
        } else {
            top = previous.front().frame.bottom();
            for (const auto& attrs : previous)
                top = std::max(top, attrs.frame.bottom());
        }
    }
    if (!m_cache)
        return 0;
    if (qint64(m_cache->sectionYOffsets.size()) == section)
        m_cache->sectionYOffsets.push_back(top);
    return m_cache->sectionYOffsets[size_t(section)];
}

std::optional<QPointF> QMFlowingColumnsLayoutAlgorithm::nextItemOrigin(const QMIndexPath& indexPath)
{
    if (!m_cache)
        return std::nullopt;
    const qint64 section = indexPath.sectionIndex();
    const qint64 item = indexPath.itemIndex();
    if (section < 0 || section >= m_cache->sectionCount() || item < 0 || m_cache->columnCount <= 0)
        return std::nullopt;

    std::map<double, size_t> columnOfX;
    for (size_t column = 0; column < m_cache->columnXOffsets.size(); ++column)
        columnOfX.emplace(m_cache->columnXOffsets[column], column);

    const double baseY
        = sectionYOffset(section) + (m_useHeaders ? m_headerRowHeight : m_itemSpacing) + m_verticalOffset;
    if (!m_cache)
        return std::nullopt;
    std::vector<double> bottoms(m_cache->columnXOffsets.size(), baseY);
    size_t settled = 0;
    const auto& attrs = m_cache->calculatedAttrsBySection[size_t(section)];
    const qint64 walked = std::min<qint64>(item, qint64(attrs.size()));
    for (qint64 k = walked - 1; k >= 0 && settled < bottoms.size(); --k) {
        const QRectF& frame = attrs[size_t(k)].frame;
        const auto found = columnOfX.find(frame.x());
        if (found == columnOfX.end())
            continue;
        double& bottom = bottoms[found->second];
        const double candidate = frame.bottom() + m_itemSpacing;
        if (candidate > bottom) {
            if (bottom == baseY)
                ++settled;
            bottom = candidate;
        }
    }

    size_t best = 0;
    for (size_t column = 1; column < bottoms.size(); ++column) {
        if (bottoms[column] < bottoms[best])
            best = column;
    }
    return QPointF(m_cache->columnXOffsets[best], bottoms[best]);
}

void QMFlowingColumnsLayoutAlgorithm::recordSize(const QSizeF& size, const QMIndexPath& indexPath)
{
    if (!m_cache)
        return;
    m_cache->calculatedSizes.insert(indexPath, size);
    if (const auto origin = nextItemOrigin(indexPath))
        recordFrame(QRectF(*origin, size), indexPath);
}

void QMFlowingColumnsLayoutAlgorithm::recordFrame(const QRectF& frame, const QMIndexPath& indexPath)
{
    if (!m_cache)
        return;
    const qint64 section = indexPath.sectionIndex();
    const qint64 item = indexPath.itemIndex();
    if (section < 0 || section >= m_cache->sectionCount() || item < 0)
        return;
    auto& attrs = m_cache->calculatedAttrsBySection[size_t(section)];
    auto attributes = QMCollectionViewLayoutAttributes::forItem(indexPath);
    attributes.frame = frame;
    if (item == qint64(attrs.size()))
        attrs.push_back(attributes);
    else if (item < qint64(attrs.size()))
        attrs[size_t(item)] = attributes;
}

void QMFlowingColumnsLayoutAlgorithm::requestSize(const QMIndexPath& indexPath)
{
    if (!m_cache)
        return;
    const double width = m_cache->columnWidth;
    const double height = m_delegate ? m_delegate->itemHeightForIndexPath(indexPath, width) : 0;
    recordSize(QSizeF(width, height), indexPath);
}

void QMFlowingColumnsLayoutAlgorithm::calculateItems(
    const std::optional<QMIndexPath>& start, const std::optional<QMIndexPath>& end, std::optional<double> untilBelowY)
{
    // Without columns nothing can be placed, so measuring would be wasted.
    if (!m_cache || m_cache->columnCount <= 0)
        return;
    const qint64 firstSection = start ? std::max<qint64>(start->sectionIndex(), 0) : 0;
    for (qint64 section = firstSection; m_cache && section < m_cache->sectionCount(); ++section) {
        const qint64 firstItem
            = (start && section == start->sectionIndex()) ? std::max<qint64>(start->itemIndex(), 0) : 0;
        for (qint64 item = firstItem; m_cache && item < m_cache->itemCountsBySection[size_t(section)]; ++item) {
            const auto indexPath = QMIndexPath::indexPathWithSection(section, item);
            requestSize(indexPath);
            if (end && indexPath == *end)
                return;
            if (untilBelowY && m_cache) {
                const auto* attrs = m_cache->attributesForItem(indexPath);
                if (attrs && attrs->frame.top() > *untilBelowY)
                    return;
            }
        }
    }
}

void QMFlowingColumnsLayoutAlgorithm::ensureLayoutOfSection(qint64 section)
{
    if (!m_cache)
        return;
    if (section < 0 || section >= m_cache->sectionCount()) {
        QMLogWarn("%@",
            QStringLiteral("Attempting to ensure layout of a section that does not exist: %1 of %2")
                .arg(section)
                .arg(m_cache->sectionCount()));
        return;
    }
    const auto last = m_cache->lastCalculatedIndexPath();
    if (last && last->sectionIndex() > section)
        return;
    // The run ends at the last item of this section or, when it has none, of
    // the nearest earlier one: an empty section needs nothing after it.
    std::optional<QMIndexPath> end;
    for (qint64 s = section; s >= 0 && !end; --s) {
        const qint64 count = m_cache->itemCountsBySection[size_t(s)];
        if (count > 0)
            end = QMIndexPath::indexPathWithSection(s, count - 1);
    }
    if (!end)
        return;
    calculateItems(last ? last : QMIndexPath::indexPathWithSection(0, 0), end, std::nullopt);
}

bool QMFlowingColumnsLayoutAlgorithm::lastLaidOutIsLastItem() const
{
    const auto last = m_cache->lastCalculatedIndexPath();
    if (!last)
        return false;
    for (qint64 section = m_cache->sectionCount() - 1; section > last->sectionIndex(); --section) {
        if (m_cache->itemCountsBySection[size_t(section)] > 0)
            return false;
    }
    return last->itemIndex() == m_cache->itemCountsBySection[size_t(last->sectionIndex())] - 1;
}

void QMFlowingColumnsLayoutAlgorithm::ensureLayoutInRect(const QRectF& rect)
{
    if (!m_cache)
        return;
    const double maxY = rect.bottom();
    std::optional<QMIndexPath> found;
    for (qint64 section = m_cache->sectionCount() - 1; section >= 0 && !found; --section) {
        const auto& attrs = m_cache->calculatedAttrsBySection[size_t(section)];
        for (qint64 item = qint64(attrs.size()) - 1; item >= 0; --item) {
            if (attrs[size_t(item)].frame.top() < maxY) {
                found = QMIndexPath::indexPathWithSection(section, item);
                break;
            }
        }
    }
    const auto last = m_cache->lastCalculatedIndexPath();
    if (!last) {
        calculateItems(std::nullopt, std::nullopt, maxY);
        return;
    }
    // Once every item is placed there is nothing below to reach.
    if (found && *found == *last && !lastLaidOutIsLastItem())
        calculateItems(found, std::nullopt, maxY);
}

std::optional<QMCollectionViewLayoutAttributes> QMFlowingColumnsLayoutAlgorithm::layoutAttributesForItem(
    const QMIndexPath& indexPath)
{
    if (indexPath.length() < 1 || indexPath.sectionIndex() < 0)
        return std::nullopt;
    if (!m_cache)
        return std::nullopt;
    const qint64 section = indexPath.sectionIndex();
    const qint64 item = indexPath.itemIndex();
    if (section >= m_cache->sectionCount() || item < 0 || item >= m_cache->itemCountsBySection[size_t(section)])
        return std::nullopt;
    requestSize(indexPath);
    if (!m_cache)
        return std::nullopt;
    if (const auto* attrs = m_cache->attributesForItem(indexPath))
        return *attrs;
    return std::nullopt;
}

QSizeF QMFlowingColumnsLayoutAlgorithm::collectionViewContentSize()
{
    if (!m_cache) {
        prepare();
        if (!m_cache)
            return QSizeF(0, 0);
        if (m_cache->sectionCount() > 0)
            ensureLayoutOfSection(m_cache->sectionCount() - 1);
        if (!m_cache)
            return QSizeF(0, 0);
    }
    double maxY = 0;
    bool any = false;
    qint64 collected = 0;
    for (const auto& section : m_cache->calculatedAttrsBySection) {
        for (const auto& attrs : section) {
            if (attrs.isHidden)
                continue;
            ++collected;
            if (!any || attrs.frame.bottom() > maxY)
                maxY = attrs.frame.bottom();
            any = true;
        }
    }
    qint64 total = 0;
    for (qint64 count : m_cache->itemCountsBySection)
        total += count;
    const qint64 remaining = total - collected;
    double height = maxY + m_itemSpacing;
    // Without columns nothing is placed; there is nothing to spread the estimate over.
    if (m_cache->columnCount > 0)
        height = ((m_itemSpacing + m_estimatedHeight) * double(remaining)) / double(m_cache->columnCount)
            + (maxY + m_itemSpacing);
    return QSizeF(m_usableWidth, height);
}

QUuid QMFlowingColumnsLayoutAlgorithm::cacheIdentifier() const
{
    return m_cache ? m_cache->cacheIdentifier : QUuid();
}

qint64 QMFlowingColumnsLayoutAlgorithm::columnCount() const
{
    return m_cache ? m_cache->columnCount : 0;
}

double QMFlowingColumnsLayoutAlgorithm::columnWidth() const
{
    return m_cache ? m_cache->columnWidth : 0;
}

std::vector<double> QMFlowingColumnsLayoutAlgorithm::columnXOffsets() const
{
    return m_cache ? m_cache->columnXOffsets : std::vector<double>();
}

qint64 QMFlowingColumnsLayoutAlgorithm::laidOutItemCount(qint64 section) const
{
    if (!m_cache || section < 0 || section >= m_cache->sectionCount())
        return 0;
    return qint64(m_cache->calculatedAttrsBySection[size_t(section)].size());
}

bool QMFlowingColumnsLayoutAlgorithm::hasMeasuredSize(const QMIndexPath& indexPath) const
{
    return m_cache && m_cache->calculatedSizes.contains(indexPath);
}

std::vector<double> QMFlowingColumnsLayoutAlgorithm::computedSectionYOffsets() const
{
    return m_cache ? m_cache->sectionYOffsets : std::vector<double>();
}
