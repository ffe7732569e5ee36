// Sealing a log for the service's key: round trip, wrong key, tampering,
// malformed keys.

#include "QMCore/EncryptedLogs/LogFileSealing.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

struct KeyPair {
    QByteArray publicKey;
    QByteArray privateKey;
};

KeyPair makeKeyPair()
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    EVP_PKEY* key = nullptr;
    EXPECT_EQ(EVP_PKEY_keygen_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_keygen(ctx, &key), 1);
    KeyPair pair {QByteArray(32, '\0'), QByteArray(32, '\0')};
    size_t length = 32;
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(pair.publicKey.data()), &length);
    length = 32;
    EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char*>(pair.privateKey.data()), &length);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(ctx);
    return pair;
}

} // namespace

TEST(LogFileSealing, only_the_recipient_opens_what_was_sealed)
{
    const KeyPair recipient = makeKeyPair();
    const KeyPair stranger = makeKeyPair();
    for (const QByteArray& plaintext : {QByteArray(), QByteArray("PK\x03\x04 log"), QByteArray(100000, 'z')}) {
        QMResult<QByteArray> sealed = sealLogData(plaintext, recipient.publicKey);
        ASSERT_TRUE(sealed.ok());
        EXPECT_EQ(sealed->size(), plaintext.size() + 32 + 12 + 16);
        if (!plaintext.isEmpty()) {
            EXPECT_FALSE(sealed->contains(plaintext));
        }
        QMResult<QByteArray> opened = openSealedLogData(*sealed, recipient.privateKey);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(*opened, plaintext);
        // Another key and a changed byte both fail the tag check.
        QByteArray tampered = *sealed;
        tampered[tampered.size() - 1] = char(tampered.at(tampered.size() - 1) ^ 1);
        for (const QMResult<QByteArray>& refused :
             {openSealedLogData(*sealed, stranger.privateKey), openSealedLogData(tampered, recipient.privateKey)}) {
            ASSERT_FALSE(refused.ok());
            EXPECT_TRUE(refused.error().is(LogFileSealingErrorDomain, LogFileSealingMalformedData))
                << refused.error().description().toStdString();
        }
    }
    // Two seals of the same text differ (fresh ephemeral key and nonce).
    EXPECT_NE(*sealLogData("same", recipient.publicKey), *sealLogData("same", recipient.publicKey));
}

TEST(LogFileSealing, rejects_keys_and_data_of_the_wrong_shape)
{
    struct Case {
        const char* label;
        QByteArray key;
    };
    const Case cases[] = {{"empty", {}}, {"31 bytes", QByteArray(31, 'k')}, {"33 bytes", QByteArray(33, 'k')}};
    const KeyPair pair = makeKeyPair();
    const QMResult<QByteArray> sealedForPair = sealLogData("x", pair.publicKey);
    ASSERT_TRUE(sealedForPair.ok());
    for (const Case& c : cases) {
        QMResult<QByteArray> sealed = sealLogData("x", c.key);
        ASSERT_FALSE(sealed.ok()) << c.label;
        EXPECT_TRUE(sealed.error().is(LogFileSealingErrorDomain, LogFileSealingInvalidKey)) << c.label;
        QMResult<QByteArray> opened = openSealedLogData(*sealedForPair, c.key);
        ASSERT_FALSE(opened.ok()) << c.label;
        EXPECT_TRUE(opened.error().is(LogFileSealingErrorDomain, LogFileSealingInvalidKey)) << c.label;
    }
    // Shorter than key, nonce and tag together.
    QMResult<QByteArray> opened = openSealedLogData(QByteArray(20, 'x'), pair.privateKey);
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(opened.error().is(LogFileSealingErrorDomain, LogFileSealingMalformedData));
}
