// Ownership, permissions, content state and last-editing device of an
// entry.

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

namespace {

const QString welcomeEntryTag = QStringLiteral("Welcome-Entry");

} // namespace

std::optional<QMJournalType> QMEntry::journalType()
{
    QMJournal* journal = effectiveJournal();
    if (!journal)
        return std::nullopt;
    return journal->journalType();
}

bool QMEntry::creatorIsCurrentUser()
{
    QMUser* user = QMCurrentUserOf(*this);
    if (!user)
        return false;
    QMRemoteEntry* remote = remoteEntry();
    if (!remote)
        return true;
    const QString creator = remote->creatorUserID();
    const QString current = user->userID();
    if (creator.isNull() || current.isNull())
        return creator.isNull() && current.isNull();
    return creator == current;
}

QMParticipant* QMEntry::creatorParticipant()
{
    QMJournal* journal = effectiveJournal();
    if (!journal || !journal->isShared())
        return nullptr;
    QMRemoteEntry* remote = remoteEntry();
    if (!remote || remote->creatorUserID().isNull())
        return nullptr;
    QMSharedJournalInfo* info = journal->sharedJournalInfo();
    if (!info)
        return nullptr;
    return QMParticipant::firstParticipant(info->participantSet(), remote->creatorUserID());
}

bool QMEntry::isSharedUnOwnedEntry()
{
    QMJournal* journal = effectiveJournal();
    if (journal && !journal->isShared())
        return false;
    return !creatorIsCurrentUser();
}

QMEntryReaction* QMEntry::reactionByCurrentUser()
{
    QMUser* user = QMCurrentUserOf(*this);
    if (!user || user->userID().isNull())
        return nullptr;
    const QString userID = user->userID();
    for (QMEntryReaction* reaction : reactions()) {
        if (reaction && reaction->userID() == userID)
            return reaction;
    }
    return nullptr;
}

std::optional<QList<QMEntryComment*>> QMEntry::commentsByCreationDate()
{
    QList<QMEntryComment*> sorted = comments();
    if (sorted.isEmpty())
        return std::nullopt;
    // Comments without a date come first, like the earliest date.
    std::stable_sort(sorted.begin(), sorted.end(), [](QMEntryComment* a, QMEntryComment* b) {
        const QDateTime left = a->creationDate();
        const QDateTime right = b->creationDate();
        if (!left.isValid() || !right.isValid())
            return !left.isValid() && right.isValid();
        return left < right;
    });
    return sorted;
}

bool QMEntry::hasUnknownFeatureFlags()
{
    const QString flags = featureFlagsString();
    if (flags.isNull())
        return false;
    const std::optional<QMEntryFeatureFlags> parsed = QMEntryFeatureFlags::fromString(flags);
    if (!parsed)
        return true;
    return (parsed->rawValue() & ~QMEntryFeatureFlags::knownMask()) != 0;
}

bool QMEntry::isReadOnly()
{
    return inTrashJournal() || isEntryRevision || isSharedUnOwnedEntry() || hasUnknownFeatureFlags();
}

bool QMEntry::isActionAllowed(QMEntryAction action)
{
    switch (static_cast<int>(action)) {
    case 0: {
        if (inTrashJournal())
            return false;
        QMJournal* current = journal();
        return (current && current->isOwnedByCurrentUser()) || !isReadOnly();
    }
    case 1:
    case 2:
    case 3:
    case 4:
        return !isReadOnly();
    case 5:
    case 6:
    case 7:
        return true;
    case 8: {
        QMJournal* current = journal();
        return current && current->isShared();
    }
    default:
        return false;
    }
}

bool QMEntry::isEmpty()
{
    return markdownText().isEmpty();
}

bool QMEntry::isNewEmptyDraft()
{
    return newEntry && isDraftValue() && markdownText().isEmpty() && attachments().isEmpty();
}

std::optional<QMEntryType> QMEntry::type()
{
    return QMEntryTypeFromRawValue(entryType());
}

void QMEntry::setType(const std::optional<QMEntryType>& type)
{
    setEntryType(type ? rawValue(*type) : QString());
}

bool QMEntry::isWelcomeEntry()
{
    if (type() == QMEntryType::welcomeEntry)
        return true;
    return tagNames().contains(welcomeEntryTag, Qt::CaseSensitive);
}

bool QMEntry::isUnread()
{
    return !unreadMarkerID().isNull();
}

bool QMEntry::hasNecessaryInformationForWeatherUpdate()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    bool result = false;
    context->performAndWait([&] {
        QMLocation* place = location();
        if (!place || !place->latitude() || !place->longitude())
            return;
        const QDateTime now = QMClock::currentDateUtc();
        const QDateTime created = creationDate().isValid() ? creationDate() : now;
        result = created <= now;
    });
    return result;
}

bool QMEntry::checkIfEntryHasSavedTemplate(QMEntry* entry)
{
    if (!entry)
        return false;
    const QString key = QMEntryRelationships::template_();
    const QVariantMap committed = entry->committedValuesForKeys({ key });
    const QVariant value = committed.value(key);
    platform::ManagedObject* object = nullptr;
    if (value.canConvert<platform::ManagedObject*>())
        object = value.value<platform::ManagedObject*>();
    else if (value.canConvert<platform::ManagedObjectID>() && entry->managedObjectContext())
        object = entry->managedObjectContext()->objectWithID(value.value<platform::ManagedObjectID>());
    return dynamic_cast<QMTemplate*>(object) != nullptr;
}

QList<QMVisit*> QMEntry::overlappingVisits()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    const QDateTime created = creationDate();
    if (!context || !created.isValid())
        return {};
    QList<QMVisit*> visits = QMVisit::visitsContaining(created, context);
    if (QMVisit* open = QMVisit::openVisit(created, context))
        visits.append(open);
    return QMVisit::visitsIncludedInActivityFeed(visits, context);
}

bool QMEntry::shouldUpdateLastModifiedDeviceDetails()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context || makesAutomatedChanges(*context))
        return false;
    const std::optional<QString> deviceName = QMDeviceName::current();
    const QString recordedName = lastEditingDeviceName();
    const bool sameName = deviceName ? (!recordedName.isNull() && recordedName == *deviceName) : recordedName.isNull();
    const QString recordedID = lastEditingDeviceID();
    if (sameName && !recordedID.isNull() && recordedID == QMDeviceIdentifier())
        return false;
    return hasChangedKeyOtherThan(updatedPropertiesToIgnore());
}

void QMEntry::updateLastModifiedDeviceDetails()
{
    const std::optional<QString> deviceName = QMDeviceName::current();
    setLastEditingDeviceName(deviceName ? *deviceName : QString());
    const QString identifier = QMDeviceIdentifier();
    setLastEditingDeviceID(identifier.isNull() ? QStringLiteral("") : identifier);
}
