#pragma once
// Drives the location editor's map: a pin for the place being edited (the
// saved pin, movable while editing is allowed), pins for the places of the
// entries and of their photos, and a temporary pin for a search result
// being looked at. A long press or the map's menu picks the clicked point;
// dragging the saved pin picks where it is dropped. A picked point goes to
// the consumer at once (for a click) and again with its reverse-geocoded
// names and the map-derived region; an answer overtaken by a newer move is
// dropped.
//
// Every zoom follows one rule: a circular region's radius, else 2500 m,
// never less than 2500 m, moved by centerOffset points.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXEntryMapAnnotationView.h"
#include "QMXKit/Map/QMMMapView.h"

#include "core/entities/Places/QMCoordinateRegion.h"
#include "core/model/Transformers/QMArchivedValues.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMLocation;
class QMXLocationConsumer;

class QMXKIT_EXPORT EntryLocationMapProvider : public QObject, public QMMMapViewDelegate {
    Q_OBJECT
public:
    static constexpr double kMinimumZoomDistance = 2500;

    explicit EntryLocationMapProvider(QObject* parent = nullptr);
    ~EntryLocationMapProvider() override;

    QMMMapView* mapView() const { return m_mapView; }
    void setMapView(QMMMapView* mapView);
    QMXLocationConsumer* consumer = nullptr;
    // Told when a place's pin is selected.
    std::function<void(QMLocation* location)> selectionDelegate;
    QPointF centerOffset;

    QSet<QMEntry*> entries() const { return m_entries; }
    void setEntries(const QSet<QMEntry*>& entries);
    QMLocation* savedLocation() const;
    void setSavedLocation(QMLocation* location);
    std::shared_ptr<QMXLocationAnnotation> savedAnnotation() const { return m_savedAnnotation; }
    std::shared_ptr<QMXLocationAnnotation> searchAnnotation() const { return m_searchAnnotation; }
    void setSearchAnnotation(std::shared_ptr<QMXLocationAnnotation> annotation);
    void hideNonDefaultAnnotations() { setSearchAnnotation(nullptr); }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows);

    // The map's clicked point as a new place, handed on and then named.
    void useClickedLocation();
    // The pin was dropped at `coordinate`.
    void savedPinDropped(const QMLocationCoordinate2D& coordinate);
    void updateMetadataForDroppedLocation(QMLocation* location);
    // Reverse-geocodes; completes with a detached copy carrying the names,
    // or with none when the place moved meanwhile.
    void fetchMetadataForLocation(
        QMLocation* location, std::function<void(QMDetachedObject location, bool success)> completion);
    CLCircularRegion circularRegionForCenter(const QMLocationCoordinate2D& center) const;

    void zoomToLocation(QMLocation* location) { zoomToLocation(location, true); }
    void jumpToLocation(QMLocation* location) { zoomToLocation(location, false); }
    void zoomToDefaultLocation() { zoomToLocation(savedLocation(), true); }
    void jumpToDefaultLocation() { zoomToLocation(savedLocation(), false); }
    // The region a zoom to this centre and radius (none: 2500 m) sets.
    MKCoordinateRegion regionForZoom(const QMLocationCoordinate2D& center, std::optional<double> radius) const;

    static QList<QMLocation*> locationsFromEntries(const QSet<QMEntry*>& entries);
    static QList<QMLocation*> locationsFromPhotos(const QSet<QMEntry*>& entries);
    void updateMapViewEntryAnnotations();

    QMMAnnotationView* mapViewViewForAnnotation(QMMMapView* mapView, const QMMAnnotationRef& annotation) override;
    void mapViewDidSelectAnnotationView(QMMMapView* mapView, QMMAnnotationView* view) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void zoomToLocation(QMLocation* location, bool animated);
    void zoomToAnnotation(const std::shared_ptr<QMXLocationAnnotation>& annotation, bool animated);
    void addPin(const QMMAnnotationRef& annotation);
    void removePin(const QMMAnnotationRef& annotation);

    QPointer<QMMMapView> m_mapView;
    QSet<QMEntry*> m_entries;
    std::shared_ptr<QMXLocationAnnotation> m_savedAnnotation;
    QMLocation* m_savedSource = nullptr;
    std::shared_ptr<QMXLocationAnnotation> m_searchAnnotation;
    QList<QMMAnnotationRef> m_entryAnnotations;
    bool m_allowsEditing = false;
    std::optional<QMMMapCamera> m_initialCamera;
    std::optional<QMMMapCamera> m_defaultCamera;
    QPointer<QMenu> m_menu;
    // The coordinate the latest geocoding asked about.
    std::optional<QMLocationCoordinate2D> m_geocodingCoordinate;
    bool m_draggingPin = false;
};
