// The entries map pane: located entries of the filter as clustered pins in their journals' colours.
#include "Quillmark/Map/QMMEntriesMapViewController.h"

#include "Quillmark/Windows/QMXActionIcons.h"

#include "Quillmark/Map/QMMClusteredEntriesPopoverViewController.h"
#include "Quillmark/Map/QMMEntryPinAnnotation.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Map/QMXClusteredAnnotationView.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/QMLocationFormatter.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/TouchBar.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace {

namespace A = QMXResponderActions;

// Draws the filter's located entries as pins and lets the visible area of the map narrow the
// filter in turn. Two filters are in play: the one given to setFilter, kept as m_masterFilter,
// takes the region, while the pins come from a child without it, so that they stay when the region
// is set. Pins arrive asynchronously from the annotation provider and go through loadAnnotations,
// which stores them until the map exists and rebuilds it only when they differ. Answers that may
// come late reach the pane through m_alive, which the destructor nulls. Clicked entries and new
// locations leave the pane as responder chain actions.
const QString kMapRegionKey = QStringLiteral("region");
const QString kMapLocationKey = QStringLiteral("location");
const QString kMapJournalsKey = QStringLiteral("journals");
const QColor kMapMenuPlaceColor(0x39, 0x9F, 0xC3);
// The grey of a cluster whose entries come from journals of different colours.
const QColor kMapMixedClusterColor(0x8E, 0x8E, 0x93);
// The wait between the pointer entering a pin and its popover showing; leaving the pin sooner
// cancels it.
constexpr std::chrono::milliseconds kMapHoverDelay { 1000 };

// The labels show rich text, so the name is escaped: "Sand & Sea" goes in as "Sand &amp; Sea" and
// is read as typed. Both values are filled in by one arg call, so a "%1" inside a name is not
// replaced.
QString mapMenuTitleHTML(const QString& text)
{
    return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(kMapMenuPlaceColor.name(), text.toHtmlEscaped());
}

// Puts a text line into the menu as a disabled widget action, so it can't be chosen like a
// command. The action owns the label, and the returned pointer is good as long as the menu lives.
QLabel* mapMenuLabel(QMenu* menu)
{
    auto* label = new QLabel(menu);
    label->setContentsMargins(20, 3, 20, 3);
    label->setTextFormat(Qt::RichText);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(label);
    action->setEnabled(false);
    menu->addAction(action);
    return label;
}

// An empty object and one that is no location both give the invalid coordinate, which callers must
// test for.
QMLocationCoordinate2D mapCoordinateOfLocation(const QMDetachedObject& object)
{
    if (auto* location = dynamic_cast<QMLocation*>(object.get()))
        return location->coordinate();
    return kQMLocationCoordinate2DInvalid;
}

} // namespace

// m_alive holds a pointer to the pane. Callbacks that may outlast the pane keep a weak reference
// to it and test both the lock and the pointer inside before use.
QMMEntriesMapViewController::QMMEntriesMapViewController(QObject* parent)
    : WorkPaneViewController(parent)
    , m_alive(std::make_shared<QMMEntriesMapViewController*>(this))
{
    setTag(WorkPaneViewController::map);
}

// The pointer in m_alive is nulled before anything is torn down, so a late answer finds no pane
// instead of a half destroyed one.
QMMEntriesMapViewController::~QMMEntriesMapViewController()
{
    *m_alive = nullptr;
    closeAnnotationPopover();
    cancelRegionClearing();
    // The map holds the pane as its delegate and must not call it any more once it is gone.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    m_annotationProvider.reset();
}

// The pane is made without a parent, so the caller has to take care of its lifetime. Its filter is
// set before any view exists; pins that arrive early wait in m_loadedAnnotations.
QMMEntriesMapViewController* QMMEntriesMapViewController::controllerWithFilter(const QMXFilter& filter)
{
    auto* pane = new QMMEntriesMapViewController;
    pane->setFilter(filter);
    return pane;
}

void QMMEntriesMapViewController::setUiClock(platform::UiClock* clock)
{
    // Kept for a map made later in loadView. Hovering a pin schedules on this clock directly, so
    // it must not be null by then.
    m_clock = clock;
    if (m_mapView)
        m_mapView->setUiClock(clock);
}

// ---- Filters ----

void QMMEntriesMapViewController::setFilter(const QMXFilter& filter)
{
    // The observers of the former filter go first, so that none of its notifications reach the
    // pane while the new one is put in place.
    m_masterProcessedObserver.reset();
    m_masterCriteriaObserver.reset();
    m_masterChangesObserver.reset();
    if (!filter) {
        m_masterFilter.reset();
        m_annotationProvider.reset();
        WorkPaneViewController::setFilter(nullptr);
        return;
    }
    m_masterFilter = filter;
    // The map's own criteria leave the region out. With it, showing only the entries of the
    // visible area would also take away every pin outside that area.
    std::shared_ptr<QMFilteredEntriesCriteria> child
        = filter->criteria()->childCriteriaByIgnoringKeyArray({ kMapRegionKey });
    child->clearRegion();
    // From here on filter() is the child that feeds the pins, and m_masterFilter is the one that
    // was passed in. Region changes must go to the master.
    WorkPaneViewController::setFilter(QMFilteredEntriesResultsController::create(filter->context(), child));

    const std::weak_ptr<QMMEntriesMapViewController*> alive = m_alive;
    m_annotationProvider
        = QMEntryAnnotationProvider::create(this->filter(), [alive](const QList<QMEntryAnnotation>& list) {
              // The provider answers on its list's queue; the map lives on the main one.
              platform::DispatchQueue::main().async([alive, list] {
                  // Checked on the main queue right before use, because the pane may have gone
                  // while the answer waited there.
                  const auto self = alive.lock();
                  if (!self || !*self)
                      return;
                  QMMEntriesMapViewController* pane = *self;
                  pane->loadAnnotations(list);
                  if (pane->m_shouldZoomToAllEntriesOnNextResultsChange) {
                      // Cleared before the zoom, since showAllEntriesAnimated sets the flag again
                      // when the list is still empty. Clearing it afterwards would lose that
                      // request.
                      pane->m_shouldZoomToAllEntriesOnNextResultsChange = false;
                      pane->showAllEntriesAnimated(true);
                  }
              });
          });

    auto& center = platform::NotificationCenter::defaultCenter();
    m_masterProcessedObserver = center.addObserver(QMFilteredEntriesProcessedCriteriaChangesNotification, filter.get(),
        {}, [this](const platform::Notification&) { masterProcessedCriteriaChangesNotification(); });
    // This observer listens to the criteria object, the ones before and after it to the filter
    // itself.
    m_masterCriteriaObserver = center.addObserver(QMFilteredEntriesCriteriaChangedNotification,
        filter->criteria().get(), {}, [this](const platform::Notification& notification) {
            filteredResultsProcessedCriteriaChangesNotification(notification);
        });
    m_masterChangesObserver = center.addObserver(QMFilteredEntriesAppliedChangesNotification, filter.get(), {},
        [this](const platform::Notification& notification) { filteredResultsHaveChangesNotification(notification); });
    // Asked for last, when the provider and the observers are all in place.
    m_annotationProvider->startUpdateAnnotations();
}

// Only asks for pins. The answer comes later through the provider's callback and ends in
// loadAnnotations. Without a filter there is no provider and nothing happens.
void QMMEntriesMapViewController::reloadData()
{
    if (m_annotationProvider)
        m_annotationProvider->startUpdateAnnotations();
}

void QMMEntriesMapViewController::masterProcessedCriteriaChangesNotification()
{
    // The old pins are taken off at once rather than when the answer comes, so pins of the former
    // criteria are not left to be clicked in between.
    loadAnnotations({});
    updateApplyRegionFilterBtn();
    reloadData();
}

void QMMEntriesMapViewController::filteredResultsProcessedCriteriaChangesNotification(
    const platform::Notification& notification)
{
    const QString name = notification.userInfo.value(QMFilteredEntriesCriteriaChangedNameInfoKey).toString();
    if (name == kMapLocationKey) {
        // Only notes the wish to zoom: the pins of the new location are not here yet, and the
        // provider's callback frames them once they are loaded. Removing the location leaves the
        // camera alone.
        if (m_masterFilter && m_masterFilter->criteria()->location())
            m_shouldZoomToAllEntriesOnNextResultsChange = true;
    } else if (name == kMapJournalsKey) {
        // The next reselection of the pane is swallowed once, so that changing journals does not
        // also switch the zoom.
        m_ignorePaneReselection = true;
        m_mapZoomType = defaultView;
        loadAnnotations({});
        updateApplyRegionFilterBtn();
        reloadData();
    }
}

void QMMEntriesMapViewController::filteredResultsHaveChangesNotification(const platform::Notification&)
{
    reloadData();
}

// ---- Work pane ----

void QMMEntriesMapViewController::didBecomeActiveWorkPane(QMXWorkPaneHost* host)
{
    WorkPaneViewController::didBecomeActiveWorkPane(host);
    // Asking again on each activation is cheap for the view: an unchanged answer is dropped in
    // loadAnnotations and the pins stay.
    reloadData();
}

void QMMEntriesMapViewController::workPaneReselected(QMXWorkPaneHost*)
{
    if (!m_ignorePaneReselection)
        toggleMapZoomType();
    // Reset on both paths, so one journal change suppresses one reselection at most and the next
    // one toggles again.
    m_ignorePaneReselection = false;
}

void QMMEntriesMapViewController::setContentInsets(const QMarginsF& insets)
{
    WorkPaneViewController::setContentInsets(insets);
    QWidget* root = viewIfLoaded();
    if (!root || !root->layout())
        return;
    // Laying out moves the map; that is no move of the user's.
    m_ignoreMapChangesForClearingRegionFilter = true;
    // Only the top inset is used, rounded to whole pixels: 27.6 becomes 28.
    root->layout()->setContentsMargins(0, int(std::lround(insets.top())), 0, 0);
    // The layout has to run now, while the flag is set. Left to the event loop it would move the
    // map after the flag is down again, and the region filter would be cleared.
    root->layout()->activate();
    m_ignoreMapChangesForClearingRegionFilter = false;
}

QWidget* QMMEntriesMapViewController::initialFirstResponder()
{
    return m_mapView.data();
}

void QMMEntriesMapViewController::setStartingLocation(const std::optional<QMLocationFix>& location)
{
    // Kept for loadView when there is no map yet. The first region change the map reports drops it
    // again.
    m_startingLocation = location;
    if (location && m_mapView)
        jumpToLocation(location, false);
}

QWidget* QMMEntriesMapViewController::loadView()
{
    auto* root = new QWidget;
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, int(std::lround(contentInsets().top())), 0, 0);
    auto* container = new QWidget(root);
    m_mapContainer = container;
    rootLayout->addWidget(container);
    auto* grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);

    // Built before the map, which is given the menu below.
    buildMenu();
    auto* map = new QMMMapView(container);
    map->setUiClock(m_clock);
    // Hover events are wanted for the view class that mapViewViewForAnnotation makes; the popover
    // depends on them.
    map->setAnnotationsClassForMouseTrackingEvents(&QMXClusteredAnnotationView::staticMetaObject);
    map->setClusterAppearanceAnimated(true);
    map->setClusterAnimationDuration(0.2);
    // A click on a cluster shows its entries through mapViewDidSelectAnnotationView, so it must
    // not zoom as well.
    map->setZoomsOnClusterClick(false);
    map->setShowsZoomControls(true);
    map->setMapType(QMMMapView::MapType::standard);
    // Set before any pins are added, because the delegate supplies their views.
    map->setDelegate(this);
    map->setClusterAnnotationViewSize(QSizeF(12, 12));
    map->setAccessibleName(tr("Entry locations"));
    map->setMenu(m_menu);
    grid->addWidget(map, 0, 0);
    m_mapView = map;

    m_applyRegionFilterBtn = new QPushButton(tr("Show Entries in This Area"), container);
    m_applyRegionFilterBtn->setToolTip(tr("Show only the entries of the visible part of the map"));
    m_applyRegionFilterBtn->setCursor(Qt::PointingHandCursor);
    connect(m_applyRegionFilterBtn, &QPushButton::clicked, this, [this] { clickedSetRegionFilter(); });
    // The button floats over the map, a little below its top edge.
    auto* buttonBar = new QWidget(container);
    auto* buttonLayout = new QHBoxLayout(buttonBar);
    buttonLayout->setContentsMargins(0, 10, 0, 0);
    buttonLayout->addWidget(m_applyRegionFilterBtn);
    buttonBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_applyRegionFilterBtn->setParent(buttonBar);
    // Shares the grid cell of the map, so it lies over the map instead of above it in a row of its
    // own. Raising it keeps it on top.
    grid->addWidget(buttonBar, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    buttonBar->raise();

    if (!m_loadedAnnotations.isEmpty()) {
        // Pins that came before the map existed were only stored. The list is copied and emptied
        // first, so that loadAnnotations sees a change and builds them.
        const QList<QMEntryAnnotation> loaded = m_loadedAnnotations;
        m_loadedAnnotations.clear();
        loadAnnotations(loaded);
    }
    reloadData();
    // A starting location given beforehand wins over the default place.
    if (m_startingLocation)
        jumpToLocation(m_startingLocation, false);
    else
        showDefaultLocationAnimated(false);
    // Starting from defaultView, the first reselection of the pane goes to all entries.
    m_mapZoomType = defaultView;
    m_ignorePaneReselection = false;
    updateApplyRegionFilterBtn();
    return root;
}

// ---- Camera ----

void QMMEntriesMapViewController::multiplyAltitudeBy(double factor, const QMLocationCoordinate2D& centre)
{
    if (!m_mapView)
        return;
    // A factor below 1 moves closer: an altitude of 8000 times 0.25 gives 2000. An invalid centre
    // keeps the present one, so only the height changes.
    QMMMapCamera camera = m_mapView->camera();
    camera.altitude *= factor;
    if (QMLocationCoordinateIsValid(centre))
        camera.centerCoordinate = centre;
    m_mapView->setCamera(camera, true);
}

void QMMEntriesMapViewController::jumpToLocation(const std::optional<QMLocationFix>& location, bool animated)
{
    if (!location || !m_mapView)
        return;
    m_mapView->setCamera(QMMMapCamera { location->coordinate, jumpAltitude }, animated);
}

// Picks the first place it can find: that of the entry fetched, then the one the location manager
// holds, then the frame of all entries.
void QMMEntriesMapViewController::showDefaultLocationAnimated(bool animated)
{
    if (!m_mapView || !filter())
        return;
    platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(filter()->criteria()->predicate(), true);
    // Only one entry is fetched. If it has no location, or the fetch fails, the search goes on to
    // the location manager, not to a further entry.
    request.fetchLimit = 1;
    QMLocationCoordinate2D coordinate = kQMLocationCoordinate2DInvalid;
    const QMResult<platform::FetchRequestResult> newest = filter()->context()->executeFetchRequest(request);
    if (newest.ok() && !newest->objects.isEmpty()) {
        if (auto* entry = dynamic_cast<QMEntry*>(newest->objects.first())) {
            if (QMLocation* location = entry->location())
                coordinate = location->coordinate();
        }
    }
    if (!QMLocationCoordinateIsValid(coordinate))
        coordinate = mapCoordinateOfLocation(QMLocationManager::shared().location());
    if (!QMLocationCoordinateIsValid(coordinate)) {
        showAllEntriesAnimated(animated);
        return;
    }
    m_mapView->setCamera(QMMMapCamera { coordinate, defaultViewAltitude }, animated);
}

void QMMEntriesMapViewController::showAllEntriesAnimated(bool animated)
{
    if (!m_mapView)
        return;
    // The pins are the located entries of the pane's filter, already read
    // as coordinates: their frame is the frame of all entries.
    QList<QMLocationCoordinate2D> coordinates;
    coordinates.reserve(m_loadedAnnotations.size());
    for (const QMEntryAnnotation& annotation : std::as_const(m_loadedAnnotations))
        coordinates.append({ annotation.latitude, annotation.longitude });
    MKCoordinateRegion region = QMLocation::boundingRegionForCoordinates(coordinates);
    // No pins, an invalid centre or a latitude span of 0 give no usable frame, so the whole world
    // is shown instead.
    if (coordinates.isEmpty() || !QMLocationCoordinateIsValid(region.center) || region.span.latitudeDelta == 0) {
        region = MKCoordinateRegionForMapRect(MKMapRectWorld());
        // Pins still on their way: frame them when they come.
        if (coordinates.isEmpty())
            m_shouldZoomToAllEntriesOnNextResultsChange = true;
    }
    m_mapView->setRegion(region, animated);
}

void QMMEntriesMapViewController::clickedShowAllEntries()
{
    showAllEntriesAnimated(true);
    // Recorded for toggleMapZoomType, whose next step from here is the current location.
    m_mapZoomType = allEntries;
}

void QMMEntriesMapViewController::clickedGoToCurrentLocation()
{
    QMLocationManager& manager = QMLocationManager::shared();
    // Without permission neither the camera nor m_mapZoomType changes, so a later reselection
    // tries the same step again.
    if (!manager.isAuthorized())
        return;
    const std::weak_ptr<QMMEntriesMapViewController*> alive = m_alive;
    manager.startWithTimeout(10, [alive](const QMDetachedObject& location, bool) {
        const auto self = alive.lock();
        // The answer may come after the pane is gone, or come without a location; in both cases
        // the map stays where it is.
        if (!self || !*self || !location)
            return;
        auto* place = dynamic_cast<QMLocation*>(location.get());
        if (!place)
            return;
        // Reached only with a usable place. An empty answer returns above without stopping the
        // manager, so that a later one can still move the map.
        QMLocationManager::shared().stop();
        (*self)->jumpToLocation(place->CLLocationObject(), true);
        (*self)->m_mapZoomType = currentLocation;
    });
}

// Goes from the default view or the current location to all entries, and from all entries to the
// current location. The state is changed by the methods called, not here, so it moves on only when
// they act.
void QMMEntriesMapViewController::toggleMapZoomType()
{
    switch (m_mapZoomType) {
    case defaultView:
    case currentLocation:
        clickedShowAllEntries();
        break;
    case allEntries:
        clickedGoToCurrentLocation();
        break;
    default:
        break;
    }
}

void QMMEntriesMapViewController::clickedGoToSelectedLocation()
{
    if (!m_mapView)
        return;
    const QPointF point = m_mapView->lastClickPoint();
    QMXLogInfo("Go To Last Click Point (%@)", QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y()));
    // Goes to a quarter of the altitude, centred on the clicked place. Selecting a pin sets that
    // place too, so the command also works after a click on a pin.
    multiplyAltitudeBy(0.25, m_mapView->clickedCoordinate());
}

void QMMEntriesMapViewController::clickedMapStyle(QMMMapView::MapType type)
{
    if (m_mapView)
        m_mapView->setMapType(type);
}

// ---- Region filter ----

void QMMEntriesMapViewController::cancelRegionClearing()
{
    // The queued clearing shares this flag. Setting it tells a call already in the event queue to
    // do nothing, since the call itself can't be taken back.
    if (m_clearRegionOperation)
        *m_clearRegionOperation = true;
    m_clearRegionOperation.reset();
}

void QMMEntriesMapViewController::clickedSetRegionFilter()
{
    // A clearing still queued from a click on the empty map would otherwise remove the region set
    // here.
    cancelRegionClearing();
    if (!m_masterFilter || !m_mapView)
        return;
    m_masterFilter->criteria()->setRegion(m_mapView->region());
    // Processed at once, so the results read below are already those of the new region.
    m_masterFilter->processPendingCriteriaChanges({});
    QList<QMEntry*> entries;
    for (const QMFetchedResultsItem& item : m_masterFilter->resultsWithSections(false)) {
        if (auto* entry = dynamic_cast<QMEntry*>(item.object()))
            entries.append(entry);
    }
    // Sent even when the area holds no entries; the list is then empty.
    platform::ResponderChain::tryToPerform(
        this, A::handleReadWithoutDismissalForEntries, platform::ActionSender::withValue(entries, this));
    // The region is set now, so this hides the button.
    updateApplyRegionFilterBtn();
}

void QMMEntriesMapViewController::updateApplyRegionFilterBtn()
{
    // The button is offered only while no region is set. Before the view is loaded there is no
    // button to update.
    if (m_applyRegionFilterBtn && m_masterFilter)
        m_applyRegionFilterBtn->setVisible(!m_masterFilter->criteria()->hasRegionSet());
}

void QMMEntriesMapViewController::mapViewRegionDidChange(QMMMapView*, bool)
{
    // Any move of the map, the pane's own included, makes the starting location obsolete.
    m_startingLocation.reset();
    if (m_ignoreMapChangesForClearingRegionFilter || !m_masterFilter)
        return;
    // The region stands for the visible area, so it no longer fits once the map has moved. It is
    // tested first so that ordinary panning leaves the criteria untouched.
    if (m_masterFilter->criteria()->hasRegionSet())
        m_masterFilter->criteria()->clearRegion();
}

void QMMEntriesMapViewController::mapViewClickedAtLocationWithNoAnnotation(QMMMapView*, const QPointF&)
{
    // Deferred past the click's own handling: a pin selected by the same
    // click cancels it.
    cancelRegionClearing();
    // Each click gets its own flag, shared between the pane and the queued call, so one can be
    // cancelled without touching another.
    auto operation = std::make_shared<bool>(false);
    m_clearRegionOperation = operation;
    QMetaObject::invokeMethod(
        this,
        [this, operation] {
            // A later click may have stored its own flag here, which this call must leave in
            // place.
            if (m_clearRegionOperation == operation)
                m_clearRegionOperation.reset();
            // True means cancelled meanwhile, by a selected pin, a newly set region or another
            // click.
            if (*operation || !m_masterFilter)
                return;
            if (m_masterFilter->criteria()->hasRegionSet())
                m_masterFilter->criteria()->clearRegion();
        },
        Qt::QueuedConnection);
}

// ---- Pins ----

bool QMMEntriesMapViewController::annotationsEqual(const QList<QMEntryAnnotation>& annotations) const
{
    // Compares position by position, so the same pins in another order count as different.
    // Coordinates must match exactly, and a changed journal colour alone is enough to rebuild.
    if (annotations.size() != m_loadedAnnotations.size())
        return false;
    for (qsizetype i = 0; i < annotations.size(); ++i) {
        const QMEntryAnnotation& a = annotations[i];
        const QMEntryAnnotation& b = m_loadedAnnotations[i];
        if (!(a.entryID == b.entryID) || a.latitude != b.latitude || a.longitude != b.longitude || a.color != b.color)
            return false;
    }
    return true;
}

// The count guards against a map that does not hold the stored pins: with 5 stored and none on the
// map, an equal list is still loaded. Without a map the stored list alone decides.
void QMMEntriesMapViewController::loadAnnotations(const QList<QMEntryAnnotation>& annotations)
{
    // The same pins again keep their views (and a hover popover) as they are.
    if (annotationsEqual(annotations) && (!m_mapView || m_mapView->annotationCount() == annotations.size()))
        return;
    // Stored before the test for a map, because loadView builds the first pins from this list.
    m_loadedAnnotations = annotations;
    if (!m_mapView)
        return;
    // An empty list clears the pins too: the entries of the last pins are gone.
    closeAnnotationPopover();
    // Pins are replaced as a whole, not one by one. The popover is closed before this, since the
    // pin view it points at may go.
    m_mapView->removeAllAnnotations();
    QList<QMMAnnotationRef> pins;
    pins.reserve(annotations.size());
    for (const QMEntryAnnotation& annotation : annotations)
        pins.append(std::make_shared<QMMEntryPinAnnotation>(annotation));
    m_mapView->addAnnotations(pins);
}

QMMAnnotationView* QMMEntriesMapViewController::mapViewViewForAnnotation(
    QMMMapView* mapView, const QMMAnnotationRef& annotation)
{
    auto* view = qobject_cast<QMXClusteredAnnotationView*>(mapView->dequeueReusableAnnotationView(pinReuseIdentifier));
    if (!view)
        view = new QMXClusteredAnnotationView(annotation, pinReuseIdentifier, mapView);
    // A reused view still carries its former pin, so the annotation, colour and count are all set
    // anew for it.
    view->setAnnotation(annotation);
    updateAnnotationView(view);
    return view;
}

void QMMEntriesMapViewController::updateAnnotationView(QMXClusteredAnnotationView* view)
{
    // Takes away the colour of the pin a reused view showed before, in case the annotation is of
    // neither kind below.
    view->setColor(QColor());
    const QMMAnnotation* annotation = view->annotation().get();
    if (const auto* cluster = dynamic_cast<const QMMClusterAnnotation*>(annotation)) {
        view->setEntryCount(cluster->memberCount());
        QSet<QRgb> colors;
        QColor only;
        for (const QMMAnnotationRef& member : cluster->memberAnnotations()) {
            if (const auto* pin = dynamic_cast<const QMMEntryPinAnnotation*>(member.get())) {
                colors.insert(pin->color().rgba());
                only = pin->color();
            }
        }
        // A cluster takes a colour only if all its pins share it: two blue pins stay blue, two
        // blue and one red give a set of 2 colours and the grey. The set is also not of size 1
        // when no member is an entry pin.
        view->setColor(colors.size() == 1 ? only : kMapMixedClusterColor);
    } else if (const auto* pin = dynamic_cast<const QMMEntryPinAnnotation*>(annotation)) {
        view->setColor(pin->color());
        view->setEntryCount(1);
    }
}

QList<platform::ManagedObjectID> QMMEntriesMapViewController::entryIDsForAnnotationView(QMMAnnotationView* view) const
{
    QList<platform::ManagedObjectID> ids;
    // A null view gives an empty list, as does an annotation that is neither pin nor cluster.
    const QMMAnnotation* annotation = view ? view->annotation().get() : nullptr;
    if (const auto* pin = dynamic_cast<const QMMEntryPinAnnotation*>(annotation)) {
        if (pin->entryID().isValid())
            ids.append(pin->entryID());
    } else if (const auto* cluster = dynamic_cast<const QMMClusterAnnotation*>(annotation)) {
        for (const QMMAnnotationRef& member : cluster->memberAnnotations()) {
            if (const auto* memberPin = dynamic_cast<const QMMEntryPinAnnotation*>(member.get());
                memberPin && memberPin->entryID().isValid())
                ids.append(memberPin->entryID());
        }
    }
    return ids;
}

QList<QMEntry*> QMMEntriesMapViewController::entriesForAnnotationView(QMMAnnotationView* view) const
{
    QList<QMEntry*> entries;
    if (!m_masterFilter)
        return entries;
    for (const platform::ManagedObjectID& id : entryIDsForAnnotationView(view)) {
        // An entry that can no longer be found is skipped, so the list may be shorter than the
        // count shown on the pin.
        const QMResult<platform::ManagedObject*> object = m_masterFilter->context()->existingObjectWithID(id);
        if (!object.ok())
            continue;
        if (auto* entry = dynamic_cast<QMEntry*>(*object))
            entries.append(entry);
    }
    return entries;
}

void QMMEntriesMapViewController::mapViewDidSelectAnnotationView(QMMMapView* mapView, QMMAnnotationView* view)
{
    const QMMAnnotationRef annotation = view->annotation();
    // Other annotations are left selected and do not cancel a queued clearing.
    if (!dynamic_cast<const QMMEntryPinAnnotation*>(annotation.get())
        && !dynamic_cast<const QMMClusterAnnotation*>(annotation.get()))
        return;
    // The same click may have queued a clearing of the region; choosing a pin must keep it.
    cancelRegionClearing();
    const QList<QMEntry*> entries = entriesForAnnotationView(view);
    // The pin's place becomes the clicked place, for the menu's commands.
    mapView->setLastClickPoint(mapView->convertCoordinateToPoint(annotation->coordinate()));
    // Deselected at once, so that clicking the same pin again selects it anew and sends its
    // entries again.
    mapView->deselectAnnotation(annotation, false);
    platform::ResponderChain::tryToPerform(
        this, A::handleReadWithoutDismissalForEntries, platform::ActionSender::withValue(entries, this));
}

// ---- Hover popover ----

void QMMEntriesMapViewController::closeAnnotationPopover()
{
    // Stops a popover that is still waiting out its delay; one already showing is closed below.
    if (m_popupTimer)
        m_popupTimer->cancel();
    if (platform::Popover* popover = m_currentAnnotationPopover.data()) {
        // The field is emptied before closing, so anything that runs during the close finds no
        // current popover. Deletion is left to the event loop, as this may be reached from the
        // popover's own events.
        m_currentAnnotationPopover = nullptr;
        popover->close();
        popover->deleteLater();
    }
}

void QMMEntriesMapViewController::mapViewMouseDidEnterAnnotation(QMMMapView* mapView, QMMAnnotationView* view)
{
    // Comes before the early return, so entering another pin ends the old popover even when there
    // is no context to read entries from.
    closeAnnotationPopover();
    QList<QMEntry*> entries;
    const QMMAnnotation* annotation = view->annotation().get();
    platform::ManagedObjectContext* context = filter() ? filter()->context() : nullptr;
    if (!context)
        return;
    if (const auto* cluster = dynamic_cast<const QMMClusterAnnotation*>(annotation)) {
        for (const QMMAnnotationRef& member : cluster->memberAnnotations()) {
            if (const auto* pin = dynamic_cast<const QMMEntryPinAnnotation*>(member.get())) {
                if (auto* entry = dynamic_cast<QMEntry*>(context->objectWithID(pin->entryID())))
                    entries.append(entry);
            }
        }
    } else if (const auto* pin = dynamic_cast<const QMMEntryPinAnnotation*>(annotation)) {
        if (auto* entry = dynamic_cast<QMEntry*>(context->objectWithID(pin->entryID())))
            entries.append(entry);
    }
    // Built and measured now but shown only after the delay. The content is the popover's child
    // and is deleted with it.
    auto* popover = new platform::Popover(this);
    auto* content = new QMMClusteredEntriesPopoverViewController(popover);
    content->setEntries(entries);
    content->setPresentingController(this);
    // Asking for the view loads it, so the entries have to be set before this for the size to
    // include the row.
    const QSize fitting = content->view()->sizeHint();
    const QScreen* screen = mapView->window() ? mapView->window()->screen() : nullptr;
    // The height is limited to four fifths of the screen: at most 864 on a screen 1080 high.
    const int screenHeight = screen ? int(std::lround(0.8 * screen->geometry().height())) : 0;
    popover->setContentViewController(content);
    popover->setBehavior(platform::Popover::Behavior::Semitransient);
    popover->setContentSize(QSize(fitting.width(), std::min(fitting.height(), screenHeight)));
    const int grow = int(std::lround(view->rightCalloutOffset().x()));
    // Widens the pin's rectangle on all sides by the callout offset. With an offset of 6, a pin of
    // 12 by 12 gives an anchor of 24 by 24 starting at -6, -6.
    const QRect anchor = view->rect().adjusted(-grow, -grow, grow, grow);
    m_currentAnnotationPopover = popover;
    // The pin's view may be deleted during the delay, for instance when pins are reloaded, so it
    // is held by a pointer that turns null.
    const QPointer<QMMAnnotationView> target(view);
    if (m_popupTimer)
        m_popupTimer->cancel();
    m_popupTimer = m_clock->schedule(kMapHoverDelay, this, [this, popover, target, anchor] {
        // Another hover or a close has replaced this popover meanwhile. The pointer is only
        // compared here, not followed.
        if (m_currentAnnotationPopover != popover)
            return;
        // The pin is gone or out of sight, so there is nothing to point at. The popover was never
        // shown and is simply deleted.
        if (!target || !target->isVisible() || !target->window()) {
            m_currentAnnotationPopover = nullptr;
            popover->deleteLater();
            return;
        }
        popover->show(anchor, target, platform::Popover::Edge::Right);
    });
}

void QMMEntriesMapViewController::mapViewMouseDidExitAnnotation(QMMMapView*, QMMAnnotationView*)
{
    closeAnnotationPopover();
}

// ---- Context menu and new entries ----

void QMMEntriesMapViewController::buildMenu()
{
    // Made without a parent widget, so the connection below is what deletes it when the pane goes.
    m_menu = new QMenu;
    connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
    m_menuPlaceLabel = mapMenuLabel(m_menu);
    m_menuContextLabel = mapMenuLabel(m_menu);
    m_menu->addSeparator();
    m_menu->addAction(tr("New Entry Here"), this, [this] { clickedAddEntryAtLocation(); });
    m_menu->addAction(tr("Open in Maps"), this, [this] { clickedOpenInAppleMaps(); });
    m_menu->addAction(tr("Zoom In Here"), this, [this] { clickedGoToSelectedLocation(); });
    m_menu->addSeparator();
    m_menu->addAction(tr("Show Entries in This Area"), this, [this] { clickedSetRegionFilter(); });
    m_menu->addAction(tr("Show All Entries"), this, [this] { clickedShowAllEntries(); });
    m_menu->addAction(tr("Current Location"), this, [this] { clickedGoToCurrentLocation(); });
    QMenu* style = m_menu->addMenu(tr("Map Style"));
    style->addAction(tr("Standard"), this, [this] { clickedMapStyle(QMMMapView::MapType::standard); });
    style->addAction(tr("Hybrid"), this, [this] { clickedMapStyle(QMMMapView::MapType::hybrid); });
    style->addAction(tr("Satellite"), this, [this] { clickedMapStyle(QMMMapView::MapType::satellite); });
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        // Reset on every opening, before the look-up starts, so the place of an earlier click is
        // not shown for the new one.
        m_menuPlaceLabel->setText(tr("Finding location\u2026"));
        m_menuContextLabel->clear();
        m_menuContextLabel->hide();
        menuWillOpen();
    });
}

void QMMEntriesMapViewController::menuWillOpen()
{
    if (!m_mapView)
        return;
    // A newer look-up replaces the running one; its answer is dropped.
    auto token = std::make_shared<bool>(false);
    // The token serves by its identity; the value inside is not read. Opening the menu twice
    // stores a second token, and the first answer no longer matches.
    m_menuGeocoding = token;
    const std::weak_ptr<QMMEntriesMapViewController*> alive = m_alive;
    QMReverseGeocodingService::shared()->reverseGeocode(m_mapView->clickedCoordinate(),
        [alive, token](const QList<QMPlacemark>& placemarks, const std::optional<QMError>& error) {
            // An error and an empty answer are both turned into no placemark, which the menu shows
            // as unavailable.
            const std::optional<QMPlacemark> first
                = !error && !placemarks.isEmpty() ? std::optional<QMPlacemark>(placemarks.first()) : std::nullopt;
            platform::DispatchQueue::main().async([alive, token, first] {
                const auto self = alive.lock();
                // The menu is touched only if the pane lives and this is still the latest look-up.
                if (!self || !*self || (*self)->m_menuGeocoding != token)
                    return;
                (*self)->m_menuGeocoding.reset();
                (*self)->updateMenuWithPlacemark(first);
            });
        });
}

void QMMEntriesMapViewController::updateMenuWithPlacemark(const std::optional<QMPlacemark>& placemark)
{
    // Starts from the failure text and replaces it only when a place name is found, so each early
    // return below leaves a finished menu.
    m_menuPlaceLabel->setText(tr("Location unavailable"));
    m_menuContextLabel->clear();
    m_menuContextLabel->hide();
    if (!placemark)
        return;
    const QMLocationFormatter formatter;
    const QString place = formatter.localLocationStringForPlacemarks({ *placemark });
    const QString context = formatter.contextStringForPlacemarks({ *placemark });
    // Without a place name the context is not shown either, even if there is one.
    if (place.isEmpty())
        return;
    m_menuPlaceLabel->setText(mapMenuTitleHTML(place));
    m_menuContextLabel->setText(mapMenuTitleHTML(context));
    m_menuContextLabel->setVisible(!context.isEmpty());
}

void QMMEntriesMapViewController::clickedAddEntryAtLocation()
{
    if (!m_mapView)
        return;
    // Read now and carried along, because another click could move the clicked place before the
    // answer comes.
    const QMLocationCoordinate2D coordinate = m_mapView->clickedCoordinate();
    const std::weak_ptr<QMMEntriesMapViewController*> alive = m_alive;
    // There is no token here, unlike in menuWillOpen: choosing the command twice makes two
    // entries, and both answers count.
    QMReverseGeocodingService::shared()->reverseGeocode(
        coordinate, [alive, coordinate](const QList<QMPlacemark>& placemarks, const std::optional<QMError>& error) {
            const std::optional<QMPlacemark> first
                = !error && !placemarks.isEmpty() ? std::optional<QMPlacemark>(placemarks.first()) : std::nullopt;
            platform::DispatchQueue::main().async([alive, coordinate, first] {
                const auto self = alive.lock();
                // The filter is needed too, because its context receives the new location.
                if (!self || !*self || !(*self)->m_masterFilter)
                    return;
                QMMEntriesMapViewController* pane = *self;
                const QMLocationFix fix = QMLocationFix::withCoordinate(coordinate.latitude, coordinate.longitude);
                // A failed look-up does not stop the entry; its location is then made from the
                // coordinate alone.
                const QMDetachedObject detached = first ? QMLocationGeocoder::locationForPlacemark(*first, fix)
                                                        : QMLocation::locationForCLLocation(fix);
                QMLocation* location = QMLocation::insertInManagedObjectContext(pane->m_masterFilter->context());
                // Copied before the coordinate is set, so the clicked point wins over the position
                // that came with the placemark.
                if (detached)
                    copyAttributesFromObject(*location, *detached);
                // The clicked coordinate alone when nothing more is known.
                location->setLatitudeValue(coordinate.latitude);
                location->setLongitudeValue(coordinate.longitude);
                QMXLogInfo("Creating new entry from map view");
                platform::ResponderChain::tryToPerform(
                    pane, A::handleNewEntryForLocation, platform::ActionSender::withValue(location, pane));
            });
        });
}

QUrl QMMEntriesMapViewController::geoURLForClickedLocation() const
{
    if (!m_mapView)
        return {};
    const QMLocationCoordinate2D coordinate = m_mapView->clickedCoordinate();
    // Rounded to a whole level and kept within 1 to 19: 12.6 becomes 13, 0.3 rounds to 0 and
    // becomes 1.
    const int zoom = std::clamp(int(std::lround(m_mapView->zoomLevel())), 1, 19);
    // Six fixed decimals avoid exponents for small values, and arg writes a point whatever the
    // locale: geo:48.208200,16.373800?z=13.
    return QUrl(QStringLiteral("geo:%1,%2?z=%3")
                    .arg(coordinate.latitude, 0, 'f', 6)
                    .arg(coordinate.longitude, 0, 'f', 6)
                    .arg(zoom));
}

void QMMEntriesMapViewController::clickedOpenInAppleMaps()
{
    const QUrl url = geoURLForClickedLocation();
    // The URL is empty when there is no map.
    if (url.isEmpty())
        return;
    // A handler set on the pane takes the place of the desktop's own opening of the URL.
    if (m_openURL)
        m_openURL(url);
    else
        QDesktopServices::openUrl(url);
}

// ---- Command strip ----

std::shared_ptr<platform::TouchBar> QMMEntriesMapViewController::makeTouchBar()
{
    auto bar = std::make_shared<platform::TouchBar>();
    // The callbacks of these buttons hold the pane as a bare pointer, so they may run only while
    // it lives.
    auto current = platform::CustomTouchBarItem::callbackButton(
        QStringLiteral("com.quillmark.touchbar.map.current-item"), tr("Current Location"),
        QIcon::fromTheme(QStringLiteral("find-location")), [this] { clickedGoToCurrentLocation(); });
    auto region = platform::CustomTouchBarItem::callbackButton(QStringLiteral("com.quillmark.touchbar.map.filter"),
        tr("Set Region Filter"), QMXActionIcon(QStringLiteral("view-filter")), [this] { clickedSetRegionFilter(); });
    auto all = platform::CustomTouchBarItem::callbackButton(QStringLiteral("com.quillmark.touchbar.map.show-all"),
        tr("Show All"), QIcon::fromTheme(QStringLiteral("zoom-fit-best")), [this] { clickedShowAllEntries(); });
    bar->setTemplateItems({ current, region, all });
    // The identifiers are taken from the items themselves, so the default order can't name an item
    // the bar lacks. The proxy at the end leaves room for items from elsewhere.
    bar->setDefaultItemIdentifiers(
        { current->identifier(), region->identifier(), all->identifier(), platform::TouchBar::OtherItemsProxy });
    return bar;
}
