#pragma once
// The kit's map: a tile map of our own (Web Mercator, 256-pixel tiles from
// the server of a URL template; without a template a plain background)
// carrying annotations that it clusters by clustering identifier, with the
// mouse handling every map of the application shares:
// - it remembers where the last (right) mouse-down happened, so a click can
//   be turned into a coordinate (clickedCoordinate);
// - a press held still on empty map for a second runs longClickHandler;
// - a double click zooms in six times around the clicked place, with Alt
//   held zooms out six times;
// - a right click, or a Control-click, pops up the map's menu while
//   showsMenuOnRightClick;
// - a click that hit no tracked annotation view and ended no drag is told to
//   the delegate as a click on empty map;
// - while a class of annotation views is tracked, the pointer entering and
//   leaving such views is told to the delegate;
// - with ignoresScrolling the wheel goes to the widgets behind the map;
// - Escape leaves full screen and is otherwise swallowed.
// Dragging and the arrow keys pan, the wheel, the zoom buttons and + and -
// zoom. Clicking an
// annotation view selects its annotation and tells the delegate.
//
// The camera's altitude is the ground distance the view's height covers;
// every change of the visible region (by the user, a program, or a resize)
// is told to the delegate after it is made.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/Map/QMMAnnotation.h"
#include "QMXKit/Map/QMMAnnotationClustering.h"
#include "QMXKit/Map/QMMMapGeometry.h"
#include "QMXKit/Map/QMMTileURLTemplate.h"

#include "platform/ui/UiClock.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QMMAnnotationView;
class QMMMapView;
class QMMTileLoader;
class QToolButton;

// Every operation is optional: the defaults do nothing.
class QMXKIT_EXPORT QMMMapViewDelegate {
public:
    virtual ~QMMMapViewDelegate();
    // The view for an annotation or a cluster; null: the map's own marker.
    virtual QMMAnnotationView* mapViewViewForAnnotation(QMMMapView* mapView, const QMMAnnotationRef& annotation);
    virtual void mapViewRegionDidChange(QMMMapView* mapView, bool animated);
    virtual void mapViewDidSelectAnnotationView(QMMMapView* mapView, QMMAnnotationView* view);
    virtual void mapViewMouseDidEnterAnnotation(QMMMapView* mapView, QMMAnnotationView* view);
    virtual void mapViewMouseDidExitAnnotation(QMMMapView* mapView, QMMAnnotationView* view);
    virtual void mapViewClickedAtLocationWithNoAnnotation(QMMMapView* mapView, const QPointF& point);
};

struct QMMMapCamera {
    QMLocationCoordinate2D centerCoordinate;
    double altitude = 0; // metres of ground over the view's height
};

class QMXKIT_EXPORT QMMMapView : public QWidget {
    Q_OBJECT
public:
    enum class MapType { standard, hybrid, satellite };
    // The padding and the closest view of showAnnotations.
    static constexpr double kFitPadding = 50;
    static constexpr double kFitMinimumMeters = 2500;

    explicit QMMMapView(QWidget* parent = nullptr);
    ~QMMMapView() override;

    QMMMapViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(QMMMapViewDelegate* delegate) { m_delegate = delegate; }
    // Long presses and the hover popovers of users wait on this clock.
    void setUiClock(platform::UiClock* clock) { m_clock = clock; }

    // ---- Tiles ----
    // The template of the tile addresses; empty or refused: no tiles. By
    // default the kit preference "mapTileURLTemplate".
    void setTileURLTemplate(const QString& text);
    std::optional<QMMTileURLTemplate> tileURLTemplate() const { return m_tileTemplate; }
    void setTileLoader(QMMTileLoader* loader);
    MapType mapType() const { return m_mapType; }
    void setMapType(MapType type) { m_mapType = type; }

    // ---- Camera and region ----
    const QMMMapViewport& viewport() const { return m_viewport; }
    QMMMapCamera camera() const;
    void setCamera(const QMMMapCamera& camera, bool animated);
    QMLocationCoordinate2D centerCoordinate() const;
    void setCenterCoordinate(const QMLocationCoordinate2D& coordinate, bool animated);
    double zoomLevel() const { return m_viewport.zoom(); }
    void setZoomLevel(double zoom, bool animated);
    MKCoordinateRegion region() const { return m_viewport.region(); }
    // Shows the whole region, as large as it fits.
    void setRegion(const MKCoordinateRegion& region, bool animated);
    MKMapRect visibleMapRect() const { return m_viewport.visibleMapRect(); }
    void setVisibleMapRect(const MKMapRect& rect, const QMarginsF& padding, bool animated);
    // Fits the annotations with kFitPadding around them, no closer than
    // kFitMinimumMeters; nothing for an empty list.
    void showAnnotations(const QList<QMMAnnotationRef>& annotations, bool animated);
    // The same for coordinates.
    void fitCoordinates(const QList<QMLocationCoordinate2D>& coordinates, bool animated);
    QPointF convertCoordinateToPoint(const QMLocationCoordinate2D& coordinate) const;
    QMLocationCoordinate2D convertPointToCoordinate(const QPointF& point) const;
    // Zoom in (positive) or out by whole levels around the centre.
    void zoomBy(double levels);

    // ---- Annotations ----
    // Added annotations join those present.
    void addAnnotations(const QList<QMMAnnotationRef>& annotations);
    void addAnnotation(const QMMAnnotationRef& annotation) { addAnnotations({ annotation }); }
    void removeAnnotations(const QList<QMMAnnotationRef>& annotations);
    void removeAllAnnotations();
    QList<QMMAnnotationRef> annotations() const;
    qsizetype annotationCount() const { return qsizetype(m_inputs.size()); }
    // What is shown now after clustering (annotations and clusters), in the
    // order the map made them.
    QList<QMMAnnotationRef> displayedAnnotations() const;
    // The view of a shown annotation or cluster; null when it is off screen.
    QMMAnnotationView* viewForAnnotation(const QMMAnnotationRef& annotation) const;
    QList<QMMAnnotationView*> visibleAnnotationViews() const;
    // A view given up earlier with this identifier, or null.
    QMMAnnotationView* dequeueReusableAnnotationView(const QString& identifier);
    QList<QMMAnnotationRef> selectedAnnotations() const;
    void selectAnnotation(const QMMAnnotationRef& annotation, bool animated);
    void deselectAnnotation(const QMMAnnotationRef& annotation, bool animated);

    // ---- Clustering ----
    // Annotations closer than this many pixels (by a grid of cells this
    // wide) become one cluster.
    double clusterCellSize() const { return m_clusterCellSize; }
    void setClusterCellSize(double pixels);
    // The size of cluster views; clusters never sit closer than it.
    QSizeF clusterAnnotationViewSize() const { return m_clusterViewSize; }
    void setClusterAnnotationViewSize(const QSizeF& size);
    bool clusterAppearanceAnimated() const { return m_clusterAppearanceAnimated; }
    void setClusterAppearanceAnimated(bool animated) { m_clusterAppearanceAnimated = animated; }
    double clusterAnimationDuration() const { return m_clusterAnimationDuration; }
    void setClusterAnimationDuration(double seconds) { m_clusterAnimationDuration = seconds; }
    // Clicking a cluster zooms to its members.
    bool zoomsOnClusterClick() const { return m_zoomsOnClusterClick; }
    void setZoomsOnClusterClick(bool zooms) { m_zoomsOnClusterClick = zooms; }
    void setShowsZoomControls(bool shows);

    // ---- Mouse ----
    QPointF lastClickPoint() const { return m_lastClickPoint; }
    void setLastClickPoint(const QPointF& point) { m_lastClickPoint = point; }
    QMLocationCoordinate2D clickedCoordinate() const { return convertPointToCoordinate(m_lastClickPoint); }
    bool showsMenuOnRightClick() const { return m_showsMenuOnRightClick; }
    void setShowsMenuOnRightClick(bool shows) { m_showsMenuOnRightClick = shows; }
    bool ignoresScrolling() const { return m_ignoresScrolling; }
    void setIgnoresScrolling(bool ignores) { m_ignoresScrolling = ignores; }
    // Views of this class (or a subclass) are followed for pointer entry
    // and exit; null stops it.
    const QMetaObject* annotationsClassForMouseTrackingEvents() const { return m_trackingClass; }
    void setAnnotationsClassForMouseTrackingEvents(const QMetaObject* viewClass);
    std::function<void()> longClickHandler() const { return m_longClickHandler; }
    void setLongClickHandler(std::function<void()> handler) { m_longClickHandler = std::move(handler); }
    bool mouseIsDragging() const { return m_mouseIsDragging; }
    bool hasPendingLongClick() const { return m_longClickTimer && m_longClickTimer->isActive(); }
    // The menu of right clicks (not owned).
    QMenu* menu() const { return m_menu.data(); }
    void setMenu(QMenu* menu) { m_menu = menu; }

    // The tracked annotation view under a point of the view: the topmost
    // shown view of the tracked class there, else null (also without a
    // tracked class).
    QMMAnnotationView* trackedAnnotationViewAtPoint(const QPointF& point) const;
    // Any annotation view there.
    QMMAnnotationView* annotationViewAtPoint(const QPointF& point) const;

    QSize sizeHint() const override { return QSize(480, 360); }

signals:
    void regionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The zoom buttons in the lower right corner.
    void placeZoomButtons();
    void rightMouseDown(const QPointF& point, const QPoint& globalPoint);
    void cancelLongClick();
    void setViewport(const QMMMapViewport& viewport, bool animated);
    // A framing asked for (a camera, a region, fitted places) is made again
    // at each resize until the user or a program moves the map otherwise,
    // so a map framed before it is laid out shows what was asked.
    void frame(std::function<QMMMapViewport()> framing, bool animated);
    void trackPointer(const QPointF& point);
    // Clusters again when the annotations or the clustering scale changed,
    // then places the views of what is on screen.
    void relayout(bool annotationsChanged);
    void placeViews();
    QMMAnnotationView* makeView(const QMMAnnotationRef& annotation);
    void recycle(QMMAnnotationView* view);
    void tileArrived(const QString& templateText, int z, int x, int y);
    QMMAnnotationRef annotationOf(const QMMAnnotationView* view) const;

    QMMMapViewDelegate* m_delegate = nullptr;
    platform::UiClock* m_clock = &platform::UiClock::system();
    QMMMapViewport m_viewport;
    std::function<QMMMapViewport()> m_framing;
    std::optional<QMMTileURLTemplate> m_tileTemplate;
    QPointer<QMMTileLoader> m_tileLoader;
    QMetaObject::Connection m_tileConnection;
    MapType m_mapType = MapType::standard;

    std::vector<QMMAnnotationClustering::Input> m_inputs;
    QMMAnnotationClustering m_clustering;
    double m_clusteredScale = -1;
    double m_clusterCellSize = 44;
    QSizeF m_clusterViewSize { 12, 12 };
    bool m_clusterAppearanceAnimated = false;
    double m_clusterAnimationDuration = 0.2;
    bool m_zoomsOnClusterClick = true;
    // The views on screen by the annotation they show, in stacking order.
    QHash<const QMMAnnotation*, QMMAnnotationView*> m_views;
    QHash<QString, QList<QMMAnnotationView*>> m_reusable;
    QList<QMMAnnotationRef> m_selected;

    QPointF m_lastClickPoint;
    QPointF m_pressPoint;
    QPointF m_lastDragPoint;
    bool m_leftButtonDown = false;
    bool m_pendingDoubleClick = false;
    bool m_showsMenuOnRightClick = true;
    bool m_ignoresScrolling = false;
    bool m_mouseIsDragging = false;
    const QMetaObject* m_trackingClass = nullptr;
    std::function<void()> m_longClickHandler;
    std::unique_ptr<platform::UiClock::Timer> m_longClickTimer;
    QPointer<QMMAnnotationView> m_lastTrackedView;
    QPointer<QMenu> m_menu;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
};
