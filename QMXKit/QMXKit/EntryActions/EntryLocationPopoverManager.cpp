// Opening the location editor for entries and, after "Continue", writing the chosen place into
// every entry.
#include "QMXKit/EntryActions/EntryLocationPopoverManager.h"

#include "QMXKit/Alerts/QMXAlert.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/ManagedObjects/QMDetachedObjects.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"

#include <QPushButton>

EntryLocationPopoverManager::EntryLocationPopoverManager(QObject* parent)
    : QObject(parent)
{
}

EntryLocationPopoverManager::~EntryLocationPopoverManager()
{
    // The popover was built with a pointer to this manager, so it must not stay open once the
    // manager is gone.
    close();
}

EntryLocationPopoverManager* EntryLocationPopoverManager::shared()
{
    // The manager is a child of the application object and is deleted with it. The QPointer then
    // reads null, and a later call makes a new manager instead of returning a dangling pointer.
    static QPointer<EntryLocationPopoverManager> manager;
    if (!manager)
        manager = new EntryLocationPopoverManager(qApp);
    return manager;
}

void EntryLocationPopoverManager::showPopoverForEditingLocationOfEntries(const QList<QMEntry*>& list)
{
    // useLocation() takes its targets from this list when the user picks a place; a non-empty list
    // wins over `entry` there.
    entries = list;
    EntryLocationMapPopover* popover = EntryLocationMapPopoverController::popoverForEntries(list, this);
    m_currentPopover = popover;
    // A closed popover goes away with its editor.
    popover->didCloseBlock = [](QMXPopover* closed) { closed->deleteLater(); };
    // Without a positioning view the popover is made and remembered, but not shown.
    if (positioningView) {
        const QRect rect = positioningRect.isEmpty() ? positioningView->rect() : positioningRect;
        popover->show(rect, positioningView, preferredEdge);
    }
}

void EntryLocationPopoverManager::close()
{
    // The popover deletes itself some time after closing, so the pointer may already be null here.
    if (m_currentPopover)
        m_currentPopover->close();
    m_currentPopover = nullptr;
}

bool EntryLocationPopoverManager::shown() const
{
    return m_currentPopover && m_currentPopover->isShown();
}

QString EntryLocationPopoverManager::confirmationMessage(QMLocation* location, qsizetype entryCount)
{
    const bool one = entryCount == 1;
    // No location means a removal, so these two questions carry no place name.
    if (!location)
        return one
            ? QMXKitLocalizedString(QStringLiteral("Are you sure you want to remove the location from this entry?"),
                QStringLiteral("Confirmation before the location of one entry is removed."))
            : QMXKitLocalizedString(
                QStringLiteral("Are you sure you want to remove the location for all selected entries?"),
                QStringLiteral("Alert message for confirming user wants to edit multiple entries."));
    QString name = location->displayNameOrGPSCoordinates();
    // Only a null name is swapped for the word; a name that is empty but not null stays empty
    // between the quotes.
    if (name.isNull())
        name = QStringLiteral("null");
    const QString format = one
        ? QMXKitLocalizedString(QStringLiteral("Are you sure you want to set '%@' as the location for this entry?"),
            QStringLiteral("Alert message for confirming the place of one entry. Will read like: Are you sure you "
                           "want to set `Home` as the location for this entry?"))
        : QMXKitLocalizedString(
            QStringLiteral("Are you sure you want to set '%@' as the location for all selected entries?"),
            QStringLiteral("Alert message for confirming user wants to edit multiple entries. Will read like: Are "
                           "you sure you want to set `Home` as the location for all selected entries?"));
    // The marker is replaced as plain text, not through arg(), because the localized strings carry
    // `%@` and not `%1`. The inserted name is not scanned again: a place called `50%1` appears
    // exactly so, and `Home` gives "set 'Home' as the location".
    return QString(format).replace(QStringLiteral("%@"), name);
}

void EntryLocationPopoverManager::presentAlertForEditingMultipleEntriesWithLocation(
    QMLocation* location, std::function<void(bool)> completion)
{
    // Stays null while there is no popover or its view is not loaded; the alert then runs modally
    // further down.
    QWidget* window = nullptr;
    if (m_currentPopover && m_currentPopover->contentViewController()) {
        QWidget* content = m_currentPopover->contentViewController()->viewIfLoaded();
        window = content ? content->window() : nullptr;
    }
    auto* alert = new platform::Alert(window);
    alert->setMessageText(confirmationMessage(location, entries.size()));
    // Continue has to be added first: both paths below read AlertFirstButtonReturn as the
    // confirmation, so swapping the buttons would turn Cancel into consent.
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Continue"), QStringLiteral("Edit multiple entries.")));
    alert->addButton(QMXKitLocalizedString(QStringLiteral("Cancel"), QStringLiteral("Cancel the current action.")));
    if (window && window->isVisible()) {
        // The alert was created with the window as its parent and may go away with it, so it is
        // deleted only if it still exists when the answer arrives.
        const QPointer<platform::Alert> shown(alert);
        alert->beginSheetModal(window, [shown, completion](platform::ModalResponse response) {
            if (shown)
                shown->deleteLater();
            completion(response == platform::AlertFirstButtonReturn);
        });
        return;
    }
    // On this path the completion runs before the method returns, while the sheet path returns at
    // once and calls it later. Callers have to work with both orders.
    const platform::ModalResponse response = alert->runModal();
    delete alert;
    completion(response == platform::AlertFirstButtonReturn);
}

void EntryLocationPopoverManager::useLocation(QMLocation* location)
{
    QWidget* window = nullptr;
    if (m_currentPopover && m_currentPopover->contentViewController())
        if (QWidget* content = m_currentPopover->contentViewController()->viewIfLoaded())
            window = content->window();
    if (entry && QMXAlert::displayAlertForUneditableEntryIfNeeded(entry, window))
        return;
    if (!entries.isEmpty()) {
        // The place may be a detached one that lives only for this call.
        const QMDetachedObject held
            = location && !location->managedObjectContext() ? location->copy() : QMDetachedObject();
        // `held` owns the copy of a detached place, and the lambda captures it beside the raw
        // `place` pointer, which keeps that pointer valid until the user answers. For a stored
        // place or none, `held` is empty and `place` is the argument itself.
        QMLocation* place = held ? static_cast<QMLocation*>(held.get()) : location;
        // A snapshot, because `entries` can be replaced while the question is open; the answer
        // must apply to the entries it was asked about.
        const QList<QMEntry*> targets = entries;
        const QPointer<EntryLocationPopoverManager> weak(this);
        presentAlertForEditingMultipleEntriesWithLocation(place, [weak, held, place, targets](bool confirmed) {
            if (!weak || !confirmed)
                return;
            // Declared outside the loop so that one confirmation shares one new record. With a
            // detached place and three entries of one context, the first pass inserts it and the
            // other two reuse it.
            QMLocation* inserted = nullptr;
            for (QMEntry* target : targets) {
                QMLocation* stored = weak->storedLocationFor(target, place, &inserted);
                weak->updateEntryWithLocation(target, stored);
            }
            // One save after the loop covers the whole change. It goes to the first entry's
            // context, so the entries are expected to share that context.
            if (!targets.isEmpty() && targets.first()->managedObjectContext())
                (void)targets.first()->managedObjectContext()->save();
        });
        return;
    }
    if (!entry)
        return;
    // A single entry is written directly, without the confirmation used for the list.
    QMLocation* inserted = nullptr;
    updateEntryWithLocation(entry, storedLocationFor(entry, location, &inserted));
    if (entry->managedObjectContext())
        (void)entry->managedObjectContext()->save();
}

QMLocation* EntryLocationPopoverManager::storedLocationFor(QMEntry* target, QMLocation* location, QMLocation** inserted)
{
    platform::ManagedObjectContext* context = target ? target->managedObjectContext() : nullptr;
    if (!location || !context)
        return nullptr;
    // A managed object may only be linked to objects of its own context. A place already in the
    // entry's context is used as it is, one from another context is looked up there by its ID, and
    // a detached one is inserted.
    if (location->managedObjectContext() == context)
        return location;
    if (location->managedObjectContext()) {
        const QMResult<platform::ManagedObject*> existing = context->existingObjectWithID(location->objectID());
        return existing ? dynamic_cast<QMLocation*>(*existing) : nullptr;
    }
    // The context is compared as well, so an entry of a different context does not get a record it
    // cannot link to.
    if (*inserted && (*inserted)->managedObjectContext() == context)
        return *inserted;
    QMLocation* made = QMLocation::insertInManagedObjectContext(context);
    copyAttributesFromObject(*made, *location);
    *inserted = made;
    return made;
}

void EntryLocationPopoverManager::updateEntryWithLocation(QMEntry* target, QMLocation* location)
{
    if (!target)
        return;
    // Read before resetLocation() replaces it, since the weather decision below compares the place
    // left with the new one.
    QMLocation* old = target->location();
    target->resetLocation(location);
    const bool needsDetails = location && !location->hasDetails();
    // Weather is looked up for a moment in time, so an entry without a valid creation date skips
    // it.
    const QDateTime created = target->creationDate();
    const bool needsWeather = created.isValid() && QMWeather::shouldUpdateWeatherWhenMovingFromLocation(old, location);
    // When both are missing, one combined call fetches them, in place of two separate ones for the
    // same entry.
    if (needsDetails && needsWeather)
        target->fetchReverseGeoLocationAndWeatherForLocation(location, created);
    else if (needsDetails)
        target->fetchReverseGeoLocationForLocation(location);
    else if (needsWeather)
        target->fetchWeatherIfPossible();
}
