// The location editor's map: the edited pin, entry and photo pins, search pins, and picking a
// clicked point.
#include "QMXKit/EntryActions/EntryLocationMapProvider.h"

#include "QMXKit/EntryActions/QMXLocationConsumer.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Keeps the pins of the location editor's map and turns clicks, long presses and pin drags into
// places for the consumer. The saved pin is the one being edited and the only one that can be
// dragged; a search pin and the pins of entries and photos stand beside it. A picked or dropped
// point goes through reverse geocoding, and the resulting place is handed to the consumer with a
// region taken from the visible map. Pins can be set before there is a map, as setMapView adds the
// saved and search pins later. Geocoding answers are handled on the main queue, and one for an
// outdated point is dropped.
const QString savedIdentifier = QStringLiteral("savedLocation");
const QString searchIdentifier = QStringLiteral("searchResult");

// A null place gives an empty object, so callers need no check of their own.
QMDetachedObject detachedCopy(QMLocation* location)
{
    return location ? location->copy() : QMDetachedObject();
}

} // namespace

EntryLocationMapProvider::EntryLocationMapProvider(QObject* parent)
    : QObject(parent)
{
}

EntryLocationMapProvider::~EntryLocationMapProvider()
{
    // The map view may outlive the provider. The comparison leaves alone a delegate that someone
    // else has set in the meantime.
    if (m_mapView && m_mapView->delegate() == this)
        m_mapView->setDelegate(nullptr);
}

void EntryLocationMapProvider::setMapView(QMMMapView* mapView)
{
    // The former map must lose both the event filter and the delegate, or it would go on sending
    // its mouse events and view requests here.
    if (m_mapView) {
        m_mapView->removeEventFilter(this);
        if (m_mapView->delegate() == this)
            m_mapView->setDelegate(nullptr);
    }
    m_mapView = mapView;
    if (!mapView)
        return;
    // The delegate is set before any pin is added, so that the map can ask
    // mapViewViewForAnnotation for the pins' views.
    mapView->setDelegate(this);
    m_defaultCamera = mapView->camera();
    // Kept as the camera to return to when zoomToAnnotation is given no annotation.
    m_initialCamera = mapView->camera();
    if (m_savedAnnotation)
        addPin(m_savedAnnotation);
    if (m_searchAnnotation)
        addPin(m_searchAnnotation);
    mapView->setShowsZoomControls(true);
    mapView->installEventFilter(this);
    if (!m_menu) {
        m_menu = new QMenu(mapView);
        m_menu->addAction(QMXKitLocalizedString(QStringLiteral("Use This Location"),
                              QStringLiteral("Map menu item that sets the entry's place to the clicked point.")),
            this, &EntryLocationMapProvider::useClickedLocation);
    }
    mapView->setMenu(m_menu);
    // Applies the stored setting to the new map, since setAllowsEditing may have been called while
    // there was none.
    setAllowsEditing(m_allowsEditing);
}

void EntryLocationMapProvider::setAllowsEditing(bool allows)
{
    m_allowsEditing = allows;
    if (!m_mapView)
        return;
    // The menu stays attached to the map in both modes; this switch decides whether a right click
    // opens it.
    m_mapView->setShowsMenuOnRightClick(allows);
    if (allows) {
        const QPointer<EntryLocationMapProvider> weak(this);
        m_mapView->setLongClickHandler([weak] {
            if (weak)
                weak->useClickedLocation();
        });
    } else {
        m_mapView->setLongClickHandler(nullptr);
    }
    // The pins' views are made again with the new drag setting.
    const QList<QMMAnnotationRef> all = m_mapView->annotations();
    m_mapView->removeAnnotations(all);
    m_mapView->addAnnotations(all);
}

QMLocation* EntryLocationMapProvider::savedLocation() const
{
    return m_savedAnnotation ? m_savedAnnotation->location() : nullptr;
}

// Replaces the saved pin. Passing the same place again changes nothing, so a pin the user has
// dragged is not put back by a repeated call. Null removes the pin, and does nothing if there is
// none.
void EntryLocationMapProvider::setSavedLocation(QMLocation* location)
{
    if (location && location == m_savedSource)
        return;
    if (!location && !m_savedAnnotation)
        return;
    if (m_savedAnnotation)
        removePin(m_savedAnnotation);
    // The pointer handed in is remembered next to the copy, because savedLocation() returns the
    // copy and would never equal the caller's object. zoomToLocation relies on this to recognise
    // the place.
    m_savedSource = location;
    // The pin stands for a copy: moving it never touches the stored place.
    m_savedAnnotation = location ? std::make_shared<QMXLocationAnnotation>(detachedCopy(location)) : nullptr;
    if (m_savedAnnotation)
        addPin(m_savedAnnotation);
}

// At most one search pin exists: the former one leaves the map before the new one is added, and
// null just removes it.
void EntryLocationMapProvider::setSearchAnnotation(std::shared_ptr<QMXLocationAnnotation> annotation)
{
    if (m_searchAnnotation)
        removePin(m_searchAnnotation);
    m_searchAnnotation = std::move(annotation);
    if (m_searchAnnotation)
        addPin(m_searchAnnotation);
}

void EntryLocationMapProvider::addPin(const QMMAnnotationRef& annotation)
{
    if (m_mapView && annotation)
        m_mapView->addAnnotation(annotation);
}

void EntryLocationMapProvider::removePin(const QMMAnnotationRef& annotation)
{
    if (m_mapView && annotation)
        m_mapView->removeAnnotations({ annotation });
}

void EntryLocationMapProvider::setEntries(const QSet<QMEntry*>& entries)
{
    m_entries = entries;
    updateMapViewEntryAnnotations();
}

// Places are compared by pointer, so entries sharing one place record give one pin, while two
// records with equal coordinates give two. Null entries and entries without a place are skipped.
QList<QMLocation*> EntryLocationMapProvider::locationsFromEntries(const QSet<QMEntry*>& entries)
{
    QList<QMLocation*> locations;
    for (QMEntry* entry : entries) {
        QMLocation* location = entry ? entry->location() : nullptr;
        if (location && !locations.contains(location))
            locations.append(location);
    }
    return locations;
}

QList<QMLocation*> EntryLocationMapProvider::locationsFromPhotos(const QSet<QMEntry*>& entries)
{
    QList<QMLocation*> locations;
    for (QMEntry* entry : entries) {
        if (!entry)
            continue;
        for (QMAttachment* photo : entry->orderedVideosAndPhotos()) {
            QMLocation* location = photo->location();
            if (location && !locations.contains(location))
                locations.append(location);
        }
    }
    return locations;
}

// Rebuilds the pins of entries and photos from scratch. For an entry at place A with photos at A
// and B, the locations are A and B, as the photo at A is already in the list. Unlike the saved
// pin, these annotations are given the place records themselves and not copies.
void EntryLocationMapProvider::updateMapViewEntryAnnotations()
{
    m_entryAnnotations.clear();
    QList<QMLocation*> locations = locationsFromEntries(m_entries);
    for (QMLocation* photo : locationsFromPhotos(m_entries)) {
        if (!locations.contains(photo))
            locations.append(photo);
    }
    for (QMLocation* location : locations)
        m_entryAnnotations.append(std::make_shared<QMXLocationAnnotation>(location));
    if (!m_mapView)
        return;
    m_mapView->removeAllAnnotations();
    m_mapView->addAnnotations(m_entryAnnotations);
    // The map is framed around the entry and photo pins only; with none of them it stays where it
    // is.
    if (!m_entryAnnotations.isEmpty())
        m_mapView->showAnnotations(m_entryAnnotations, true);
    // Clearing the map took the saved pin away too, so it is added again. That is why setEntries
    // may follow setSavedLocation, as it does in the popover controller.
    if (m_savedAnnotation)
        addPin(m_savedAnnotation);
}

QMMAnnotationView* EntryLocationMapProvider::mapViewViewForAnnotation(
    QMMMapView* mapView, const QMMAnnotationRef& annotation)
{
    // Null is returned for annotations of other kinds, which this provider does not draw.
    if (!dynamic_cast<QMXLocationAnnotation*>(annotation.get()))
        return nullptr;
    const bool saved = annotation == m_savedAnnotation;
    // The saved pin has a reuse identifier of its own; search, entry and photo pins share the
    // other.
    const QString identifier = saved ? savedIdentifier : searchIdentifier;
    QMXEntryMapAnnotationView* view
        = qobject_cast<QMXEntryMapAnnotationView*>(mapView->dequeueReusableAnnotationView(identifier));
    if (view)
        view->updatePropertiesWithPotentialLocation(annotation);
    else
        view = new QMXEntryMapAnnotationView(annotation, identifier, mapView);
    // Set on each request and not just for new views, because a reused view may carry the setting
    // from before editing was switched.
    view->isDraggable = saved && m_allowsEditing;
    view->setCursor(view->isDraggable ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return view;
}

void EntryLocationMapProvider::mapViewDidSelectAnnotationView(QMMMapView*, QMMAnnotationView* view)
{
    auto* located = view ? dynamic_cast<QMXLocationAnnotation*>(view->annotation().get()) : nullptr;
    if (located && selectionDelegate)
        selectionDelegate(located->location());
}

// Used by both the menu item and the long press. The consumer gets the bare coordinate at once, so
// the choice holds even if no address is found; the named place follows from
// updateMetadataForDroppedLocation.
void EntryLocationMapProvider::useClickedLocation()
{
    if (!m_mapView)
        return;
    const QMLocationCoordinate2D coordinate = m_mapView->clickedCoordinate();
    const QMDetachedObject made
        = QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(coordinate.latitude, coordinate.longitude));
    auto* location = static_cast<QMLocation*>(made.get());
    if (!location)
        return;
    if (consumer)
        consumer->useLocation(location);
    // When the consumer is the popover controller, it has already set this same place and the call
    // returns early. With another consumer, or none, this is what moves the pin.
    setSavedLocation(location);
    // Takes the pin's copy through savedLocation(), not the object made above.
    updateMetadataForDroppedLocation(savedLocation());
}

// Ends a drag. Only the named place is sent to the consumer from here, once the geocoder has
// answered; there is no immediate call as in useClickedLocation.
void EntryLocationMapProvider::savedPinDropped(const QMLocationCoordinate2D& coordinate)
{
    if (!m_savedAnnotation)
        return;
    m_savedAnnotation->setCoordinate(coordinate);
    if (m_mapView) {
        // Removing and adding the pin makes the map place its view by the new coordinate, in place
        // of the spot the drag left it at.
        removePin(m_savedAnnotation);
        addPin(m_savedAnnotation);
    }
    updateMetadataForDroppedLocation(m_savedAnnotation->location());
}

CLCircularRegion EntryLocationMapProvider::circularRegionForCenter(const QMLocationCoordinate2D& center) const
{
    const double span = m_mapView ? m_mapView->region().span.latitudeDelta : 0;
    const QMLocationCoordinate2D north { center.latitude + span, center.longitude };
    const QMLocationCoordinate2D south { center.latitude - span, center.longitude };
    const double radius = QMLocationCoordinateDistance(north, south) / 2;
    return CLCircularRegion(center.latitude, center.longitude, radius, QStringLiteral("mapRegion"));
}

void EntryLocationMapProvider::updateMetadataForDroppedLocation(QMLocation* location)
{
    if (!location)
        return;
    // Computed now and captured, so that zooming the map while the geocoder works does not change
    // the region of the place.
    const CLCircularRegion region = circularRegionForCenter(location->coordinate());
    const QPointer<EntryLocationMapProvider> weak(this);
    fetchMetadataForLocation(location, [weak, region](QMDetachedObject named, bool success) {
        if (!weak || !success || !named)
            return;
        auto* place = static_cast<QMLocation*>(named.get());
        // Replaces any region the geocoder gave, so that zooming to the place later follows the
        // map as it was when the point was picked.
        place->setRegion(region);
        if (weak->consumer)
            weak->consumer->useLocation(place);
    });
}

// Completes with true even when the geocoder fails or finds nothing: the place is then the unnamed
// copy with its coordinate. False means that a newer request has taken over. If the provider is
// gone, the completion is not called at all.
void EntryLocationMapProvider::fetchMetadataForLocation(
    QMLocation* location, std::function<void(QMDetachedObject, bool)> completion)
{
    const QMLocationCoordinate2D asked = location->coordinate();
    // Marks the newest request. If point A is asked for and then B, a late answer for A no longer
    // matches and is refused.
    m_geocodingCoordinate = asked;
    // The copy goes along: the pin's own place may change meanwhile.
    const QMDetachedObject copy = location->copy();
    const QPointer<EntryLocationMapProvider> weak(this);
    QMReverseGeocodingService::shared()->reverseGeocode(asked,
        [weak, asked, copy, completion](const QList<QMPlacemark>& placemarks, const std::optional<QMError>& error) {
            const std::optional<QMPlacemark> first
                = !error && !placemarks.isEmpty() ? std::optional<QMPlacemark>(placemarks.first()) : std::nullopt;
            // The members of the provider are read only after this hop to the main queue,
            // whichever thread the geocoder answers on.
            platform::DispatchQueue::main().async([weak, asked, copy, first, completion] {
                if (!weak)
                    return;
                // Comparing doubles exactly is right here, because both sides are copies of the
                // same requested value and nothing is computed in between.
                const bool current = weak->m_geocodingCoordinate
                    && weak->m_geocodingCoordinate->latitude == asked.latitude
                    && weak->m_geocodingCoordinate->longitude == asked.longitude;
                if (!current) {
                    completion(nullptr, false);
                    return;
                }
                QMDetachedObject named = copy;
                if (first) {
                    const QMLocationFix fix = QMLocationFix::withCoordinate(asked.latitude, asked.longitude);
                    // A placemark that yields no place leaves the copy in use.
                    if (QMDetachedObject geocoded = QMLocationGeocoder::locationForPlacemark(*first, fix))
                        named = geocoded;
                }
                completion(named, true);
            });
        });
}

// Gives the region to show for a centre, never narrower than kMinimumZoomDistance, which is also
// used when no radius is known. A centre offset in points is turned into degrees by the map's
// height: with 0.02 degrees over 400 points, an offset of 100 in y moves the centre 0.005 degrees
// north.
MKCoordinateRegion EntryLocationMapProvider::regionForZoom(
    const QMLocationCoordinate2D& center, std::optional<double> radius) const
{
    const double distance = std::max(kMinimumZoomDistance, radius.value_or(kMinimumZoomDistance));
    MKCoordinateRegion region = MKCoordinateRegionMakeWithDistance(center, distance, distance);
    // The height check also keeps the division below from dividing by zero before the map is laid
    // out.
    if (centerOffset.isNull() || !m_mapView || m_mapView->height() <= 0)
        return region;
    const double degreesPerPoint = region.span.latitudeDelta / m_mapView->height();
    QMLocationCoordinate2D moved = center;
    moved.latitude += centerOffset.y() * degreesPerPoint;
    moved.longitude += centerOffset.x() * degreesPerPoint;
    return MKCoordinateRegionMakeWithDistance(moved, distance, distance);
}

void EntryLocationMapProvider::zoomToLocation(QMLocation* location, bool animated)
{
    if (!location) {
        zoomToAnnotation(nullptr, animated);
        return;
    }
    // The place may be the pin's copy or the object it was copied from. Both lead to the saved
    // pin, which avoids a second pin on the same spot.
    if (location == savedLocation() || location == m_savedSource) {
        zoomToAnnotation(m_savedAnnotation, animated);
        return;
    }
    // Any other place becomes the search pin, as a copy, so the pin does not hold the caller's
    // object.
    zoomToAnnotation(std::make_shared<QMXLocationAnnotation>(detachedCopy(location)), animated);
}

void EntryLocationMapProvider::zoomToAnnotation(const std::shared_ptr<QMXLocationAnnotation>& annotation, bool animated)
{
    // The saved pin must not become the search pin as well, or the next search would take it off
    // the map.
    if (annotation != m_savedAnnotation)
        setSearchAnnotation(annotation);
    if (!m_mapView)
        return;
    if (!annotation) {
        if (m_initialCamera)
            m_mapView->setCamera(*m_initialCamera, animated);
        return;
    }
    QMLocation* location = annotation->location();
    std::optional<double> radius;
    QMLocationCoordinate2D center = annotation->coordinate();
    if (location) {
        const CLCircularRegion region = location->region();
        // A usable region replaces both centre and radius, so a large area is shown whole rather
        // than closely around its point. Otherwise the pin's coordinate is used with the minimum
        // distance.
        if (region.isValid() && region.radius() > 0) {
            center = { region.latitude(), region.longitude() };
            radius = region.radius();
        }
    }
    m_mapView->setRegion(regionForZoom(center, radius), animated);
}

// Returning true swallows the event, so the map does not pan under a dragged pin. Events pass on
// untouched when editing is off, when there is no saved pin, or when the press was not a left
// click on that pin.
bool EntryLocationMapProvider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_mapView || !m_allowsEditing || !m_savedAnnotation)
        return QObject::eventFilter(watched, event);
    // The saved pin is dragged here, before the map pans.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QMMAnnotationView* view = m_mapView->annotationViewAtPoint(mouse->position());
        if (mouse->button() == Qt::LeftButton && view && view->annotation() == m_savedAnnotation) {
            m_draggingPin = true;
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_draggingPin) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Only the view moves during the drag; the annotation keeps its coordinate until the
            // release. The bottom centre of the view follows the pointer: a view of 30 by 40 with
            // the pointer at (100, 200) goes to (85, 160).
            if (QMMAnnotationView* view = m_mapView->viewForAnnotation(m_savedAnnotation))
                view->move(QPoint(
                    int(mouse->position().x() - view->width() / 2.0), int(mouse->position().y() - view->height())));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_draggingPin) {
            // Cleared before the drop is handled, since savedPinDropped takes the pin off the map
            // and may call on to the geocoder.
            m_draggingPin = false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            savedPinDropped(m_mapView->convertPointToCoordinate(mouse->position()));
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
