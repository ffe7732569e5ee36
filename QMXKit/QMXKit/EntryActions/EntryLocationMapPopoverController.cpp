// The location editor popover of entries: the map above and the place search below.
#include "QMXKit/EntryActions/EntryLocationMapPopoverController.h"

#include "QMXKit/EntryActions/EntryLocationMapProvider.h"
#include "QMXKit/EntryActions/QMXEntryLocationTableProvider.h"
#include "QMXKit/EntryActions/QMXRemoveLocationConfirmationAlert.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Map/QMMMapView.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

// Builds the popover's view, a map over a search table, and passes a chosen place between the map
// provider, the table and the location consumer. A consumer has to be set before the popover
// appears for editing to be on, because viewWillAppear reads allowsEditing() once to set up both
// halves. Choices made on the map arrive in useLocation, which moves the saved pin, tells the
// consumer and then updates the table. When a single entry is set, changes in its object context
// are passed on to the table as well.
EntryLocationMapPopoverController::EntryLocationMapPopoverController(QObject* parent)
    : platform::ViewController(parent)
    , m_mapProvider(new EntryLocationMapProvider(this))
{
}

EntryLocationMapPopoverController::~EntryLocationMapPopoverController() = default;

EntryLocationMapPopover* EntryLocationMapPopoverController::createPopover()
{
    return new EntryLocationMapPopover;
}

// The popover has no parent, so the caller takes charge of it. Entries and consumer are held as
// plain pointers and must outlive their use by the controller. A null consumer gives a popover
// that only shows.
EntryLocationMapPopover* EntryLocationMapPopoverController::popoverForEntries(
    const QList<QMEntry*>& entries, QMXLocationConsumer* consumer)
{
    EntryLocationMapPopover* made = createPopover();
    made->controller()->locationConsumer = consumer;
    made->controller()->entries = entries;
    return made;
}

EntryLocationMapPopover::EntryLocationMapPopover(QObject* parent)
    : QMXPopover(parent)
    , m_controller(new EntryLocationMapPopoverController(this))
{
    // The controller reaches its popover only through this back pointer; without it dismissPopover
    // does nothing and size changes stay inside the view.
    m_controller->popover = this;
    setContentViewController(m_controller);
    setBehavior(Behavior::Semitransient);
    QMXSetPopoverDisableVibrancy(this, true);
}

QWidget* EntryLocationMapPopoverController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("EntryMapRootView"));
    root->setAccessibleName(
        QMXKitLocalizedString(QStringLiteral("Location"), QStringLiteral("Accessible name of the location editor.")));
    m_mapView = new QMMMapView(root);
    m_mapView->setAccessibleName(
        QMXKitLocalizedString(QStringLiteral("Map"), QStringLiteral("Accessible name of the location editor's map.")));
    const int em = root->fontMetrics().height();
    // The minimum follows the font: a line height of 16 gives a map of at least 352 by 208.
    m_mapView->setMinimumSize(em * 22, em * 13);
    m_table = new QMXEntryLocationTableProvider(root);
    m_table->controller = this;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_mapView, 1);
    column->addWidget(m_table);
    m_mapProvider->setMapView(m_mapView);
    return root;
}

QWidget* EntryLocationMapPopoverController::initialFirstResponder()
{
    return m_table ? static_cast<QWidget*>(m_table->searchInputTF()) : nullptr;
}

// A set entry wins even when it has no place: the result is then null and the list is not
// consulted. Otherwise the first entry of the list stands for all of them.
QMLocation* EntryLocationMapPopoverController::relevantLocation() const
{
    if (m_entry)
        return m_entry->location();
    return entries.isEmpty() || !entries.first() ? nullptr : entries.first()->location();
}

void EntryLocationMapPopoverController::setEntry(QMEntry* entry)
{
    if (entry == m_entry)
        return;
    // The old observation is dropped before the entry changes, so that a null entry, or one
    // without a context, leaves nothing observed.
    m_entryObserver = {};
    m_entry = entry;
    if (!entry || !entry->managedObjectContext())
        return;
    platform::ManagedObjectContext* context = entry->managedObjectContext();
    const QPointer<EntryLocationMapPopoverController> weak(this);
    // The handler does not look at what changed in the context; it reads the entry's place again
    // each time, so the table may be told of a place it already shows.
    m_entryObserver = context->notificationCenter().addObserver(
        platform::ManagedObjectContextObjectsDidChangeNotification, context, {}, [weak](const platform::Notification&) {
            if (weak && weak->m_entry && weak->m_table)
                weak->m_table->selectedLocationChanged(weak->m_entry->location());
        });
    if (m_table)
        m_table->selectedLocationChanged(entry->location());
}

void EntryLocationMapPopoverController::viewWillAppear()
{
    // Asking for the view makes loadView run if it has not yet; the table used below exists only
    // after that.
    view();
    m_mapProvider->setSavedLocation(relevantLocation());
    m_mapProvider->setEntries(QSet<QMEntry*>(entries.begin(), entries.end()));
    m_mapProvider->setAllowsEditing(allowsEditing());
    m_mapProvider->consumer = this;
    if (allowsEditing()) {
        platform::ManagedObjectContext* context
            = entries.isEmpty() || !entries.first() ? nullptr : entries.first()->managedObjectContext();
        // Opened for one entry (the metadata panel's list of one), the
        // header shows that entry's place and its × removes it.
        QMEntry* shown = m_entry ? m_entry : (entries.size() == 1 ? entries.first() : nullptr);
        m_table->configureWithEntry(shown, context);
    }
    // This comes after setEntries, which frames all the entry pins, so that the map ends at the
    // edited place instead.
    if (QMLocation* location = relevantLocation())
        m_mapProvider->jumpToLocation(location);
    updatePopoverSize();
}

// Fits the table, then the root, then the popover, in that order, since each size depends on the
// one before. Without editing the list height is 0, which hides the list along with the table. A
// popover not yet shown is not resized here.
void EntryLocationMapPopoverController::updatePopoverSize()
{
    if (!m_table)
        return;
    const bool editing = allowsEditing();
    m_table->setVisible(editing);
    if (QListWidget* list = m_table->tableView()) {
        const int height = editing ? int(m_table->suggestedTableViewHeight()) : 0;
        list->setFixedHeight(height);
        list->setVisible(height > 0);
    }
    if (QWidget* root = viewIfLoaded()) {
        root->adjustSize();
        if (popover && popover->isShown())
            popover->setContentSize(root->sizeHint());
    }
}

// The map provider may call this twice for one pick: at once with the bare coordinate and again
// when the geocoder has answered.
void EntryLocationMapPopoverController::useLocation(QMLocation* location)
{
    m_mapProvider->hideNonDefaultAnnotations();
    m_mapProvider->setSavedLocation(location);
    if (locationConsumer)
        locationConsumer->useLocation(location);
    if (m_table)
        m_table->selectedLocationChanged(location);
}

void EntryLocationMapPopoverController::zoomToLocation(QMLocation* location)
{
    m_mapProvider->zoomToLocation(location);
}

void EntryLocationMapPopoverController::zoomToDefault()
{
    m_mapProvider->zoomToDefaultLocation();
}

void EntryLocationMapPopoverController::hideUnsavedPins()
{
    m_mapProvider->hideNonDefaultAnnotations();
}

void EntryLocationMapPopoverController::dismissPopover()
{
    if (popover)
        popover->close();
}

void EntryLocationMapPopoverController::removeLocationFromEntry()
{
    QList<QMEntry*> targets = entries;
    // With an empty list the followed entry is the only target; with neither there is no question
    // to ask and the popover just closes.
    if (targets.isEmpty() && m_entry)
        targets = { m_entry };
    QWidget* window = QMXRemoveLocationConfirmationAlert::windowForConfirmation();
    if (window && !targets.isEmpty()) {
        window->activateWindow();
        auto* alert = new QMXRemoveLocationConfirmationAlert(targets, window);
        alert->presentConfirmationInWindow(window, {});
    }
    dismissPopover();
}
