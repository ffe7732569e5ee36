// Blob sealing: opening with the key pair, unsigned public-key blobs, tampered sections, stripped
// signatures and foreign keys.
#include "core/sync/Encryption/Blobs/QMSyncBlobSealing.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Encryption/tests/QMBlobTestSupport.h"
#include "core/sync/Encryption/tests/QMTestKeyPairs.h"

#include <gtest/gtest.h>

using encryption_test::code;
using encryption_test::errorCode;
using encryption_test::testKeyPair;
using encryption_test::withDigest;

namespace {

// Seals payloads with QMSealDataToKeyPair, changes or cuts the resulting bytes, and checks what
// QMOpenDataSealedToKeyPair makes of them. The offsets used throughout follow one layout for a
// 2048-bit pair: magic and format up to 4, fingerprint up to 36, signature length up to 38,
// signature up to 294, locked key up to 550, then IV, cipher data, tag and a 16-byte digest. An
// unsigned blob has length zero and no signature, so its locked key starts at 38. Edited blobs go
// through withDigest before opening.
TEST(QMSyncBlobSealing, sealed_data_opens_with_its_key_pair)
{
    const RSACryptor& pair = testKeyPair(0);
    for (bool compress : { false, true }) {
        // Size 0 matters because an empty payload must still give a complete, signed blob that
        // opens to empty bytes, not an error.
        for (qsizetype size : { 0, 1, 5000 }) {
            const QByteArray payload(size, 'e');
            const QMResult<QByteArray> blob = QMSealDataToKeyPair(payload, pair, compress);
            ASSERT_TRUE(blob.ok());
            EXPECT_EQ(Q7BinaryVersion(*blob), compress ? 2u : 1u);
            const auto info = QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(*blob);
            ASSERT_TRUE(info && info->signature);
            EXPECT_EQ(info->fingerprint, pair.keyFingerprint());
            // The header stores the fingerprint as 32 raw bytes, while keyFingerprint() gives hex
            // text, hence the fromHex before comparing.
            EXPECT_EQ(blob->mid(4, 32), QByteArray::fromHex(pair.keyFingerprint().toLatin1()));
            const QMResult<QByteArray> opened = QMOpenDataSealedToKeyPair(*blob, pair);
            ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
            EXPECT_EQ(*opened, payload);
        }
    }
}

TEST(QMSyncBlobSealing, public_key_seals_unsigned_blobs_that_still_open)
{
    const RSACryptor& pair = testKeyPair(1);
    // A cryptor built from the public PEM has no private half, so it can lock the blob key but
    // cannot sign it.
    const RSACryptor publicKey = *RSACryptor::initWithPublicKeyString(pair.publicKeyPEMData());
    const QMResult<QByteArray> blob = QMSealDataToKeyPair("from the server", publicKey, false);
    ASSERT_TRUE(blob.ok());
    EXPECT_EQ(blob->mid(36, 2), QByteArray("\0\0", 2));
    // valueOr turns a failed opening into empty bytes, which cannot equal the non-empty text, so a
    // refusal fails here too.
    EXPECT_EQ(QMOpenDataSealedToKeyPair(*blob, pair).valueOr({}), QByteArray("from the server"));
}

// Sealed blobs with the MD5 trailer recomputed after each change, so only the
// checks of sealing and the tag stand in the way.
TEST(QMSyncBlobSealing, tampered_key_sections_are_refused)
{
    const RSACryptor& pair = testKeyPair(0);
    const QByteArray blob = *QMSealDataToKeyPair(QByteArray(3000, 'p'), pair, false);
    const qsizetype n = blob.size();
    struct Case {
        const char* region;
        qsizetype offset;
        int expected;
    } cases[] = {
        { "magic", 0, code(QMSyncBlobError::notEncrypted) },
        { "format", 3, code(QMSyncBlobError::missingLockedKey) },
        { "fingerprint", 10, code(QMSyncBlobError::fingerprintMismatch) },
        { "signature length", 37, code(QMSyncBlobError::signatureMismatch) },
        { "signature", 200, code(QMSyncBlobError::signatureMismatch) },
        { "locked key", 400, code(QMSyncBlobError::signatureMismatch) },
        { "iv", 555, code(QMSyncBlobError::authenticationFailed) },
        { "cipher data", 2000, code(QMSyncBlobError::authenticationFailed) },
        { "tag", n - 25, code(QMSyncBlobError::authenticationFailed) },
    };
    for (const Case& c : cases) {
        QByteArray changed = blob;
        // One flipped bit is enough. At offset 3 the uncompressed format 1 becomes 0, a format
        // without an embedded key, hence missingLockedKey. Flips in the signature or the locked
        // key end in signatureMismatch, since the signature covers the locked key; later flips
        // reach the tag check.
        changed[c.offset] = char(changed[c.offset] ^ 0x01);
        EXPECT_EQ(errorCode(QMOpenDataSealedToKeyPair(withDigest(changed), pair)), c.expected) << c.region;
    }
}

TEST(QMSyncBlobSealing, stripping_the_signature_of_a_swapped_key_still_needs_the_right_locked_key)
{
    const RSACryptor& pair = testKeyPair(0);
    const QByteArray blob = *QMSealDataToKeyPair("payload", pair, false);
    // An unsigned copy (as the server writes them) opens ...
    const QByteArray unsignedBlob = withDigest(blob.left(36) + QByteArray(2, '\0') + blob.mid(294));
    // Without the signature section, bytes 38 to 293 are gone and the unchanged locked key still
    // yields the right blob key.
    EXPECT_EQ(QMOpenDataSealedToKeyPair(unsignedBlob, pair).valueOr({}), QByteArray("payload"));
    // ... but a locked key made for another blob key fails to open the data.
    const QByteArray foreignLock = *pair.encryptData(QByteArray(32, 'f'));
    // The tail starts at 550 because the blob's own locked key, 294 to 549, is dropped. The
    // foreign lock opens with this pair and yields 32 bytes of 'f', so the failure comes from the
    // tag, not from RSA.
    const QByteArray swapped = withDigest(blob.left(36) + QByteArray(2, '\0') + foreignLock + blob.mid(550));
    EXPECT_EQ(errorCode(QMOpenDataSealedToKeyPair(swapped, pair)), code(QMSyncBlobError::authenticationFailed));
}

TEST(QMSyncBlobSealing, other_key_pairs_and_plain_data_are_refused)
{
    // Sealed for pair 0, so opening with pair 1 stops at the fingerprint in the header.
    const QByteArray blob = *QMSealDataToKeyPair("payload", testKeyPair(0), true);
    EXPECT_EQ(errorCode(QMOpenDataSealedToKeyPair(blob, testKeyPair(1))), code(QMSyncBlobError::fingerprintMismatch));
    const auto cryptor = QMSyncSymmetricCryptor::initWithKeyData(QByteArray(32, 'k'));
    struct Case {
        QByteArray bytes;
        int expected;
    } cases[] = {
        { QByteArray("{\"json\":true}"), code(QMSyncBlobError::notEncrypted) },
        { QByteArray(), code(QMSyncBlobError::notEncrypted) },
        { *cryptor->encryptData("format 0"), code(QMSyncBlobError::missingLockedKey) },
        { blob.left(300), code(QMSyncBlobError::malformedHeader) },
    };
    // The cut at 300 leaves 6 of the 256 locked-key bytes, which is reported as a malformed
    // header.
    for (const Case& c : cases)
        EXPECT_EQ(errorCode(QMOpenDataSealedToKeyPair(c.bytes, testKeyPair(0))), c.expected);
}

} // namespace
