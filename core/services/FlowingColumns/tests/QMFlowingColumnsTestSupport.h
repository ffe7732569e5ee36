#pragma once
// A delegate of the flowing-columns algorithm with fixed heights per item,
// which counts the height questions it is asked.

#include "core/services/FlowingColumns/QMFlowingColumnsLayoutAlgorithm.h"

#include <QHash>

#include <vector>

struct FakeColumnsDelegate : QMFlowingColumnsLayoutAlgorithmDelegate {
    std::vector<std::vector<double>> heights; // per section, per item
    QPointF offset;
    QRectF bounds;
    mutable int heightQuestions = 0;
    QHash<QMIndexPath, int> questionsByPath;

    QPointF contentOffset() const override { return offset; }
    QRectF collectionViewBounds() const override { return bounds; }
    qint64 numberOfSections() const override { return qint64(heights.size()); }
    qint64 numberOfItemsInSection(qint64 section) const override { return qint64(heights.at(size_t(section)).size()); }
    double itemHeightForIndexPath(const QMIndexPath& indexPath, double) override
    {
        ++heightQuestions;
        ++questionsByPath[indexPath];
        return heights.at(size_t(indexPath.sectionIndex())).at(size_t(indexPath.itemIndex()));
    }
};

inline QMIndexPath path(qint64 section, qint64 item)
{
    return QMIndexPath::indexPathWithSection(section, item);
}
