/*
 * Answers ownership and state questions about one entry from its journal, its remote entry and the
 * current user of its context, and stamps the device that last edited it. The ownership tests go
 * through effectiveJournal(), so a restoration journal takes precedence there, while the Trash
 * test looks at the entry's present journal. Nothing is cached: each call reads the entry again.
 * The weather requester is the one piece of state shared by all entries, and it has to be
 * installed before a fetch has any effect.
 */
#include "QMCore/ModelExtensions/QMEntryModelExtensions.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Product/QMDevice.h"
#include "QMCore/Product/QMSystemInfo.h"
#include "QMCore/Store/QMContextMarks.h"
#include "QMCore/SyncRecords/QMRemoteEntry.h"
#include "QMCore/Users/QMUser.h"

namespace {

// A function-local static is built on first use, so the requester can be installed at start-up
// whatever the order of static initialisation.
QMEntryModelExtensions::WeatherRequester& weatherRequester()
{
    static QMEntryModelExtensions::WeatherRequester requester;
    return requester;
}

QMUser* currentUser(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    return context ? QMUser::currentUserInContext(*context) : nullptr;
}

// Either sign is enough: shared-journal info, or an owner ID that is not empty. A null journal
// counts as not shared.
bool isShared(QMJournal* journal)
{
    return journal && (journal->sharedJournalInfo() != nullptr || !journal->ownerID().isEmpty());
}

} // namespace

QMJournal* QMEntryModelExtensions::effectiveJournal(QMEntry& entry)
{
    if (QMJournal* restoration = entry.restorationJournal())
        return restoration;
    return entry.journal();
}

bool QMEntryModelExtensions::inTrashJournal(QMEntry& entry)
{
    QMJournal* journal = entry.journal();
    return journal && journal->isTrashJournalValue();
}

bool QMEntryModelExtensions::isNewEmptyDraft(QMEntry& entry)
{
    return entry.newEntry && entry.isDraftValue() && entry.markdownText().isEmpty() && entry.attachments().isEmpty();
}

bool QMEntryModelExtensions::creatorIsCurrentUser(QMEntry& entry)
{
    QMUser* user = currentUser(entry);
    if (!user)
        return false;
    // With no remote entry there is no creator to compare, so the entry counts as the current
    // user's own.
    QMRemoteEntry* remote = entry.remoteEntry();
    if (!remote)
        return true;
    const QString creator = remote->creatorUserID();
    const QString current = user->userID();
    if (creator.isNull() && current.isNull())
        return true;
    // QString compares a null and an empty string as equal, so a missing ID on one side also
    // matches an empty one on the other.
    return creator == current;
}

bool QMEntryModelExtensions::isSharedUnOwnedEntry(QMEntry& entry)
{
    QMJournal* journal = effectiveJournal(entry);
    // An entry with no journal at all falls through to the creator test: with remote creator "u2"
    // and current user "u1" it counts as shared and not owned.
    if (journal && !isShared(journal))
        return false;
    return !creatorIsCurrentUser(entry);
}

bool QMEntryModelExtensions::isInJournalOwnedByCurrentUser(QMEntry& entry)
{
    QMJournal* journal = effectiveJournal(entry);
    if (!journal)
        return false;
    const QString owner = journal->ownerID();
    // Decided before the current user is looked up, so a journal without an owner gives true even
    // when the entry has no context or no user is found.
    if (owner.isEmpty())
        return true;
    QMUser* user = currentUser(entry);
    return user && user->userID() == owner;
}

bool QMEntryModelExtensions::shouldUpdateLastModifiedDeviceDetails(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context || makesAutomatedChanges(*context))
        return false;
    // Both name and identifier must match to stop here; after a device is renamed, the changed
    // keys decide.
    if (entry.lastEditingDeviceName() == QMHostName()
        && entry.lastEditingDeviceID() == QMDevice::currentDeviceIdentifier())
        return false;
    const QStringList& ignored = QMEntry::updatedPropertiesToIgnore();
    const QVariantMap changed = entry.changedValues();
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        // One changed key outside the ignore list is enough. No changes, or ignored ones only,
        // give false.
        if (!ignored.contains(it.key()))
            return true;
    }
    return false;
}

void QMEntryModelExtensions::updateLastModifiedDeviceDetails(QMEntry& entry)
{
    entry.setLastEditingDeviceName(QMHostName());
    const QString identifier = QMDevice::currentDeviceIdentifier();
    // A null identifier is stored as an empty string; the comparison in
    // shouldUpdateLastModifiedDeviceDetails() still matches, because QString treats the two as
    // equal.
    entry.setLastEditingDeviceID(identifier.isNull() ? QStringLiteral("") : identifier);
}

void QMEntryModelExtensions::fetchWeatherIfPossible(QMEntry& entry)
{
    if (const WeatherRequester& requester = weatherRequester())
        requester(entry);
}

void QMEntryModelExtensions::setWeatherRequester(WeatherRequester requester)
{
    weatherRequester() = std::move(requester);
}
