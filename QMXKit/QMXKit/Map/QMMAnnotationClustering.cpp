// Grid clustering of map annotations: cells in map points, same-identifier annotations merged per
// cell.
#include "QMXKit/Map/QMMAnnotationClustering.h"

#include <algorithm>
#include <cmath>

namespace {

// Groups annotations on a square grid measured in map points and answers which of the resulting
// items lie in a rectangle. cluster() comes first: it sets the cell side, gathers annotations by
// cell and identifier, and turns each group into a lone annotation or a cluster in m_items. It
// also fills m_itemsByCell, which leads from a cell to positions in m_items and which itemsInRect
// reads with the same cell side. Clusters of the previous run are kept under their first member,
// so an unchanged group keeps its cluster object.
struct ClusterGroup {
    std::vector<int> members;
    double sumX = 0;
    double sumY = 0;
};

} // namespace

QMMAnnotationClustering::CellKey QMMAnnotationClustering::cellOf(const MKMapPoint& point) const
{
    // A plain cast would round toward zero: with a side of 10, x = -5 belongs in cell -1 and must
    // not share cell 0 with x = 5.
    return CellKey { (long long)std::floor(point.x / m_cellSide), (long long)std::floor(point.y / m_cellSide) };
}

void QMMAnnotationClustering::cluster(const std::vector<Input>& inputs, double cellSide)
{
    // A zero, negative, infinite or NaN side falls back to one world-wide cell, so the divisions
    // by m_cellSide stay defined.
    m_cellSide = cellSide > 0 && std::isfinite(cellSide) ? cellSide : kQMMapWorldSide;
    std::vector<ClusterGroup> groups;
    groups.reserve(inputs.size());
    // Cell and identifier to the group; the identifier's text is hashed
    // once per annotation.
    QHash<CellKey, QHash<QString, int>> groupByCell;
    groupByCell.reserve(qsizetype(inputs.size()));
    for (int i = 0; i < int(inputs.size()); ++i) {
        const Input& input = inputs[size_t(i)];
        const QString identifier = input.annotation->clusteringIdentifier();
        // Stays -1 for an annotation without an identifier, which then gets a group of its own
        // below.
        int group = -1;
        if (!identifier.isEmpty()) {
            QHash<QString, int>& inCell = groupByCell[cellOf(input.point)];
            const auto found = inCell.constFind(identifier);
            if (found != inCell.constEnd())
                group = *found;
            else
                inCell.insert(identifier, group = int(groups.size()));
        }
        if (group < 0) {
            group = int(groups.size());
        }
        // An index equal to the size means a new group, whichever branch chose it: with two groups
        // present, a new identifier gets 2, and this append makes 2 valid before it is used.
        if (group == int(groups.size()))
            groups.push_back(ClusterGroup {});
        ClusterGroup& g = groups[size_t(group)];
        g.members.push_back(i);
        g.sumX += input.point.x;
        g.sumY += input.point.y;
    }

    // The raw pointer keys stay valid because each cluster holds its members, the first included,
    // through shared pointers.
    QHash<const QMMAnnotation*, std::shared_ptr<QMMClusterAnnotation>> clusters;
    m_items.clear();
    m_items.reserve(groups.size());
    m_itemsByCell.clear();
    for (const ClusterGroup& group : groups) {
        Item item;
        if (group.members.size() == 1) {
            const Input& input = inputs[size_t(group.members.front())];
            item = Item { input.annotation, input.point };
        } else {
            // The centre is the mean in map points: members at x 10 and 20 give 15.
            const MKMapPoint centre { group.sumX / double(group.members.size()),
                group.sumY / double(group.members.size()) };
            const QMMAnnotation* first = inputs[size_t(group.members.front())].annotation.get();
            std::shared_ptr<QMMClusterAnnotation> cluster = m_previousClusters.value(first);
            // The count is compared first, which keeps the index into memberAnnotations() in
            // bounds. One different member, or another order, makes a new cluster.
            bool same = cluster && cluster->memberCount() == qsizetype(group.members.size());
            for (size_t m = 0; same && m < group.members.size(); ++m)
                same = cluster->memberAnnotations()[m].get() == inputs[size_t(group.members[m])].annotation.get();
            if (!same) {
                std::vector<QMMAnnotationRef> members;
                members.reserve(group.members.size());
                for (int index : group.members)
                    members.push_back(inputs[size_t(index)].annotation);
                cluster = std::make_shared<QMMClusterAnnotation>(
                    std::move(members), MKCoordinateForMapPoint(centre), first->clusteringIdentifier());
            }
            clusters.insert(first, cluster);
            item = Item { cluster, centre };
        }
        // The position is taken before the append, so it is the index the item is about to get.
        m_itemsByCell[cellOf(item.point)].push_back(int(m_items.size()));
        m_items.push_back(std::move(item));
    }
    // Clusters that did not form again this time are dropped from the map here.
    m_previousClusters = std::move(clusters);
}

std::vector<int> QMMAnnotationClustering::itemsInRect(const MKMapRect& rect) const
{
    std::vector<int> found;
    if (m_items.empty())
        return found;
    const auto inRect = [&](const Item& item) {
        if (item.point.y < rect.origin.y || item.point.y > rect.origin.y + rect.size.height)
            return false;
        // The copy of the point nearest the rectangle's west edge.
        double x = item.point.x;
        // The world repeats every kQMMapWorldSide in x, so x is shifted until it is less than one
        // world east of the west edge. For a rectangle that starts 20 before the world's end and
        // is 50 wide, a point at x = 10 becomes world side + 10 and lies inside, as the east edge
        // is at world side + 30.
        while (x < rect.origin.x)
            x += kQMMapWorldSide;
        while (x - kQMMapWorldSide >= rect.origin.x)
            x -= kQMMapWorldSide;
        return x <= rect.origin.x + rect.size.width;
    };
    const long long cellsAcross = (long long)std::ceil(kQMMapWorldSide / m_cellSide);
    const long long firstX = (long long)std::floor(rect.origin.x / m_cellSide);
    const long long lastX = (long long)std::floor((rect.origin.x + rect.size.width) / m_cellSide);
    const long long firstY = (long long)std::floor(rect.origin.y / m_cellSide);
    const long long lastY = (long long)std::floor((rect.origin.y + rect.size.height) / m_cellSide);
    const long long cellCount = (lastX - firstX + 1) * std::max(0LL, lastY - firstY + 1);
    // All items are tested when the columns span the world, where wrapping could visit a column
    // twice, or when the range has more cells than are occupied, where the lookups would outnumber
    // the filled cells.
    if (lastX - firstX + 1 >= cellsAcross || cellCount > qsizetype(m_itemsByCell.size())) {
        for (int i = 0; i < int(m_items.size()); ++i) {
            if (inRect(m_items[size_t(i)]))
                found.push_back(i);
        }
        return found;
    }
    for (long long cx = firstX; cx <= lastX; ++cx) {
        // The remainder keeps the sign in C++: with 4 cells across, column -1 gives -1 and then
        // becomes 3.
        long long wrapped = cx % cellsAcross;
        if (wrapped < 0)
            wrapped += cellsAcross;
        for (long long cy = firstY; cy <= lastY; ++cy) {
            const auto cell = m_itemsByCell.constFind(CellKey { wrapped, cy });
            if (cell == m_itemsByCell.constEnd())
                continue;
            for (int index : *cell) {
                if (inRect(m_items[size_t(index)]))
                    found.push_back(index);
            }
        }
    }
    // Cells are visited column by column, so the indexes come out mixed; sorting restores the
    // ascending order that the full scan gives.
    std::sort(found.begin(), found.end());
    return found;
}
