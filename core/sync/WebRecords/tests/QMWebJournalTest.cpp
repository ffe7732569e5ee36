// Journal records: absent fields, decoding errors and absorbed values, encryption, both decoders,
// sharing state and encoding.
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Checks how a QMWebJournal is read from JSON, what its derived accessors answer, and what it
// writes back. Reading tests send short JSON texts through one of two helpers, which differ only
// in the decoder they use, and look at the resulting record. The accessor tests for colour,
// deletion and the active key skip JSON and set fields directly. The encoding test joins both
// ways: it writes a record, inspects the bytes, then decodes them and compares the whole record.
// No state passes from one test to the next.
QMResult<QMWebJournal> decodeJournalSnake(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoderSnakeCase().decode<QMWebJournal>(json);
}
QMResult<QMWebJournal> decodeJournalPlain(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebJournal>(json);
}

} // namespace

TEST(QMWebJournal, only_an_id_gives_every_other_field_absent_or_false)
{
    const QMResult<QMWebJournal> journal = decodeJournalSnake(R"({"id":"J"})");
    ASSERT_TRUE(journal.ok());
    // Comparing with a default record that has only the id set makes one check cover every field
    // that equality looks at. A field that decodes to something other than its default when its
    // key is missing fails here.
    QMWebJournal expected;
    expected.journalID = QStringLiteral("J");
    EXPECT_EQ(*journal, expected);
    // An id is enough to decode but not enough to be valid, so callers cannot take a successful
    // decode as proof of a usable journal.
    EXPECT_FALSE(journal->isValid());
    // In Qt a null QString equals an empty one, so these two checks fix that the text is empty,
    // not which of the two it is.
    EXPECT_EQ(journal->nameText(), QString());
    EXPECT_TRUE(journal->nameText().isEmpty());
}

TEST(QMWebJournal, decoding_errors_and_the_values_that_are_absorbed)
{
    struct Case {
        const char* json;
        bool decodes;
    };
    // The id must be a text: missing, null and 5 all fail. Null is absorbed for a Boolean and for
    // encryption, but a wrong type such as "yes" is not. The word "plaintext" is accepted as
    // encryption while "sealed" is refused. A signature of 42 is absorbed, though a name of 1 is
    // an error. The last two rows carry the same participant without an id: it fails the record
    // only when is_shared is true.
    const Case cases[] = {
        { R"({})", false },
        { R"({"id":null})", false },
        { R"({"id":5})", false },
        { R"({"id":"J","hide_on_this_day":null})", true },
        { R"({"id":"J","hide_on_this_day":"yes"})", false },
        { R"({"id":"J","name":1})", false },
        { R"({"id":"J","created_at":"today"})", false },
        { R"({"id":"J","connected_services":"x"})", false },
        { R"({"id":"J","encryption":"plaintext"})", true },
        { R"({"id":"J","encryption":"sealed"})", false },
        { R"({"id":"J","encryption":null})", true },
        { R"({"id":"J","encryption":{"vault":{"keys":"x"}}})", false },
        { R"({"id":"J","owner_public_key_signature_by_owner":42})", true },
        { R"({"id":"J","is_shared":true,"participants":[{"name":"no id"}]})", false },
        { R"({"id":"J","is_shared":false,"participants":[{"name":"no id"}]})", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeJournalSnake(c.json).ok(), c.decodes) << c.json;
}

TEST(QMWebJournal, encryption_text_object_and_absence)
{
    EXPECT_FALSE(decodeJournalSnake(R"({"id":"J","encryption":"plaintext"})")->isEncrypted());
    EXPECT_FALSE(decodeJournalSnake(R"({"id":"J"})")->isEncrypted());
    // A vault with no keys and an empty grants list still counts as encrypted.
    const QMResult<QMWebJournal> sealed = decodeJournalSnake(R"({"id":"J","encryption":{"vault":{"grants":[]}}})");
    ASSERT_TRUE(sealed.ok());
    EXPECT_TRUE(sealed->isEncrypted());
    EXPECT_TRUE(sealed->encryptionInfo->vault->grants->isEmpty());
}

TEST(QMWebJournal, the_two_decoders_fill_different_description_fields)
{
    // The same key lands in a different field depending on the decoder: description_v2 fills
    // snakeyJournalDescription through the snake-case decoder and legacyJournalDescription through
    // the plain one. Code that reads only one of the fields would miss the text from the other
    // path.
    const QMWebJournal snake = *decodeJournalSnake(R"({"id":"J","description_v2":"D"})");
    EXPECT_EQ(snake.snakeyJournalDescription, QStringLiteral("D"));
    EXPECT_FALSE(snake.legacyJournalDescription.has_value());
    const QMWebJournal plain = *decodeJournalPlain(R"({"id":"J","description_v2":"D"})");
    EXPECT_EQ(plain.legacyJournalDescription, QStringLiteral("D"));
    EXPECT_FALSE(plain.snakeyJournalDescription.has_value());
    EXPECT_EQ(plain.journalDescription(), QStringLiteral("D"));
    // With both keys present, journalDescription() prefers the text sent as descriptionV2.
    const QMWebJournal both = *decodeJournalPlain(R"({"id":"J","description_v2":"old","descriptionV2":"new"})");
    EXPECT_EQ(both.journalDescription(), QStringLiteral("new"));
}

TEST(QMWebJournal, a_shared_record_reads_its_sharing_state_from_its_own_object)
{
    // The sharing keys lie beside the id, not in a nested object, so the sharing info is decoded
    // from the same object as the journal.
    const QByteArray json = R"({"id":"J","is_shared":true,"participants":[{"id":"u1"}],"max_participants":5})";
    const QMWebJournal shared = *decodeJournalSnake(json);
    ASSERT_TRUE(shared.sharingInfo.has_value());
    EXPECT_EQ(shared.sharingInfo->participants.size(), 1);
    EXPECT_EQ(shared.sharingInfo->maxParticipants, 5);
    QByteArray notShared = json;
    // The text holds "true" once, as the value of is_shared. The participants are therefore still
    // sent, and it is the flag alone that leaves sharingInfo unset.
    notShared.replace("true", "false");
    EXPECT_FALSE(decodeJournalSnake(notShared)->sharingInfo.has_value());
}

TEST(QMWebJournal, encoding_writes_the_booleans_and_leaves_out_absent_and_read_only_fields)
{
    QMWebJournal journal;
    journal.journalID = QStringLiteral("J");
    journal.name = QStringLiteral("N");
    journal.legacyJournalDescription = QStringLiteral("D");
    journal.snakeyJournalDescription = QStringLiteral("D");
    journal.connectedServices = QSet<QString> { QStringLiteral("s") };
    // A default sharing info is set because the bytes will say is_shared is true, and the decoder
    // then builds a sharing info even when its keys are missing. Without it the comparison at the
    // end would fail.
    journal.sharingInfo = QMWebSharedJournalInfo {};
    journal.isShared = true;
    const QByteArray bytes = *QMJSONEncoder::basaltRecordEncoderSnakeCase().encode(journal);
    const nlohmann::json body = nlohmann::json::parse(bytes.toStdString());
    // Only is_shared was set above; the other flags must be written all the same, as real Booleans
    // and not left out.
    for (const char* key : { "hide_on_this_day", "hide_today_view", "hide_streaks", "conceal", "is_shared",
             "should_rotate_keys", "is_read_only", "comments_disabled" })
        EXPECT_TRUE(body.contains(key) && body[key].is_boolean()) << key;
    // The three sharing keys stay out although sharingInfo is set. The other keys belong to values
    // this record never received.
    for (const char* key : { "encryption", "state", "hash", "created_at", "cursor",
             "owner_public_key_signature_by_owner", "participants", "max_participants", "invite_list" })
        EXPECT_FALSE(body.contains(key)) << key;
    EXPECT_EQ(body["description_v2"], "D");
    EXPECT_EQ(body["connected_services"], nlohmann::json::array({ "s" }));

    // Back through the journal decoder (sharing state is never written).
    QMWebJournal expected = journal;
    expected.sharingInfo = QMWebSharedJournalInfo {};
    // Both descriptions were set before encoding, but the snake-case decoder puts description_v2
    // in the snakey field alone, so the legacy one comes back unset.
    expected.legacyJournalDescription.reset();
    EXPECT_EQ(*decodeJournalSnake(bytes), expected);
}

TEST(QMWebJournal, colour_texts)
{
    struct Case {
        const char* text;
        std::optional<QRgb> rgb;
    };
    // The "#" is optional and spaces are skipped. With more than six digits the last six count, so
    // 12345678 gives 34, 56 and 78. Sixteen digits still give a colour and seventeen give none, as
    // does a text without digits.
    const Case cases[] = {
        { "#3366CC", qRgb(0x33, 0x66, 0xcc) },
        { "3366cc", qRgb(0x33, 0x66, 0xcc) },
        { "33 66 cc", qRgb(0x33, 0x66, 0xcc) },
        { "#GG0000", qRgb(0, 0, 0) },
        { "#12345678", qRgb(0x34, 0x56, 0x78) },
        { "#", std::nullopt },
        { "", std::nullopt },
        { "1234567890abcdef", qRgb(0xab, 0xcd, 0xef) },
        { "1234567890abcdef1", std::nullopt },
    };
    for (const Case& c : cases) {
        QMWebJournal journal;
        journal.colorHex = QString::fromLatin1(c.text);
        const std::optional<QColor> colour = journal.color();
        // A mismatch has to end the test here, since the next check dereferences the colour.
        ASSERT_EQ(colour.has_value(), c.rgb.has_value()) << c.text;
        if (c.rgb) {
            // QColor::rgb() and qRgb() both report full opacity, so this compares red, green and
            // blue and says nothing about alpha.
            EXPECT_EQ(colour->rgb(), *c.rgb) << c.text;
        }
    }
    EXPECT_FALSE(QMWebJournal {}.color().has_value());
}

TEST(QMWebJournal, deletion_state_is_compared_exactly)
{
    struct Case {
        std::optional<QString> state;
        bool deleted;
    };
    // Merged journals count as deleted too. The match is case-sensitive, and an absent state means
    // not deleted.
    const Case cases[] = { { QStringLiteral("deleted"), true }, { QStringLiteral("merged"), true },
        { QStringLiteral("Deleted"), false }, { QStringLiteral("active"), false }, { std::nullopt, false } };
    for (const Case& c : cases) {
        QMWebJournal journal;
        journal.state = c.state;
        EXPECT_EQ(journal.isDeleted(), c.deleted) << c.state.value_or("none").toStdString();
    }
}

TEST(QMWebJournal, the_active_key_is_the_first_key_only_when_its_update_is_signed)
{
    QMWebJournalKey unsignedKey;
    unsignedKey.fingerprint = QMWebFingerprint(QStringLiteral("aa"));
    QMWebJournalKey signedKey;
    signedKey.fingerprint = QMWebFingerprint(QStringLiteral("bb"));
    // The update record has to exist before its signature can be set through the pointer-like
    // access below.
    signedKey.updateRecord = QMWebSignedUpdate {};
    signedKey.updateRecord->signature = QMWebSignature(QByteArray("s"));

    // Takes an optional list so that a vault without a key list and a vault with an empty one can
    // be told apart.
    auto journalWith = [](std::optional<QList<QMWebJournalKey>> keys) {
        QMWebJournal journal;
        QMWebKeyVault vault;
        vault.keys = std::move(keys);
        journal.encryptionInfo = QMWebJournalEncryptionInfo(vault);
        return journal;
    };
    EXPECT_FALSE(QMWebJournal {}.activeKeyFingerprint().has_value());
    EXPECT_FALSE(journalWith(std::nullopt).activeKeyFingerprint().has_value());
    EXPECT_FALSE(journalWith(QList<QMWebJournalKey> {}).activeKeyFingerprint().has_value());
    // The signed key in second place is not picked up: only the first key is considered, and an
    // unsigned first key means there is no active key. Swapping the order, as below, gives "bb".
    EXPECT_FALSE(journalWith(QList<QMWebJournalKey> { unsignedKey, signedKey }).activeKeyFingerprint().has_value());
    EXPECT_EQ(journalWith(QList<QMWebJournalKey> { signedKey, unsignedKey }).activeKeyFingerprint(),
        QMWebFingerprint(QStringLiteral("bb")));
}
