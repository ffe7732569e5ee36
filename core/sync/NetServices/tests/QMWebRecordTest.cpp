// The record-sync envelope and its change-feed page: the exact JSON, the
// date texts, the blob of plain and sealed contents, what a failing field
// or content does to a record and a page.

#include "core/sync/Encryption/QMWebRecord.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/foundation/Support/QMISO8601.h"
#include "core/model/SyncRecords/RecordSync/QMWebSyncSettings.h"
#include "core/sync/Sync/tests/QMRecordSyncTestSupport.h"
#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"

#include <gtest/gtest.h>

using recordsynctest::FakeCrypto;
using recordsynctest::SyncLogging;

namespace {

using EnvelopeSettingsRecord = QMWebRecord<QMWebSyncSettings>;
using EnvelopeRegionRecord = QMWebRecord<QMWebNamedRegion>;

// The trailing Z in the texts makes the result a UTC instant. A text Qt cannot read gives an
// invalid QDateTime and not an error, so the texts passed in must be well formed.
QDateTime envelopeInstant(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// The two instants lie more than a day apart, so a record that swapped its edit date with its sync
// date would not pass the comparisons.
const QDateTime envelopeEdited = envelopeInstant("2024-03-05T07:08:09.123Z");
const QDateTime envelopeStored = envelopeInstant("2024-03-06T10:00:00.000Z");

// `keySyncDate` says when keys were last fetched. Left empty, it means no fetch is known, and then
// a content with a missing key makes decoding fail instead of being skipped.
QMWebRecordCodingInfo envelopeWithCrypto(
    std::shared_ptr<QMWebRecordCrypting> crypto, std::optional<QDateTime> keySyncDate = std::nullopt)
{
    return QMWebRecordCodingInfo { std::move(crypto), keySyncDate };
}

QMWebRecordCodingInfo envelopeWithoutCrypto(std::optional<QDateTime> keySyncDate = std::nullopt)
{
    return QMWebRecordCodingInfo { nullptr, keySyncDate };
}

QByteArray envelopeBase64(const QByteArray& bytes)
{
    return bytes.toBase64();
}

} // namespace

TEST(QMRecordDates, the_long_form_reads_and_writes_exactly)
{
    // An offset is applied on reading and gone on writing: 23:38:09 on 4 March at -0730 is
    // 07:08:09 UTC on 5 March, written with +0000. The refused texts show how strict the form is:
    // exactly three digits of milliseconds, a numeric offset and not Z, a day and an hour that
    // exist, and no leading space.
    const struct {
        const char* text;
        const char* instant; // empty: does not read
        const char* written;
    } cases[] = {
        { "2024-03-05T07:08:09.123+0000", "2024-03-05T07:08:09.123Z", "2024-03-05T07:08:09.123+0000" },
        { "2024-03-05T08:08:09.123+0100", "2024-03-05T07:08:09.123Z", "2024-03-05T07:08:09.123+0000" },
        { "2024-03-04T23:38:09.000-0730", "2024-03-05T07:08:09.000Z", "2024-03-05T07:08:09.000+0000" },
        { "2024-03-05T07:08:09+0000", "", "" },
        { "2024-03-05T07:08:09.123Z", "", "" },
        { "2024-03-05T07:08:09.12+0000", "", "" },
        { "2024-02-30T07:08:09.123+0000", "", "" },
        { "2024-03-05T24:08:09.123+0000", "", "" },
        { " 2024-03-05T07:08:09.123+0000", "", "" },
        { "yesterday", "", "" },
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> date = QMISO8601Parse(QString::fromLatin1(c.text), QMISO8601MillisecondsOffset);
        // An empty `instant` marks a text that must be refused. Such a case ends here, before the
        // date is dereferenced.
        if (!*c.instant) {
            EXPECT_FALSE(date) << c.text;
            continue;
        }
        ASSERT_TRUE(date) << c.text;
        EXPECT_EQ(*date, envelopeInstant(c.instant)) << c.text;
        EXPECT_EQ(QMISO8601MillisecondsString(*date), QString::fromLatin1(c.written)) << c.text;
    }
}

TEST(QMRecordDates, the_contentful_decoder_takes_either_form)
{
    // The short form stops at the minute and names no offset; it is read as UTC with zero seconds.
    // The long form is the one with milliseconds and offset. A date without a time is neither and
    // fails.
    const struct {
        const char* text;
        const char* instant; // empty: fails
    } cases[] = {
        { "2024-03-05T07:08", "2024-03-05T07:08:00.000Z" },
        { "2024-03-05T07:08:09.123+0000", "2024-03-05T07:08:09.123Z" },
        { "2024-03-05", "" },
        { "yesterday", "" },
    };
    // A minimal type with one date field, so the text passes through the date handling of the
    // decoder under test and not through a parser called directly.
    struct Holder {
        QDateTime date;
        void decodeJSON(QMJSONKeyedDecoder& container) { container.decode("date", date); }
        void encodeJSON(QMJSONKeyedEncoder& container) const { container.encode("date", date); }
    };
    for (const auto& c : cases) {
        const QByteArray json = QByteArray("{\"date\":\"") + c.text + "\"}";
        QMResult<Holder> read = QMContentfulDateJSONDecoder().decode<Holder>(json);
        if (!*c.instant) {
            ASSERT_FALSE(read) << c.text;
            // The failure has to be a coding error whose description quotes the offending text, so
            // a log line shows which date was wrong.
            const std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(read.error());
            ASSERT_TRUE(error) << c.text;
            EXPECT_EQ(
                error->debugDescription, QStringLiteral("Cannot decode date string ") + QString::fromLatin1(c.text));
            continue;
        }
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->date, envelopeInstant(c.instant)) << c.text;
    }
}

TEST(QMWebRecord, envelopes_are_written_with_exactly_their_keys)
{
    QMWebSyncSettings settings;
    settings.userHasOptedOutOfSync = true;
    // Both flags are written, the false one too. This matters on reading, where a content that
    // lacks one of the keys is not accepted.
    const QByteArray settingsJSON = R"({"user_has_opted_out_of_sync":true,"only_store_master_key_locally":false})";

    // `kind` is not assigned here, yet the expected JSON holds it: constructing a record from a
    // content fills it in. The two records below have no content and must set their kind
    // themselves.
    EnvelopeSettingsRecord named(settings, envelopeEdited);
    named.syncID = QStringLiteral("S-1");
    named.name = QStringLiteral("syncSettings");
    named.clientID = QStringLiteral("syncSettings");
    named.syncDate = envelopeStored;

    // A deletion carries no content, so its blob is written as null even though named regions are
    // a sealed kind; no crypto service is needed to write it.
    EnvelopeRegionRecord deletion;
    deletion.kind = QStringLiteral("namedRegion");
    deletion.userEditDate = envelopeEdited;
    deletion.deletionRequested = envelopeEdited;
    deletion.syncID = QStringLiteral("R-9");
    deletion.clientID = QStringLiteral("C-9");

    EnvelopeSettingsRecord bare;
    bare.kind = QStringLiteral("syncSettings");
    bare.userEditDate = envelopeEdited;
    bare.parentID = QStringLiteral("P");

    // The comparison is byte for byte, so it fixes the order of the keys as well as their names.
    // Fields that are not set are left out altogether, whereas `blob` is always present in these
    // envelopes and is null without a content.
    const struct {
        const char* name;
        QMResult<QByteArray> written;
        QByteArray expected;
    } cases[] = {
        { "named settings", named.encoded(envelopeWithoutCrypto()),
            R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"syncSettings","id":"S-1","name":"syncSettings",)"
            R"("client_id":"syncSettings","sync_date":"2024-03-06T10:00:00.000+0000","blob":")"
                + envelopeBase64(settingsJSON) + R"("})" },
        { "deletion", deletion.encoded(envelopeWithoutCrypto()),
            R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"namedRegion","id":"R-9","client_id":"C-9",)"
            R"("deletion_requested":"2024-03-05T07:08:09.123+0000","blob":null})" },
        { "no content, a parent", bare.encoded(envelopeWithoutCrypto()),
            R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"syncSettings","parent_id":"P","blob":null})" },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.written) << c.name;
        EXPECT_EQ(*c.written, c.expected) << c.name;
    }
}

TEST(QMWebRecord, envelopes_read_back_as_they_were_written)
{
    // One fake serves all three records, so its counter shows how many of them went through
    // sealing.
    auto crypto = std::make_shared<FakeCrypto>();
    EnvelopeSettingsRecord settings(QMWebSyncSettings { true, true }, envelopeEdited);
    settings.syncID = QStringLiteral("S");
    settings.syncDate = envelopeStored;
    EnvelopeRegionRecord region(recordsynctest::homeRegion(), envelopeEdited);
    region.clientID = QStringLiteral("C");
    EnvelopeRegionRecord deletion;
    deletion.kind = QStringLiteral("namedRegion");
    deletion.userEditDate = envelopeEdited;
    deletion.deletionRequested = envelopeStored;

    QMResult<QByteArray> settingsBytes = settings.encoded(envelopeWithCrypto(crypto));
    QMResult<QByteArray> regionBytes = region.encoded(envelopeWithCrypto(crypto));
    QMResult<QByteArray> deletionBytes = deletion.encoded(envelopeWithCrypto(crypto));
    ASSERT_TRUE(settingsBytes && regionBytes && deletionBytes);
    // The deletion is of the region kind too, but it has no content to seal, so the count stays at
    // 1 after three encodings.
    EXPECT_EQ(crypto->sealed, 1); // only the region kind is sealed

    QMResult<EnvelopeSettingsRecord> settingsRead
        = EnvelopeSettingsRecord::decoded(*settingsBytes, envelopeWithCrypto(crypto));
    QMResult<EnvelopeRegionRecord> regionRead = EnvelopeRegionRecord::decoded(*regionBytes, envelopeWithCrypto(crypto));
    QMResult<EnvelopeRegionRecord> deletionRead
        = EnvelopeRegionRecord::decoded(*deletionBytes, envelopeWithCrypto(crypto));
    ASSERT_TRUE(settingsRead && regionRead && deletionRead);
    // The cast to the header type compares the envelope fields alone; the contents are compared
    // separately on the next line.
    EXPECT_EQ(static_cast<const QMWebRecordHeader&>(*settingsRead), static_cast<const QMWebRecordHeader&>(settings));
    EXPECT_EQ(settingsRead->content, settings.content);
    EXPECT_EQ(static_cast<const QMWebRecordHeader&>(*regionRead), static_cast<const QMWebRecordHeader&>(region));
    EXPECT_EQ(regionRead->content, region.content);
    EXPECT_EQ(static_cast<const QMWebRecordHeader&>(*deletionRead), static_cast<const QMWebRecordHeader&>(deletion));
    EXPECT_FALSE(deletionRead->content);
}

TEST(QMWebRecord, a_sealed_kind_never_leaves_in_the_clear)
{
    auto crypto = std::make_shared<FakeCrypto>();
    EnvelopeRegionRecord region(recordsynctest::homeRegion(), envelopeEdited);

    QMResult<nlohmann::ordered_json> sealed = region.toJSON(envelopeWithCrypto(crypto));
    ASSERT_TRUE(sealed);
    // The blob travels as Base64 inside the JSON, so it has to be decoded before the sealed bytes
    // can be looked at.
    const QByteArray blob = QByteArray::fromBase64(QByteArray::fromStdString((*sealed)["blob"].get<std::string>()));
    EXPECT_TRUE(blob.startsWith("Q7K"));
    // In the fake's sealed form the content starts after 48 bytes and stays readable, which allows
    // an exact check of the JSON that was handed over for sealing.
    EXPECT_EQ(blob.mid(48), QByteArray(R"({"name":"Home","latitude":51.5,"longitude":-0.25})"));

    // A service that hands back unsealed bytes must not get them into an envelope: toJSON fails,
    // so the record does not rely on the service's word alone.
    crypto->sealInTheClear = true;
    EXPECT_FALSE(region.toJSON(envelopeWithCrypto(crypto)));
    // Put back before the next switch is set, so the failure that follows comes from the sealing
    // error alone.
    crypto->sealInTheClear = false;
    crypto->failSealing = true;
    QMResult<nlohmann::ordered_json> failed = region.toJSON(envelopeWithCrypto(crypto));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code(), 20);

    // No service at all: the content is not written in the clear either.
    recordsynctest::SharedCrypto none(nullptr);
    // The shared service and the one in the coding info are both null here, so there is none to
    // fall back on and writing has to fail.
    EXPECT_FALSE(region.toJSON(envelopeWithoutCrypto()));
}

TEST(QMWebRecord, dates_without_a_text_form_are_not_written)
{
    // The text form has room for four digits of year, so the first day of the year 10000 is a
    // valid QDateTime that cannot be written.
    const QDateTime farFuture(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
    // An optional date that is std::nullopt is absent and simply left out. One that holds an
    // invalid QDateTime is present but has no text, so it fails the record. The edit date is not
    // optional, so an invalid one fails as well. Each failing row has a single bad date, which
    // ties the error to its key.
    const struct {
        const char* name;
        QDateTime edited;
        std::optional<QDateTime> synced;
        std::optional<QDateTime> deleted;
        const char* failingKey; // empty: writes
    } cases[] = {
        { "all readable", envelopeEdited, envelopeStored, envelopeStored, "" },
        { "no edit date (a tombstone without its date)", QDateTime(), std::nullopt, std::nullopt, "user_edit_date" },
        { "an invalid sync date", envelopeEdited, QDateTime(), std::nullopt, "sync_date" },
        { "a five-digit year", envelopeEdited, std::nullopt, farFuture, "deletion_requested" },
    };
    for (const auto& c : cases) {
        EnvelopeSettingsRecord record;
        record.kind = QStringLiteral("syncSettings");
        record.userEditDate = c.edited;
        record.syncDate = c.synced;
        record.deletionRequested = c.deleted;
        QMResult<QByteArray> written = record.encoded(envelopeWithoutCrypto());
        if (!*c.failingKey) {
            ASSERT_TRUE(written) << c.name;
            // What was written must also be accepted by the decoder, so writing and reading agree
            // on the date form.
            EXPECT_TRUE(EnvelopeSettingsRecord::decoded(*written, envelopeWithoutCrypto())) << c.name;
            continue;
        }
        ASSERT_FALSE(written) << c.name;
        const std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(written.error());
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->kind, QMJSONCodingErrorKind::invalidValue) << c.name;
        // The path in the error names the envelope key, not the C++ member, so the caller can tell
        // which of the three dates was refused.
        EXPECT_EQ(QMJSONCodingPathText(error->codingPath), QString::fromLatin1(c.failingKey)) << c.name;
    }
}

TEST(QMWebRecord, a_bad_field_fails_the_record)
{
    // These faults lie in the envelope itself, and any one of them fails the whole record. The
    // blob must be padded Base64 without line breaks: "e30" has three characters where a multiple
    // of four is needed, and the `\n` in the raw string is a JSON escape that becomes a real line
    // break once parsed.
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        { "no edit date", R"({"kind":"syncSettings","blob":null})" },
        { "null kind", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":null})" },
        { "no kind", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000"})" },
        { "edit date without milliseconds", R"({"user_edit_date":"2024-03-05T07:08:09+0000","kind":"k"})" },
        { "numeric id", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","id":7})" },
        { "bad sync date", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","sync_date":"now"})" },
        { "blob not Base64", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","blob":"e30"})" },
        { "blob with a line break", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","blob":"e3\n0="})" },
        { "blob a number", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","blob":12})" },
        { "not an object", R"(["user_edit_date"])" },
        { "not JSON", R"({"user_edit_date":)" },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(EnvelopeSettingsRecord::decoded(QByteArray(c.json), envelopeWithoutCrypto())) << c.name;
}

TEST(QMWebRecord, contents_that_cannot_be_read_leave_the_record_without_content)
{
    SyncLogging logging;
    auto crypto = std::make_shared<FakeCrypto>();
    // Ends with a comma so that each case can append its own keys; the case without a blob chops
    // that comma off again before closing the object.
    const QByteArray head = R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"syncSettings",)";
    // Here the envelope is sound and only the content is not, so the record still reads and merely
    // lacks its content. A blob such as "%%%" would fail a live record, but a deletion's blob is
    // not looked at. A null or absent blob is normal and logs nothing; a content that is there but
    // unreadable logs a warning. Unknown keys such as "extra" do no harm.
    const struct {
        const char* name;
        QByteArray json;
        bool hasContent;
        bool warned;
    } cases[] = {
        { "deletion with garbage", head + R"("deletion_requested":"2024-03-05T07:08:09.123+0000","blob":"%%%"})", false,
            false },
        { "null blob", head + R"("blob":null})", false, false },
        { "no blob", head.chopped(1) + "}", false, false },
        { "a key missing", head + R"("blob":")" + envelopeBase64(R"({"user_has_opted_out_of_sync":true})") + R"("})",
            false, true },
        { "a flag as text",
            head + R"("blob":")"
                + envelopeBase64(R"({"user_has_opted_out_of_sync":"yes","only_store_master_key_locally":false})")
                + R"("})",
            false, true },
        { "not JSON inside", head + R"("blob":")" + envelopeBase64("plain words") + R"("})", false, true },
        { "readable",
            head + R"("blob":")"
                + envelopeBase64(
                    R"({"user_has_opted_out_of_sync":false,"only_store_master_key_locally":true,"extra":1})")
                + R"("})",
            true, false },
    };
    for (const auto& c : cases) {
        // The log keeps growing over the cases, so only the messages added after this point belong
        // to the current one.
        const int before = logging.messages().size();
        QMResult<EnvelopeSettingsRecord> read = EnvelopeSettingsRecord::decoded(c.json, envelopeWithCrypto(crypto));
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->content.has_value(), c.hasContent) << c.name;
        bool warned = false;
        for (const QString& message : logging.messages().mid(before))
            warned = warned || message.startsWith(QStringLiteral("Error decoding syncSettings web record: "));
        EXPECT_EQ(warned, c.warned) << c.name;
    }
}

TEST(QMWebRecord, a_sealed_content_without_its_key_asks_for_keys_unless_they_were_just_fetched)
{
    SyncLogging logging;
    auto crypto = std::make_shared<FakeCrypto>();
    // The 'X' picks a key the fake does not hold, so this blob cannot be opened. The next one is
    // sealed with the fake's default key and can be.
    const QByteArray sealedUnknown = FakeCrypto::seal(R"({"name":"Home"})", 'X');
    const QByteArray sealedKnown = FakeCrypto::seal(R"({"name":"Home","latitude":1,"longitude":2})");
    // Builds the envelope by hand because the sync date has to be left out in one case, and
    // because the blob has to hold bytes that encoding a record would not produce.
    auto envelope = [](const QByteArray& blob, bool withSyncDate) {
        QByteArray json = R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"namedRegion",)";
        if (withSyncDate)
            json += R"("sync_date":"2024-03-06T10:00:00.000+0000",)";
        return json + R"("blob":")" + blob.toBase64() + R"("})";
    };
    // Compared as a whole message further down, so a change to its wording in the decoder has to
    // be made here too.
    const QString skipped = QStringLiteral(
        "Error decoding namedRegion web record due a missing key, but we've already checked for the latest keys and "
        "it's not there. Just skipping it and moving on to the next one");
    enum Outcome { content, noContent, missingKey };
    // A missing key normally fails the decoding with journalKeyNotDownloaded, which tells the
    // caller to fetch keys. Only when the keys were fetched strictly later than the record's sync
    // date is the record read without content: one second later skips it, the same instant still
    // asks. A record without a sync date cannot be compared, so it asks even if keys came a day
    // later. Having no crypto service counts like not holding the key.
    const struct {
        const char* name;
        QByteArray json;
        QMWebRecordCodingInfo info;
        Outcome outcome;
        bool skippedLine;
    } cases[] = {
        { "opened", envelope(sealedKnown, true), envelopeWithCrypto(crypto), content, false },
        { "key not held", envelope(sealedUnknown, true), envelopeWithCrypto(crypto), missingKey, false },
        { "keys fetched after the record", envelope(sealedUnknown, true),
            envelopeWithCrypto(crypto, envelopeStored.addSecs(1)), noContent, true },
        { "keys fetched at the record's time", envelope(sealedUnknown, true),
            envelopeWithCrypto(crypto, envelopeStored), missingKey, false },
        { "record without sync date", envelope(sealedUnknown, false),
            envelopeWithCrypto(crypto, envelopeStored.addDays(1)), missingKey, false },
        { "no crypto service", envelope(sealedKnown, true), envelopeWithoutCrypto(), missingKey, false },
        { "no crypto service, keys fetched later", envelope(sealedKnown, true),
            envelopeWithoutCrypto(envelopeStored.addSecs(1)), noContent, true },
        // Plain JSON where a sealed content belongs is refused.
        { "plain bytes for a sealed kind", envelope(R"({"name":"Evil","latitude":1,"longitude":2})", true),
            envelopeWithCrypto(crypto), noContent, false },
    };
    for (const auto& c : cases) {
        const int before = logging.messages().size();
        QMResult<EnvelopeRegionRecord> read = EnvelopeRegionRecord::decoded(c.json, c.info);
        switch (c.outcome) {
        case content:
            ASSERT_TRUE(read) << c.name;
            ASSERT_TRUE(read->content) << c.name;
            EXPECT_EQ(read->content->name, Lenient<QString>(QStringLiteral("Home"))) << c.name;
            break;
        case noContent:
            ASSERT_TRUE(read) << c.name;
            EXPECT_FALSE(read->content) << c.name;
            break;
        case missingKey:
            ASSERT_FALSE(read) << c.name;
            // The exact error matters: any other failure would not tell the caller that fetching
            // keys can help.
            EXPECT_TRUE(QMSyncErrorIs(read.error(), QMSyncError::journalKeyNotDownloaded)) << c.name;
            break;
        }
        EXPECT_EQ(logging.messages().mid(before).contains(skipped), c.skippedLine) << c.name;
    }
}

TEST(QMWebChangeFeedRecord, a_page_holds_its_cursor_and_changes)
{
    SyncLogging logging;
    auto crypto = std::make_shared<FakeCrypto>();
    // Three kinds of change for the pages below: one that reads fully, one whose blob is valid
    // JSON but not an object, so it reads without content, and one that lacks its edit date and
    // fails as a record.
    const QByteArray good = R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"syncSettings","blob":")"
        + envelopeBase64(R"({"user_has_opted_out_of_sync":true,"only_store_master_key_locally":true})") + R"("})";
    const QByteArray unreadable = R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"syncSettings","blob":")"
        + envelopeBase64("[]") + R"("})";
    const QByteArray broken = R"({"kind":"syncSettings"})";
    // A content that cannot be read costs only that content, hence { true, false } for the first
    // page, but a broken envelope fails the whole page with its good changes. The cursor may be
    // absent or null, both read as none, yet a number is refused. `changes` is required and must
    // be a list, which may be empty.
    const struct {
        const char* name;
        QByteArray json;
        bool reads;
        std::optional<QString> cursor;
        QList<bool> contents;
    } cases[] = {
        { "two changes", R"({"cursor":"c-2","changes":[)" + good + "," + unreadable + "]}", true, QStringLiteral("c-2"),
            { true, false } },
        { "no cursor, no changes", R"({"changes":[]})", true, std::nullopt, {} },
        { "null cursor", R"({"cursor":null,"changes":[)" + good + "]}", true, std::nullopt, { true } },
        { "a broken change", R"({"cursor":"c","changes":[)" + good + "," + broken + "]}", false, std::nullopt, {} },
        { "no changes key", R"({"cursor":"c"})", false, std::nullopt, {} },
        { "changes not a list", R"({"changes":{}})", false, std::nullopt, {} },
        { "numeric cursor", R"({"cursor":3,"changes":[]})", false, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        QMResult<QMWebChangeFeedRecord<QMWebSyncSettings>> page
            = QMWebChangeFeedRecord<QMWebSyncSettings>::decoded(c.json, envelopeWithCrypto(crypto));
        // Has to be an ASSERT: had a page unexpectedly failed to read, the lines below would
        // dereference a result without a value.
        ASSERT_EQ(page.ok(), c.reads) << c.name;
        if (!c.reads)
            continue;
        EXPECT_EQ(page->cursor, c.cursor) << c.name;
        QList<bool> contents;
        for (const auto& change : page->changes)
            contents.append(change.content.has_value());
        EXPECT_EQ(contents, c.contents) << c.name;
    }

    // The writing side: the changes are nested as complete envelopes, with the same keys and order
    // as a record encoded alone.
    QMWebChangeFeedRecord<QMWebSyncSettings> written;
    written.cursor = QStringLiteral("next");
    EnvelopeSettingsRecord deletion;
    deletion.kind = QStringLiteral("syncSettings");
    deletion.userEditDate = envelopeEdited;
    deletion.deletionRequested = envelopeEdited;
    written.changes.append(deletion);
    QMResult<QByteArray> bytes = written.encoded(envelopeWithCrypto(crypto));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
        QByteArray(R"({"cursor":"next","changes":[{"user_edit_date":"2024-03-05T07:08:09.123+0000",)"
                   R"("kind":"syncSettings","deletion_requested":"2024-03-05T07:08:09.123+0000",)"
                   R"("blob":null}]})"));
    QMWebChangeFeedRecord<QMWebSyncSettings> empty;
    // Without a cursor the key is left out, but an empty list is still written, since a page
    // without `changes` would not read back.
    EXPECT_EQ(*empty.encoded(envelopeWithCrypto(crypto)), QByteArray(R"({"changes":[]})"));
}

TEST(QMJuniperError, all_values_are_one)
{
    // Number and domain are pinned because together they identify the error once it is a plain
    // QMError; two errors made from the same value compare equal.
    EXPECT_EQ(static_cast<int>(QMJuniperError::parentNotFound), 0);
    EXPECT_EQ(QMJuniperErrorMake(QMJuniperError::parentNotFound), QMJuniperErrorMake(QMJuniperError::parentNotFound));
    EXPECT_EQ(QMJuniperErrorMake(QMJuniperError::parentNotFound).domain(), QStringLiteral("QMCore.QMJuniperError"));
    EXPECT_EQ(QMJuniperErrorMake(QMJuniperError::parentNotFound).code(), 0);
    // Neither kind depends on a parent record.
    EXPECT_FALSE(QMWebRecordRequiresParentRecord<QMWebNamedRegion>());
    EXPECT_FALSE(QMWebRecordRequiresParentRecord<QMWebSyncSettings>());
}

TEST(QMWebRecord, replies_carry_the_last_key_import)
{
    auto crypto = std::make_shared<FakeCrypto>();
    // The decoding further down names no crypto service, so it works only with the one installed
    // here.
    recordsynctest::SharedCrypto installed(crypto);
    // The import date is shared state that outlives this test, so it is saved here and put back at
    // the end. The loop uses EXPECT alone, as a failing ASSERT would leave the test before the
    // date is restored.
    const std::optional<QDateTime> saved = QMCryptoKeySyncer::lastKeyImportDate();
    // The record's sync date is 10:00:00. Keys imported at 10:01:00 are newer, so the missing key
    // is accepted and the record reads without content. An import at 09:59:00, or none at all,
    // leaves open that a fetch would bring the key, so decoding fails.
    const struct {
        const char* name;
        std::optional<QDateTime> imported;
        bool readsWithoutContent;
    } cases[] = {
        { "keys imported after the record", envelopeStored.addSecs(60), true },
        { "keys imported before the record", envelopeStored.addSecs(-60), false },
        { "never imported", std::nullopt, false },
    };
    // Sealed with a key the fake does not hold, so in no case can the content be opened; only the
    // import date decides the result.
    const QByteArray json = R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"namedRegion",)"
                            R"("sync_date":"2024-03-06T10:00:00.000+0000","blob":")"
        + FakeCrypto::seal("{}", 'X').toBase64() + R"("})";
    for (const auto& c : cases) {
        QMCryptoKeySyncer::setLastKeyImportDate(c.imported);
        EXPECT_EQ(QMWebRecordCodingInfo::juniperResponseDecoder().cryptoKeySyncDate, c.imported) << c.name;
        EXPECT_EQ(QMWebRecordCodingInfo::juniperResponseDecoder().cryptoService, crypto) << c.name;
        // The record decoder carries no import date even while one is stored, unlike the response
        // decoder checked above.
        EXPECT_FALSE(QMWebRecordCodingInfo::juniperRecordDecoder().cryptoKeySyncDate) << c.name;
        // Called without coding info on purpose: the outcome follows the stored import date, which
        // shows that the default takes it into account.
        QMResult<EnvelopeRegionRecord> read = EnvelopeRegionRecord::decoded(json);
        EXPECT_EQ(read.ok(), c.readsWithoutContent) << c.name;
        if (read) {
            EXPECT_FALSE(read->content) << c.name;
        }
    }
    QMCryptoKeySyncer::setLastKeyImportDate(saved);
}

TEST(QMCodableIgnored, a_local_field_never_travels)
{
    // Names `local` in both directions just like an ordinary field, so leaving it out is the work
    // of the wrapper type and not of the struct.
    struct WithLocalField {
        QString text;
        QMCodableIgnored<QString> local;
        void decodeJSON(QMJSONKeyedDecoder& container)
        {
            container.decode("text", text);
            container.decode("local", local);
        }
        void encodeJSON(QMJSONKeyedEncoder& container) const
        {
            container.encode("text", text);
            container.encode("local", local);
        }
    };
    WithLocalField value;
    value.text = QStringLiteral("t");
    value.local = std::optional<QString>(QStringLiteral("kept here"));
    // The key is missing altogether and not written as null, although the field holds a value.
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(value), QByteArray(R"({"text":"t"})"));
    // Whatever arrives under the key is passed over: a text, a number that would not fit a
    // QString, or nothing. The field ends up empty each time, and the other field is read as
    // usual.
    const struct {
        const char* json;
    } cases[]
        = { { R"({"text":"t","local":"sent anyway"})" }, { R"({"text":"t","local":12})" }, { R"({"text":"t"})" } };
    for (const auto& c : cases) {
        QMResult<WithLocalField> read = QMJuniperRecordJSONDecoder().decode<WithLocalField>(QByteArray(c.json));
        ASSERT_TRUE(read) << c.json;
        EXPECT_FALSE(read->local.wrappedValue) << c.json;
        EXPECT_EQ(read->text, QStringLiteral("t")) << c.json;
    }
}
