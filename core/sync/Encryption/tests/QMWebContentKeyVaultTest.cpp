// The content key vault record: field round trips, empty key lists, malformed fields, its kind and
// the signed message.
#include "core/sync/WebRecords/Records/QMWebContentKeyVault.h"

#include "core/sync/Encryption/QMWebRecord.h"
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

const char* kVaultJSON
    = R"({"userKey":{"fingerprint":"AB12","publicKey":"-----BEGIN PUBLIC KEY-----\nMII\n-----END PUBLIC KEY-----\n","encryptedPrivateKey":"UTcBAA=="},"activeContentKeyFingerprint":"cd34","contentKeys":[{"fingerprint":"cd34","publicKey":"PEM","encryptedPrivateKey":"AAEC","signature":"/w=="}]})";

QMWebContentKeyVault sampleVault()
{
    return QMWebContentKeyVault {
        QMJuniperUserKey { QStringLiteral("AB12"),
            QStringLiteral("-----BEGIN PUBLIC KEY-----\nMII\n-----END PUBLIC KEY-----\n"),
            QByteArray("Q7\x01\x00", 4) },
        QStringLiteral("cd34"),
        { QMJuniperContentKey {
            QStringLiteral("cd34"), QStringLiteral("PEM"), QByteArray("\x00\x01\x02", 3), QByteArray("\xff", 1) } },
    };
}

QMResult<QMWebContentKeyVault> decodeVault(const QByteArray& json)
{
    return QMJuniperRecordJSONDecoder().decode<QMWebContentKeyVault>(json);
}

TEST(QMWebContentKeyVaultTest, encodes_every_field_with_its_key_and_decodes_back)
{
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(sampleVault()), QByteArray(kVaultJSON));
    const QMResult<QMWebContentKeyVault> decoded = decodeVault(kVaultJSON);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, sampleVault());
    EXPECT_EQ(decoded->userKey.fingerprint, QStringLiteral("AB12")) << "fingerprints are kept as received";
}

TEST(QMWebContentKeyVaultTest, an_empty_key_list_round_trips)
{
    QMWebContentKeyVault vault = sampleVault();
    vault.contentKeys.clear();
    const QByteArray json = *QMWebRecordJSONEncoder().encode(vault);
    EXPECT_TRUE(json.contains(R"("contentKeys":[])"));
    const QMResult<QMWebContentKeyVault> decoded = decodeVault(json);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, vault);
}

TEST(QMWebContentKeyVaultTest, any_missing_null_mistyped_or_badly_encoded_field_fails_the_whole_record)
{
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        const char* path;
    };
    const Case cases[] = {
        { "user key without encryptedPrivateKey", [](nlohmann::json& j) { j["userKey"].erase("encryptedPrivateKey"); },
            "userKey.encryptedPrivateKey" },
        { "user key missing", [](nlohmann::json& j) { j.erase("userKey"); }, "userKey" },
        { "user key not an object", [](nlohmann::json& j) { j["userKey"] = 3; }, "userKey" },
        { "null active fingerprint", [](nlohmann::json& j) { j["activeContentKeyFingerprint"] = nullptr; },
            "activeContentKeyFingerprint" },
        { "numeric active fingerprint", [](nlohmann::json& j) { j["activeContentKeyFingerprint"] = 5; },
            "activeContentKeyFingerprint" },
        { "content keys missing", [](nlohmann::json& j) { j.erase("contentKeys"); }, "contentKeys" },
        { "content keys not a list", [](nlohmann::json& j) { j["contentKeys"] = nlohmann::json::object(); },
            "contentKeys" },
        { "content key without signature", [](nlohmann::json& j) { j["contentKeys"][0].erase("signature"); },
            "contentKeys[0].signature" },
        { "signature with a bad character", [](nlohmann::json& j) { j["contentKeys"][0]["signature"] = "/w*="; },
            "contentKeys[0].signature" },
        { "signature without padding", [](nlohmann::json& j) { j["contentKeys"][0]["signature"] = "/w"; },
            "contentKeys[0].signature" },
        { "Base64 with a line break", [](nlohmann::json& j) { j["userKey"]["encryptedPrivateKey"] = "UTcB\nAA=="; },
            "userKey.encryptedPrivateKey" },
        { "public key not text", [](nlohmann::json& j) { j["contentKeys"][0]["publicKey"] = true; },
            "contentKeys[0].publicKey" },
    };
    for (const Case& c : cases) {
        nlohmann::json json = nlohmann::json::parse(kVaultJSON);
        c.change(json);
        const QMResult<QMWebContentKeyVault> decoded = decodeVault(QByteArray::fromStdString(json.dump()));
        ASSERT_FALSE(decoded.ok()) << c.name;
        const std::optional<QMJSONCodingError> error = QMJSONCodingError::fromError(decoded.error());
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(QMJSONCodingPathText(error->fullPath()), QString::fromUtf8(c.path)) << c.name;
    }
    EXPECT_FALSE(decodeVault("not json").ok());
}

TEST(QMWebContentKeyVaultTest, travels_as_a_plain_record_of_kind_content_keys)
{
    EXPECT_EQ(QMWebContentKeyVault::kind(), QStringLiteral("contentKeys"));
    EXPECT_FALSE(QMWebContentKeyVault::requiresEncryption());
    EXPECT_FALSE(QMWebRecordRequiresParentRecord<QMWebContentKeyVault>());

    // No crypto service is needed either way: the blob is the vault's JSON.
    QMWebRecordCodingInfo plain;
    QMWebRecord<QMWebContentKeyVault> record(sampleVault(), QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
    record.clientID = QStringLiteral("cryptoKeys");
    const QMResult<QByteArray> encoded = record.encoded(plain);
    ASSERT_TRUE(encoded.ok());
    const nlohmann::json json = nlohmann::json::parse(encoded->toStdString());
    EXPECT_EQ(json["kind"], "contentKeys");
    EXPECT_EQ(
        QByteArray::fromBase64(QByteArray::fromStdString(json["blob"].get<std::string>())), QByteArray(kVaultJSON));
    const QMResult<QMWebRecord<QMWebContentKeyVault>> decoded
        = QMWebRecord<QMWebContentKeyVault>::decoded(*encoded, plain);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->content, sampleVault());
}

TEST(QMWebContentKeyVaultTest, the_signed_message_is_the_ascii_public_key_then_the_sealed_key)
{
    QMJuniperContentKey key = sampleVault().contentKeys.first();
    EXPECT_EQ(key.signedMessage(), QByteArray("PEM\x00\x01\x02", 6));
    key.publicKey = QStringLiteral("PÉM");
    EXPECT_FALSE(key.signedMessage()) << "no PEM is written outside ASCII";
}

} // namespace
