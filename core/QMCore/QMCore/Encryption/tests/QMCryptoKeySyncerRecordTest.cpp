/*
 * Pins the JSON form of the crypto key record and the mapping between sync error codes, cases and
 * error values. The record tests build a QMCryptoKeyRecord, encode it with toJSONData and read it
 * back with fromJSONData, so both directions are held to one format. The table tests run many
 * inputs through one check and print the failing input or case name. No server, key store or
 * keychain is involved.
 */
#include "QMCore/Encryption/QMCryptoKeySyncerRecord.h"

#include "QMCore/Sync/QMSyncError.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Builds the same value on each call, because the first test encodes it once for the record and
// once for the expected text. The active fingerprint "cd" matches no entry in the empty key list,
// and the record still has to decode.
QMWebContentKeyVault smallVault()
{
    return QMWebContentKeyVault { QMJuniperUserKey { QStringLiteral("ab"), QStringLiteral("PEM"), QByteArray("x") },
        QStringLiteral("cd"), {} };
}

TEST(QMCryptoKeySyncerRecordTest, a_new_record_writes_only_present_fields_and_the_vault_as_base64_json)
{
    QMCryptoKeyRecord record;
    record.userEditDate = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123), Qt::UTC);
    record.clientID = QStringLiteral("cryptoKeys");
    record.content = smallVault();
    // The text is spelled out by hand so that field order, milliseconds and the "+0000" offset are
    // all fixed. The kind is never set above, so "contentKeys" is the record's default; the unset
    // sync ID must leave no "id" field.
    const QByteArray expected = R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"contentKeys",)"
                                R"("client_id":"cryptoKeys","blob":")"
        + smallVault().toJSONData().toBase64() + R"("})";
    EXPECT_EQ(record.toJSONData(), expected);

    const QMResult<QMCryptoKeyRecord> decoded = QMCryptoKeyRecord::fromJSONData(expected);
    ASSERT_TRUE(decoded.ok()) << decoded.error().localizedDescription().toStdString();
    EXPECT_EQ(*decoded, record);
}

TEST(QMCryptoKeySyncerRecordTest, records_without_content_carry_a_null_blob)
{
    QMCryptoKeyRecord record;
    record.userEditDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    record.syncID = QStringLiteral("s/1");
    // JSON would also allow the slash to be written as "\/"; the record must write it plain.
    EXPECT_TRUE(record.toJSONData().contains(R"("id":"s/1")"));
    // Missing content is written as an explicit null in last place, unlike a missing ID, which is
    // left out.
    EXPECT_TRUE(record.toJSONData().endsWith(R"("blob":null})"));
    const QMResult<QMCryptoKeyRecord> decoded = QMCryptoKeyRecord::fromJSONData(record.toJSONData());
    ASSERT_TRUE(decoded.ok());
    EXPECT_FALSE(decoded->content.has_value());
}

TEST(QMCryptoKeySyncerRecordTest, dates_follow_one_pattern_and_offsets_are_applied)
{
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    // Milliseconds and a numeric offset are both required, so the two "Z" forms fail. In the
    // second case 09:08 at +0200 is 07:08 UTC, the same instant as the first.
    const Case cases[] = {
        { "2024-03-05T07:08:09.123+0000", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123), Qt::UTC) },
        { "2024-03-05T09:08:09.123+0200", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123), Qt::UTC) },
        { "2024-03-05T07:08:09Z", std::nullopt },
        { "2024-03-05T07:08:09.123Z", std::nullopt },
        { "2024-13-05T07:08:09.123+0000", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMCryptoKeyRecord::dateFromString(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(QMCryptoKeySyncerRecordTest, malformed_records_fail)
{
    const QByteArray blob = smallVault().toJSONData().toBase64();
    struct Case {
        const char* name;
        QByteArray json;
    };
    // The last case gets past base64 and JSON parsing and must fail because an empty object is no
    // vault.
    const Case cases[] = {
        { "not an object", "[]" },
        { "no edit date", R"({"kind":"contentKeys","blob":null})" },
        { "bad edit date", R"({"user_edit_date":"yesterday","kind":"contentKeys","blob":null})" },
        { "no kind", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","blob":null})" },
        { "numeric id", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","id":4,"blob":null})" },
        { "blob not base64", R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","blob":"%%"})" },
        { "blob not a vault",
            R"({"user_edit_date":"2024-03-05T07:08:09.123+0000","kind":"k","blob":")" + QByteArray("{}").toBase64()
                + R"("})" },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(QMCryptoKeyRecord::fromJSONData(c.json).ok()) << c.name;
}

TEST(QMSyncErrorTest, codes_map_to_cases_and_error_values_with_their_texts)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        { 5, "No user is currently signed in." },
        { 11, "Encryption is enabled for this account, but the encryption key could not be found." },
        { 12, "A master encryption key is required" },
        { 14, "Content could not be decrypted." },
        { 20, "Unable to encrypt content because there is not active content encryption key for this account" },
        { 27, "Sync has been paused." },
    };
    for (const Case& c : cases) {
        const std::optional<QMSyncError> error = QMSyncErrorFromRawValue(c.code);
        ASSERT_TRUE(error.has_value()) << c.code;
        const QMError value = QMSyncErrorMake(*error);
        EXPECT_EQ(value.domain(), QStringLiteral("QMCore.QMSyncError"));
        EXPECT_EQ(value.code(), c.code);
        EXPECT_EQ(value.localizedDescription(), QString::fromUtf8(c.text));
        EXPECT_EQ(QMSyncErrorFromError(value), error);
    }
    // 28 and -1 name no case, so the lookup must return none instead of casting the number.
    EXPECT_FALSE(QMSyncErrorFromRawValue(28).has_value());
    EXPECT_FALSE(QMSyncErrorFromRawValue(-1).has_value());
    // Code 5 is valid in the sync error domain; under another domain it must not be taken for a
    // sync error.
    EXPECT_FALSE(QMSyncErrorFromError(QMError(QStringLiteral("Other"), 5)).has_value());
}

} // namespace
