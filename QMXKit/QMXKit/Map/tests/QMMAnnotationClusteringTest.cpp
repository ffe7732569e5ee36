// Grid clustering: what shares a cell and an identifier becomes one cluster
// at its members' mean, in their order; other identifiers, an empty one or
// another cell stay apart; an unchanged cluster stays the same object; the
// cell index finds items on both sides of the world's edge.

#include "QMXKit/Map/QMMAnnotationClustering.h"

#include <gtest/gtest.h>

namespace {

using Input = QMMAnnotationClustering::Input;

Input clusterInputAt(double x, double y, const QString& identifier = QStringLiteral("entries"))
{
    auto annotation = std::make_shared<QMMPointAnnotation>(MKCoordinateForMapPoint(MKMapPoint { x, y }), identifier);
    return Input { annotation, MKMapPoint { x, y } };
}

const QMMClusterAnnotation* clusterOfItem(const QMMAnnotationClustering::Item& item)
{
    return dynamic_cast<const QMMClusterAnnotation*>(item.annotation.get());
}

TEST(QMMAnnotationClustering, annotations_of_one_cell_and_identifier_become_one_cluster)
{
    const std::vector<Input> inputs = { clusterInputAt(110, 120), clusterInputAt(150, 190), clusterInputAt(130, 110) };
    QMMAnnotationClustering clustering;
    clustering.cluster(inputs, 100);
    ASSERT_EQ(clustering.items().size(), 1u);
    const QMMClusterAnnotation* cluster = clusterOfItem(clustering.items()[0]);
    ASSERT_NE(cluster, nullptr);
    ASSERT_EQ(cluster->memberCount(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(cluster->memberAnnotations()[i], inputs[i].annotation);
    EXPECT_DOUBLE_EQ(clustering.items()[0].point.x, 130);
    EXPECT_DOUBLE_EQ(clustering.items()[0].point.y, 140);
    EXPECT_EQ(cluster->clusteringIdentifier(), QStringLiteral("entries"));
}

TEST(QMMAnnotationClustering, what_stays_apart)
{
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        size_t items;
    };
    const Case cases[] = {
        { "other identifiers",
            { clusterInputAt(110, 110, "a"), clusterInputAt(120, 120, "b"), clusterInputAt(130, 130, "a") }, 2 },
        { "no identifier", { clusterInputAt(110, 110, ""), clusterInputAt(120, 120, ""), clusterInputAt(130, 130, "") },
            3 },
        { "other cells",
            { clusterInputAt(10, 10), clusterInputAt(110, 10), clusterInputAt(10, 110), clusterInputAt(110, 110) }, 4 },
        { "nothing", {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMMAnnotationClustering clustering;
        clustering.cluster(c.inputs, 100);
        EXPECT_EQ(clustering.items().size(), c.items);
    }
    // The two "a" annotations form one cluster, "b" stands alone, first-come order.
    QMMAnnotationClustering clustering;
    clustering.cluster(
        { clusterInputAt(110, 110, "a"), clusterInputAt(120, 120, "b"), clusterInputAt(130, 130, "a") }, 100);
    ASSERT_EQ(clustering.items().size(), 2u);
    ASSERT_NE(clusterOfItem(clustering.items()[0]), nullptr);
    EXPECT_EQ(clusterOfItem(clustering.items()[0])->memberCount(), 2);
    EXPECT_EQ(clusterOfItem(clustering.items()[1]), nullptr);
}

TEST(QMMAnnotationClustering, an_unchanged_cluster_stays_the_same_object)
{
    const std::vector<Input> inputs
        = { clusterInputAt(110, 120), clusterInputAt(150, 190), clusterInputAt(520, 510), clusterInputAt(560, 580) };
    QMMAnnotationClustering clustering;
    clustering.cluster(inputs, 100);
    ASSERT_EQ(clustering.items().size(), 2u);
    const QMMAnnotationRef first = clustering.items()[0].annotation;
    const QMMAnnotationRef second = clustering.items()[1].annotation;

    // The same pass again: both kept.
    clustering.cluster(inputs, 100);
    EXPECT_EQ(clustering.items()[0].annotation, first);
    EXPECT_EQ(clustering.items()[1].annotation, second);

    // A member more in the second cell: a new second cluster, the first kept.
    std::vector<Input> more = inputs;
    more.push_back(clusterInputAt(590, 590));
    clustering.cluster(more, 100);
    ASSERT_EQ(clustering.items().size(), 2u);
    EXPECT_EQ(clustering.items()[0].annotation, first);
    EXPECT_NE(clustering.items()[1].annotation, second);
    EXPECT_EQ(clusterOfItem(clustering.items()[1])->memberCount(), 3);
}

TEST(QMMAnnotationClustering, the_cell_index_finds_items_in_a_rectangle_across_the_worlds_edge)
{
    const double side = kQMMapWorldSide / 8;
    const std::vector<Input> inputs
        = { clusterInputAt(side / 2, side / 2, ""), clusterInputAt(kQMMapWorldSide - side / 2, side / 2, ""),
              clusterInputAt(4 * side, side / 2, ""), clusterInputAt(side / 2, 5 * side, "") };
    QMMAnnotationClustering clustering;
    clustering.cluster(inputs, side);
    // From one cell west of the edge to one cell east of it, top row only.
    const MKMapRect rect { MKMapPoint { -side, 0 }, MKMapSize { 2 * side, side } };
    const std::vector<int> found = clustering.itemsInRect(rect);
    EXPECT_EQ(found, (std::vector<int> { 0, 1 }));
    // The whole world: everything.
    EXPECT_EQ(clustering.itemsInRect(MKMapRectWorld()).size(), 4u);
}

} // namespace
