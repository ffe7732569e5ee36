// The day maps: markers replaced on reload, framed no closer than 2,500 m,
// entries of different colours kept apart, and markers drawn our way.

#include "Quillmark/DayView/QMXDayViewMapCells.h"

#include "QMXKit/Map/QMMAnnotationView.h"

#include "Quillmark/Toolbar/tests/QtTestPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Feeds entry and place annotations to the day-map cells and checks what the map holds, how close
// it frames and how it clusters. Setting annotations and reloading them are separate steps, and
// the map is examined after the reload. Tests that depend on framing or clustering lay the cell
// out first.
QMMAnnotationRef entryAt(double latitude, double longitude, QColor color)
{
    return std::make_shared<QMXDayViewEntryAnnotation>(QMXCoordinate { latitude, longitude }, color, true);
}

// Framing and clustering depend on the map's size, so the cell is sized, shown and given its
// pending events before markers go in.
void layOut(QWidget& widget)
{
    widget.resize(320, 260);
    widget.show();
    QApplication::processEvents();
}

TEST(QMXDayViewMapCellsTest, reloading_replaces_the_markers_and_frames_them_no_closer_than_2500_m)
{
    QMXDayViewMapCell cell;
    layOut(cell);
    // The two points are only a metre or so apart, so framing them tightly would bring the camera
    // far below 2,500 m.
    cell.setAnnotations({ entryAt(47.3769, 8.5417, Qt::red), entryAt(47.37691, 8.54171, Qt::red) });
    cell.reloadAnnotations();
    EXPECT_EQ(cell.mapView()->annotations().size(), 2);
    // The small allowance absorbs floating-point error at exactly 2,500.
    EXPECT_GE(cell.mapView()->camera().altitude, 2500 - 1e-6);

    cell.setAnnotations({ std::make_shared<QMXDayViewLocationAnnotation>(QMXCoordinate { 46.2, 6.15 }) });
    cell.reloadAnnotations();
    ASSERT_EQ(cell.mapView()->annotations().size(), 1);
    EXPECT_TRUE(dynamic_cast<QMXDayViewLocationAnnotation*>(cell.mapView()->annotations().first().get()));
}

TEST(QMXDayViewMapCellsTest, entries_of_two_colours_never_share_a_cluster)
{
    QMXOTDMapCell cell;
    layOut(cell);
    // All three lie on the same spot, so distance can't separate them; only the colour keeps the
    // blue one out of the red cluster.
    cell.setAnnotations(
        { entryAt(47.3769, 8.5417, Qt::red), entryAt(47.3769, 8.5417, Qt::blue), entryAt(47.3769, 8.5417, Qt::red) });
    cell.reloadAnnotations();
    const auto shown = cell.mapView()->displayedAnnotations();
    ASSERT_EQ(shown.size(), 2) << "the two red entries together, the blue one alone";
    for (const auto& annotation : shown) {
        QMMAnnotationView* view = cell.mapView()->viewForAnnotation(annotation);
        ASSERT_TRUE(view);
        // A cluster looks like one small entry: no count, the members' colour.
        EXPECT_EQ(view->size(), QSize(14, 14));
    }
}

TEST(QMXDayViewMapCellsTest, the_map_passes_the_wheel_and_clicks_on)
{
    QMXDayViewMapCell cell;
    EXPECT_TRUE(cell.mapView()->ignoresScrolling());
    EXPECT_TRUE(cell.mapView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    cell.setDetailsVisible(false);
    EXPECT_FALSE(cell.detailsVisible());
    EXPECT_TRUE(cell.disclosureIndicatorImageView()->isHidden());
}

} // namespace
