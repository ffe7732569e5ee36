#pragma once
// The location editor of one or several entries, in a popover: the map
// above (the place being edited, the places of the entries and their
// photos) and the place search below. A place is chosen from the search
// results, by a long press or the menu on the map, by dragging the pin or
// with the current-location button; the chosen place goes to the location
// consumer, which writes it. Without a consumer the editor only shows.
//
// Main thread only.

#include "qmxkit_export.h"
#include "QMXKit/EntryActions/QMXLocationConsumer.h"
#include "QMXKit/EntryActions/QMXEntryLocationTableProvider.h"
#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Popovers/QMXPopover.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

class EntryLocationMapProvider;
class EntryLocationMapPopover;
class QMEntry;

class QMXKIT_EXPORT EntryLocationMapPopoverController : public platform::ViewController, public QMXLocationConsumer {
    Q_OBJECT
public:
    explicit EntryLocationMapPopoverController(QObject* parent = nullptr);
    ~EntryLocationMapPopoverController() override;

    // A new controller in a new popover (semi-transient), and one for entries
    // with its consumer; neither is shown yet.
    static EntryLocationMapPopover* createPopover();
    static EntryLocationMapPopover* popoverForEntries(const QList<QMEntry*>& entries, QMXLocationConsumer* consumer);

    QMEntry* entry() const { return m_entry; }
    // The entry's place is followed while it is set.
    void setEntry(QMEntry* entry);
    QList<QMEntry*> entries;
    QPointer<EntryLocationMapPopover> popover;
    QMXLocationConsumer* locationConsumer = nullptr;
    bool allowsEditing() const { return locationConsumer != nullptr; }
    QMLocation* relevantLocation() const;
    bool entryHasLocation() const { return relevantLocation() != nullptr; }

    QMMMapView* mapView() const { return m_mapView; }
    QMXEntryLocationTableProvider* tableviewProvider() const { return m_table; }
    EntryLocationMapProvider* mapProvider() const { return m_mapProvider; }

    void useLocation(QMLocation* location) override;
    void useLocationAsCurrentLocation(QMLocation* location) { useLocation(location); }
    void zoomToLocation(QMLocation* location);
    void zoomToDefault();
    void hideUnsavedPins();
    void updatePopoverSize();
    void dismissPopover();
    void removeLocationFromEntry();

    QWidget* initialFirstResponder() override;

protected:
    QWidget* loadView() override;
    void viewWillAppear() override;

private:
    QMEntry* m_entry = nullptr;
    platform::ObserverToken m_entryObserver;
    QPointer<QMMMapView> m_mapView;
    QPointer<QMXEntryLocationTableProvider> m_table;
    EntryLocationMapProvider* m_mapProvider;
};

class QMXKIT_EXPORT EntryLocationMapPopover : public QMXPopover {
    Q_OBJECT
public:
    explicit EntryLocationMapPopover(QObject* parent = nullptr);
    EntryLocationMapPopoverController* controller() const { return m_controller; }
    bool wantsKeyboardFocus() const override { return true; }

private:
    EntryLocationMapPopoverController* m_controller;
};
