// User key records: lower-cased fingerprints, non-string values, empty bytes, equality and hash,
// and field round trips.
#include "core/sync/WebRecords/Account/QMWebUserKey.h"

#include <gtest/gtest.h>

namespace {

// Checks user key records and the small values inside them for what they accept, what they write
// and when they are equal. The fingerprint holds text, while the signature and the locked private
// key hold raw bytes that travel as base64 strings. sampleUserKey() builds a new key with every
// field set on each call, so a test can change one copy and compare it with another.
// decodeBasalt() returns the result so that failures can be expected, whereas encodeBasalt()
// unwraps it at once and suits only values that must encode.
template <typename T> QMResult<T> decodeBasalt(const QByteArray& json)
{
    return QMJSONDecoder::basaltRecordDecoder().decode<T>(json);
}

template <typename T> QByteArray encodeBasalt(const T& value)
{
    return *QMJSONEncoder::basaltRecordEncoder().encode(value);
}

QMWebUserKey sampleUserKey()
{
    QMWebUserKey key;
    key.publicKey = QStringLiteral("-----BEGIN PUBLIC KEY-----\nMII\n-----END PUBLIC KEY-----\n");
    key.fingerprint = QMWebFingerprint(QStringLiteral("ab12"));
    // The explicit length keeps the final zero byte, which a plain C string would drop.
    key.encryptedPrivateKey = QMWebLockedKey(QByteArray("Q7\x01\x00", 4));
    key.nonce = QStringLiteral("AAECAwQFBgcICQoLDA0ODw==");
    key.signature = QMWebSignature(QByteArray("\xff\x00", 2));
    return key;
}

} // namespace

TEST(QMWebFingerprint, made_or_decoded_from_upper_case_it_holds_lower_case_but_the_setter_keeps_the_text)
{
    EXPECT_EQ(QMWebFingerprint(QStringLiteral("ABCDEF01")).string(), QStringLiteral("abcdef01"));
    const QMResult<QMWebFingerprint> decoded = decodeBasalt<QMWebFingerprint>(R"("ABCDEF01")");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->string(), QStringLiteral("abcdef01"));

    QMWebFingerprint set(QStringLiteral("x"));
    // The setter skips the lower-casing that the constructor and the decoder do. The value then
    // differs from the same fingerprint decoded, so a caller that needs a match has to construct a
    // new one or lower the text first.
    set.setString(QStringLiteral("ABCDEF01"));
    EXPECT_EQ(set.string(), QStringLiteral("ABCDEF01"));
    EXPECT_NE(set, *decoded) << "equality is exact text equality";
    EXPECT_EQ(encodeBasalt(set), QByteArray(R"("ABCDEF01")")) << "encoding writes the held text unchanged";
}

TEST(QMWebFingerprint, a_value_that_is_no_string_fails_to_decode)
{
    EXPECT_FALSE(decodeBasalt<QMWebFingerprint>("12").ok());
    // A bad fingerprint fails the whole key record, not just its own field.
    EXPECT_FALSE(decodeBasalt<QMWebUserKey>(R"({"fingerprint":{"a":1}})").ok());
}

TEST(QMWebKeyLeaves, zero_bytes_encode_as_an_empty_string_and_decode_back)
{
    // No bytes is still a value: it is written as "" and read back as an empty array, neither left
    // out nor refused.
    EXPECT_EQ(encodeBasalt(QMWebSignature(QByteArray())), QByteArray(R"("")"));
    EXPECT_EQ(encodeBasalt(QMWebLockedKey(QByteArray())), QByteArray(R"("")"));
    const QMResult<QMWebSignature> signature = decodeBasalt<QMWebSignature>(R"("")");
    const QMResult<QMWebLockedKey> locked = decodeBasalt<QMWebLockedKey>(R"("")");
    ASSERT_TRUE(signature.ok());
    ASSERT_TRUE(locked.ok());
    EXPECT_TRUE(signature->data().isEmpty());
    EXPECT_TRUE(locked->data.isEmpty());
}

TEST(QMWebKeyLeaves, equality_and_hash_follow_the_bytes)
{
    EXPECT_EQ(QMWebSignature(QByteArray("ab")), QMWebSignature(QByteArray("ab")));
    EXPECT_NE(QMWebSignature(QByteArray("ab")), QMWebSignature(QByteArray("ac")));
    EXPECT_EQ(qHash(QMWebSignature(QByteArray("ab"))), qHash(QByteArray("ab")));
    EXPECT_EQ(qHash(QMWebLockedKey(QByteArray("ab"))), qHash(QByteArray("ab")));
    // The constructor has already lowered "AB", so the hash is that of "ab".
    EXPECT_EQ(qHash(QMWebFingerprint(QStringLiteral("AB"))), qHash(QStringLiteral("ab")));
}

TEST(QMWebUserKey, every_field_round_trips_under_its_key)
{
    const QByteArray json = encodeBasalt(sampleUserKey());
    // Bytes show up here as padded base64: hex 51 37 01 00 becomes UTcBAA== and ff 00 becomes
    // /wA=. The line breaks in the public key are written as the two characters \n.
    EXPECT_EQ(json,
        QByteArray(R"({"publicKey":"-----BEGIN PUBLIC KEY-----\nMII\n-----END PUBLIC KEY-----\n","fingerprint":"ab12",)"
                   R"("encryptedPrivateKey":"UTcBAA==","nonce":"AAECAwQFBgcICQoLDA0ODw==","signature":"/wA="})"));
    const QMResult<QMWebUserKey> decoded = decodeBasalt<QMWebUserKey>(json);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, sampleUserKey());
    EXPECT_EQ(qHash(*decoded), qHash(sampleUserKey()));
}

TEST(QMWebUserKey, an_empty_object_gives_every_field_absent_and_encodes_back_empty)
{
    // A null reads the same as a missing key, and absent fields are left out on writing, so the
    // nulls do not come back.
    for (const char* json : { "{}", R"({"publicKey":null,"nonce":null,"signature":null})" }) {
        const QMResult<QMWebUserKey> decoded = decodeBasalt<QMWebUserKey>(json);
        ASSERT_TRUE(decoded.ok()) << json;
        EXPECT_EQ(*decoded, QMWebUserKey {});
        EXPECT_EQ(encodeBasalt(*decoded), QByteArray("{}"));
    }
}

TEST(QMWebUserKey, a_mistyped_or_badly_encoded_field_fails_the_record)
{
    // Base64 is read strictly. "not base64!" has characters outside the alphabet, and "AAE" lacks
    // the = that three characters need; both fail and neither is decoded in part.
    for (const char* json : { R"({"publicKey":1})", R"({"nonce":true})", R"({"encryptedPrivateKey":"not base64!"})",
             R"({"signature":"AAE"})", R"({"signature":[]})", "[]" }) {
        EXPECT_FALSE(decodeBasalt<QMWebUserKey>(json).ok()) << json;
    }
}

TEST(QMWebUserKey, keys_differing_in_any_one_field_are_unequal)
{
    const std::function<void(QMWebUserKey&)> changes[] = {
        [](QMWebUserKey& k) { k.nonce = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA=="); },
        [](QMWebUserKey& k) { k.publicKey.reset(); },
        [](QMWebUserKey& k) { k.fingerprint = QMWebFingerprint(QStringLiteral("cd")); },
        [](QMWebUserKey& k) { k.encryptedPrivateKey = QMWebLockedKey(QByteArray("x")); },
        [](QMWebUserKey& k) { k.signature.reset(); },
    };
    // Each change starts from a new sample, so exactly one field differs. A field forgotten in the
    // comparison or in the hash would show up as a match here.
    for (const auto& change : changes) {
        QMWebUserKey changed = sampleUserKey();
        change(changed);
        EXPECT_NE(changed, sampleUserKey());
        EXPECT_NE(qHash(changed), qHash(sampleUserKey()));
    }
}

TEST(QMWebUserKeyResponse, accepted_is_required_and_the_fingerprint_optional)
{
    const QMResult<QMWebUserKeyResponse> onlyAccepted = decodeBasalt<QMWebUserKeyResponse>(R"({"accepted":true})");
    ASSERT_TRUE(onlyAccepted.ok());
    EXPECT_TRUE(onlyAccepted->accepted);
    EXPECT_FALSE(onlyAccepted->fingerprint.has_value());
    EXPECT_EQ(encodeBasalt(*onlyAccepted), QByteArray(R"({"accepted":true})"));

    const QMResult<QMWebUserKeyResponse> full
        = decodeBasalt<QMWebUserKeyResponse>(R"({"accepted":false,"fingerprint":"AB"})");
    ASSERT_TRUE(full.ok());
    // The decoder lowers "AB", so it equals the value built from "ab".
    EXPECT_EQ(*full, (QMWebUserKeyResponse { false, QMWebFingerprint(QStringLiteral("ab")) }));

    // A missing or null accepted is an error and is not read as false, and the text "true" is not
    // converted.
    for (const char* json : { R"({"fingerprint":"ab"})", R"({"accepted":null})", R"({"accepted":"true"})" })
        EXPECT_FALSE(decodeBasalt<QMWebUserKeyResponse>(json).ok()) << json;
}
