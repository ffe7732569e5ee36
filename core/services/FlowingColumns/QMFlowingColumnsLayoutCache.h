#pragma once
// Everything the flowing-columns algorithm computed for one set of counts
// and one width. Only the algorithm's own files include this.

#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"

struct QMFlowingColumnsLayoutAlgorithm::LayoutCache {
    QUuid cacheIdentifier = QUuid::createUuid();
    // Fixed for the cache's life: a change of counts needs a new cache.
    std::vector<qint64> itemCountsBySection;
    qint64 columnCount = 0;
    double columnWidth = 0;
    double collectionViewWidth = 0;
    std::vector<double> columnXOffsets;
    QHash<QMIndexPath, QSizeF> calculatedSizes;
    // A prefix of each section's items: item k at position k.
    std::vector<std::vector<QMCollectionViewLayoutAttributes>> calculatedAttrsBySection;
    // Tops of sections 0, 1, ... as far as computed, and at most one entry
    // more: the bottom of the last section.
    std::vector<double> sectionYOffsets;

    qint64 sectionCount() const { return qint64(itemCountsBySection.size()); }

    const QMCollectionViewLayoutAttributes* attributesForItem(const QMIndexPath& indexPath) const
    {
        const qint64 section = indexPath.sectionIndex();
        const qint64 item = indexPath.itemIndex();
        if (section < 0 || section >= sectionCount() || item < 0)
            return nullptr;
        const auto& attrs = calculatedAttrsBySection[size_t(section)];
        if (item >= qint64(attrs.size()))
            return nullptr;
        return &attrs[size_t(item)];
    }

    std::optional<QMIndexPath> lastCalculatedIndexPath() const
    {
        for (qint64 section = sectionCount() - 1; section >= 0; --section) {
            const auto& attrs = calculatedAttrsBySection[size_t(section)];
            if (!attrs.empty())
                return QMIndexPath::indexPathWithSection(section, qint64(attrs.size()) - 1);
        }
        return std::nullopt;
    }
};
