#pragma once
// Grid clustering of map annotations. The world is cut into square cells of
// a side in map points (the map takes its cluster size in pixels at the
// current zoom); annotations with the same non-empty clustering identifier
// that fall into one cell become one cluster annotation at their mean map
// point, members in the order given. A cluster whose members are exactly
// those of a cluster of the previous pass is kept as the same object, so
// views, hover and selection stay with it while the map pans or the zoom
// changes a little.
//
// Cells are fixed to the world, so panning never changes the clusters; a
// pass is linear in the number of annotations.

#include "qmxkit_export.h"
#include "QMXKit/Map/QMMAnnotation.h"

#include "core/entities/Places/QMCoordinateRegion.h"

#include <QHash>
#include <QList>

#include <vector>

class QMXKIT_EXPORT QMMAnnotationClustering {
public:
    struct Input {
        QMMAnnotationRef annotation;
        MKMapPoint point; // the annotation's coordinate on the map
    };
    // One annotation or cluster to show.
    struct Item {
        QMMAnnotationRef annotation;
        MKMapPoint point;
    };

    // A new pass over `inputs` with cells of `cellSide` map points.
    void cluster(const std::vector<Input>& inputs, double cellSide);

    const std::vector<Item>& items() const { return m_items; }
    double cellSide() const { return m_cellSide; }
    // Indexes into items() of the items whose point lies in `rect` (x not
    // wrapped: a rectangle across the world's edge finds both sides).
    std::vector<int> itemsInRect(const MKMapRect& rect) const;

private:
    struct CellKey {
        long long x = 0;
        long long y = 0;
        bool operator==(const CellKey&) const = default;
    };
    friend size_t qHash(const CellKey& key, size_t seed) { return qHashMulti(seed, key.x, key.y); }

    CellKey cellOf(const MKMapPoint& point) const;

    std::vector<Item> m_items;
    double m_cellSide = 0;
    QHash<CellKey, std::vector<int>> m_itemsByCell;
    // The clusters of the last pass by their first member.
    QHash<const QMMAnnotation*, std::shared_ptr<QMMClusterAnnotation>> m_previousClusters;
};
