// The day maps' markers: clustering identifiers by kind and colour, marker
// sizes, and the clusters made from members.

#include "Quillmark/DayView/QMXDayViewAnnotations.h"

#include "Quillmark/Toolbar/tests/QtTestPrinters.h"

#include <gtest/gtest.h>

namespace {

// Annotations for entries and places are turned into marker views and clusters, and the tests pin
// the identifiers, sizes and pixels that come out. Markers cluster by identifier, so an entry's
// colour is part of its identifier while its size is not. A cluster takes its kind and look from
// its first member. Annotations of other kinds get no view of their own.
std::shared_ptr<QMXDayViewAnnotation> entry(QColor color, bool small = true, QMXCoordinate at = { 47.5, 8.5 })
{
    return std::make_shared<QMXDayViewEntryAnnotation>(at, color, small);
}

std::shared_ptr<QMXDayViewAnnotation> place(QMXCoordinate at = { 47.5, 8.5 })
{
    return std::make_shared<QMXDayViewLocationAnnotation>(at);
}

TEST(QMXDayViewAnnotationsTest, entries_cluster_only_with_their_own_colour)
{
    const auto blue = QMXDayViewAnnotationViewFor(*entry(QColor(0x44, 0xC0, 0xFF)));
    // The large variant of the same blue: size must not keep two entries from clustering.
    const auto blueToo = QMXDayViewAnnotationViewFor(*entry(QColor(0x44, 0xC0, 0xFF), false));
    const auto red = QMXDayViewAnnotationViewFor(*entry(QColor(0xFF, 0x00, 0x10)));
    ASSERT_TRUE(blue && blueToo && red);
    // The identifier ends in the colour's RGB as upper-case hex, so 0x44, 0xC0, 0xFF gives 44C0FF.
    // Zeros are kept, as FF0010 shows for the red.
    EXPECT_EQ(blue->clusteringIdentifier, QStringLiteral("dayViewEntryAnnotation-44C0FF"));
    EXPECT_EQ(blue->clusteringIdentifier, blueToo->clusteringIdentifier);
    EXPECT_NE(blue->clusteringIdentifier, red->clusteringIdentifier);
    EXPECT_EQ(red->clusteringIdentifier, QStringLiteral("dayViewEntryAnnotation-FF0010"));
    EXPECT_EQ(blue->zPriority, 1000);
}

TEST(QMXDayViewAnnotationsTest, marker_sizes_by_kind)
{
    // The large entry's image is 26 wide in a frame of 22, reaching 2 past it on either side. A
    // cluster of places is as big as a single place.
    const struct {
        std::shared_ptr<QMXDayViewAnnotation> annotation;
        QSize frame;
        QSize image;
        const char* reuse;
    } cases[] = {
        { entry(Qt::red, true), QSize(14, 14), QSize(14, 14), "QMIDayViewEntryAnnotationView" },
        { entry(Qt::red, false), QSize(22, 22), QSize(26, 26), "QMIDayViewEntryAnnotationView" },
        { place(), QSize(30, 30), QSize(30, 30), "QMIDayViewLocationAnnotationView" },
        { std::make_shared<QMXDayViewLocationClusterAnnotation>(QMXDayViewAnnotations { place(), place() }),
            QSize(30, 30), QSize(30, 30), "QMIDayViewLocationAnnotationView" },
    };
    for (const auto& c : cases) {
        // Asks for an image at scale 2, so sizes are compared in device-independent units, not
        // pixels.
        const auto view = QMXDayViewAnnotationViewFor(*c.annotation, 2);
        ASSERT_TRUE(view) << c.reuse;
        EXPECT_EQ(view->frameSize, c.frame) << c.reuse;
        EXPECT_EQ(view->image.deviceIndependentSize().toSize(), c.image) << c.reuse;
        EXPECT_EQ(view->reuseIdentifier, QString::fromLatin1(c.reuse));
        EXPECT_EQ(view->displayPriority, 1000);
    }
}

TEST(QMXDayViewAnnotationsTest, markers_fill_with_the_entry_colour_inside_a_white_ring)
{
    const QImage image = QMXDayViewEntryMarkerImage(QColor(200, 0, 0), false);
    // The large marker is 26 wide, so (13, 13) is in the middle of the fill, while the corner at
    // (0, 0) lies outside the circle and stays transparent.
    EXPECT_EQ(image.pixelColor(13, 13), QColor(200, 0, 0));
    // The ring just inside the edge is white.
    EXPECT_EQ(image.pixelColor(13, 3).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

// Neither an entry nor a place; stands for kinds the day maps don't draw themselves.
class OtherAnnotation : public QMXDayViewAnnotation {
public:
    QMXCoordinate coordinate() const override { return {}; }
};

TEST(QMXDayViewAnnotationsTest, clusters_follow_their_first_member)
{
    const auto entries = QMXDayViewClusterAnnotationFor(
        { entry(QColor(10, 20, 30), true, { 1, 2 }), entry(QColor(10, 20, 30), true, { 3, 4 }) });
    const auto* entryCluster = dynamic_cast<QMXDayViewEntryClusterAnnotation*>(entries.get());
    ASSERT_TRUE(entryCluster);
    EXPECT_EQ(entryCluster->color(), QColor(10, 20, 30));
    EXPECT_TRUE(entryCluster->isSmall());
    // The cluster sits at the mean of its members: (1 + 3) / 2 = 2 and (2 + 4) / 2 = 3.
    EXPECT_EQ(entryCluster->coordinate(), (QMXCoordinate { 2, 3 }));
    // A cluster is drawn like a single member: same size, no count.
    EXPECT_EQ(QMXDayViewAnnotationViewFor(*entries)->frameSize, QSize(14, 14));

    EXPECT_TRUE(dynamic_cast<QMXDayViewLocationClusterAnnotation*>(QMXDayViewClusterAnnotationFor({ place() }).get()));
    // The place comes second here, so it has no say: the first member's kind makes this a plain
    // cluster, which has no view.
    const auto plain = QMXDayViewClusterAnnotationFor({ std::make_shared<OtherAnnotation>(), place() });
    EXPECT_FALSE(dynamic_cast<QMXDayViewLocationClusterAnnotation*>(plain.get()));
    EXPECT_FALSE(dynamic_cast<QMXDayViewEntryClusterAnnotation*>(plain.get()));
    EXPECT_FALSE(QMXDayViewAnnotationViewFor(*plain));
    EXPECT_FALSE(QMXDayViewAnnotationViewFor(OtherAnnotation()));
    // An empty list still gives a cluster object, just one without members.
    EXPECT_TRUE(QMXDayViewClusterAnnotationFor({})->memberAnnotations().empty());
    EXPECT_EQ(entry(QColor(0x44, 0xC0, 0xFF))->clusteringIdentifier(), QStringLiteral("dayViewEntryAnnotation-44C0FF"));
    EXPECT_EQ(place()->clusteringIdentifier(), QStringLiteral("dayViewLocationAnnotation"));
}

} // namespace
