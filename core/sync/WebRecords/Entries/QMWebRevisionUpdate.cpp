// Applying a received revision (and its entry payload) to the local entry.

#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMManagedObjectHelpers.h"
#include "core/entities/Sharing/QMEntryReaction.h"

#include <QHash>
#include <QSet>

#include <cmath>

// Applies the nested payload first and then lays the revision's own values over the result:
// identifier, edit date, reactions, unread marker, feature flags and the two comment switches.
// That order lets the revision have the last word on the identifier, while the edit date is judged
// against what the payload update left behind. Reactions go through mergeReactions, which spares
// local ones still waiting for upload. The payload's result is returned unchanged, and the later
// steps run whatever it says.
QMWebEntryUpdateResult QMWebRevision::updateEntry(QMEntry& entry) const
{
    // Without a payload nothing is touched, not even the reactions or switches the revision itself
    // carries.
    if (!this->entry)
        return QMWebEntryUpdateResult::success;
    using Helpers = QMManagedObjectHelpers;

    const QMWebEntryUpdateResult result = this->entry->updateEntry(entry);

    const std::optional<QString>& payloadID = this->entry->id;
    // Compares the optionals themselves, so an ID present on just one side also counts as a
    // mismatch.
    if (entryID != payloadID) {
        QMLogWarn("Entry %@ has a server payload with a mismatched entry ID: %@",
            entryID.value_or(QStringLiteral("(null)")), payloadID.value_or(QStringLiteral("(null)")));
        QMLogWarn("We are ignoring the mismatched ID in the payload, but this may indicate a bug.");
    }
    // The revision names the entry; a revision without an identifier never
    // clears the one the entry has.
    if (entryID)
        Helpers::updateIfNotEqual(entry, &QMEntry::uuid, &QMEntry::setUuid, *entryID);

    // Read after the payload update. Differences under 10 ms count as equal: with 12:00:00.000
    // stored, an edit date of 12:00:00.009 is not written but 12:00:00.010 is. An invalid stored
    // date is never close enough.
    const QDateTime modified = entry.modifiedDate();
    const bool closeEnough
        = modified.isValid() && editDate && std::fabs(static_cast<double>(modified.msecsTo(*editDate))) < 10.0;
    // The payload's own edit date wins when it has one; a revision without
    // an edit date leaves the stored one.
    if (!closeEnough && !this->entry->userEditDate.value && editDate)
        Helpers::updateIfNotEqual(entry, &QMEntry::modifiedDate, &QMEntry::setModifiedDate, *editDate);

    mergeReactions(entry);

    // Unlike the identifier and edit date, an absent marker or flags text clears the stored one.
    Helpers::updateIfNotEqual(
        entry, &QMEntry::unreadMarkerID, &QMEntry::setUnreadMarkerID, unreadMarkerID.value_or(QString()));
    Helpers::updateIfNotEqual(
        entry, &QMEntry::featureFlagsString, &QMEntry::setFeatureFlagsString, featureFlags.value_or(QString()));
    // An absent switch means false, so it turns off a local true.
    const bool disabled = commentsDisabled.value_or(false);
    if (entry.commentsDisabledValue() != disabled)
        entry.setCommentsDisabledValue(disabled);
    const bool notificationsDisabled = commentsNotificationsDisabled.value_or(false);
    if (entry.commentsNotificationsDisabledValue() != notificationsDisabled)
        entry.setCommentsNotificationsDisabledValue(notificationsDisabled);
    return result;
}

// Matches reactions by user and makes the received list authoritative, except for local ones that
// still need upload. With A uploaded and B pending locally and only C received, A is deleted and B
// and C remain. An absent list counts as empty.
void QMWebRevision::mergeReactions(QMEntry& entry) const
{
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    if (!context)
        return;
    QHash<QString, QMEntryReaction*> index;
    for (QMEntryReaction* reaction : entry.reactions())
        if (!reaction->userID().isNull())
            index.insert(reaction->userID(), reaction);

    QSet<QString> received;
    for (const QMWebReaction& incoming : reactions.value_or(QList<QMWebReaction>())) {
        QMEntryReaction* reaction = index.value(incoming.byUser);
        if (!reaction)
            reaction = QMEntryReaction::insertInManagedObjectContext(context);
        // A pending local reaction keeps its own name until it has been uploaded; the received one
        // does not overwrite it.
        if (!reaction->needsUploadValue()) {
            if (reaction->userID() != incoming.byUser)
                reaction->setUserID(incoming.byUser);
            if (reaction->reactionName() != incoming.reaction)
                reaction->setReactionName(incoming.reaction);
        }
        // Indexing a new reaction at once lets a second one from the same user reuse the object,
        // and brings it into the pass below that decides what is kept.
        index.insert(incoming.byUser, reaction);
        received.insert(incoming.byUser);
    }

    QSet<QMEntryReaction*> kept;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (received.contains(it.key()) || it.value()->needsUploadValue())
            kept.insert(it.value());
        else
            context->deleteObject(it.value());
    }
    // Compared as sets because the order in which the hash yields reactions carries no meaning.
    const QList<QMEntryReaction*> current = entry.reactions();
    // Written only when it changes, so an unchanged revision saves nothing.
    if (QSet<QMEntryReaction*>(current.begin(), current.end()) != kept)
        entry.setReactions(QList<QMEntryReaction*>(kept.begin(), kept.end()));
}
