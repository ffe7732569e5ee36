// An invitation's details before acceptance: decoding them, and the owner and members.
#include "core/sync/WebRecords/Journals/QMWebJournalInviteDetails.h"

// Decodes an invitation's details and sorts its participants by role. Required and optional keys
// are told apart by the decode call used, and owner() and members() then scan the decoded list on
// each call, returning copies and caching nothing.
void QMWebJournalInviteDetails::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decodeIfPresent("journal_name", journalName);
    container.decodeIfPresent("journal_description", journalDescription);
    container.decodeIfPresent("journal_color", journalColor);
    container.decode("journal_id", journalID);
    container.decode("participants", participants);
    container.decodeIfPresent("encrypted_invitation_key", encryptedInvitationKey);
    container.decodeIfPresent("encrypted_invitation_key_signature_by_owner", encryptedInvitationKeySignatureByOwner);
    container.decodeIfPresent("owner_public_key", ownerPublicKey);
    container.decodeIfPresent("owner_public_key_hmac", ownerPublicKeyHMAC);
    container.decode("expiration_date", expirationDate);
}

std::optional<QMWebParticipant> QMWebJournalInviteDetails::owner() const
{
    // Stops at the first match, so list order decides if several participants are owners.
    for (const QMWebParticipant& participant : participants) {
        if (participant.isOwner())
            return participant;
    }
    return std::nullopt;
}

QList<QMWebParticipant> QMWebJournalInviteDetails::members() const
{
    QList<QMWebParticipant> result;
    for (const QMWebParticipant& participant : participants) {
        // Relies on roleType() to report member for absent or unrecognised roles, so such
        // participants are listed too.
        if (participant.roleType() == ParticipantRole::member)
            result.append(participant);
    }
    return result;
}
