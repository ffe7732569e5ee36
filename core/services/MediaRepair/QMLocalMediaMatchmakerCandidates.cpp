// Which attachments the local media matchmaker may repair: the candidate
// fetch, the request made of one, and the rules applied again just before
// each repair.

#include "core/services/MediaRepair/QMLocalMediaMatchmaker.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentRemoteMoments.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <QHash>
#include <QStringList>

#include <array>

using platform::Expression;
using platform::Predicate;

namespace {

// Days are counted back from the `now` a caller passes in. With `now` at noon on the 10th the
// limit is noon on the 3rd, and an entry created exactly then is still too young, because both
// users of the limit compare with a strict less-than.
constexpr int kMatchmakerGraceDays = 7;

// The instant before which an entry must have been created; none while the
// grace period is switched off.
std::optional<QDateTime> matchmakerGraceLimit(const QDateTime& now)
{
    // The switch is read on each call, so a list built while the grace period was on can differ
    // from the check made later, just before a repair.
    if (QMTempPrefs::shared().disableMediaUploadGracePeriod())
        return std::nullopt;
    const QDateTime limit = now.addDays(-kMatchmakerGraceDays);
    return limit.isValid() ? std::optional(limit) : std::nullopt;
}

// For log text only. Null and empty stay distinguishable: null prints as the word, an empty string
// prints as nothing.
QString matchmakerTextOrNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("null") : text;
}

// Journal, entry and moment identifiers; none when any is missing.
using MatchmakerMomentKey = std::optional<std::array<QString, 3>>;

// A partial set of identifiers yields no key at all, so a moment without a journal cannot pass for
// one that merely shares its entry and moment identifiers.
MatchmakerMomentKey matchmakerMomentKey(const QString& journal, const QString& entry, const QString& moment)
{
    if (journal.isEmpty() || entry.isEmpty() || moment.isEmpty())
        return std::nullopt;
    return std::array<QString, 3> { journal, entry, moment };
}

MatchmakerMomentKey keyOfMoment(QMRemoteMoment* moment)
{
    // The chain of relationships may break at the entry or the journal. The missing part becomes
    // an empty string, which turns the whole key into none.
    QMRemoteEntry* entry = moment->entry();
    QMRemoteJournal* journal = entry ? entry->journal() : nullptr;
    return matchmakerMomentKey(
        journal ? journal->journalID() : QString(), entry ? entry->uuid() : QString(), moment->momentID());
}

// Builds the local counterpart of keyOfMoment(): the attachment's identifier is compared with the
// moment's ID, and the journal's sync ID with the remote journal's ID. The order of the three
// parts must stay the same in both, since the arrays are compared position by position.
MatchmakerMomentKey keyOfAttachment(QMAttachment* attachment)
{
    QMEntry* entry = attachment->entry();
    QMJournal* journal = entry ? entry->effectiveJournal() : nullptr;
    return matchmakerMomentKey(
        journal ? journal->syncJournalID() : QString(), entry ? entry->uuid() : QString(), attachment->identifier());
}

// Whether the server records leave this attachment to the matchmaker.
bool serverLeavesToMatchmaker(QMAttachment* attachment, const QList<QMRemoteMoment*>& moments)
{
    QMEntry* entry = attachment->entry();
    QMRemoteMoment* chosen = nullptr;
    const MatchmakerMomentKey own = keyOfAttachment(attachment);
    // The full key is tried first, because one moment ID can have records in several entries. Two
    // absent keys also compare equal, as empty optionals do, so a record with incomplete
    // identifiers can be chosen for an attachment whose own key is incomplete.
    for (QMRemoteMoment* moment : moments)
        if (keyOfMoment(moment) == own) {
            chosen = moment;
            break;
        }
    // The second choice is a record of the same entry, whatever its journal. Null and empty entry
    // IDs count as the same here.
    if (!chosen) {
        const QString entryID = entry ? entry->uuid() : QString();
        for (QMRemoteMoment* moment : moments) {
            QMRemoteEntry* remote = moment->entry();
            const QString remoteID = remote ? remote->uuid() : QString();
            if (remoteID.isEmpty() == entryID.isEmpty() && remoteID == entryID) {
                chosen = moment;
                break;
            }
        }
    }
    // A record that is still a promise leaves the attachment to the matchmaker; any other record
    // rules it out.
    if (chosen)
        return chosen->isPromiseValue();
    // Records carry this identifier but belong to other entries, so they say nothing about this
    // attachment. It then qualifies when its entry can be edited.
    return entry && !entry->isReadOnly();
}

} // namespace

QMResult<QList<QMAttachment*>> QMLocalMediaMatchmaker::fetchMissingMediaQualifyingForLocalMatchmaking(
    platform::ManagedObjectContext& context, const QDateTime& now)
{
    QList<Predicate> conditions {
        QMAttachment::predicateForAttachmentsMissingFullResolutionData(),
        QMAttachment::predicateForPhotoOrVideo(),
        Expression::keyPath(QMAttachmentAttributes::lastMediaMatchAttemptDate()).equalTo(QVariant()),
        Expression::keyPath(QMAttachmentRelationships::entry()).notEqualTo(nullptr),
        Expression::keyPath(QMAttachmentAttributes::date()).notEqualTo(QVariant()),
    };
    // The limit goes into the fetch itself through the path from attachment to entry, so entries
    // that are too young are never loaded. Without a limit the condition is left out, not replaced
    // by a distant date.
    if (const std::optional<QDateTime> limit = matchmakerGraceLimit(now))
        conditions.append(Expression::keyPath(
            QMAttachmentRelationships::entry() + QLatin1Char('.') + QMEntryAttributes::creationDate())
                              .lessThan(*limit));
    const QMResult<QMAttachmentsWithRemoteMoments> fetched
        = QMFetchAttachmentsWithRemoteMoments(context, Predicate::andPredicate(conditions));
    if (!fetched)
        return fetched.error();
    const QList<QMAttachment*>& attachments = fetched->attachments;
    const QHash<QString, QList<QMRemoteMoment*>>& momentsByID = fetched->momentsByID;
    QList<QMAttachment*> kept;
    for (QMAttachment* attachment : attachments) {
        if (attachment->identifier().isEmpty())
            continue;
        // An attachment with no server records under its identifier is kept without a look at
        // whether its entry is read only. Such an entry is refused later by
        // requestIsStillEligible().
        const auto found = momentsByID.constFind(attachment->identifier());
        if (found == momentsByID.constEnd() || serverLeavesToMatchmaker(attachment, *found))
            kept.append(attachment);
    }
    return kept;
}

std::optional<QMRepairRequest> QMLocalMediaMatchmaker::makeRepairRequest(QMAttachment* attachment)
{
    // A null attachment, or one that no longer belongs to a context, ends here, since there is no
    // queue on which its values could be read.
    platform::ManagedObjectContext* context = attachment ? attachment->managedObjectContext() : nullptr;
    if (!context)
        return std::nullopt;
    std::optional<QMRepairRequest> request;
    // The values are copied into plain strings and a date on the context's queue, so the request
    // can be used afterwards on other threads without touching the managed object.
    context->performAndWait([&] {
        const QString identifier = attachment->identifier();
        QMEntry* entry = attachment->entry();
        const QString entryID = entry ? entry->uuid() : QString();
        const QDateTime date = attachment->date();
        std::optional<QMRepairRequestType> type;
        // Video is tested before photo, so an object that answered to both classes would become a
        // video request. Any other class leaves `type` empty.
        if (dynamic_cast<QMVideo*>(attachment))
            type = QMRepairRequestType::video;
        else if (dynamic_cast<QMPhoto*>(attachment))
            type = QMRepairRequestType::photo;
        if (!identifier.isEmpty() && !entryID.isEmpty() && date.isValid() && type) {
            request = QMRepairRequest { identifier, entryID, date, *type };
            // Leaves only the block; the finished request is returned at the end of the method.
            return;
        }
        QMLogInfo("%@",
            QStringLiteral("[Local Media Matchmaker] Cannot create repair request for attachment with "
                           "attachment ID ")
                + matchmakerTextOrNull(identifier) + QStringLiteral(", entry ID ") + matchmakerTextOrNull(entryID)
                + QStringLiteral(" and date ")
                + (date.isValid() ? date.toUTC().toString(Qt::ISODate) : QStringLiteral("null"))
                + QStringLiteral(" because it was missing an ID or a date, or it was the wrong type: ")
                + (type ? QMRepairRequestTypeRawValue(*type) : QStringLiteral("null")));
    });
    return request;
}

QMResult<bool> QMLocalMediaMatchmaker::attachmentIsEligibleForMediaMatchmakerRepair(
    QMAttachment* attachment, const QDateTime& now)
{
    const QString identifier = attachment ? attachment->identifier() : QString();
    // Logs the reason and answers false, which becomes a successful result holding false. Callers
    // can thus tell a refusal from an error of the record fetch.
    const auto refuse = [&identifier](const char* reason) {
        QMLogInfo("%@",
            QStringLiteral("[Local Media Matchmaker] Attachment cannot be repaired due to ")
                + QString::fromLatin1(reason) + QStringLiteral(". ") + matchmakerTextOrNull(identifier));
        return false;
    };
    platform::ManagedObjectContext* context = attachment ? attachment->managedObjectContext() : nullptr;
    if (!context)
        return refuse("missing context");
    if (!dynamic_cast<QMVideo*>(attachment) && !dynamic_cast<QMPhoto*>(attachment))
        return refuse("incorrect type");
    // Data may have arrived after the candidate list was built, and a repair would then replace an
    // attachment that is no longer missing anything.
    if (attachment->hasDataValue())
        return refuse("already having data");
    QMEntry* entry = attachment->entry();
    if (!entry || !entry->creationDate().isValid())
        return refuse("missing entry creation date");
    // Written as "not earlier than the limit" so that an entry created exactly at the limit is
    // refused, in line with the strict comparison of the candidate fetch.
    if (const std::optional<QDateTime> limit = matchmakerGraceLimit(now); limit && !(entry->creationDate() < *limit))
        return refuse("being in entry created more recently than a week ago");
    if (identifier.isEmpty() || entry->uuid().isEmpty())
        return refuse("missing an attachment ID or entry ID");
    // Asks by moment ID and entry uuid together; the journal is not compared here, unlike in the
    // first choice of serverLeavesToMatchmaker(). This is the last check that needs the store, and
    // it comes after the cheap ones.
    platform::FetchRequest moments = QMRemoteMoment::fetchRequest();
    moments.predicate = Expression::keyPath(QMRemoteMomentAttributes::momentID()).equalTo(identifier)
        && Expression::keyPath(QMRemoteMomentRelationships::entry() + QStringLiteral(".uuid")).equalTo(entry->uuid());
    const QMResult<platform::FetchRequestResult> records = context->executeFetchRequest(moments);
    if (!records)
        return records.error();
    // The first record decides. No record, or one that is a promise, lets the repair go on.
    if (!records->objects.isEmpty() && !static_cast<QMRemoteMoment*>(records->objects.first())->isPromiseValue())
        return refuse("a record of the moment existing on the server");
    if (entry->isReadOnly())
        return refuse("being in entry created by another user");
    return true;
}

bool QMLocalMediaMatchmaker::requestIsStillEligible(const QMRepairRequest& request)
{
    // The request holds only identifiers, so the object is looked up again in the matchmaker's own
    // context; it may have been deleted since the request was made.
    QMAttachment* attachment
        = QMAttachment::existingAttachmentWithIdentifier(request.mediaIdentifier, request.entryIdentifier, *m_context);
    if (!attachment) {
        QMLogInfo("%@",
            QStringLiteral("[Local Media Matchmaker] Request not eligible for repair due attachment not "
                           "being found in DB: ")
                + request.mediaIdentifier);
        return false;
    }
    // Other processes and contexts may have changed it since the list was
    // made (its data arrived, its entry went to the Trash): read it afresh.
    m_context->refreshObject(attachment, true);
    // The entry is taken after the attachment was refreshed, because the refresh may have given it
    // another entry or none.
    QMEntry* entry = attachment->entry();
    if (entry)
        m_context->refreshObject(entry, true);
    if (!entry || entry->isReadOnly()) {
        QMLogInfo("%@",
            QStringLiteral("[Local Media Matchmaker] Request not eligible for repair due to entry being "
                           "read only: ")
                + matchmakerTextOrNull(attachment->identifier()));
        return false;
    }
    // A failed fetch of the server records counts as not eligible, so a repair is not attempted
    // while it is unknown whether the server has the file.
    const QMResult<bool> eligible = attachmentIsEligibleForMediaMatchmakerRepair(attachment, now());
    return eligible && *eligible;
}
