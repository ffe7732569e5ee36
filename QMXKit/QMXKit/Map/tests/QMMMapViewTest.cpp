// The map widget on the offscreen platform: the long press (once, not after
// moving, not on a pin), double click zooming six times in or out around
// the click, Control-click as a right click, clicks on empty map (not after
// a drag), pointer tracking from pin to pin, clustering at the current
// zoom, fitting annotations with padding and the ground floor, and the
// wheel given to the widgets behind when the map ignores scrolling.

#include "QMXKit/Map/QMMAnnotationView.h"
#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Map/QMXClusteredAnnotationView.h"

#include "platform/ui/testing/FakeUiClock.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::uitest::FakeUiClock;

class MapRecordingDelegate : public QMMMapViewDelegate {
public:
    void mapViewRegionDidChange(QMMMapView*, bool) override { ++regionChanges; }
    void mapViewDidSelectAnnotationView(QMMMapView*, QMMAnnotationView* view) override
    {
        calls << QStringLiteral("select ") + view->annotation()->title();
    }
    void mapViewMouseDidEnterAnnotation(QMMMapView*, QMMAnnotationView* view) override
    {
        calls << QStringLiteral("enter ") + view->annotation()->title();
    }
    void mapViewMouseDidExitAnnotation(QMMMapView*, QMMAnnotationView* view) override
    {
        calls << QStringLiteral("exit ") + view->annotation()->title();
    }
    void mapViewClickedAtLocationWithNoAnnotation(QMMMapView*, const QPointF& point) override
    {
        calls << QStringLiteral("empty %1,%2").arg(point.x()).arg(point.y());
    }
    QStringList calls;
    int regionChanges = 0;
};

std::shared_ptr<QMMPointAnnotation> mapPin(const QString& title, const QMLocationCoordinate2D& coordinate,
    const QString& identifier = QStringLiteral("entries"))
{
    auto annotation = std::make_shared<QMMPointAnnotation>(coordinate, identifier);
    annotation->setTitle(title);
    return annotation;
}

void sendMapMouse(QWidget* widget, QEvent::Type type, const QPointF& point, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void moveMapPointer(QWidget* widget, const QPointF& point)
{
    sendMapMouse(widget, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
}

class QMMMapViewTest : public ::testing::Test {
protected:
    QMMMapViewTest()
    {
        map.setUiClock(&clock);
        map.setDelegate(&delegate);
        map.setTileURLTemplate(QString());
        map.resize(400, 300);
        map.show();
        map.setZoomLevel(10, false);
        map.setCenterCoordinate(centre, false);
        delegate.regionChanges = 0;
    }
    QPointF pointOf(const QMMAnnotationRef& annotation) const
    {
        QMMAnnotationView* view = map.viewForAnnotation(annotation);
        return view ? QRectF(view->geometry()).center() : QPointF(-1, -1);
    }

    const QMLocationCoordinate2D centre { 47.37, 8.54 };
    FakeUiClock clock;
    MapRecordingDelegate delegate;
    QMMMapView map;
};

TEST_F(QMMMapViewTest, holding_still_on_empty_map_for_a_second_runs_the_long_click_handler_once)
{
    int longClicks = 0;
    map.setLongClickHandler([&] { ++longClicks; });
    sendMapMouse(&map, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(longClicks, 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(longClicks, 1);
    clock.advance(std::chrono::seconds(5));
    sendMapMouse(&map, QEvent::MouseButtonRelease, QPointF(100, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(longClicks, 1);

    // Moving the mouse before the second passes cancels it.
    sendMapMouse(&map, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    sendMapMouse(&map, QEvent::MouseMove, QPointF(140, 120), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(map.mouseIsDragging());
    clock.advance(std::chrono::seconds(2));
    sendMapMouse(&map, QEvent::MouseButtonRelease, QPointF(140, 120), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(longClicks, 1);
}

TEST_F(QMMMapViewTest, a_long_press_that_starts_on_a_pin_runs_nothing)
{
    int longClicks = 0;
    map.setLongClickHandler([&] { ++longClicks; });
    const auto annotation = mapPin(QStringLiteral("a"), centre);
    map.addAnnotation(annotation);
    const QPointF onPin = pointOf(annotation);
    ASSERT_EQ(map.annotationViewAtPoint(onPin), map.viewForAnnotation(annotation));
    sendMapMouse(&map, QEvent::MouseButtonPress, onPin, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(map.hasPendingLongClick());
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(longClicks, 0);
}

TEST_F(QMMMapViewTest, double_click_zooms_six_times_around_the_clicked_place)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        double altitudeFactor;
    };
    const Case cases[] = { { Qt::NoModifier, 1 / 6.0 }, { Qt::AltModifier, 6.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        map.setZoomLevel(10, false);
        map.setCenterCoordinate(centre, false);
        const double altitude = map.camera().altitude;
        const QPointF click(300, 80);
        const QMLocationCoordinate2D clicked = map.convertPointToCoordinate(click);
        // The events of a double click as the window system sends them.
        sendMapMouse(&map, QEvent::MouseButtonPress, click, Qt::LeftButton, Qt::LeftButton, c.modifiers);
        sendMapMouse(&map, QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton, c.modifiers);
        sendMapMouse(&map, QEvent::MouseButtonDblClick, click, Qt::LeftButton, Qt::LeftButton, c.modifiers);
        sendMapMouse(&map, QEvent::MouseButtonRelease, click, Qt::LeftButton, Qt::NoButton, c.modifiers);
        EXPECT_NEAR(map.camera().altitude / altitude, c.altitudeFactor, 1e-6);
        EXPECT_NEAR(map.centerCoordinate().latitude, clicked.latitude, 1e-9);
        EXPECT_NEAR(map.centerCoordinate().longitude, clicked.longitude, 1e-9);
    }
}

TEST_F(QMMMapViewTest, control_click_behaves_as_a_right_click)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Somewhere"));
    map.setMenu(&menu);
    sendMapMouse(&map, QEvent::MouseButtonPress, QPointF(120, 90), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    sendMapMouse(&map, QEvent::MouseButtonRelease, QPointF(120, 90), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(map.lastClickPoint(), QPointF(120, 90));
    EXPECT_FALSE(map.hasPendingLongClick());
    EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(", ").toStdString();
    menu.hide();

    // Without the menu on right click it does nothing at all.
    map.setShowsMenuOnRightClick(false);
    sendMapMouse(
        &map, QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    sendMapMouse(
        &map, QEvent::MouseButtonRelease, QPointF(200, 150), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_EQ(delegate.regionChanges, 0);
}

TEST_F(QMMMapViewTest, a_click_on_empty_map_is_reported_but_not_one_that_ends_a_drag)
{
    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(60, 70));
    EXPECT_EQ(delegate.calls, QStringList { QStringLiteral("empty 60,70") });
    EXPECT_EQ(map.lastClickPoint(), QPointF(60, 70));
    delegate.calls.clear();

    const QMLocationCoordinate2D before = map.centerCoordinate();
    sendMapMouse(&map, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    sendMapMouse(&map, QEvent::MouseMove, QPointF(160, 130), Qt::NoButton, Qt::LeftButton);
    sendMapMouse(&map, QEvent::MouseButtonRelease, QPointF(160, 130), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(", ").toStdString();
    EXPECT_FALSE(map.mouseIsDragging());
    // Dragging right and down moved the map west and north.
    EXPECT_LT(map.centerCoordinate().longitude, before.longitude);
    EXPECT_GT(map.centerCoordinate().latitude, before.latitude);
    EXPECT_EQ(delegate.regionChanges, 1);
}

TEST_F(QMMMapViewTest, a_click_on_a_tracked_pin_selects_it_and_is_no_click_on_empty_map)
{
    map.setAnnotationsClassForMouseTrackingEvents(&QMXClusteredAnnotationView::staticMetaObject);
    const auto annotation = mapPin(QStringLiteral("a"), centre);
    map.addAnnotation(annotation);
    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, pointOf(annotation).toPoint());
    EXPECT_EQ(delegate.calls, QStringList { QStringLiteral("select a") });
    ASSERT_EQ(map.selectedAnnotations().size(), 1);
    EXPECT_EQ(map.selectedAnnotations().first(), annotation);

    // Untracked, the same click counts as one on empty map too.
    delegate.calls.clear();
    map.setAnnotationsClassForMouseTrackingEvents(nullptr);
    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, pointOf(annotation).toPoint());
    ASSERT_EQ(delegate.calls.size(), 2);
    EXPECT_TRUE(delegate.calls[0].startsWith(QStringLiteral("empty ")));
    EXPECT_EQ(delegate.calls[1], QStringLiteral("select a"));
}

TEST_F(QMMMapViewTest, moving_from_one_pin_straight_onto_another_reports_exit_then_enter)
{
    map.setAnnotationsClassForMouseTrackingEvents(&QMXClusteredAnnotationView::staticMetaObject);
    // Apart enough not to cluster, close enough to be both on screen.
    const auto a = mapPin(QStringLiteral("a"), map.convertPointToCoordinate(QPointF(150, 150)));
    const auto b = mapPin(QStringLiteral("b"), map.convertPointToCoordinate(QPointF(250, 150)));
    map.addAnnotations({ a, b });
    ASSERT_TRUE(map.viewForAnnotation(a));
    ASSERT_TRUE(map.viewForAnnotation(b));
    moveMapPointer(&map, QPointF(20, 20));
    moveMapPointer(&map, pointOf(a));
    moveMapPointer(&map, pointOf(a) + QPointF(1, 1));
    moveMapPointer(&map, pointOf(b));
    moveMapPointer(&map, QPointF(20, 20));
    EXPECT_EQ(delegate.calls,
        (QStringList { QStringLiteral("enter a"), QStringLiteral("exit a"), QStringLiteral("enter b"),
            QStringLiteral("exit b") }));

    // Without a tracked class nothing is followed.
    delegate.calls.clear();
    map.setAnnotationsClassForMouseTrackingEvents(nullptr);
    moveMapPointer(&map, pointOf(a));
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(QMMMapViewTest, nearby_pins_cluster_at_the_current_zoom_and_split_when_zoomed_in)
{
    const QPointF middle(200, 150);
    const auto a = mapPin(QStringLiteral("a"), map.convertPointToCoordinate(middle));
    const auto b = mapPin(QStringLiteral("b"), map.convertPointToCoordinate(middle + QPointF(6, 4)));
    const auto c
        = mapPin(QStringLiteral("c"), map.convertPointToCoordinate(middle + QPointF(4, 8)), QStringLiteral("other"));
    map.addAnnotations({ a, b, c });
    QList<QMMAnnotationRef> shown = map.displayedAnnotations();
    ASSERT_EQ(shown.size(), 2);
    const auto* cluster = dynamic_cast<const QMMClusterAnnotation*>(shown[0].get());
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->memberCount(), 2);
    auto* view = qobject_cast<QMXClusteredAnnotationView*>(map.viewForAnnotation(shown[0]));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->entryCount(), 2);
    EXPECT_EQ(map.viewForAnnotation(shown[1])->annotation(), c);

    map.setZoomLevel(18, false);
    shown = map.displayedAnnotations();
    EXPECT_EQ(shown.size(), 3);

    map.removeAnnotations({ a });
    EXPECT_EQ(map.annotationCount(), 2);
    map.removeAllAnnotations();
    EXPECT_TRUE(map.displayedAnnotations().isEmpty());
    EXPECT_TRUE(map.visibleAnnotationViews().isEmpty());
}

TEST_F(QMMMapViewTest, showing_annotations_keeps_fifty_points_free_and_no_closer_than_2500_metres)
{
    const QList<QMMAnnotationRef> spread = { mapPin(QStringLiteral("a"), { 47.0, 8.0 }, QString()),
        mapPin(QStringLiteral("b"), { 47.6, 9.2 }, QString()), mapPin(QStringLiteral("c"), { 46.8, 8.6 }, QString()) };
    map.showAnnotations(spread, false);
    EXPECT_EQ(delegate.regionChanges, 1);
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const QMMAnnotationRef& annotation : spread) {
        const QPointF point = map.convertCoordinateToPoint(annotation->coordinate());
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    EXPECT_GE(left, 50 - 1e-6);
    EXPECT_LE(right, 350 + 1e-6);
    EXPECT_GE(top, 50 - 1e-6);
    EXPECT_LE(bottom, 250 + 1e-6);
    // One direction fills the space up to the padding.
    EXPECT_TRUE(std::abs(left - 50) < 1e-6 || std::abs(top - 50) < 1e-6);

    map.showAnnotations({ mapPin(QStringLiteral("one"), { 47.0, 8.0 }) }, false);
    EXPECT_NEAR(map.camera().altitude, 2500, 1e-6);
    EXPECT_NEAR(map.centerCoordinate().latitude, 47.0, 1e-9);
}

TEST_F(QMMMapViewTest, with_ignores_scrolling_the_wheel_is_left_to_the_widgets_behind)
{
    // An event the map leaves unaccepted is the one Qt hands to its parent.
    const auto wheel = [&] {
        QWheelEvent event(QPointF(200, 150), map.mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&map, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(wheel());
    EXPECT_DOUBLE_EQ(map.zoomLevel(), 10.5);
    map.setIgnoresScrolling(true);
    EXPECT_FALSE(wheel());
    EXPECT_DOUBLE_EQ(map.zoomLevel(), 10.5);
}

TEST_F(QMMMapViewTest, the_keyboard_pans_and_zooms)
{
    struct Case {
        Qt::Key key;
        QPointF pointOfOldCentre; // where the old centre is then; zoom change in levels
        double zoomChange;
    };
    const Case cases[] = {
        { Qt::Key_Left, { 280, 150 }, 0 },
        { Qt::Key_Right, { 120, 150 }, 0 },
        { Qt::Key_Up, { 200, 230 }, 0 },
        { Qt::Key_Down, { 200, 70 }, 0 },
        { Qt::Key_Plus, { 200, 150 }, 1 },
        { Qt::Key_Minus, { 200, 150 }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        map.setZoomLevel(10, false);
        map.setCenterCoordinate(centre, false);
        delegate.regionChanges = 0;
        QTest::keyClick(&map, c.key);
        const QPointF oldCentre = map.convertCoordinateToPoint(centre);
        EXPECT_NEAR(oldCentre.x(), c.pointOfOldCentre.x(), 1e-6);
        EXPECT_NEAR(oldCentre.y(), c.pointOfOldCentre.y(), 1e-6);
        EXPECT_DOUBLE_EQ(map.zoomLevel(), 10 + c.zoomChange);
        EXPECT_EQ(delegate.regionChanges, 1);
    }
}

TEST_F(QMMMapViewTest, views_of_pins_scrolled_away_are_handed_out_again)
{
    const auto a = mapPin(QStringLiteral("a"), centre);
    map.addAnnotation(a);
    QMMAnnotationView* view = map.viewForAnnotation(a);
    ASSERT_NE(view, nullptr);
    // Far away: the view goes to the pool.
    map.setCenterCoordinate({ -30, -60 }, false);
    EXPECT_EQ(map.viewForAnnotation(a), nullptr);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(map.dequeueReusableAnnotationView(QStringLiteral("QMMMapViewDefaultPin")), view);
    EXPECT_EQ(map.dequeueReusableAnnotationView(QStringLiteral("QMMMapViewDefaultPin")), nullptr);
}

} // namespace
