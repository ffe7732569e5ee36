#pragma once
// The entries map pane (work pane 3 of a journal window): every entry of
// the window's filter that has a place stands as a pin, nearby pins merged
// into clusters that show how many entries they hold, in the colour of
// their journal (grey when the journals differ). Hovering a pin for a
// second shows a popover with the place (and the entry, for a single one);
// clicking a pin selects its entries in the window without leaving the
// pane. The map's context menu, the command strip and the on-map button
// restrict the window's list to the visible map area (the region filter),
// add an entry at the clicked place, open it in the desktop's map
// application (a "geo:" link), zoom in there, go to the current position,
// show all entries and switch the map style.
//
// Two filters: the window's (`masterFilter`), which the region filter is
// written to, and the pane's own child of it that ignores the region, from
// which the pins and the camera's views are made, so they are never
// narrowed by the region filter. Moving the map or clicking empty map
// clears the region filter; clicking a pin, or a change of the content
// insets, does not.
//
// Main thread only.

#include "Quillmark/WorkPanes/WorkPaneViewController.h"

#include "QMXKit/Map/QMMMapView.h"

#include "core/services/Lists/QMEntryAnnotationProvider.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/objectstore/value/ManagedObjectID.h"
#include "platform/ui/UiClock.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMEntry;
class QMenu;
class QMXClusteredAnnotationView;
class QPushButton;
struct QMPlacemark;

namespace platform {
class Popover;
}

class QMMEntriesMapViewController : public WorkPaneViewController, public QMMMapViewDelegate {
    Q_OBJECT
public:
    enum MapZoomType : int { defaultView = 0, currentLocation = 1, allEntries = 2 };
    static inline const QString pinReuseIdentifier = QStringLiteral("EntryPin");
    // Altitudes of the camera's views, in metres.
    static constexpr double jumpAltitude = 2500;
    static constexpr double defaultViewAltitude = 22000;

    explicit QMMEntriesMapViewController(QObject* parent = nullptr);
    ~QMMEntriesMapViewController() override;

    // A pane over the window's filter, with tag 3.
    static QMMEntriesMapViewController* controllerWithFilter(const QMXFilter& filter);

    // The window's filter: makes the pane's own child filter and its pins.
    void setFilter(const QMXFilter& filter) override;
    const QMXFilter& masterFilter() const { return m_masterFilter; }
    void reloadData() override;
    void didBecomeActiveWorkPane(QMXWorkPaneHost* host) override;
    void workPaneReselected(QMXWorkPaneHost* host) override;
    void setContentInsets(const QMarginsF& insets) override;
    QWidget* initialFirstResponder() override;
    std::shared_ptr<platform::TouchBar> makeTouchBar() override;

    // Shown at once (no animation) when set; forgotten at the first change
    // of the visible region.
    void setStartingLocation(const std::optional<QMLocationFix>& location);
    const std::optional<QMLocationFix>& startingLocation() const { return m_startingLocation; }

    // ---- Actions ----
    void clickedAddEntryAtLocation();
    void clickedOpenInAppleMaps();
    void clickedGoToSelectedLocation();
    void clickedGoToCurrentLocation();
    void clickedShowAllEntries();
    void clickedSetRegionFilter();
    void clickedMapStyle(QMMMapView::MapType type);
    void toggleMapZoomType();

    // ---- Camera ----
    void multiplyAltitudeBy(double factor, const QMLocationCoordinate2D& centre);
    void jumpToLocation(const std::optional<QMLocationFix>& location, bool animated);
    void showDefaultLocationAnimated(bool animated);
    void showAllEntriesAnimated(bool animated);
    int mapZoomType() const { return m_mapZoomType; }

    // ---- Pins ----
    // Replaces the pins with `annotations` (an empty list clears them).
    void loadAnnotations(const QList<QMEntryAnnotation>& annotations);
    void updateAnnotationView(QMXClusteredAnnotationView* view);
    QList<platform::ManagedObjectID> entryIDsForAnnotationView(QMMAnnotationView* view) const;
    QList<QMEntry*> entriesForAnnotationView(QMMAnnotationView* view) const;
    // The "geo:" link of the last clicked place, with the zoom of the view.
    QUrl geoURLForClickedLocation() const;

    // ---- Map delegate ----
    QMMAnnotationView* mapViewViewForAnnotation(QMMMapView* mapView, const QMMAnnotationRef& annotation) override;
    void mapViewRegionDidChange(QMMMapView* mapView, bool animated) override;
    void mapViewDidSelectAnnotationView(QMMMapView* mapView, QMMAnnotationView* view) override;
    void mapViewMouseDidEnterAnnotation(QMMMapView* mapView, QMMAnnotationView* view) override;
    void mapViewMouseDidExitAnnotation(QMMMapView* mapView, QMMAnnotationView* view) override;
    void mapViewClickedAtLocationWithNoAnnotation(QMMMapView* mapView, const QPointF& point) override;

    // ---- For tests and the window ----
    QMMMapView* mapView() const { return m_mapView.data(); }
    QPushButton* applyRegionFilterButton() const { return m_applyRegionFilterBtn; }
    QMenu* contextMenu() const { return m_menu; }
    platform::Popover* currentAnnotationPopover() const { return m_currentAnnotationPopover.data(); }
    bool hasPendingRegionClearing() const { return m_clearRegionOperation != nullptr; }
    bool ignoresPaneReselection() const { return m_ignorePaneReselection; }
    bool shouldZoomToAllEntriesOnNextResultsChange() const { return m_shouldZoomToAllEntriesOnNextResultsChange; }
    const std::shared_ptr<QMEntryAnnotationProvider>& annotationProvider() const { return m_annotationProvider; }
    // The hover popover and the location search wait on this clock.
    void setUiClock(platform::UiClock* clock);
    // Opens the "geo:" link; by default the desktop's handler.
    void setURLOpener(std::function<void(const QUrl&)> opener) { m_openURL = std::move(opener); }

protected:
    QWidget* loadView() override;
    void filteredResultsProcessedCriteriaChangesNotification(const platform::Notification& notification) override;
    void filteredResultsHaveChangesNotification(const platform::Notification& notification) override;

private:
    void masterProcessedCriteriaChangesNotification();
    void updateApplyRegionFilterBtn();
    void buildMenu();
    void menuWillOpen();
    void updateMenuWithPlacemark(const std::optional<QMPlacemark>& placemark);
    void closeAnnotationPopover();
    void cancelRegionClearing();
    bool annotationsEqual(const QList<QMEntryAnnotation>& annotations) const;

    std::optional<QMLocationFix> m_startingLocation;
    int m_mapZoomType = defaultView;
    QPointer<QWidget> m_mapContainer;
    QPushButton* m_applyRegionFilterBtn = nullptr;
    QPointer<QMMMapView> m_mapView;
    bool m_ignoreMapChangesForClearingRegionFilter = false;
    bool m_ignorePaneReselection = false;
    std::unique_ptr<platform::UiClock::Timer> m_popupTimer;
    std::shared_ptr<bool> m_clearRegionOperation; // true once cancelled
    QMXFilter m_masterFilter;
    std::shared_ptr<QMEntryAnnotationProvider> m_annotationProvider;
    std::shared_ptr<bool> m_menuGeocoding; // the running look-up's token
    QPointer<platform::Popover> m_currentAnnotationPopover;
    bool m_shouldZoomToAllEntriesOnNextResultsChange = false;

    QMenu* m_menu = nullptr;
    QLabel* m_menuPlaceLabel = nullptr;
    QLabel* m_menuContextLabel = nullptr;
    platform::UiClock* m_clock = &platform::UiClock::system();
    std::function<void(const QUrl&)> m_openURL;
    QList<QMEntryAnnotation> m_loadedAnnotations;
    platform::ObserverToken m_masterProcessedObserver;
    platform::ObserverToken m_masterCriteriaObserver;
    platform::ObserverToken m_masterChangesObserver;
    // Checked by the provider's handler on the main queue.
    std::shared_ptr<QMMEntriesMapViewController*> m_alive;
};
