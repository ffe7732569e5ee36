// Digests: hexadecimal texts and parsing, known vectors, RFC 4231 HMACs, random bytes and file
// digests.
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/KeyStore/QMKeyFileCipher.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Decodes expected values with Qt's parser, so they don't depend on dataWithHexString(), which is
// under test. Qt's version skips characters that are not hex digits and so suits only well-formed
// constants like those used here.
QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(QMDataDigests, hex_string_is_two_lower_case_digits_per_byte)
{
    // The length is given because the first byte is zero and would otherwise end the text at once.
    // The bytes 00 and 0F also show that leading zeros are kept.
    const QByteArray bytes("\x00\xAB\x0F", 3);
    EXPECT_EQ(qm_hexString(bytes), QStringLiteral("00ab0f"));
    EXPECT_EQ(hexString(bytes), QStringLiteral("00ab0f"));
    // An empty input gives an empty text, yet the parser below refuses an empty text, so empty
    // data does not survive a round trip.
    EXPECT_EQ(qm_hexString({}), QString());
}

TEST(QMDataDigests, hex_parser_accepts_either_case_and_prefix_and_refuses_the_rest)
{
    const QByteArray expected("\x00\xAB\x0F", 3);
    // Each refused text has its own reason. "00 1" has an even length, so it is the space that
    // fails and not the count; the last row is two accented letters after UTF-8 decoding, again an
    // even number.
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        { "00AB0f", expected }, { "0x00ab0f", expected }, { "0X00AB0F", expected }, { "00ag", std::nullopt },
        { "0", std::nullopt }, // odd length
        { "", std::nullopt }, { "0x", std::nullopt }, { "00 1", std::nullopt },
        { "\xC3\xA9\xC3\xA9", std::nullopt }, // non-ASCII digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataWithHexString(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(QMDataDigests, digests_match_known_vectors)
{
    struct Case {
        QByteArray input;
        const char* sha1;
        const char* sha256;
        const char* md5;
    } cases[] = {
        { QByteArray(), "da39a3ee5e6b4b0d3255bfef95601890afd80709",
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", "d41d8cd98f00b204e9800998ecf8427e" },
        { QByteArray("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d",
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", "900150983cd24fb0d6963f7d28e17f72" },
    };
    // Text and byte forms are checked against the same constant, so they cannot drift apart, and
    // the functions that compute the same digest under different names have to agree. The empty
    // input is valid and has a digest of its own.
    for (const Case& c : cases) {
        EXPECT_EQ(qm_SHA1(c.input), QString::fromLatin1(c.sha1));
        EXPECT_EQ(qm_SHA256(c.input), QString::fromLatin1(c.sha256));
        EXPECT_EQ(sha1Hash(c.input), fromHex(c.sha1));
        EXPECT_EQ(sha256Hash(c.input), fromHex(c.sha256));
        EXPECT_EQ(sha256(c.input), fromHex(c.sha256));
        EXPECT_EQ(md5Hash(c.input), fromHex(c.md5));
        EXPECT_EQ(calculateMD5(c.input), QString::fromLatin1(c.md5));
    }
}

// RFC 4231, test cases 1 to 4, 6 and 7 (case 5 is a truncated output).
TEST(QMDataDigests, hmac_matches_rfc4231)
{
    // The keys cover both sides of SHA-256's 64-byte block: those of 4, 20 and 25 bytes are
    // padded, while those of 131 bytes are hashed first.
    struct Case {
        QByteArray key;
        QByteArray message;
        const char* mac;
    } cases[] = {
        { QByteArray(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
            "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe" },
        { fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), QByteArray(50, '\xcd'),
            "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b" },
        { QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
        { QByteArray(131, '\xaa'),
            "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
            "hashed before being used by the HMAC algorithm.",
            "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2" },
    };
    // The function takes the message first and the key second, the reverse of the order in the
    // table.
    for (const Case& c : cases)
        EXPECT_EQ(hmac(c.message, c.key), fromHex(c.mac)) << c.mac;
}

TEST(QMDataDigests, random_bytes_have_the_asked_length_and_differ)
{
    // A count of zero is a valid request and gives empty data, not an error.
    for (qsizetype count : { 0, 1, 12, 32, 4096 }) {
        EXPECT_EQ(dataWithRandomBytesOfLength(count).size(), count);
        const QMResult<QByteArray> secure = randomBytesOfLength(count);
        ASSERT_TRUE(secure.ok());
        EXPECT_EQ(secure->size(), count);
    }
    // Compared at 32 bytes, where an equal pair by chance is practically impossible; single bytes
    // would match about once in 256 runs.
    EXPECT_NE(dataWithRandomBytesOfLength(32), dataWithRandomBytesOfLength(32));
    EXPECT_NE(*randomBytesOfLength(32), *randomBytesOfLength(32));
}

TEST(QMDataDigests, file_digest_reads_from_the_position_and_rewinds)
{
    const QString path = QDir(testsupport::makeScratchDirectory(QStringLiteral("digests"))).filePath("file.bin");
    QByteArray content;
    // The values step by 7 modulo 256 and repeat only every 256 bytes, so neighbouring bytes
    // differ and a read from a wrong offset changes the digest.
    for (int i = 0; i < 5000; ++i)
        content.append(char(i * 7));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(1234));
    const QMResult<QString> digest = qm_MD5(file);
    ASSERT_TRUE(digest.ok());
    // Only the 3766 bytes from offset 1234 to the end are covered.
    EXPECT_EQ(*digest, qm_MD5(content.mid(1234)));
    // The file is left at its start and not at the offset where the digest began, so a caller that
    // wants to read on from there has to seek again.
    EXPECT_EQ(file.pos(), 0);
}

TEST(QMKeyFileCipher, round_trips_with_its_key_and_pads_to_blocks)
{
    const QByteArray key = fromHex("000102030405060708090a0b0c0d0e0f");
    struct Case {
        qsizetype plainLength;
        // Padding adds at least one byte, so the cipher length is (n / 16 + 1) * 16: 15 bytes give
        // 16, 16 give 32, and 1000 give 63 * 16 = 1008. Even empty data takes one block.
        qsizetype cipherLength;
    } cases[] = { { 0, 16 }, { 1, 16 }, { 15, 16 }, { 16, 32 }, { 17, 32 }, { 1000, 1008 } };
    for (const Case& c : cases) {
        const QByteArray plain(c.plainLength, 'k');
        const std::optional<QByteArray> cipher = AES128EncryptWithKey(plain, key);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), c.cipherLength);
        EXPECT_EQ(AES128DecryptWithKey(*cipher, key), plain);
    }
}

TEST(QMKeyFileCipher, matches_the_standard_cipher_and_uses_sixteen_key_bytes)
{
    // FIPS-197 AES-128 block: with a zero IV, CBC's first block is plain AES.
    const QByteArray key = fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = fromHex("00112233445566778899aabbccddeeff");
    const std::optional<QByteArray> cipher = AES128EncryptWithKey(plain, key);
    ASSERT_TRUE(cipher);
    // Only the first block is compared, because the 16 plain bytes fill one block and the padding
    // adds a second. The whole-output comparisons below work because the IV is fixed, so equal key
    // and plain text give equal output.
    EXPECT_EQ(cipher->left(16), fromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    // A 32-byte key argument uses its first 16 bytes; a short one is zero-padded.
    EXPECT_EQ(AES128EncryptWithKey(plain, key + QByteArray(16, 'x')), cipher);
    EXPECT_EQ(AES128EncryptWithKey(plain, QByteArray("ab")),
        AES128EncryptWithKey(plain, QByteArray("ab") + QByteArray(14, '\0')));
}

TEST(QMKeyFileCipher, wrong_key_or_damaged_cipher_gives_none)
{
    const QByteArray key(16, 'a');
    const QByteArray plain(16, 'p');
    const QByteArray cipher = *AES128EncryptWithKey(plain, key);
    int refused = 0;
    // Tries 25 wrong keys. The format carries no check of its own beyond the padding, so a wrong
    // key can still yield some bytes; the test therefore demands that they differ from the plain
    // text and not that each try is refused.
    for (char k = 'b'; k <= 'z'; ++k) {
        const std::optional<QByteArray> wrong = AES128DecryptWithKey(cipher, QByteArray(16, k));
        EXPECT_NE(wrong, plain);
        refused += wrong ? 0 : 1;
    }
    // Bad padding shows in all but about 1 of 256 tries.
    EXPECT_GE(refused, 20);
    // 31 bytes are no whole number of blocks, and an empty cipher cannot be genuine since even
    // empty data encrypts to 16 bytes.
    EXPECT_FALSE(AES128DecryptWithKey(cipher.left(31), key));
    EXPECT_FALSE(AES128DecryptWithKey({}, key));
}

} // namespace
