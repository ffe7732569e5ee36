// Shared journal info: key forms, invite lists that are no object, bad elements, dropped dates, and
// participant names.
#include "core/sync/WebRecords/Sharing/QMWebSharedJournalInfo.h"

#include <gtest/gtest.h>

namespace {

// Covers how a shared journal's info is decoded: its participants, invite list, ownership
// transfers and limit, and what a participant derives from its fields. Whole infos go through the
// snake-case decoder and single participants through the plain one, each by its own helper. The
// tests draw the line between input that fails the whole info, input that is absorbed as empty,
// and participant values that are dropped on their own. The last test sets fields by hand to check
// roles, names and initials.
QMResult<QMWebSharedJournalInfo> decodeSharingSnake(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<QMWebSharedJournalInfo>(json);
}

// Participants are decoded on their own here, with keys in the declared camel-case form.
QMResult<QMWebParticipant> decodeParticipant(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebParticipant>(json);
}

} // namespace

TEST(QMWebSharedJournalInfo, snake_case_and_declared_keys_decode_alike)
{
    // This text and the next hold the same data and differ only in how the keys are spelled. Both
    // go through the snake-case decoder, which shows that it also accepts keys that are already in
    // camel case.
    const QByteArray declared = R"({"participants":[{"id":"u1","role":"owner","memberSince":"2024-03-05T07:08:09Z"}],
        "inviteList":{"pendingApprovals":[{"journalId":"J","userRequestingSharedJournalAccess":{"id":"u9",
        "publicKeyHmac":"AAE="},"expiration":"2024-01-01T00:00:00Z"}],"activeInvites":[{"journalId":"J","link":"L"}]},
        "ownershipTransfers":[{"previousOwnerId":"u1","newOwnerId":"u2","status":"pending",
        "newOwnerPublicKeySignatureByPreviousOwner":"/w=="}],"maxParticipants":30})";
    const QByteArray snake = R"({"participants":[{"id":"u1","role":"owner","member_since":"2024-03-05T07:08:09Z"}],
        "invite_list":{"pending_approvals":[{"journal_id":"J","user_requesting_shared_journal_access":{"id":"u9",
        "public_key_hmac":"AAE="},"expiration":"2024-01-01T00:00:00Z"}],"active_invites":[{"journal_id":"J","link":"L"}]},
        "ownership_transfers":[{"previous_owner_id":"u1","new_owner_id":"u2","status":"pending",
        "new_owner_public_key_signature_by_previous_owner":"/w=="}],"max_participants":30})";
    const QMResult<QMWebSharedJournalInfo> a = decodeSharingSnake(declared);
    const QMResult<QMWebSharedJournalInfo> b = decodeSharingSnake(snake);
    ASSERT_TRUE(a.ok()) << a.error().description().toStdString();
    ASSERT_TRUE(b.ok()) << b.error().description().toStdString();
    EXPECT_EQ(*a, *b);
    // Equal infos must also hash alike, whichever key form they came from.
    EXPECT_EQ(qHash(*a), qHash(*b));
    ASSERT_EQ(a->participants.size(), 1);
    EXPECT_TRUE(a->participants[0].isOwner());
    EXPECT_EQ(a->participants[0].memberSince, QDateTime::fromString("2024-03-05T07:08:09Z", Qt::ISODate));
    // The invite list does not survive as an object. Its pending approvals and active invites
    // become two lists directly on the info.
    ASSERT_EQ(a->participantsPendingApproval.size(), 1);
    EXPECT_EQ(a->participantsPendingApproval[0].userID, QStringLiteral("u9"));
    // The text "AAE=" is base64 for the bytes 00 01. The length is passed because a C string would
    // end at the leading zero byte.
    EXPECT_EQ(a->participantsPendingApproval[0].publicKeyHMAC, QByteArray("\x00\x01", 2));
    ASSERT_EQ(a->activeInvitations.size(), 1);
    EXPECT_EQ(a->activeInvitations[0].link, QStringLiteral("L"));
    ASSERT_TRUE(a->ownershipTransfers.has_value());
    EXPECT_TRUE(a->ownershipTransfers->at(0).isPending());
    EXPECT_EQ(a->ownershipTransfers->at(0).nextOwnerID, QStringLiteral("u2"));
    // Base64 again: "/w==" is the single byte ff.
    EXPECT_EQ(a->ownershipTransfers->at(0).nextOwnerPublicKeySignatureByPreviousOwner, QByteArray("\xff", 1));
    EXPECT_EQ(a->maxParticipants, 30);
}

TEST(QMWebSharedJournalInfo, an_invite_list_that_is_no_object_gives_empty_lists_without_error)
{
    // A missing, null, textual or array-valued invite list reads the same as an empty object.
    for (const char* json : { "{}", R"({"inviteList":null})", R"({"inviteList":"text"})", R"({"inviteList":{}})",
             R"({"inviteList":[1]})" }) {
        const QMResult<QMWebSharedJournalInfo> info = decodeSharingSnake(json);
        ASSERT_TRUE(info.ok()) << json;
        EXPECT_TRUE(info->participantsPendingApproval.isEmpty());
        EXPECT_TRUE(info->activeInvitations.isEmpty());
        EXPECT_TRUE(info->participants.isEmpty());
        // Transfers are the exception among the lists: with no key they stay unset, where the
        // other lists come out empty.
        EXPECT_FALSE(info->ownershipTransfers.has_value()) << "absent, not an empty list";
        EXPECT_EQ(info->maxParticipants, 0);
    }
}

TEST(QMWebSharedJournalInfo, one_bad_element_fails_the_whole_info)
{
    // Tolerance ends once the invite list is an object: its elements are then decoded strictly,
    // and an approval without its requesting user fails the info. So do a participant without an
    // id, a signature that is not base64, and a limit that is fractional or sent as text.
    const char* cases[] = {
        R"({"participants":[{"name":"no id"}]})",
        R"({"participants":[{"id":"u","name":7}]})",
        R"({"inviteList":{"pendingApprovals":[{"journalId":"J"}]}})",
        R"({"inviteList":{"activeInvites":[{"link":3}]}})",
        R"({"ownershipTransfers":[{"status":false}]})",
        R"({"ownershipTransfers":[{"newOwnerPublicKeySignatureByPreviousOwner":"%%"}]})",
        R"({"maxParticipants":1.5})",
        R"({"maxParticipants":"3"})",
    };
    for (const char* json : cases)
        EXPECT_FALSE(decodeSharingSnake(json).ok()) << json;
}

TEST(QMWebParticipant, a_bad_invitation_or_member_date_is_dropped_and_the_participant_kept)
{
    struct Case {
        const char* json;
        bool hasInvitation;
        bool hasMemberSince;
    };
    // An invitation is dropped when it is no object or holds bad base64, and a date when it is no
    // ISO text. The id still decodes, so the participant stays. In the last row the half second in
    // the date is accepted.
    const Case cases[] = {
        { R"({"id":"u","invitation":{"ownerPublicKeySignatureByParticipant":"not base64"}})", false, false },
        { R"({"id":"u","invitation":"text","memberSince":"yesterday"})", false, false },
        { R"({"id":"u","memberSince":12})", false, false },
        { R"({"id":"u","invitation":{"ownerId":"o","participantPublicKey":"P"},"memberSince":"2024-03-05T07:08:09.5Z"})",
            true, true },
    };
    for (const Case& c : cases) {
        const QMResult<QMWebParticipant> participant = decodeParticipant(c.json);
        ASSERT_TRUE(participant.ok()) << c.json;
        EXPECT_EQ(participant->invitation.has_value(), c.hasInvitation) << c.json;
        EXPECT_EQ(participant->memberSince.has_value(), c.hasMemberSince) << c.json;
    }
    // Reuses the last row by its index, so a row inserted before it would make this read a
    // different participant.
    const QMWebParticipant full = *decodeParticipant(cases[3].json);
    EXPECT_EQ(full.invitation->participantPublicKey, QStringLiteral("P"));
    EXPECT_EQ(full.invitation->ownerId, QStringLiteral("o"));
}

TEST(QMWebParticipant, roles_names_and_initials)
{
    struct Case {
        std::optional<QString> role;
        ParticipantRole expected;
        bool owner;
    };
    // Only the exact words "owner" and "previous" have a role of their own. Everything else falls
    // back to member, including "Owner" with a capital and an absent role, so an unexpected word
    // never grants ownership.
    const Case cases[] = {
        { QStringLiteral("owner"), ParticipantRole::owner, true },
        { QStringLiteral("previous"), ParticipantRole::previous, false },
        { QStringLiteral("participant"), ParticipantRole::member, false },
        { QStringLiteral("Owner"), ParticipantRole::member, false },
        { std::nullopt, ParticipantRole::member, false },
    };
    for (const Case& c : cases) {
        QMWebParticipant participant;
        participant.role = c.role;
        EXPECT_EQ(participant.roleType(), c.expected) << c.role.value_or("none").toStdString();
        EXPECT_EQ(participant.isOwner(), c.owner);
    }

    QMWebParticipant named;
    // The name has a tab and a no-break space among its outer blanks. Both are trimmed, the space
    // between the words stays, and the initials are taken from the two words.
    named.name = QStringLiteral(" \tAda Lovelace\u00a0 ");
    EXPECT_EQ(named.displayName(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(named.displayInitials(), QStringLiteral("AL"));
    named.initials = QString(QLatin1String(""));
    EXPECT_EQ(named.displayInitials(), QString()) << "received initials are used even when empty";
    QMWebParticipant unnamed;
    EXPECT_EQ(unnamed.displayName(), QStringLiteral("Member"));
}
