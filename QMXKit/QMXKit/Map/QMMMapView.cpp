// The kit's tile map: tiles from a URL template, clustered annotations, mouse handling and delegate
// calls.
#include "QMXKit/Map/QMMMapView.h"

#include "QMXKit/Map/QMMAnnotationView.h"
#include "QMXKit/Map/QMMTileLoader.h"
#include "QMXKit/Map/QMXClusteredAnnotationView.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/text/Mnemonics.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::chrono::milliseconds kMapLongClickDelay { 1000 };
const QColor kMapBackgroundColor(0xEC, 0xE8, 0xE0);
// Both the pool key and the identifier given to pins that makeView creates itself, so recycled
// ones are found again.
const QString kDefaultPinIdentifier = QStringLiteral("QMMMapViewDefaultPin");
// Views are placed for annotations this far beyond the edges, so pins
// sliding in while panning are there already.
constexpr double kMapOffscreenMargin = 40;

} // namespace

QMMMapViewDelegate::~QMMMapViewDelegate() = default;
QMMAnnotationView* QMMMapViewDelegate::mapViewViewForAnnotation(QMMMapView*, const QMMAnnotationRef&)
{
    // Null makes makeView fall back to the default pin.
    return nullptr;
}
void QMMMapViewDelegate::mapViewRegionDidChange(QMMMapView*, bool) { }
void QMMMapViewDelegate::mapViewDidSelectAnnotationView(QMMMapView*, QMMAnnotationView*) { }
void QMMMapViewDelegate::mapViewMouseDidEnterAnnotation(QMMMapView*, QMMAnnotationView*) { }
void QMMMapViewDelegate::mapViewMouseDidExitAnnotation(QMMMapView*, QMMAnnotationView*) { }
void QMMMapViewDelegate::mapViewClickedAtLocationWithNoAnnotation(QMMMapView*, const QPointF&) { }

QMMMapView::QMMMapView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background for this widget, so paintEvent has to fill the whole of
    // it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_viewport.setSize(size());
    auto makeButton = [this](const QString& text, const QString& name, double levels) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setAccessibleName(name);
        button->setToolTip(name);
        // Square, and large enough for the sign in the desktop's font.
        const auto fit = [button] {
            const QSize least = button->minimumSizeHint();
            // The longer of the two sides is used for both, with 26 as the least.
            const int side = std::max({ 26, least.width(), least.height() });
            button->setFixedSize(side, side);
        };
        fit();
        platform::followAppearance(button, [this, fit](platform::AppearanceChange change) {
            // Only a new font can alter the size the sign needs. The buttons are placed from their
            // sizes, so placing follows fitting.
            if (change != platform::AppearanceChange::font)
                return;
            fit();
            placeZoomButtons();
        });
        // Without focus of their own, the buttons leave the arrow and zoom keys working on the map
        // after a click.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, levels] { zoomBy(levels); });
        return button;
    };
    m_zoomIn = makeButton(QStringLiteral("+"), tr("Zoom In"), 1);
    m_zoomOut = makeButton(QStringLiteral("\u2212"), tr("Zoom Out"), -1);
    setTileLoader(QMMTileLoader::shared());
    setTileURLTemplate(QMXPrefs::sharedPrefs().mapTileURLTemplate());
}

QMMMapView::~QMMMapView()
{
    // The pending callback captures this map, so it must not outlive it.
    cancelLongClick();
}

// ---- Tiles ----

void QMMMapView::setTileURLTemplate(const QString& text)
{
    // paintEvent tests the result before use: without a template the map shows only its
    // background.
    m_tileTemplate = QMMTileURLTemplate::parse(text);
    update();
}

void QMMMapView::setTileLoader(QMMTileLoader* loader)
{
    // The old loader must stop triggering repaints. A null loader is accepted and leaves only the
    // background and the annotations.
    disconnect(m_tileConnection);
    m_tileLoader = loader;
    if (loader)
        m_tileConnection = connect(loader, &QMMTileLoader::tileLoaded, this, &QMMMapView::tileArrived);
    update();
}

void QMMMapView::tileArrived(const QString& templateText, int, int, int)
{
    // The arrived tile is not drawn here: the repaint asks the loader for it again. Tiles still
    // arriving for a template set earlier cause no repaint.
    if (m_tileTemplate && m_tileTemplate->text() == templateText)
        update();
}

// ---- Camera and region ----

QMMMapCamera QMMMapView::camera() const
{
    return QMMMapCamera { MKCoordinateForMapPoint(m_viewport.center()), m_viewport.altitude() };
}

void QMMMapView::setCamera(const QMMMapCamera& camera, bool animated)
{
    frame(
        [this, camera] {
            // This runs again on each resize while the framing holds, so it reads size() then
            // rather than now. The centre goes in before the altitude, because setAltitude takes
            // its ground scale from the centre's latitude.
            QMMMapViewport viewport = m_viewport;
            viewport.setSize(size());
            viewport.setCenter(MKMapPointForCoordinate(camera.centerCoordinate));
            viewport.setAltitude(camera.altitude);
            return viewport;
        },
        animated);
}

// Applies a viewport computed from the view's size and keeps the computation, so that resizeEvent
// can repeat it. A framing set before the widget has its final size therefore still fits
// afterwards.
void QMMMapView::frame(std::function<QMMMapViewport()> framing, bool animated)
{
    m_framing = std::move(framing);
    // setViewport clears m_framing, since a plain camera change ends a framing; the copy is what
    // gets put back after the call.
    const std::function<QMMMapViewport()> keep = m_framing;
    setViewport(keep(), animated);
    m_framing = keep;
}

QMLocationCoordinate2D QMMMapView::centerCoordinate() const
{
    return MKCoordinateForMapPoint(m_viewport.center());
}

void QMMMapView::setCenterCoordinate(const QMLocationCoordinate2D& coordinate, bool animated)
{
    // Works on a copy with only the centre changed, and setViewport then ends any framing: later
    // resizes keep this centre and zoom.
    QMMMapViewport viewport = m_viewport;
    viewport.setCenter(MKMapPointForCoordinate(coordinate));
    setViewport(viewport, animated);
}

void QMMMapView::setZoomLevel(double zoom, bool animated)
{
    QMMMapViewport viewport = m_viewport;
    viewport.setZoom(zoom);
    setViewport(viewport, animated);
}

void QMMMapView::zoomBy(double levels)
{
    // One level doubles or halves the scale. Going past the limits is harmless, as setZoom clamps.
    setZoomLevel(m_viewport.zoom() + levels, true);
}

void QMMMapView::setRegion(const MKCoordinateRegion& region, bool animated)
{
    if (!std::isfinite(region.center.latitude) || !std::isfinite(region.center.longitude))
        return;
    // The Web Mercator square ends at about 85.05 degrees, and latitudes beyond have no place on
    // the map.
    const double north = std::min(85.0511287798, region.center.latitude + region.span.latitudeDelta / 2);
    const double south = std::max(-85.0511287798, region.center.latitude - region.span.latitudeDelta / 2);
    const MKMapPoint northWest = MKMapPointForCoordinate(
        QMLocationCoordinate2D { north, region.center.longitude - region.span.longitudeDelta / 2 });
    // Only the y of this corner is used, so it may share the western longitude.
    const MKMapPoint southEast = MKMapPointForCoordinate(
        QMLocationCoordinate2D { south, region.center.longitude - region.span.longitudeDelta / 2 });
    // The width comes from the span, not from a second corner, because an eastern edge past the
    // 180th meridian would be hard to compare. A region centred on 170 with a span of 40 is 40/360
    // of the world wide, wherever its edges fall.
    const double width = std::min(1.0, region.span.longitudeDelta / 360.0) * kQMMapWorldSide;
    setVisibleMapRect(MKMapRect { northWest, MKMapSize { width, southEast.y - northWest.y } }, QMarginsF(), animated);
}

void QMMMapView::setVisibleMapRect(const MKMapRect& rect, const QMarginsF& padding, bool animated)
{
    // The minimum of 0 metres means no floor here: a tiny rectangle zooms in up to the maximum.
    frame([this, rect, padding] { return QMMMapViewport::fitting(rect, size(), padding, 0); }, animated);
}

void QMMMapView::showAnnotations(const QList<QMMAnnotationRef>& annotations, bool animated)
{
    QList<QMLocationCoordinate2D> coordinates;
    coordinates.reserve(annotations.size());
    for (const QMMAnnotationRef& annotation : annotations) {
        if (annotation)
            coordinates.append(annotation->coordinate());
    }
    fitCoordinates(coordinates, animated);
}

void QMMMapView::fitCoordinates(const QList<QMLocationCoordinate2D>& coordinates, bool animated)
{
    // Nothing to frame leaves the camera alone; the empty rectangle for no coordinates would
    // otherwise send the map to the world's corner.
    if (coordinates.isEmpty())
        return;
    const QMarginsF padding(kFitPadding, kFitPadding, kFitPadding, kFitPadding);
    const MKMapRect rect = QMMMapRectForCoordinates(coordinates);
    // For one coordinate, or several at the same place, the rectangle has no extent and the
    // minimum of ground alone decides the zoom.
    frame(
        [this, rect, padding] { return QMMMapViewport::fitting(rect, size(), padding, kFitMinimumMeters); }, animated);
}

QPointF QMMMapView::convertCoordinateToPoint(const QMLocationCoordinate2D& coordinate) const
{
    return m_viewport.viewPointForCoordinate(coordinate);
}

QMLocationCoordinate2D QMMMapView::convertPointToCoordinate(const QPointF& point) const
{
    return m_viewport.coordinateForViewPoint(point);
}

// The shared end of the camera changes, apart from dragging. Views are placed before the signal
// and the delegate call, so listeners already find them at the new region.
void QMMMapView::setViewport(const QMMMapViewport& viewport, bool animated)
{
    // Changes show at once; `animated` is passed on to the delegate.
    m_framing = nullptr;
    m_viewport = viewport;
    // The caller's copy may carry an older size; the widget's own always wins.
    m_viewport.setSize(size());
    relayout(false);
    update();
    emit regionChanged();
    if (m_delegate)
        m_delegate->mapViewRegionDidChange(this, animated);
}

// ---- Annotations ----

void QMMMapView::addAnnotations(const QList<QMMAnnotationRef>& annotations)
{
    if (annotations.isEmpty())
        return;
    m_inputs.reserve(m_inputs.size() + size_t(annotations.size()));
    for (const QMMAnnotationRef& annotation : annotations) {
        // The map point is computed once, on adding, and panning and clustering work from it. Null
        // entries are dropped here, so the rest of the class can rely on m_inputs holding none.
        if (annotation)
            m_inputs.push_back(
                QMMAnnotationClustering::Input { annotation, MKMapPointForCoordinate(annotation->coordinate()) });
    }
    relayout(true);
}

void QMMMapView::removeAnnotations(const QList<QMMAnnotationRef>& annotations)
{
    if (annotations.isEmpty())
        return;
    QSet<const QMMAnnotation*> gone;
    // Annotations are matched by identity, not by coordinate. A null entry in the list matches
    // nothing.
    for (const QMMAnnotationRef& annotation : annotations)
        gone.insert(annotation.get());
    std::erase_if(
        m_inputs, [&](const QMMAnnotationClustering::Input& input) { return gone.contains(input.annotation.get()); });
    // Selection is cleaned along with the inputs, and no delegate call is made for it.
    m_selected.removeIf([&](const QMMAnnotationRef& annotation) { return gone.contains(annotation.get()); });
    relayout(true);
}

void QMMMapView::removeAllAnnotations()
{
    m_inputs.clear();
    m_selected.clear();
    relayout(true);
}

QList<QMMAnnotationRef> QMMMapView::annotations() const
{
    QList<QMMAnnotationRef> list;
    list.reserve(qsizetype(m_inputs.size()));
    for (const auto& input : m_inputs)
        list.append(input.annotation);
    return list;
}

// Gives what the last clustering produced: clusters stand in for their members, and items outside
// the view are included. The annotations as they were added come from annotations().
QList<QMMAnnotationRef> QMMMapView::displayedAnnotations() const
{
    QList<QMMAnnotationRef> list;
    for (const auto& item : m_clustering.items())
        list.append(item.annotation);
    return list;
}

QMMAnnotationView* QMMMapView::viewForAnnotation(const QMMAnnotationRef& annotation) const
{
    // Null also for an annotation that is merged into a cluster or lies too far outside the view
    // to have been given a view.
    return annotation ? m_views.value(annotation.get()) : nullptr;
}

QList<QMMAnnotationView*> QMMMapView::visibleAnnotationViews() const
{
    QList<QMMAnnotationView*> views;
    for (QObject* child : children()) {
        auto* view = qobject_cast<QMMAnnotationView*>(child);
        // Recycled views remain children of the map and keep their old annotation, so a view
        // counts only if m_views still names it for that annotation. Views just beyond the edges,
        // within the offscreen margin, are included.
        if (view && view->isVisible() && m_views.value(view->annotation().get()) == view)
            views.append(view);
    }
    return views;
}

QMMAnnotationView* QMMMapView::dequeueReusableAnnotationView(const QString& identifier)
{
    QList<QMMAnnotationView*>& pool = m_reusable[identifier];
    if (pool.isEmpty())
        return nullptr;
    // Taking the view out of the pool keeps it from being handed out twice. It is still hidden and
    // carries its former annotation until makeView and placeViews have dealt with it.
    QMMAnnotationView* view = pool.takeLast();
    view->prepareForReuse();
    return view;
}

QList<QMMAnnotationRef> QMMMapView::selectedAnnotations() const
{
    return m_selected;
}

void QMMMapView::selectAnnotation(const QMMAnnotationRef& annotation, bool)
{
    if (!annotation)
        return;
    // One annotation is selected at a time through here, replacing whatever was selected.
    m_selected = { annotation };
    for (QMMAnnotationView* view : std::as_const(m_views))
        view->setSelected(view->annotation() == annotation);
    // The delegate hears of the selection only when the annotation has a view at this moment; the
    // selection itself is kept either way.
    if (QMMAnnotationView* view = viewForAnnotation(annotation)) {
        if (m_delegate)
            m_delegate->mapViewDidSelectAnnotationView(this, view);
    }
}

void QMMMapView::deselectAnnotation(const QMMAnnotationRef& annotation, bool)
{
    m_selected.removeAll(annotation);
    // The delegate is not told of a deselection.
    if (QMMAnnotationView* view = viewForAnnotation(annotation))
        view->setSelected(false);
}

// ---- Clustering and views ----

void QMMMapView::setClusterCellSize(double pixels)
{
    // At least one pixel keeps the cell side above zero.
    m_clusterCellSize = std::max(1.0, pixels);
    relayout(true);
}

void QMMMapView::setClusterAnnotationViewSize(const QSizeF& size)
{
    m_clusterViewSize = size;
    relayout(true);
}

void QMMMapView::setShowsZoomControls(bool shows)
{
    m_zoomIn->setVisible(shows);
    m_zoomOut->setVisible(shows);
}

// Regroups the annotations when they or the clustering scale changed, then places the views.
// Callers that only moved the camera pass false, so panning costs no new clustering.
void QMMMapView::relayout(bool annotationsChanged)
{
    // The clustering scale moves in quarter levels, so a small zoom keeps
    // the clusters where they are.
    const double quantisedZoom = std::floor(m_viewport.zoom() * 4) / 4;
    // The cell is at least as wide and high as a cluster's view, which limits how far neighbouring
    // clusters overlap.
    const double cellPixels = std::max({ m_clusterCellSize, m_clusterViewSize.width(), m_clusterViewSize.height() });
    // Rounding the zoom down never makes a cell smaller on screen than asked. At zoom 10.3 the
    // scale is that of 10.25, about 861 points per pixel: a cell of 60 pixels has a side of about
    // 51665 points and shows as about 62 pixels.
    const double scale = cellPixels * QMMMapPointsPerPixel(quantisedZoom);
    // Comparing doubles exactly works, as equal cell sizes and quarter levels go through the same
    // arithmetic.
    if (annotationsChanged || scale != m_clusteredScale) {
        m_clustering.cluster(m_inputs, scale);
        m_clusteredScale = scale;
        // A selected annotation that has vanished into a cluster, or a selected cluster that has
        // broken up, drops out of the selection without a delegate call.
        QList<QMMAnnotationRef> kept;
        for (const QMMAnnotationRef& selected : std::as_const(m_selected)) {
            const bool shown = std::any_of(m_clustering.items().begin(), m_clustering.items().end(),
                [&](const auto& item) { return item.annotation == selected; });
            if (shown)
                kept.append(selected);
        }
        m_selected = kept;
    }
    placeViews();
}

QMMAnnotationView* QMMMapView::makeView(const QMMAnnotationRef& annotation)
{
    // The delegate has the first say and may take a view from the pool through
    // dequeueReusableAnnotationView.
    QMMAnnotationView* view = m_delegate ? m_delegate->mapViewViewForAnnotation(this, annotation) : nullptr;
    if (!view) {
        view = dequeueReusableAnnotationView(kDefaultPinIdentifier);
        auto* pin = qobject_cast<QMXClusteredAnnotationView*>(view);
        // An empty pool gives null, the cast of null is null, and a new pin is made.
        if (!pin)
            pin = new QMXClusteredAnnotationView(annotation, kDefaultPinIdentifier, this);
        pin->setAnnotation(annotation);
        const auto* cluster = dynamic_cast<const QMMClusterAnnotation*>(annotation.get());
        // The count is set each time, because a reused pin may last have stood for a cluster.
        pin->setEntryCount(cluster ? cluster->memberCount() : 1);
        view = pin;
    }
    // A delegate may create its view without a parent. Hit-testing walks the map's children, so
    // the view has to be one of them. setParent hides it; placeViews shows it again.
    if (view->parentWidget() != this)
        view->setParent(this);
    // A reused view may still carry its former annotation, and the lookups in m_views go by the
    // annotation the view reports.
    view->setAnnotation(annotation);
    return view;
}

void QMMMapView::recycle(QMMAnnotationView* view)
{
    // A view can vanish from under a resting pointer, when zooming or on removal. The exit call
    // goes out here, so that each enter the delegate received is still followed by an exit.
    if (m_lastTrackedView == view) {
        m_lastTrackedView = nullptr;
        if (m_delegate)
            m_delegate->mapViewMouseDidExitAnnotation(this, view);
    }
    view->hide();
    view->setSelected(false);
    m_reusable[view->reuseIdentifier()].append(view);
}

QMMAnnotationRef QMMMapView::annotationOf(const QMMAnnotationView* view) const
{
    return view ? view->annotation() : QMMAnnotationRef();
}

// Matches the views to the items now near the visible area: keeps those that still apply, recycles
// the rest, makes missing ones, then positions and stacks them all. It relies on the clustering
// being up to date, which relayout sees to.
void QMMMapView::placeViews()
{
    const double ppp = m_viewport.mapPointsPerPixel();
    MKMapRect rect = m_viewport.visibleMapRect();
    // The margin is in pixels and the rectangle in map points, hence the factor. Moving the origin
    // by one margin and growing the size by two widens each side equally.
    rect.origin.x -= kMapOffscreenMargin * ppp;
    rect.origin.y -= kMapOffscreenMargin * ppp;
    rect.size.width += 2 * kMapOffscreenMargin * ppp;
    rect.size.height += 2 * kMapOffscreenMargin * ppp;
    const std::vector<int> visible = m_clustering.itemsInRect(rect);
    const auto& items = m_clustering.items();

    QHash<const QMMAnnotation*, QMMAnnotationView*> previous = std::move(m_views);
    m_views.clear();
    QList<QMMAnnotationView*> placed;
    placed.reserve(qsizetype(visible.size()));
    for (int index : visible) {
        const auto& item = items[size_t(index)];
        // take removes the view from the old table, so what remains there afterwards is no longer
        // needed. An item without a view gets a null entry, which the later loop fills in.
        QMMAnnotationView* view = previous.take(item.annotation.get());
        m_views.insert(item.annotation.get(), view);
        placed.append(view);
    }
    // Views no longer needed go back to the pool first, so new ones reuse them.
    for (QMMAnnotationView* view : std::as_const(previous))
        recycle(view);
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const auto& item = items[size_t(visible[size_t(i)])];
        QMMAnnotationView*& view = placed[i];
        if (!view) {
            view = makeView(item.annotation);
            m_views.insert(item.annotation.get(), view);
        }
        // Set for kept views too, as the selection may have changed since the last placing.
        view->setSelected(m_selected.contains(item.annotation));
        const QPointF centre = m_viewport.viewPointForMapPoint(item.point) + view->centerOffset();
        // Position comes after makeView because it needs the view's final size. The point is the
        // view's centre, so half the size is taken off to get its top left corner.
        view->move((centre - QPointF(view->width() / 2.0, view->height() / 2.0)).toPoint());
        view->show();
    }
    // Southern pins in front, as on a paper map.
    std::vector<QMMAnnotationView*> order(placed.begin(), placed.end());
    std::stable_sort(
        order.begin(), order.end(), [](QMMAnnotationView* a, QMMAnnotationView* b) { return a->y() < b->y(); });
    // Raising from north to south leaves the southernmost view on top. raise() also moves a widget
    // to the end of its parent's children, the order annotationViewAtPoint depends on.
    for (QMMAnnotationView* view : order)
        view->raise();
    // The buttons are raised last, so that no pin covers them.
    m_zoomIn->raise();
    m_zoomOut->raise();
}

QMMAnnotationView* QMMMapView::annotationViewAtPoint(const QPointF& point) const
{
    QMMAnnotationView* hit = nullptr;
    // Children are in stacking order: the last one containing the point is on top.
    for (QObject* child : children()) {
        auto* view = qobject_cast<QMMAnnotationView*>(child);
        // The whole frame counts, transparent corners of the image included. The lookup in m_views
        // leaves out views waiting in the pool.
        if (view && view->isVisible() && QRectF(view->geometry()).contains(point)
            && m_views.value(view->annotation().get()) == view)
            hit = view;
    }
    return hit;
}

QMMAnnotationView* QMMMapView::trackedAnnotationViewAtPoint(const QPointF& point) const
{
    if (!m_trackingClass)
        return nullptr;
    QMMAnnotationView* hit = annotationViewAtPoint(point);
    // The class itself and its subclasses match. Only the topmost view is considered: one of
    // another class hides a tracked view beneath it.
    return hit && hit->metaObject()->inherits(m_trackingClass) ? hit : nullptr;
}

// ---- Mouse ----

void QMMMapView::setAnnotationsClassForMouseTrackingEvents(const QMetaObject* viewClass)
{
    m_trackingClass = viewClass;
    // Without mouse tracking Qt delivers moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(viewClass != nullptr);
    if (!viewClass)
        m_lastTrackedView = nullptr;
}

void QMMMapView::cancelLongClick()
{
    // Cancelling comes before letting go of the handle; calling this with nothing pending does
    // nothing.
    if (m_longClickTimer)
        m_longClickTimer->cancel();
    m_longClickTimer.reset();
}

void QMMMapView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event->position(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_lastClickPoint = event->position();
    // Control with the left button stands in for the right one. Because m_leftButtonDown stays
    // unset, the release that follows is ignored.
    if (event->modifiers() & Qt::ControlModifier) {
        rightMouseDown(event->position(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    m_leftButtonDown = true;
    m_mouseIsDragging = false;
    m_pressPoint = m_lastDragPoint = event->position();
    cancelLongClick();
    // A long click counts only on empty map. Dragging, releasing or a double click cancels it
    // before the second is over.
    if (!annotationViewAtPoint(event->position())) {
        m_longClickTimer = m_clock->schedule(kMapLongClickDelay, this, [this] {
            // The timer has fired, so its handle is dropped before the handler runs and possibly
            // starts something new.
            m_longClickTimer.reset();
            if (m_longClickHandler)
                m_longClickHandler();
        });
    }
    event->accept();
}

void QMMMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_leftButtonDown && (event->buttons() & Qt::LeftButton)) {
        // Movement under the desktop's drag distance still counts as a click. Once exceeded, the
        // flag stays set, so returning to the press point does not turn the drag back into a
        // click.
        if (!m_mouseIsDragging
            && (event->position() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
            event->accept();
            return;
        }
        m_mouseIsDragging = true;
        cancelLongClick();
        // The last drag point is still the press point on the first step, so the map catches up
        // the distance held back by the threshold and stays under the pointer.
        const QPointF delta = event->position() - m_lastDragPoint;
        m_lastDragPoint = event->position();
        // A drag takes the camera over, so a later resize must not restore the framing.
        // regionChanged and the delegate wait for the release.
        m_framing = nullptr;
        m_viewport.panByPixels(delta);
        relayout(false);
        update();
        event->accept();
        return;
    }
    trackPointer(event->position());
    event->accept();
}

void QMMMapView::trackPointer(const QPointF& point)
{
    if (!m_trackingClass) {
        setMouseTracking(false);
        return;
    }
    QMMAnnotationView* view = trackedAnnotationViewAtPoint(point);
    if (m_lastTrackedView) {
        // Moving within the same view sends nothing, so the delegate gets one enter per visit.
        if (m_lastTrackedView == view)
            return;
        QMMAnnotationView* left = m_lastTrackedView;
        // The field is cleared before the delegate runs, so code called from there does not meet
        // the view just left. Moving straight from one pin to another gives the exit first, then
        // the enter.
        m_lastTrackedView = nullptr;
        if (m_delegate)
            m_delegate->mapViewMouseDidExitAnnotation(this, left);
    }
    if (!view)
        return;
    m_lastTrackedView = view;
    if (m_delegate)
        m_delegate->mapViewMouseDidEnterAnnotation(this, view);
}

void QMMMapView::leaveEvent(QEvent* event)
{
    // No further move arrives once the pointer is outside, so the exit has to be sent here.
    if (m_lastTrackedView) {
        QMMAnnotationView* left = m_lastTrackedView;
        m_lastTrackedView = nullptr;
        if (m_delegate)
            m_delegate->mapViewMouseDidExitAnnotation(this, left);
    }
    QWidget::leaveEvent(event);
}

void QMMMapView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases belonging to a right or Control click end here, as those presses never set
    // m_leftButtonDown.
    if (event->button() != Qt::LeftButton || !m_leftButtonDown) {
        event->ignore();
        return;
    }
    m_leftButtonDown = false;
    cancelLongClick();
    // Qt sends press, release, double click, release. The zoom happens at the last of these, after
    // the first release has already been handled as an ordinary click.
    if (m_pendingDoubleClick) {
        m_pendingDoubleClick = false;
        m_mouseIsDragging = false;
        QMMMapCamera zoomed = camera();
        zoomed.centerCoordinate = clickedCoordinate();
        const bool out = event->modifiers() & Qt::AltModifier;
        // A sixth of the altitude is about 2.6 zoom levels: from 6000 m the camera goes to 1000 m,
        // or with Alt to 36000 m. The clicked place becomes the centre.
        zoomed.altitude = out ? zoomed.altitude * 6 : zoomed.altitude / 6;
        setCamera(zoomed, true);
        event->accept();
        return;
    }
    const bool dragged = m_mouseIsDragging;
    if (!dragged) {
        // The test is for views of the tracked class. With no class set, the delegate gets this
        // call for each plain click, even one on a pin.
        if (!trackedAnnotationViewAtPoint(event->position()) && m_delegate)
            m_delegate->mapViewClickedAtLocationWithNoAnnotation(this, event->position());
        // The map's own part: a click on a view selects its annotation.
        if (QMMAnnotationView* view = annotationViewAtPoint(event->position())) {
            // The annotation is held by its own reference, because selecting or zooming may
            // recycle the view or dissolve the cluster while it is still in use.
            const QMMAnnotationRef annotation = annotationOf(view);
            const auto* cluster = dynamic_cast<const QMMClusterAnnotation*>(annotation.get());
            if (cluster && m_zoomsOnClusterClick) {
                QList<QMMAnnotationRef> members(
                    cluster->memberAnnotations().begin(), cluster->memberAnnotations().end());
                showAnnotations(members, true);
            } else {
                selectAnnotation(annotation, true);
            }
        } else if (!m_selected.isEmpty()) {
            // deselectAnnotation removes entries from m_selected, so the loop runs over a copy.
            const QList<QMMAnnotationRef> selected = m_selected;
            for (const QMMAnnotationRef& annotation : selected)
                deselectAnnotation(annotation, true);
        }
    }
    m_mouseIsDragging = false;
    // The region changed all through the drag; it is announced once, at the end.
    if (dragged) {
        emit regionChanged();
        if (m_delegate)
            m_delegate->mapViewRegionDidChange(this, false);
    }
    event->accept();
}

void QMMMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_lastClickPoint = event->position();
    // Qt sends this in place of the second press, so the button has to be noted here or the
    // release would be ignored.
    m_leftButtonDown = true;
    m_pendingDoubleClick = true;
    cancelLongClick();
    event->accept();
}

void QMMMapView::rightMouseDown(const QPointF& point, const QPoint& globalPoint)
{
    m_lastClickPoint = point;
    if (m_showsMenuOnRightClick && m_menu) {
        platform::keepMenuMnemonics(m_menu);
        m_menu->popup(globalPoint);
    }
}

void QMMMapView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right mouse-down already popped the menu up; the keyboard's menu
    // key opens it at the centre.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        m_lastClickPoint = QPointF(width() / 2.0, height() / 2.0);
        if (m_showsMenuOnRightClick && m_menu) {
            platform::keepMenuMnemonics(m_menu);
            m_menu->popup(mapToGlobal(m_lastClickPoint.toPoint()));
        }
    }
    event->accept();
}

void QMMMapView::wheelEvent(QWheelEvent* event)
{
    // An ignored event passes to the parent, so a map inside a scrolling page lets the page
    // scroll.
    if (m_ignoresScrolling) {
        event->ignore();
        return;
    }
    // Qt reports 120 units for one notch. Touchpads and fine wheels send less, and a step of 30
    // units zooms by 0.125 levels where a full notch zooms by half a level.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        event->accept();
        return;
    }
    QMMMapViewport viewport = m_viewport;
    viewport.zoomAroundViewPoint(viewport.zoom() + steps * 0.5, event->position());
    setViewport(viewport, false);
    event->accept();
}

void QMMMapView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is accepted even when the window is not full screen, so it does not travel on to
        // the parent.
        if (window()->isFullScreen())
            window()->showNormal();
        event->accept();
        return;
    }
    // The keyboard moves and zooms the map as the mouse does.
    constexpr double step = 80;
    QPointF pan;
    switch (event->key()) {
    case Qt::Key_Left:
        // The offset is that of a pointer dragging the map: pushing it 80 pixels right shows what
        // lies to the west.
        pan = QPointF(step, 0);
        break;
    case Qt::Key_Right:
        pan = QPointF(-step, 0);
        break;
    case Qt::Key_Up:
        pan = QPointF(0, step);
        break;
    case Qt::Key_Down:
        pan = QPointF(0, -step);
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so zooming in works without Shift.
    case Qt::Key_Equal:
        zoomBy(1);
        event->accept();
        return;
    case Qt::Key_Minus:
        zoomBy(-1);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    QMMMapViewport viewport = m_viewport;
    viewport.panByPixels(pan);
    setViewport(viewport, true);
    event->accept();
}

// ---- Drawing ----

void QMMMapView::placeZoomButtons()
{
    if (!m_zoomIn || !m_zoomOut)
        return;
    const int margin = 10;
    // Zoom out sits in the bottom right corner, and zoom in is placed from it, 2 pixels above;
    // hence this order.
    m_zoomOut->move(width() - margin - m_zoomOut->width(), height() - margin - m_zoomOut->height());
    m_zoomIn->move(m_zoomOut->x(), m_zoomOut->y() - m_zoomIn->height() - 2);
}

void QMMMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeZoomButtons();
    if (m_framing) {
        // Repeats the last framing at the new size, so a fitted rectangle stays fitted. Without
        // one, centre and zoom stay and the view simply shows more or less ground.
        frame(m_framing, false);
        return;
    }
    QMMMapViewport viewport = m_viewport;
    viewport.setSize(size());
    setViewport(viewport, false);
}

void QMMMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kMapBackgroundColor);
    if (!m_tileTemplate || !m_tileLoader)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The level is rounded, so tiles are scaled to fit: at zoom 10.4, level 10 is drawn with a
    // side of about 338 pixels instead of 256.
    const int tileZoom = QMMTileZoomForZoom(m_viewport.zoom());
    for (const QMMMapViewport::PlacedTile& tile : m_viewport.tilesCovering(tileZoom)) {
        // When there is no image yet, tileArrived repaints the map once the loader reports the
        // tile.
        const std::optional<QImage> image = m_tileLoader->tile(*m_tileTemplate, tile.key);
        if (image) {
            painter.drawImage(tile.rect, *image);
            continue;
        }
        // Until it arrives, the enlarged quarter of its parent when that is
        // at hand.
        if (tile.key.z == 0)
            continue;
        // Each tile covers a quarter of the one a level up, so halving the indexes finds the
        // parent and the remainders pick the quarter. Tile 5, 2 of level 3 lies in tile 2, 1 of
        // level 2, in its right half (5 % 2 = 1) and upper half (2 % 2 = 0).
        const QMMTileKey parent { tile.key.z - 1, tile.key.x / 2, tile.key.y / 2 };
        if (const std::optional<QImage> parentImage = m_tileLoader->cachedTile(*m_tileTemplate, parent)) {
            const QSizeF half = parentImage->size().toSizeF() / 2;
            const QRectF source(QPointF((tile.key.x % 2) * half.width(), (tile.key.y % 2) * half.height()), half);
            painter.drawImage(tile.rect, *parentImage, source);
        }
    }
}
