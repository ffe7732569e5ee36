// The Instagram account, the messaging targets, the journal's hashed name
// the mail-in address record and the sync-globals reset.

#include "core/sync/WebRecords/Account/QMWebInstagramAccount.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"
#include "core/sync/WebRecords/Journals/QMWebJournalEmail.h"
#include "core/sync/WebRecords/Account/QMWebMessagingRegistrationInstructions.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace web_small_records_test {

// Decodes small synced records from JSON text with the shared basalt decoder and encodes them
// again, comparing bytes so that key names, key order and left-out fields are all fixed. account()
// returns the whole result and not just the value, so a test can expect a failure as well as a
// success. The values that records compute themselves, such as token expiry, the at-name and the
// hashed journal name, are checked over tables without any JSON. The sync-globals test is the one
// that needs a store: it saves old rows, resets, then fetches.
QMResult<QMWebInstagramAccount> account(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<QMWebInstagramAccount>(json);
}

// A failed encode gives "!", which no expected record equals, so the comparison itself fails and
// callers need no separate check of the result.
QByteArray encoded(const auto& value)
{
    return QMJSONEncoder::basaltRecordEncoder().encode(value).valueOr("!");
}

TEST(QMWebInstagramAccount, decodes_every_field_and_writes_them_back)
{
    // The keys stand in the order the encoder writes them, because the last check of this test
    // compares the text byte for byte.
    const QByteArray json = R"({"journalId":"J1","postCount":12,"username":"fern","initialSync":true,)"
                            R"("lastSyncedDate":1700000000123,"accessToken":"tok"})";
    QMResult<QMWebInstagramAccount> decoded = account(json);
    ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded->journalId, QStringLiteral("J1"));
    EXPECT_EQ(decoded->postCount, 12);
    EXPECT_EQ(decoded->username, QStringLiteral("fern"));
    EXPECT_TRUE(decoded->initialSync);
    ASSERT_TRUE(decoded->lastSyncedDate);
    // The date travels as a number of milliseconds since 1970. The trailing 123 would be lost if a
    // step rounded to whole seconds.
    EXPECT_EQ(decoded->lastSyncedDate->toMSecsSinceEpoch(), 1700000000123);
    EXPECT_EQ(decoded->accessToken, QStringLiteral("tok"));
    EXPECT_EQ(encoded(*decoded), json);
}

TEST(QMWebInstagramAccount, reads_strictly)
{
    // Only initialSync is required. The other fields may be missing, but one that is present with
    // the wrong type fails the whole decode: "3" is not taken for 3, and an ISO date is not taken
    // for a millisecond number.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        { R"({"initialSync":false})", true },
        { R"({"initialSync":false,"journalId":null,"postCount":null})", true },
        { R"({"journalId":"J1"})", false },
        { R"({"initialSync":"false"})", false },
        { R"({"initialSync":false,"postCount":"3"})", false },
        { R"({"initialSync":false,"username":7})", false },
        { R"({"initialSync":false,"lastSyncedDate":"2024-01-01T00:00:00Z"})", false },
        { R"([])", false },
    };
    for (const auto& [json, ok] : cases)
        EXPECT_EQ(account(json).ok(), ok) << json.toStdString();
    QMResult<QMWebInstagramAccount> bare = account(R"({"initialSync":false})");
    ASSERT_TRUE(bare);
    // These are tests for presence, so an empty string or a zero filled in for a missing field
    // would fail here too.
    EXPECT_FALSE(bare->journalId || bare->postCount || bare->username || bare->lastSyncedDate || bare->accessToken);
    EXPECT_EQ(encoded(*bare), QByteArray(R"({"initialSync":false})"));
}

TEST(QMWebInstagramAccount, token_expiry_and_at_name)
{
    // No token counts as expired, and so does a token with expired_token anywhere in it, matched
    // by exact case. An empty token is present and lacks that text, so it is not expired; treating
    // empty like missing would break the fourth row.
    const std::vector<std::pair<std::optional<QString>, bool>> tokens = {
        { std::nullopt, true },
        { QStringLiteral("expired_token"), true },
        { QStringLiteral("abc-expired_token-1"), true },
        { QStringLiteral(""), false },
        { QStringLiteral("EXPIRED_TOKEN"), false },
        { QStringLiteral("live"), false },
    };
    for (const auto& [token, expired] : tokens) {
        QMWebInstagramAccount value;
        value.accessToken = token;
        EXPECT_EQ(value.isTokenExpired(), expired) << token.value_or("(none)").toStdString();
    }
    // The @ is put in front without looking at the name, so "@fern" gets a second one. Only a
    // missing name gives no result; an empty one gives a lone "@".
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> names = {
        { std::nullopt, std::nullopt },
        { QStringLiteral(""), QStringLiteral("@") },
        { QStringLiteral("fern"), QStringLiteral("@fern") },
        { QStringLiteral("@fern"), QStringLiteral("@@fern") },
    };
    for (const auto& [name, atName] : names) {
        QMWebInstagramAccount value;
        value.username = name;
        EXPECT_EQ(value.usernameIncludingAt(), atName);
    }
}

TEST(QMWebInstagramAccount, equality_and_hash_cover_every_field)
{
    QMWebInstagramAccount a;
    a.initialSync = true;
    a.username = QStringLiteral("fern");
    QMWebInstagramAccount b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // An empty token is not the same as no token, and both equality and the hash must tell them
    // apart.
    b.accessToken = QStringLiteral("");
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(QMWebMessagingRegistrationInstructions, both_targets_are_required)
{
    const QMJSONDecoder& decoder = QMJSONDecoder::basaltRecordDecoder();
    const QByteArray both = R"({"sms":"+1 555 0100","whatsapp":"+1 555 0101"})";
    QMResult<QMWebMessagingRegistrationInstructions> decoded
        = decoder.decode<QMWebMessagingRegistrationInstructions>(both);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sms, QStringLiteral("+1 555 0100"));
    EXPECT_EQ(encoded(*decoded), both);
    // One target alone is not enough, a null does not count as a target, and a number is not
    // turned into text.
    for (const QByteArray& json : { QByteArray(R"({"sms":"1"})"), QByteArray(R"({"whatsapp":"1"})"),
             QByteArray(R"({"sms":"1","whatsapp":null})"), QByteArray(R"({"sms":1,"whatsapp":"2"})") })
        EXPECT_FALSE(decoder.decode<QMWebMessagingRegistrationInstructions>(json)) << json.toStdString();
}

TEST(QMWebJournal, hashed_name_is_the_md5_of_the_name)
{
    // The hash is taken over the UTF-8 bytes of the name and written as lower-case hex. A missing
    // name hashes like an empty one, so the first two rows share the digest of zero bytes.
    const std::vector<std::pair<std::optional<QString>, QString>> cases = {
        { std::nullopt, "d41d8cd98f00b204e9800998ecf8427e" },
        { QStringLiteral(""), "d41d8cd98f00b204e9800998ecf8427e" },
        { QStringLiteral("abc"), "900150983cd24fb0d6963f7d28e17f72" },
        // UTF-8 of "日記".
        { QString::fromUtf8("\xe6\x97\xa5\xe8\xa8\x98"),
            QString::fromLatin1(
                QCryptographicHash::hash("\xe6\x97\xa5\xe8\xa8\x98", QCryptographicHash::Md5).toHex()) },
    };
    for (const auto& [name, hash] : cases) {
        QMWebJournal journal;
        journal.name = name;
        EXPECT_EQ(journal.hashedName(), hash);
    }
}

TEST(QMSyncGlobals, reset_leaves_one_fresh_record_unsaved)
{
    QMTestStore store;
    QMManagedObjectContext& context = store.mainContext();
    // Two old rows go in, so the reset has to end with one record and cannot pass by clearing just
    // the first it finds.
    for (int i = 0; i < 2; ++i) {
        QMSyncGlobals* old = QMSyncGlobals::insertInManagedObjectContext(&context);
        old->setServerURL(QUrl(QStringLiteral("https://old.example")));
        old->setLastBasaltResetDate(QDateTime::fromSecsSinceEpoch(1000));
    }
    // After this save the context has no changes left, so the hasChanges() check further down can
    // only be answered by the reset.
    QMTestStore::save(context);
    const QDateTime before = QDateTime::currentDateTimeUtc();

    QMSyncGlobals::resetSyncState(context);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    // The reset leaves saving to its caller. Its changes are still pending here, yet the fetch
    // already returns the single record.
    EXPECT_TRUE(context.hasChanges());
    platform::FetchRequest request = QMSyncGlobals::fetchRequest();
    QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->objects.size(), 1);
    auto* globals = dynamic_cast<QMSyncGlobals*>(found->objects.first());
    ASSERT_NE(globals, nullptr);
    EXPECT_TRUE(globals->serverURL().isEmpty());
    // Both dates must lie between the times taken just before and just after the reset, which also
    // rules out the old date of 1000 seconds.
    for (const QDateTime& date : { globals->lastJuniperResetDate(), globals->lastBasaltResetDate() }) {
        EXPECT_GE(date, before);
        EXPECT_LE(date, after);
    }
}

TEST(QMWebJournalEmail, needs_a_text_address)
{
    const QMJSONDecoder& decoder = QMJSONDecoder::basaltRecordDecoder();
    // The unknown key x does not stop the decode, and it is not kept: the encoded text below has
    // the address alone.
    QMResult<QMWebJournalEmail> read
        = decoder.decode<QMWebJournalEmail>(QByteArray(R"({"email":"j@in.example","x":1})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->email, QStringLiteral("j@in.example"));
    EXPECT_EQ(
        QMJSONEncoder::basaltRecordEncoder().encode(*read).valueOr("!"), QByteArray(R"({"email":"j@in.example"})"));
    for (const QByteArray& json : { QByteArray("{}"), QByteArray(R"({"email":null})"), QByteArray(R"({"email":5})") })
        EXPECT_FALSE(decoder.decode<QMWebJournalEmail>(json)) << json.toStdString();
}

} // namespace web_small_records_test
