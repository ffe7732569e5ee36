// Decoding shared journal members and invitations, with their roles, display names and initials.
#include "core/sync/WebRecords/Sharing/QMWebParticipant.h"

#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/foundation/Text/QMStringAnalysis.h"
#include "core/sync/WebRecords/QMJSONDiscardingDecode.h"

namespace {

// Separator_Space takes in more than the plain space, such as the no-break space. Line breaks are
// not in it, so displayName() keeps them.
bool isSpaceOrTab(QChar character)
{
    return character == u'\t' || character.category() == QChar::Separator_Space;
}

} // namespace

void QMWebInvitation::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("ownerId", ownerId);
    container.decode("participantPublicKeySignatureByInvitingOwner", participantPublicKeySignatureByInvitingOwner);
    container.decode("ownerPublicKeySignatureByParticipant", ownerPublicKeySignatureByParticipant);
    container.decode("ownerPublicKey", ownerPublicKey);
    container.decode("participantPublicKey", participantPublicKey);
}

// An absent role equals neither text and falls through to member, as does "participant".
ParticipantRole QMWebParticipant::roleType() const
{
    if (role == QStringLiteral("owner"))
        return ParticipantRole::owner;
    if (role == QStringLiteral("previous"))
        return ParticipantRole::previous;
    return ParticipantRole::member;
}

// The placeholder stands in only for an absent name. A name made of nothing but spaces is trimmed
// to an empty text.
QString QMWebParticipant::displayName() const
{
    if (!name)
        return QMCoreLocalizedString(
            QStringLiteral("Member"), QStringLiteral("Shared Journal participant name placeholder"));
    // Both ends move inward and stop when they meet. For " \tAnn Lee " the size is 10, begin stops
    // at 2 and end at 9, which leaves the 7 characters "Ann Lee".
    qsizetype begin = 0;
    qsizetype end = name->size();
    while (begin < end && isSpaceOrTab(name->at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(name->at(end - 1)))
        --end;
    return name->mid(begin, end - begin);
}

// Received initials win even when empty. Without a name they are taken from the localised
// placeholder.
QString QMWebParticipant::displayInitials() const
{
    if (initials)
        return *initials;
    return abbreviatedPersonNameInitials(displayName());
}

// Failures in the invitation and the date are discarded, so a damaged one does not cost the whole
// participant. The other fields report theirs.
void QMWebParticipant::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("id", userID);
    container.decode("avatar", avatar);
    QMJSONDecodeDiscardingFailure(container, "invitation", invitation);
    std::optional<ISO8601Date> since;
    QMJSONDecodeDiscardingFailure(container, "memberSince", since);
    // Assigned in both cases, so a date from an earlier decode does not remain.
    memberSince = since ? std::optional(since->date) : std::nullopt;
    container.decode("name", name);
    container.decode("profileColor", profileColor);
    container.decode("initials", initials);
    container.decode("role", role);
}

// Hashes the same five fields that operator== compares, so equal invitations have equal hashes.
size_t qHash(const QMWebInvitation& invitation, size_t seed)
{
    return QMHashRecordFields(seed, invitation.ownerId, invitation.participantPublicKeySignatureByInvitingOwner,
        invitation.ownerPublicKeySignatureByParticipant, invitation.ownerPublicKey, invitation.participantPublicKey);
}

// Takes in all eight compared fields. A field left out of operator== must leave this list too, or
// equal participants could hash differently.
size_t qHash(const QMWebParticipant& participant, size_t seed)
{
    return QMHashRecordFields(seed, participant.userID, participant.avatar, participant.invitation,
        participant.memberSince, participant.name, participant.profileColor, participant.initials, participant.role);
}
