// The sharing entities brought up to date from their web records, and the
// participant's record made for an upload.
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Sharing/QMJournalInvitation.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/entities/Sharing/SharingUpdates.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/foundation/Support/QMISO8601.h"
#include "core/sync/WebRecords/Sharing/QMWebParticipant.h"
#include "core/sync/WebRecords/Sharing/QMWebSharedJournalInfo.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QSet>

using platform::ManagedObjectContext;

// The link is written here too, which lets updateInvitations() find a newly inserted invitation by
// its link on the next merge.
void QMJournalInvitation::update(const QMWebJournalInvitation& record)
{
    // The expiration arrives as text and is parsed with milliseconds. An absent one goes to the
    // parser as a null text.
    writeDateIfDifferent<QMJournalInvitation>(*this, &QMJournalInvitation::expirationDate,
        &QMJournalInvitation::setExpirationDate,
        QMISO8601Parse(record.expiration.value_or(QString()), QMISO8601Milliseconds));
    writeTextIfDifferent<QMJournalInvitation>(
        *this, &QMJournalInvitation::journalID, &QMJournalInvitation::setJournalID, record.journalID);
    writeTextIfDifferent<QMJournalInvitation>(
        *this, &QMJournalInvitation::link, &QMJournalInvitation::setLink, record.link);
}

// Copies the record field by field onto this participant. updateParticipants() relies on userID
// being written here: a new participant has none until this call, and one without a listed userID
// is deleted at the end of the same merge.
void QMParticipant::update(const QMWebParticipant& record)
{
    writeTextIfDifferent<QMParticipant>(*this, &QMParticipant::userID, &QMParticipant::setUserID, record.userID);
    writeTextIfDifferent<QMParticipant>(*this, &QMParticipant::avatar, &QMParticipant::setAvatar, record.avatar);
    writeTextIfDifferent<QMParticipant>(
        *this, &QMParticipant::profileColorName, &QMParticipant::setProfileColorName, record.profileColor);
    writeTextIfDifferent<QMParticipant>(*this, &QMParticipant::initials, &QMParticipant::setInitials, record.initials);
    writeDateIfDifferent<QMParticipant>(
        *this, &QMParticipant::memberSince, &QMParticipant::setMemberSince, record.memberSince);
    writeTextIfDifferent<QMParticipant>(*this, &QMParticipant::name, &QMParticipant::setName, record.name);
    // The key sits inside the nested invitation, so a record without one passes an absent key.
    // That includes an invitation that did not decode, because QMWebParticipant::decodeJSON()
    // discards that failure.
    writeTextIfDifferent<QMParticipant>(*this, &QMParticipant::publicKey, &QMParticipant::setPublicKey,
        record.invitation ? record.invitation->participantPublicKey : std::nullopt);
    writeTextIfDifferent<QMParticipant>(*this, &QMParticipant::role, &QMParticipant::setRole, record.role);
}

// Gives nothing when the participant has no context or no userID, since the record's "id" is
// required. The other fields are left out one by one when the stored value is null or invalid.
std::optional<QMWebParticipant> QMParticipant::toWebParticipant()
{
    ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return std::nullopt;
    std::optional<QMWebParticipant> record;
    const auto present = [](const QString& text) { return text.isNull() ? std::nullopt : std::optional(text); };
    // The properties are read inside the context's block. The call returns only once the block has
    // run, so capturing the local record by reference is sound, and an early return inside leaves
    // it empty.
    context->performAndWait([&] {
        if (userID().isNull())
            return;
        QMWebParticipant web;
        web.userID = userID();
        web.avatar = present(avatar());
        // The invitation is created even when there is no public key, and the key is the only one
        // of its fields filled. It goes where update() reads it from.
        web.invitation = QMWebInvitation {};
        web.invitation->participantPublicKey = present(publicKey());
        // An invalid date is the stored form of "absent" and must not reach the record as a value.
        if (memberSince().isValid())
            web.memberSince = memberSince();
        web.name = present(name());
        web.profileColor = present(profileColorName());
        web.initials = present(initials());
        web.role = present(role());
        record = std::move(web);
    });
    return record;
}

// Runs before the expiry check in updatePendingParticipants(), which reads the expiration date
// back from this object. Two names differ between the sides: publicKey goes to userPublicKey and
// name to userName.
void QMPendingParticipant::update(const QMWebPendingParticipant& record)
{
    using P = QMPendingParticipant;
    writeDateIfDifferent<P>(*this, &P::creationDate, &P::setCreationDate, record.creationDate);
    writeDateIfDifferent<P>(*this, &P::expirationDate, &P::setExpirationDate, record.expirationDate);
    writeTextIfDifferent<P>(*this, &P::journalID, &P::setJournalID, record.journalID);
    writeTextIfDifferent<P>(*this, &P::userID, &P::setUserID, record.userID);
    writeTextIfDifferent<P>(*this, &P::avatar, &P::setAvatar, record.avatar);
    writeTextIfDifferent<P>(*this, &P::userPublicKey, &P::setUserPublicKey, record.publicKey);
    writeTextIfDifferent<P>(*this, &P::userName, &P::setUserName, record.name);
}

namespace {

// Keeps absent apart from present, so that textOrAbsent() can store a missing signature as a null
// text.
std::optional<QString> base64Text(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return std::nullopt;
    return QMBase64EncodeText(*bytes);
}

// The entities mark a missing text with a null QString, which is what the isNull() checks in these
// functions test for.
QString textOrAbsent(const std::optional<QString>& text)
{
    return text ? *text : QString();
}

} // namespace

namespace {

// The field is 32 bits wide: a larger server limit is held at the
// largest value that fits rather than wrapping to a negative one.
void updateMaximumParticipants(QMSharedJournalInfo& info, const QMWebSharedJournalInfo& record)
{
    // The clamp is done in 64 bits before the cast. A limit of 3000000000 becomes 2147483647,
    // while 50 passes unchanged.
    const qint32 maximum = static_cast<qint32>(std::clamp<qint64>(
        record.maxParticipants, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    // A field that was never set is written even when the limit is 0, because unset and 0 are
    // different states. An equal value is not written again, so it causes no change.
    if (!info.maxParticipants() || *info.maxParticipants() != maximum)
        info.setMaxParticipantsValue(maximum);
}

// The transfer is replaced on every merge. It is stored as received and
// never signed here: signing belongs to the journal pull.
void replacePendingTransfer(
    QMSharedJournalInfo& info, const QMWebSharedJournalInfo& record, ManagedObjectContext& context)
{
    // The relationship is cleared before the old transfer is deleted, so info does not point at a
    // deleted object. With no pending transfer in the record, info ends up with none.
    if (QMOwnershipTransfer* previous = info.pendingTransfer()) {
        info.setPendingTransfer(nullptr);
        context.deleteObject(previous);
    }
    for (const QMWebOwnershipTransfer& transfer : record.ownershipTransfers.value_or(QList<QMWebOwnershipTransfer>())) {
        // Only the first pending transfer is stored, as the loop stops after it. For a list of one
        // finished and two pending transfers, the second entry is stored and the third ignored.
        if (!transfer.isPending())
            continue;
        QMOwnershipTransfer* stored = QMOwnershipTransfer::insertInManagedObjectContext(&context);
        stored->setPreviousOwnerID(textOrAbsent(transfer.previousOwnerID));
        stored->setPreviousOwnerPublicKey(textOrAbsent(transfer.previousOwnerPublicKey));
        stored->setPreviousOwnerPublicKeySignatureByNewOwner(
            textOrAbsent(base64Text(transfer.previousOwnerPublicKeySignatureByNewOwner)));
        stored->setNextOwnerID(textOrAbsent(transfer.nextOwnerID));
        stored->setNextOwnerPublicKey(textOrAbsent(transfer.nextOwnerPublicKey));
        stored->setNextOwnerPublicKeySignatureByPreviousOwner(
            textOrAbsent(base64Text(transfer.nextOwnerPublicKeySignatureByPreviousOwner)));
        stored->setStatus(textOrAbsent(transfer.status));
        info.setPendingTransfer(stored);
        break;
    }
}

// The participants of the record, updated or added; the others deleted.
void updateParticipants(QMSharedJournalInfo& info, const QMWebSharedJournalInfo& record, ManagedObjectContext& context)
{
    // Index of the stored participants by user. Those without a userID are left out, so no record
    // can match them and the last loop deletes them.
    QHash<QString, QMParticipant*> participantsByUser;
    for (QMParticipant* participant : info.participantSet()) {
        if (participant && !participant->userID().isNull())
            participantsByUser.insert(participant->userID(), participant);
    }
    QSet<QString> listedUsers;
    for (const QMWebParticipant& web : record.participants) {
        QMParticipant* participant = participantsByUser.value(web.userID);
        if (!participant)
            participant = QMParticipant::insertInManagedObjectContext(&context);
        participant->update(web);
        // A matched participant already belongs to this info, while a newly inserted one has no
        // owner yet and must be added.
        if (!participant->sharedJournalInfo())
            info.addParticipantSetObject(participant);
        listedUsers.insert(web.userID);
    }
    // The set is read again, now with the new participants in it. With A and B stored and B and C
    // listed, B is updated, C added and A deleted. A record that lists nobody deletes them all.
    for (QMParticipant* participant : info.participantSet()) {
        if (participant && (participant->userID().isNull() || !listedUsers.contains(participant->userID())))
            context.deleteObject(participant);
    }
}

// The requests of the record, updated or added, those expired by `now`
// deleted; answers the users whose requests stay.
QSet<QString> updatePendingParticipants(
    const QMWebSharedJournalInfo& record, const QDateTime& now, ManagedObjectContext& context)
{
    QSet<QString> keptRequesters;
    for (const QMWebPendingParticipant& web : record.participantsPendingApproval) {
        // The lookup goes by user and journal through the context, not through the shared journal
        // info, so a request is found whether or not it is linked to one.
        QMPendingParticipant* pending = QMPendingParticipant::pendingParticipant(web.userID, web.journalID, context);
        if (!pending)
            pending = QMPendingParticipant::insertInManagedObjectContext(&context);
        pending->update(web);
        const QDateTime expiration = pending->expirationDate();
        // A request without a valid expiration never expires here, and one that expires exactly at
        // `now` still stays. An expired one is left out of the kept users.
        if (expiration.isValid() && expiration < now)
            context.deleteObject(pending);
        else
            keptRequesters.insert(web.userID);
    }
    return keptRequesters;
}

// The journal's stored requests that no longer stand.
void deleteOrphanedPendingParticipants(QMSharedJournalInfo& info, const QMWebSharedJournalInfo& record,
    const QSet<QString>& keptRequesters, ManagedObjectContext& context)
{
    QString journalID;
    // The journal's own ID comes first. Without it, the first listed request supplies the ID. If
    // there is no request either, the journal is unknown, and an error is logged with nothing
    // deleted.
    if (QMJournal* owning = info.journal(); owning && !owning->syncJournalID().isNull())
        journalID = owning->syncJournalID();
    else if (!record.participantsPendingApproval.isEmpty())
        journalID = record.participantsPendingApproval.first().journalID;
    if (journalID.isNull()) {
        QMLogError("%@",
            QStringLiteral("Could not delete orphaned pending participants because we were missing a journal ID."));
    } else {
        for (QMPendingParticipant* pending : QMPendingParticipant::pendingParticipantsForJournal(journalID, context)) {
            const QString userID = pending->userID().isNull() ? QStringLiteral("") : pending->userID();
            // Requests that updatePendingParticipants() has just deleted may still be returned, so
            // they are skipped. Say A was listed but expired, B is listed and C is stored but not
            // listed: A is already deleted, B is kept and C is deleted now.
            if (!pending->isDeleted() && !keptRequesters.contains(userID))
                context.deleteObject(pending);
        }
    }
}

// The active invitations of the record, updated or added; the others deleted.
void updateInvitations(QMSharedJournalInfo& info, const QMWebSharedJournalInfo& record, ManagedObjectContext& context)
{
    // The link is the identity of an invitation here, so stored invitations without one cannot be
    // matched.
    QHash<QString, QMJournalInvitation*> invitationsByLink;
    for (QMJournalInvitation* invitation : info.activeInvitationsSet()) {
        if (invitation && !invitation->link().isNull())
            invitationsByLink.insert(invitation->link(), invitation);
    }
    QSet<QString> listedLinks;
    for (const QMWebJournalInvitation& web : record.activeInvitations) {
        // Without a link there is nothing to match on, and inserting it would add another
        // invitation on every merge.
        if (!web.link)
            continue;
        QMJournalInvitation* invitation = invitationsByLink.value(*web.link);
        if (!invitation)
            invitation = QMJournalInvitation::insertInManagedObjectContext(&context);
        invitation->update(web);
        // A matched invitation is already in the set, so only a new one is added.
        if (!info.activeInvitationsSet().contains(invitation))
            info.addActiveInvitationsSetObject(invitation);
        listedLinks.insert(*web.link);
    }
    for (QMJournalInvitation* invitation : info.activeInvitationsSet()) {
        // Unlike participants without a userID, stored invitations without a link are kept.
        if (invitation && !invitation->link().isNull() && !listedLinks.contains(invitation->link()))
            context.deleteObject(invitation);
    }
}

} // namespace

// Without a context nothing at all is written, not even the participant limit. The order of the
// two request steps matters: updatePendingParticipants() yields the users to keep, and the orphan
// step deletes the requests of all others. `now` is passed in, so one instant judges every
// request.
void QMSharedJournalInfo::update(const QMWebSharedJournalInfo& record, const QDateTime& now)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context) {
        QMLogError("%@", QStringLiteral("ERROR: Missing Context"));
        return;
    }
    updateMaximumParticipants(*this, record);
    replacePendingTransfer(*this, record, *context);
    updateParticipants(*this, record, *context);
    const QSet<QString> keptRequesters = updatePendingParticipants(record, now, *context);
    deleteOrphanedPendingParticipants(*this, record, keptRequesters, *context);
    updateInvitations(*this, record, *context);
}
