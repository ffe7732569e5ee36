// Decoding a shared journal's membership: invitations, ownership transfers, pending participants
// and the whole info.
#include "core/sync/WebRecords/Sharing/QMWebSharedJournalInfo.h"

namespace {

// A list member where missing or null means empty.
template <typename T> void decodeListOrEmpty(const QMJSONKeyedDecoder& container, const QMJSONKey& key, QList<T>& list)
{
    // The optional target lets a missing or null key count as a successful read. The list is then
    // overwritten with an empty one, so entries from an earlier decode do not survive. When
    // decoding fails, the list keeps what it held.
    std::optional<QList<T>> decoded;
    if (container.decode(key, decoded))
        list = decoded.value_or(QList<T> {});
}

} // namespace

void QMWebJournalInvitation::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("journalId", journalID);
    container.decode("link", link);
    container.decode("expiration", expiration);
}

void QMWebOwnershipTransfer::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("previousOwnerId", previousOwnerID);
    container.decode("previousOwnerPublicKey", previousOwnerPublicKey);
    container.decode("previousOwnerPublicKeySignatureByNewOwner", previousOwnerPublicKeySignatureByNewOwner);
    container.decode("newOwnerId", nextOwnerID);
    container.decode("newOwnerPublicKey", nextOwnerPublicKey);
    container.decode("newOwnerPublicKeySignatureByPreviousOwner", nextOwnerPublicKeySignatureByPreviousOwner);
    // The status stays the received text, so an unfamiliar one still decodes. isPending() matches
    // exactly "pending" and answers false for anything else, including an absent status.
    container.decode("status", status);
}

void QMWebPendingParticipant::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("journalId", journalID);
    container.decode("encryptedInvitationKey", encryptedInvitationKey);
    container.decode("encryptedInvitationKeySignatureByOwner", encryptedInvitationKeySignatureByOwner);
    // The members are plain optional QDateTime, so the ISO-8601 parsing is done by these wrappers
    // and the dates are copied out afterwards. QMWebJournalInvitation differs here: its expiration
    // stays text.
    ISO8601Coding created;
    ISO8601Coding expires;
    container.decode("createdAt", created);
    container.decode("expiration", expires);
    creationDate = created.wrappedValue();
    expirationDate = expires.wrappedValue();
    // The user's own fields sit one level down in the JSON and are flattened into this record. The
    // journal ID, the dates and the encrypted key come from the outer object.
    const QMJSONKeyedDecoder user = container.nestedKeyed("userRequestingSharedJournalAccess");
    user.decode("id", userID);
    user.decode("name", name);
    user.decode("publicKey", publicKey);
    user.decode("publicKeyHmac", publicKeyHMAC);
    user.decode("avatar", avatar);
}

void QMWebSharedJournalInfo::decodeJSON(QMJSONKeyedDecoder& container)
{
    decodeListOrEmpty(container, "participants", participants);
    // Both lists are emptied before the early return and before the "inviteList" test. Without
    // this, decoding into a used object could keep approvals and invitations of the earlier
    // content.
    participantsPendingApproval.clear();
    activeInvitations.clear();
    // After a failure in "participants" nothing more is read, so ownershipTransfers and
    // maxParticipants keep their earlier values.
    if (container.failed())
        return;
    // An invite list that is no object (or none) means no approvals and no
    // invitations, never a failure.
    if (!container.isNullOrMissing("inviteList")
        && container.valueDecoder("inviteList").kind() == QMJSONValueKind::object) {
        // Inside the object each list may again be missing or null: {"activeInvites": null} leaves
        // both lists empty.
        const QMJSONKeyedDecoder invites = container.nestedKeyed("inviteList");
        decodeListOrEmpty(invites, "pendingApprovals", participantsPendingApproval);
        decodeListOrEmpty(invites, "activeInvites", activeInvitations);
    }
    // The target is an optional list, so an absent key stays distinct from an empty array, unlike
    // the three lists above.
    container.decode("ownershipTransfers", ownershipTransfers);
    // A missing or null limit resets maxParticipants to 0, so it cannot be told from a limit sent
    // as 0. A value that does not decode leaves the member as it was.
    std::optional<qint64> limit;
    if (container.decode("maxParticipants", limit))
        maxParticipants = limit.value_or(0);
}

size_t qHash(const QMWebJournalInvitation& invitation, size_t seed)
{
    // The defaulted operator== compares the same three fields. A field hashed here but left out of
    // the comparison would let equal invitations hash apart.
    return QMHashRecordFields(seed, invitation.journalID, invitation.link, invitation.expiration);
}

size_t qHash(const QMWebOwnershipTransfer& transfer, size_t seed)
{
    return QMHashRecordFields(seed, transfer.previousOwnerID, transfer.previousOwnerPublicKey,
        transfer.previousOwnerPublicKeySignatureByNewOwner, transfer.nextOwnerID, transfer.nextOwnerPublicKey,
        transfer.nextOwnerPublicKeySignatureByPreviousOwner, transfer.status);
}

size_t qHash(const QMWebPendingParticipant& participant, size_t seed)
{
    // These are the ten fields that the defaulted operator== compares, though in another order
    // than they are declared. A new member joins the comparison by itself but has to be added here
    // by hand.
    return QMHashRecordFields(seed, participant.userID, participant.journalID, participant.name, participant.publicKey,
        participant.publicKeyHMAC, participant.encryptedInvitationKey,
        participant.encryptedInvitationKeySignatureByOwner, participant.avatar, participant.expirationDate,
        participant.creationDate);
}

size_t qHash(const QMWebSharedJournalInfo& info, size_t seed)
{
    return QMHashRecordFields(seed, info.participants, info.participantsPendingApproval, info.activeInvitations,
        info.ownershipTransfers, info.maxParticipants);
}
