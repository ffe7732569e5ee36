// What the server tells about an invitation token.

#include "core/sync/WebRecords/Journals/QMWebJournalInviteDetails.h"

#include <gtest/gtest.h>

namespace invite_details_test {

// Decodes what the server reports about a journal invitation and checks the fields, the required
// keys and the two lookups by role, owner() and members(). Both tests decode through this helper.
// Key texts and the expiration date stay the strings that were sent, while the HMAC alone becomes
// bytes.
QMResult<QMWebJournalInviteDetails> decodeDetails(const QByteArray& json)
{
    return QMJSONFromBasaltData<QMWebJournalInviteDetails>(json);
}

} // namespace invite_details_test

using invite_details_test::decodeDetails;

TEST(QMWebJournalInviteDetails, decodes_the_details_and_keeps_the_key_texts_as_sent)
{
    const QMResult<QMWebJournalInviteDetails> details = decodeDetails(
        R"({"journal_name":"Trips","journal_description":"Ours","journal_color":"#3366cc","journal_id":"J1",)"
        R"("participants":[{"id":"m1","role":"participant"},{"id":"o1","role":"owner","name":"Olga"},)"
        R"({"id":"p1","role":"previous"},{"id":"m2"},{"id":"o2","role":"owner"}],)"
        R"("encrypted_invitation_key":"S0VZ","encrypted_invitation_key_signature_by_owner":"U0lH",)"
        R"("owner_public_key":"PEM","owner_public_key_hmac":"AQID","expiration_date":"2024-06-01T00:00:00Z",)"
        R"("unknown":true})");
    ASSERT_TRUE(details.ok()) << details.error().description().toStdString();
    EXPECT_EQ(details->journalName, QStringLiteral("Trips"));
    EXPECT_EQ(details->journalDescription, QStringLiteral("Ours"));
    EXPECT_EQ(details->journalColor, QStringLiteral("#3366cc"));
    EXPECT_EQ(details->journalID, QStringLiteral("J1"));
    EXPECT_EQ(details->encryptedInvitationKey, QStringLiteral("S0VZ"));
    EXPECT_EQ(details->encryptedInvitationKeySignatureByOwner, QStringLiteral("U0lH"));
    EXPECT_EQ(details->ownerPublicKey, QStringLiteral("PEM"));
    // The HMAC is decoded from base64, AQID giving the bytes 1, 2, 3. The invitation key, its
    // signature and the public key above are left undecoded.
    EXPECT_EQ(details->ownerPublicKeyHMAC, QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(details->expirationDate, QStringLiteral("2024-06-01T00:00:00Z"));

    ASSERT_TRUE(details->owner());
    EXPECT_EQ(details->owner()->userID, QStringLiteral("o1")) << "the first owner";
    QStringList members;
    for (const QMWebParticipant& member : details->members())
        members.append(member.userID);
    // Of the five participants the two owners and the previous one are left out. One without a
    // role, m2, still counts as a member.
    EXPECT_EQ(members, (QStringList { QStringLiteral("m1"), QStringLiteral("m2") }));
}

TEST(QMWebJournalInviteDetails, required_keys_and_types_are_checked)
{
    // The journal id, the participants and the expiration date are required. An empty participant
    // array is enough, and the date is not parsed, so "x" passes while a number fails. One
    // participant without an id fails the whole record.
    const struct {
        const char* json;
        bool decodes;
    } cases[] = {
        { R"({"journal_id":"J1","participants":[],"expiration_date":"x"})", true },
        { R"({"journal_id":"J1","participants":[],"expiration_date":"x","owner_public_key_hmac":null})", true },
        { R"({"participants":[],"expiration_date":"x"})", false },
        { R"({"journal_id":"J1","expiration_date":"x"})", false },
        { R"({"journal_id":"J1","participants":[]})", false },
        { R"({"journal_id":"J1","participants":[],"expiration_date":1717200000})", false },
        { R"({"journal_id":"J1","participants":[],"expiration_date":"x","owner_public_key_hmac":"%%"})", false },
        { R"({"journal_id":"J1","participants":[],"expiration_date":"x","journal_name":7})", false },
        { R"({"journal_id":"J1","participants":[{"name":"no id"}],"expiration_date":"x"})", false },
    };
    for (const auto& c : cases) {
        const QMResult<QMWebJournalInviteDetails> details = decodeDetails(c.json);
        EXPECT_EQ(details.ok(), c.decodes) << c.json;
        if (details.ok()) {
            // The accepted rows send the HMAC as null or not at all, and list no participants, so
            // neither value may be present.
            EXPECT_FALSE(details->ownerPublicKeyHMAC) << c.json;
            EXPECT_FALSE(details->owner()) << c.json;
        }
    }
}
