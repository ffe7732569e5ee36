// Clustering map points into non-overlapping markers, each centre the plain mean of its members,
// capped in number.
#include "core/services/Books/QMMapMarkerClustering.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Reduces map points to a limited number of marker centres. Points inside the rectangle are
// gathered by grid cell, and clusters whose boxes overlap are merged; if too many remain, the box
// is doubled and the work starts again from the points. Clusters carry sums and a count instead of
// a centre, so merging keeps the exact mean; the count must be above zero before a centre is read.
struct Cluster {
    double sumX = 0;
    double sumY = 0;
    double count = 0;

    double x() const { return sumX / count; }
    double y() const { return sumY / count; }
    void absorb(const Cluster& other)
    {
        // Adding sums weights each side by its points: three points around 10 and one at 14 give
        // 44 / 4 = 11, not the midpoint 12.
        sumX += other.sumX;
        sumY += other.sumY;
        count += other.count;
    }
};

bool contains(const MKMapRect& rect, const MKMapPoint& point)
{
    return point.x >= rect.origin.x && point.x <= rect.origin.x + rect.size.width && point.y >= rect.origin.y
        && point.y <= rect.origin.y + rect.size.height;
}

bool overlap(const Cluster& a, const Cluster& b, const MKMapSize& box)
{
    // Both axes must be closer than the box. The comparison is strict, so centres exactly one box
    // width apart only touch.
    return std::abs(a.x() - b.x()) < box.width && std::abs(a.y() - b.y()) < box.height;
}

// One cluster per grid cell of the box's size first (cheap for many points),
// then overlapping neighbours merged until no two overlap.
std::vector<Cluster> clustersForBox(const std::vector<MKMapPoint>& points, const MKMapSize& box)
{
    std::map<std::pair<long long, long long>, Cluster> cells;
    for (const MKMapPoint& point : points) {
        // Rounding down keeps cells equally wide across zero: with a width of 10, -3 falls in cell
        // -1 and 3 in cell 0.
        Cluster& cell = cells[{ static_cast<long long>(std::floor(point.x / box.width)),
            static_cast<long long>(std::floor(point.y / box.height)) }];
        cell.absorb({ point.x, point.y, 1 });
    }
    std::vector<Cluster> clusters;
    clusters.reserve(cells.size());
    for (const auto& [key, cluster] : cells)
        clusters.push_back(cluster);

    // A merge moves the centre, which can bring it over a cluster already passed, so passes repeat
    // until one merges nothing.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            for (std::size_t j = i + 1; j < clusters.size();) {
                if (overlap(clusters[i], clusters[j], box)) {
                    clusters[i].absorb(clusters[j]);
                    // The next cluster slides into position j, so j is not advanced.
                    clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    return clusters;
}

} // namespace

std::vector<MKMapPoint> QMClusterMapPoints(
    const std::vector<MKMapPoint>& points, MKMapSize markerBox, const MKMapRect& within, std::size_t maximumCount)
{
    std::vector<MKMapPoint> inside;
    std::copy_if(points.begin(), points.end(), std::back_inserter(inside),
        [&within](const MKMapPoint& point) { return contains(within, point); });
    // A limit of zero could never be met, since any point leaves at least one cluster, and a box
    // without size would break the grid division and never grow by doubling.
    if (inside.empty() || maximumCount == 0 || markerBox.width <= 0 || markerBox.height <= 0)
        return {};

    std::vector<Cluster> clusters = clustersForBox(inside, markerBox);
    while (clusters.size() > maximumCount) {
        markerBox.width *= 2;
        markerBox.height *= 2;
        clusters = clustersForBox(inside, markerBox);
    }
    std::vector<MKMapPoint> centres;
    centres.reserve(clusters.size());
    for (const Cluster& cluster : clusters)
        centres.push_back({ cluster.x(), cluster.y() });
    // Sorted by y, then x, so the result does not depend on the order in which clusters were
    // merged.
    std::sort(centres.begin(), centres.end(),
        [](const MKMapPoint& a, const MKMapPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return centres;
}
