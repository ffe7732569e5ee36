// Ownership, permissions, content state and last-editing device of an
// entry.

#include "core/entities/ModelExtensions/QMEntryStateValues.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Entries/Entry/QMEntryFeatureFlags.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/QMDeviceName.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Templates/QMTemplate.h"
#include "core/entities/Users/QMCurrentUser.h"
#include "core/entities/Users/QMUser.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <algorithm>
#include <atomic>

namespace {

// Answers questions about an entry's ownership, permissions, content and last-editing device, and
// records that device. The logic sits in static QMEntryStateValues functions, and the QMEntry
// members at the end forward to them. The functions in turn ask the entry through its own members,
// so isActionAllowed leads to isReadOnly, which leads on to the ownership and feature flag checks.
// Most results are computed afresh from the entry and its journal, remote record and current user;
// the one piece of shared state is a counter of ownership checks.
const QString welcomeEntryTag = QStringLiteral("Welcome-Entry");
// Raised by each isSharedUnOwnedEntry call and read by sharedUnOwnedChecks. Relaxed ordering is
// enough because no other data is published through it.
std::atomic<quint64> sharedUnOwnedLooks { 0 };

} // namespace

std::optional<QMJournalType> QMEntryStateValues::journalType(QMEntry& entry)
{
    QMJournal* journal = entry.effectiveJournal();
    if (!journal)
        return std::nullopt;
    return journal->journalType();
}

// Without a current user the answer is no. With a user but no remote record, the entry counts as
// the user's own, as it does after setJournal has dropped the record on a move.
bool QMEntryStateValues::creatorIsCurrentUser(QMEntry& entry)
{
    QMUser* user = QMCurrentUserOf(entry);
    if (!user)
        return false;
    QMRemoteEntry* remote = entry.remoteEntry();
    if (!remote)
        return true;
    const QString creator = remote->creatorUserID();
    const QString current = user->userID();
    // Qt's == treats null and empty strings as equal, so null is handled separately: two nulls
    // match, a null and an empty ID do not.
    if (creator.isNull() || current.isNull())
        return creator.isNull() && current.isNull();
    return creator == current;
}

// Gives a participant only for a shared journal with sharing info and a remote record that names a
// creator; otherwise null.
QMParticipant* QMEntryStateValues::creatorParticipant(QMEntry& entry)
{
    QMJournal* journal = entry.effectiveJournal();
    if (!journal || !journal->isShared())
        return nullptr;
    QMRemoteEntry* remote = entry.remoteEntry();
    if (!remote || remote->creatorUserID().isNull())
        return nullptr;
    QMSharedJournalInfo* info = journal->sharedJournalInfo();
    if (!info)
        return nullptr;
    return QMParticipant::firstParticipant(info->participantSet(), remote->creatorUserID());
}

quint64 QMEntryStateValues::sharedUnOwnedChecks()
{
    return sharedUnOwnedLooks.load(std::memory_order_relaxed);
}

bool QMEntryStateValues::isSharedUnOwnedEntry(QMEntry& entry)
{
    sharedUnOwnedLooks.fetch_add(1, std::memory_order_relaxed);
    QMJournal* journal = entry.effectiveJournal();
    // Only a known, unshared journal settles the question. An entry with no journal goes on to the
    // creator check.
    if (journal && !journal->isShared())
        return false;
    return !entry.creatorIsCurrentUser();
}

QMEntryReaction* QMEntryStateValues::reactionByCurrentUser(QMEntry& entry)
{
    QMUser* user = QMCurrentUserOf(entry);
    // A null user ID would compare equal to a reaction's missing ID, so it is ruled out before the
    // search.
    if (!user || user->userID().isNull())
        return nullptr;
    const QString userID = user->userID();
    for (QMEntryReaction* reaction : entry.reactions()) {
        if (reaction && reaction->userID() == userID)
            return reaction;
    }
    return nullptr;
}

// An entry without comments gives no value rather than an empty list, so callers must check before
// reading.
std::optional<QList<QMEntryComment*>> QMEntryStateValues::commentsByCreationDate(QMEntry& entry)
{
    QList<QMEntryComment*> sorted = entry.comments();
    if (sorted.isEmpty())
        return std::nullopt;
    // Comments without a date come first, like the earliest date.
    std::stable_sort(sorted.begin(), sorted.end(), [](QMEntryComment* a, QMEntryComment* b) {
        const QDateTime left = a->creationDate();
        const QDateTime right = b->creationDate();
        // Two undated comments compare as equal, which keeps the ordering valid for the sort and
        // preserves their relative order.
        if (!left.isValid() || !right.isValid())
            return !left.isValid() && right.isValid();
        return left < right;
    });
    return sorted;
}

bool QMEntryStateValues::hasUnknownFeatureFlags(QMEntry& entry)
{
    const QString flags = entry.featureFlagsString();
    if (flags.isNull())
        return false;
    const std::optional<QMEntryFeatureFlags> parsed = QMEntryFeatureFlags::fromString(flags);
    // Flags that cannot be parsed are treated like unknown ones, which makes the entry read-only.
    if (!parsed)
        return true;
    // Any bit outside the known mask counts. With a mask of 0111, flags 1001 leave 1000, so the
    // result is true.
    return (parsed->rawValue() & ~QMEntryFeatureFlags::knownMask()) != 0;
}

// One reason is enough. Evaluation stops at the first that applies, so an entry in Trash never
// reaches the ownership check or its counter.
bool QMEntryStateValues::isReadOnly(QMEntry& entry)
{
    return entry.inTrashJournal() || entry.isEntryRevision || entry.isSharedUnOwnedEntry()
        || entry.hasUnknownFeatureFlags();
}

// Decides by the action's raw number, so renumbering QMEntryAction changes the permissions here.
bool QMEntryStateValues::isActionAllowed(QMEntry& entry, QMEntryAction action)
{
    switch (static_cast<int>(action)) {
    case 0: {
        if (entry.inTrashJournal())
            return false;
        QMJournal* current = entry.journal();
        // Owning the journal is enough even if the entry is read-only, for example when another
        // participant created it. Trash has already been refused above.
        return (current && current->isOwnedByCurrentUser()) || !entry.isReadOnly();
    }
    case 1:
    case 2:
    case 3:
    case 4:
        return !entry.isReadOnly();
    case 5:
    case 6:
    case 7:
        return true;
    case 8: {
        QMJournal* current = entry.journal();
        // Depends on the journal being shared, not on whether the entry is read-only.
        return current && current->isShared();
    }
    default:
        // An action number without a case is refused.
        return false;
    }
}

// Looks at the text alone, so an entry with attachments but no text is empty here, though it is
// not a new empty draft.
bool QMEntryStateValues::isEmpty(QMEntry& entry)
{
    return entry.markdownText().isEmpty();
}

// All four conditions must hold. createEntryTombstone relies on this to skip such drafts.
bool QMEntryStateValues::isNewEmptyDraft(QMEntry& entry)
{
    return entry.newEntry && entry.isDraftValue() && entry.markdownText().isEmpty() && entry.attachments().isEmpty();
}

std::optional<QMEntryType> QMEntryStateValues::type(QMEntry& entry)
{
    return QMEntryTypeFromRawValue(entry.entryType());
}

// No type is stored as a null string.
void QMEntryStateValues::setType(QMEntry& entry, const std::optional<QMEntryType>& type)
{
    entry.setEntryType(type ? rawValue(*type) : QString());
}

bool QMEntryStateValues::isWelcomeEntry(QMEntry& entry)
{
    if (entry.type() == QMEntryType::welcomeEntry)
        return true;
    // The tag also marks a welcome entry whose type says otherwise; case must match.
    return entry.tagNames().contains(welcomeEntryTag, Qt::CaseSensitive);
}

bool QMEntryStateValues::isUnread(QMEntry& entry)
{
    // Tests for null, so an empty but non-null marker still means unread.
    return !entry.unreadMarkerID().isNull();
}

bool QMEntryStateValues::hasNecessaryInformationForWeatherUpdate(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context)
        return false;
    bool result = false;
    context->performAndWait([&] {
        QMLocation* place = entry.location();
        if (!place || !place->latitude() || !place->longitude())
            return;
        const QDateTime now = QMClock::currentDateUtc();
        // An entry without a creation date counts as created now and passes. A date in the future
        // fails.
        const QDateTime created = entry.creationDate().isValid() ? entry.creationDate() : now;
        result = created <= now;
    });
    return result;
}

// Looks at the committed value, so a template assigned but not yet saved does not count. A null
// entry gives false.
bool QMEntryStateValues::checkIfEntryHasSavedTemplate(QMEntry* entry)
{
    if (!entry)
        return false;
    const QString key = QMEntryRelationships::template_();
    const QVariantMap committed = entry->committedValuesForKeys({ key });
    const QVariant value = committed.value(key);
    platform::ManagedObject* object = nullptr;
    // The committed value may be the object itself or only its ID; an ID is resolved through the
    // entry's context.
    if (value.canConvert<platform::ManagedObject*>())
        object = value.value<platform::ManagedObject*>();
    else if (value.canConvert<platform::ManagedObjectID>() && entry->managedObjectContext())
        object = entry->managedObjectContext()->objectWithID(value.value<platform::ManagedObjectID>());
    return dynamic_cast<QMTemplate*>(object) != nullptr;
}

QList<QMVisit*> QMEntryStateValues::overlappingVisits(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    const QDateTime created = entry.creationDate();
    if (!context || !created.isValid())
        return {};
    QList<QMVisit*> visits = QMVisit::visitsContaining(created, context);
    // Added before the final filter, so the open visit must pass the same activity feed rule as
    // the others.
    if (QMVisit* open = QMVisit::openVisit(created, context))
        visits.append(open);
    return QMVisit::visitsIncludedInActivityFeed(visits, context);
}

// Only reports whether an update is due and writes nothing. Contexts that make automated changes
// are left out, so their edits are not credited to this device.
bool QMEntryStateValues::shouldUpdateLastModifiedDeviceDetails(QMEntry& entry)
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context || makesAutomatedChanges(*context))
        return false;
    const std::optional<QString> deviceName = QMDeviceName::current();
    const QString recordedName = entry.lastEditingDeviceName();
    // A device without a name matches only a null recorded name.
    const bool sameName = deviceName ? (!recordedName.isNull() && recordedName == *deviceName) : recordedName.isNull();
    const QString recordedID = entry.lastEditingDeviceID();
    // When name and ID both match, there is nothing to rewrite, whatever else changed.
    if (sameName && !recordedID.isNull() && recordedID == QMDeviceIdentifier())
        return false;
    // The device differs, but the update is due only if a key outside the ignored set has changed.
    return entry.hasChangedKeyOtherThan(QMEntry::updatedPropertiesToIgnore());
}

namespace {

struct DeviceDetails {
    QString name;
    QString identifier;
};

DeviceDetails currentDeviceDetails()
{
    const std::optional<QString> deviceName = QMDeviceName::current();
    const QString identifier = QMDeviceIdentifier();
    // A missing name stays null, while a null identifier is replaced, because the check above
    // never accepts a null recorded ID as a match.
    return { deviceName ? *deviceName : QString(), identifier.isNull() ? QStringLiteral("") : identifier };
}

} // namespace

void QMEntryStateValues::updateLastModifiedDeviceDetails(QMEntry& entry)
{
    const DeviceDetails details = currentDeviceDetails();
    entry.setLastEditingDeviceName(details.name);
    entry.setLastEditingDeviceID(details.identifier);
}

// Writes the same details as updateLastModifiedDeviceDetails, but through the primitive setters.
void QMEntryStateValues::setLastModifiedDeviceDetailsOfNewEntry(QMEntry& entry)
{
    const DeviceDetails details = currentDeviceDetails();
    entry.setPrimitiveLastEditingDeviceName(details.name);
    entry.setPrimitiveLastEditingDeviceID(details.identifier);
}

// This and the members below only forward; change the behaviour in QMEntryStateValues.
std::optional<QMJournalType> QMEntry::journalType()
{
    return QMEntryStateValues::journalType(*this);
}

bool QMEntry::creatorIsCurrentUser()
{
    return QMEntryStateValues::creatorIsCurrentUser(*this);
}

QMParticipant* QMEntry::creatorParticipant()
{
    return QMEntryStateValues::creatorParticipant(*this);
}

bool QMEntry::isSharedUnOwnedEntry()
{
    return QMEntryStateValues::isSharedUnOwnedEntry(*this);
}

QMEntryReaction* QMEntry::reactionByCurrentUser()
{
    return QMEntryStateValues::reactionByCurrentUser(*this);
}

std::optional<QList<QMEntryComment*>> QMEntry::commentsByCreationDate()
{
    return QMEntryStateValues::commentsByCreationDate(*this);
}

bool QMEntry::hasUnknownFeatureFlags()
{
    return QMEntryStateValues::hasUnknownFeatureFlags(*this);
}

bool QMEntry::isReadOnly()
{
    return QMEntryStateValues::isReadOnly(*this);
}

bool QMEntry::isActionAllowed(QMEntryAction action)
{
    return QMEntryStateValues::isActionAllowed(*this, action);
}

bool QMEntry::isEmpty()
{
    return QMEntryStateValues::isEmpty(*this);
}

bool QMEntry::isNewEmptyDraft()
{
    return QMEntryStateValues::isNewEmptyDraft(*this);
}

std::optional<QMEntryType> QMEntry::type()
{
    return QMEntryStateValues::type(*this);
}

void QMEntry::setType(const std::optional<QMEntryType>& type)
{
    QMEntryStateValues::setType(*this, type);
}

bool QMEntry::isWelcomeEntry()
{
    return QMEntryStateValues::isWelcomeEntry(*this);
}

bool QMEntry::isUnread()
{
    return QMEntryStateValues::isUnread(*this);
}

bool QMEntry::hasNecessaryInformationForWeatherUpdate()
{
    return QMEntryStateValues::hasNecessaryInformationForWeatherUpdate(*this);
}

bool QMEntry::checkIfEntryHasSavedTemplate(QMEntry* entry)
{
    return QMEntryStateValues::checkIfEntryHasSavedTemplate(entry);
}

QList<QMVisit*> QMEntry::overlappingVisits()
{
    return QMEntryStateValues::overlappingVisits(*this);
}

// Ask this before updateLastModifiedDeviceDetails, which overwrites the recorded device that the
// check compares against.
bool QMEntry::shouldUpdateLastModifiedDeviceDetails()
{
    return QMEntryStateValues::shouldUpdateLastModifiedDeviceDetails(*this);
}

void QMEntry::updateLastModifiedDeviceDetails()
{
    QMEntryStateValues::updateLastModifiedDeviceDetails(*this);
}
