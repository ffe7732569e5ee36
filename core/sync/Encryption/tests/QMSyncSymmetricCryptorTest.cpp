// The blob cryptor: byte-exact formats 0 and 1, independent vectors, format 2 compression and
// inflation ceilings.
#include "core/sync/Encryption/Blobs/QMSyncSymmetricCryptor.h"
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/QMGzip.h"

#include "core/sync/Encryption/tests/QMBlobTestSupport.h"
#include "core/model/Store/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <QtEndian>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using encryption_test::code;
using encryption_test::errorCode;
using encryption_test::withDigest;
using encryption_test::withZeroDigest;

namespace {

// Key and IV are fixed so that encryption is repeatable and whole blobs can be compared. The
// literal hex blobs and digests in blobs_match_independently_computed_vectors hold only for these
// exact bytes, so changing either constant makes them stale.
const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kIV = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaab");
// 64 hex digits here, but a blob stores them as 32 raw bytes; the offsets used in the tests count
// the raw form.
const QString kFingerprint = QStringLiteral("f00dfeedf00dfeedf00dfeedf00dfeedf00dfeedf00dfeedf00dfeedf00dfeed");

// Repeatable filler bytes: seed 7 gives 7, 38, 69 and so on. The step 31 is odd, so the sequence
// runs through all 256 byte values before it repeats, and different seeds give different data for
// the same length.
QByteArray pattern(qsizetype length, int seed)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char((i * 31 + seed) & 0xff);
    return bytes;
}

// Builds a key section with a 256-byte locked key. A length of 0 leaves the signature unset rather
// than empty, which matters where an extracted info is compared with the one that went in.
QMSyncLockedKeyInfo keyInfo(qsizetype signatureLength)
{
    QMSyncLockedKeyInfo info;
    info.fingerprint = kFingerprint;
    info.lockedKey = pattern(256, 7);
    if (signatureLength > 0)
        info.signature = pattern(signatureLength, 3);
    return info;
}

// Passes the fixed IV explicitly, so two calls with equal arguments lead to identical blobs. The
// caller must pair format and info correctly: formats 1 and 2 need a key section, while format 0
// is refused if it has one.
QMSyncSymmetricEncryptionParameters parameters(int format, std::optional<QMSyncLockedKeyInfo> info)
{
    return QMSyncSymmetricEncryptionParameters::parametersWithCryptoSchema(1, format, std::move(info), kIV);
}

// One instance for all tests, built on first use. Initialization of a function-local static is
// thread-safe in C++, so the threaded test may be the first caller. The dereference relies on kKey
// having 32 bytes, since initWithKeyData gives nothing for other lengths.
const QMSyncSymmetricCryptor& cryptor()
{
    static const QMSyncSymmetricCryptor instance = *QMSyncSymmetricCryptor::initWithKeyData(kKey);
    return instance;
}

QByteArray md5Of(const QByteArray& bytes)
{
    unsigned char out[16];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &length, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(out), int(length));
}

// The blob laid out by hand from the format description, encrypted with the
// library directly: what the cryptor must produce byte for byte.
QByteArray expectedBlob(int format, const std::optional<QMSyncLockedKeyInfo>& info, const QByteArray& payload)
{
    // The fixed header takes bytes 0 to 3: two magic bytes, the schema, then the format.
    QByteArray blob("Q7");
    blob.append(char(1));
    blob.append(char(format));
    if (info) {
        // The fingerprint goes in as raw bytes, so its 64 hex digits fill offsets 4 to 35.
        blob += QByteArray::fromHex(info->fingerprint.toLatin1());
        // The two length bytes at 36 and 37 are written even without a signature, as 00 00. High
        // byte first, 256 becomes 01 00.
        const qsizetype c = info->signature ? info->signature->size() : 0;
        blob.append(char(c >> 8));
        blob.append(char(c & 0xff));
        if (info->signature)
            blob += *info->signature;
        // The locked key carries no length of its own. A reader finds it at 38 plus the signature
        // length and must take it to be 256 bytes.
        blob += info->lockedKey;
    }
    // The IV offset depends on what came before: 4 without a key section, 294 with an unsigned one
    // (4 + 32 + 2 + 256), 550 with a 256-byte signature.
    blob += kIV;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // GCM adds no padding, so the cipher text is exactly as long as the payload.
    QByteArray cipher(payload.size(), '\0');
    unsigned char tag[16];
    int written = 0;
    int finished = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(kKey.constData());
    const auto* iv = reinterpret_cast<const unsigned char*>(kIV.constData());
    EXPECT_EQ(EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key, iv), 1); // 12-byte IV is the default
    // Only the payload is fed in and no additional authenticated data, so the tag does not cover
    // the header or key section. Several tampering tests below depend on that.
    EXPECT_EQ(EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(cipher.data()), &written,
                  reinterpret_cast<const unsigned char*>(payload.constData()), int(payload.size())),
        1);
    EXPECT_EQ(EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(cipher.data()) + written, &finished), 1);
    // The tag can be fetched only after EVP_EncryptFinal_ex has finished the encryption.
    EXPECT_EQ(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, tag), 1);
    EVP_CIPHER_CTX_free(context);
    blob += cipher;
    blob.append(reinterpret_cast<const char*>(tag), 16);
    // The trailer is the MD5 of everything before it, tag included, so it has to be computed last.
    blob += md5Of(blob);
    return blob;
}

// Covers the empty payload, both sides of 1024, and 3145745 bytes, which is not a multiple of the
// 16-byte AES block.
const qsizetype kPayloadSizes[] = { 0, 1, 1023, 1024, 1025, 2048, 3 * 1024 * 1024 + 17 };

TEST(QMSyncSymmetricCryptor, format_0_is_byte_exact)
{
    for (qsizetype size : kPayloadSizes) {
        const QByteArray payload = pattern(size, 1);
        const std::optional<QByteArray> blob = cryptor().encryptData(payload, parameters(0, std::nullopt));
        ASSERT_TRUE(blob) << size;
        // The 48 bytes of overhead are 4 header, 12 IV, 16 tag and 16 MD5.
        EXPECT_EQ(blob->size(), 48 + size);
        // Comparing inside EXPECT_TRUE makes a mismatch print only the size, not two arrays of up
        // to 3 MB.
        EXPECT_TRUE(*blob == expectedBlob(0, std::nullopt, payload)) << size;
        EXPECT_EQ(cryptor().decryptData(*blob), payload) << size;
    }
}

TEST(QMSyncSymmetricCryptor, format_1_is_byte_exact_with_and_without_signature)
{
    // Lengths 1 and 256 are each other's byte-swapped form (00 01 and 01 00), so a length field
    // written in the wrong byte order cannot pass.
    for (qsizetype signatureLength : { 0, 1, 256 }) {
        for (qsizetype size : kPayloadSizes) {
            const QByteArray payload = pattern(size, 2);
            const QMSyncLockedKeyInfo info = keyInfo(signatureLength);
            const std::optional<QByteArray> blob = cryptor().encryptData(payload, parameters(1, info));
            ASSERT_TRUE(blob);
            // 290 is the key section without its signature: 32 fingerprint, 2 length, 256 locked
            // key. With a 256-byte signature and 1023 bytes of payload the blob has 1617 bytes.
            EXPECT_EQ(blob->size(), 48 + 290 + signatureLength + size);
            EXPECT_TRUE(*blob == expectedBlob(1, info, payload)) << signatureLength << " " << size;
            EXPECT_EQ(cryptor().decryptData(*blob), payload);
            EXPECT_EQ(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(*blob), info);
        }
    }
}

// Blobs computed by another AES-GCM implementation from the layout alone
// (key 00..1f, IV a0..ab, the payload and key section patterns above): the
// whole blob for two short ones, its SHA-256 for the longer ones.
TEST(QMSyncSymmetricCryptor, blobs_match_independently_computed_vectors)
{
    EXPECT_EQ(cryptor().encryptData(QByteArray(), parameters(0, std::nullopt))->toHex(),
        QByteArray("51370100a0a1a2a3a4a5a6a7a8a9aaab5c699625af4b93a0f8220a2a6119c5d08d622adcdc39d9b661bc067977cc97fa"));
    EXPECT_EQ(cryptor().encryptData(QByteArray("Quillmark"), parameters(0, std::nullopt))->toHex(),
        QByteArray(
            "51370100a0a1a2a3a4a5a6a7a8a9aaabb76d154129a663cd0910871a1b61556bf8fd34a36a99b7ba67030946d808246087b3b47"
            "bd7edf3bbf1"));
    // Each digest depends on the payload seed 11 used in the loop, the seeds inside keyInfo(), and
    // kKey and kIV. None of these can change without recomputing the table by independent means;
    // taking new values from the cryptor itself would make the test prove nothing.
    struct Case {
        int format;
        qsizetype signatureLength;
        qsizetype size;
        const char* sha256;
    } cases[] = {
        { 0, 0, 0, "a2ba4150ecb401aeb8532b55dbe1b17c49e0df8228420e2b3cdb570c0de58e7e" },
        { 0, 0, 1023, "8c275d878c2d4bfbc3755e610837a7437aa23d99ca2a4af581f7d3b472ac1348" },
        { 0, 0, 1024, "ce72d0a1842c30f17448102d3d50d3c9151e1e9fb25c4a2dfe8051752325b7eb" },
        { 0, 0, 1025, "e6e36e39975cb10865f20ee87bbf8aea9cdf9ed0b35b5f7a0f8940157788f883" },
        { 0, 0, 3 * 1024 * 1024 + 17, "67a5bcfda952898606c1ec390032fad2f98313f9d2a62edba01387f487c7dfcb" },
        { 1, 0, 0, "4600f32c17d9223655e401ae9a3083deb7d5b78cbb3d304639684f0ac790053d" },
        { 1, 0, 1023, "ab14336c952cf6325fa01566e2715f5ed3ee4a28ae891ab74c6bbdb3e8c4c300" },
        { 1, 0, 1024, "0e2f681784dc38b951d1e85073ff22650b15febbdbc461cd3c58d6dd3f04796a" },
        { 1, 0, 1025, "756f2ead4422f1f3277faf727f13211df937dcd942799a8d90116a94ddea548a" },
        { 1, 0, 3 * 1024 * 1024 + 17, "5e91395719b941fd97f5d3435a8d495951c20820f93e7d52b0ddbe63c89a33bd" },
        { 1, 256, 0, "79048198640ce6c1dc9b0519d2967d014c6359ae1dfaba79571c85ada8b2e0ff" },
        { 1, 256, 1023, "dc2b66aa21753f807f052173ad61a7c7cb8e65783f58c40395869c85445773f5" },
        { 1, 256, 1024, "441bc773a719d4415e8ab461e95e22b4d94bfc8470658d5923cfe4259ef75a33" },
        { 1, 256, 1025, "07298328ea1a1ff21c44f2224cf1978070d5b0f9e3f338530c285ad9552ec825" },
        { 1, 256, 3 * 1024 * 1024 + 17, "bb152c20225e1814c52836ee54df3c3ea20341012c017c40c8b435db5f839633" },
    };
    for (const Case& c : cases) {
        const auto params
            = parameters(c.format, c.format == 0 ? std::nullopt : std::optional(keyInfo(c.signatureLength)));
        const std::optional<QByteArray> blob = cryptor().encryptData(pattern(c.size, 11), params);
        ASSERT_TRUE(blob);
        EXPECT_EQ(qm_SHA256(*blob), QLatin1String(c.sha256)) << c.format << " " << c.signatureLength << " " << c.size;
    }
}

TEST(QMSyncSymmetricCryptor, format_2_round_trips_and_compresses)
{
    for (qsizetype size : kPayloadSizes) {
        const QByteArray payload = QByteArray(size, 'z');
        // This overload picks its own IV, and true as last argument selects compression and with
        // it format 2. The blobs therefore differ on every run, and only size, version and round
        // trip can be checked.
        const std::optional<QByteArray> blob = cryptor().encryptData(payload, keyInfo(256), true);
        ASSERT_TRUE(blob);
        EXPECT_EQ(Q7BinaryVersion(*blob), 2u);
        if (size == 0) { // no gzip stream for nothing
            EXPECT_EQ(blob->size(), 48 + 290 + 256);
        }
        // Of the sizes in the list only 3145745 gets here. Smaller ones could not meet the bound,
        // because the 594 bytes of overhead alone exceed a tenth of 2048.
        if (size > 2048) {
            EXPECT_LT(blob->size(), size / 10);
        }
        EXPECT_EQ(cryptor().decryptData(*blob), payload) << size;
    }
    const QByteArray varied = pattern(100000, 9);
    EXPECT_EQ(cryptor().decryptData(*cryptor().encryptData(varied, keyInfo(0), true)), varied);
}

// The limit counts inflated bytes, not the size of the blob: here a blob of under 10338 bytes (338
// of them overhead) expands to 4194304. An expected 0 stands for success, so the limit is
// inclusive: 4194304 opens and 4194303 fails.
TEST(QMSyncSymmetricCryptor, inflating_past_the_limit_fails_cleanly)
{
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    const QByteArray blob = *cryptor().encryptData(zeros, keyInfo(0), true);
    ASSERT_LT(blob.size(), 10000 + 338);
    EXPECT_EQ(QMSyncSymmetricCryptor::maximumDecompressedLength, qsizetype(1) << 30);
    struct Case {
        qsizetype limit;
        int expected;
    } cases[] = { { zeros.size(), 0 }, { zeros.size() - 1, code(QMSyncBlobError::decompressedTooLarge) },
        { 1024, code(QMSyncBlobError::decompressedTooLarge) } };
    for (const Case& c : cases)
        EXPECT_EQ(errorCode(cryptor().open(blob, c.limit)), c.expected) << c.limit;
}

// Each purpose inflates up to its own ceiling and not a byte further; a
// purpose that names none gets the ceiling of record contents.
TEST(QMSyncSymmetricCryptor, each_purpose_inflates_to_its_own_ceiling)
{
    constexpr qsizetype MiB = 1024 * 1024;
    const struct {
        const char* name;
        QMSyncBlobPurpose purpose;
        qsizetype limit;
    } cases[] = {
        { "key", QMSyncBlobPurpose::key, 64 * 1024 },
        { "comment", QMSyncBlobPurpose::comment, MiB },
        { "record content", QMSyncBlobPurpose::recordContent, 16 * MiB },
        { "entry", QMSyncBlobPurpose::entry, 64 * MiB },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMSyncBlobInflateLimit(c.purpose), c.limit) << c.name;
        // Runs of spaces compress well, so even the 64 MiB case gives a small blob. The two plain
        // texts differ by a single byte, which pins the ceiling exactly.
        const QByteArray atLimit = *cryptor().encryptData(QByteArray(c.limit, ' '), keyInfo(0), true);
        const QByteArray past = *cryptor().encryptData(QByteArray(c.limit + 1, ' '), keyInfo(0), true);
        EXPECT_EQ(errorCode(cryptor().open(atLimit, c.purpose)), 0) << c.name;
        EXPECT_EQ(errorCode(cryptor().open(past, c.purpose)), code(QMSyncBlobError::decompressedTooLarge)) << c.name;
        EXPECT_EQ(errorCode(cryptor().openRequiringBlob(past, c.purpose)), code(QMSyncBlobError::decompressedTooLarge))
            << c.name;
        // Media take what no other purpose does.
        EXPECT_EQ(errorCode(cryptor().open(past, QMSyncBlobPurpose::media)), 0) << c.name;
    }
    // The media ceiling is 1 GiB, so it is compared as a number instead of being filled; the loop
    // only shows that 64 MiB + 1 byte still opens as media.
    EXPECT_EQ(QMSyncBlobInflateLimit(QMSyncBlobPurpose::media), QMSyncSymmetricCryptor::maximumDecompressedLength);

    // The calls that take no purpose must apply the 16 MiB ceiling, and decryptData must obey it
    // too, answering with an empty optional instead of an error code.
    const QByteArray pastRecords = *cryptor().encryptData(QByteArray(16 * MiB + 1, ' '), keyInfo(0), true);
    EXPECT_EQ(errorCode(cryptor().open(pastRecords)), code(QMSyncBlobError::decompressedTooLarge));
    EXPECT_EQ(errorCode(cryptor().openRequiringBlob(pastRecords)), code(QMSyncBlobError::decompressedTooLarge));
    EXPECT_FALSE(cryptor().decryptData(pastRecords));
}

// One cryptor, many threads: each call keeps its own cipher and digest.
TEST(QMSyncSymmetricCryptor, one_cryptor_serves_threads_at_once)
{
    std::vector<std::thread> threads;
    std::atomic<int> good { 0 };
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The counter
        // is captured by reference, which holds because every thread is joined before it goes out
        // of scope.
        threads.emplace_back([t, &good] {
            for (int i = 0; i < 50; ++i) {
                // Payload lengths never coincide between threads (1000 to 1049, 1100 to 1149 and
                // so on), and signature length and compression vary as well, so state leaking from
                // one call into another would show as a failed round trip.
                const QByteArray payload = pattern(1000 + t * 100 + i, t);
                const std::optional<QByteArray> blob = cryptor().encryptData(payload, keyInfo(t), t % 2 == 0);
                if (blob && cryptor().decryptData(*blob) == payload)
                    ++good;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads with 50 round trips each. The count may be read only after the joins, or
    // unfinished work would be missed.
    EXPECT_EQ(good.load(), 200);
}

TEST(QMSyncSymmetricCryptor, fresh_iv_per_call_but_same_parameters_give_same_bytes)
{
    const QByteArray payload("the same words");
    const std::optional<QByteArray> first = cryptor().encryptData(payload, keyInfo(256), false);
    const std::optional<QByteArray> second = cryptor().encryptData(payload, keyInfo(256), false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The extracted parameters include the IV of the first blob, which is what lets the next call
    // reproduce that blob byte for byte.
    const auto params = QMSyncSymmetricCryptor::extractEncryptionParametersFromData(*first);
    ASSERT_TRUE(params);
    EXPECT_EQ(cryptor().encryptData(payload, *params), first);
    // This is the MD5 of the complete blob including its own trailer, not the 16 trailer bytes.
    // With the parameters of an existing blob it tells whether a payload would give the same blob
    // again, as the following check with other words shows.
    EXPECT_EQ(cryptor().MD5DataAfterEncryptingData(payload, *params), md5Of(*first));
    EXPECT_NE(cryptor().MD5DataAfterEncryptingData(QByteArray("other words"), *params), md5Of(*first));
    EXPECT_EQ(cryptor().encryptData(payload)->size(), 48 + payload.size());
}

TEST(QMSyncSymmetricCryptor, parameters_from_the_562_byte_prefix_equal_those_of_the_whole_blob)
{
    struct Case {
        int format;
        qsizetype signatureLength;
        qsizetype ivOffset;
    } cases[] = { { 0, 0, 4 }, { 1, 0, 294 }, { 1, 256, 550 }, { 2, 256, 550 }, { 3, 0, 4 } };
    // 562 is the end of the IV in the longest layout used here: 4 header, 32 fingerprint, 2
    // length, 256 signature, 256 locked key, 12 IV.
    EXPECT_EQ(QMSyncSymmetricCryptor::maximumBytesRequiredForExtractingEncryptionParameters, 562);
    // For formats 1 and 2 the last check cuts one byte before the end of the IV, for example at
    // 561. For formats 0 and 3 it cuts at 47 instead of 15: the IV is whole there, yet the data is
    // refused, being shorter than the smallest possible blob of 48 bytes.
    for (const Case& c : cases) {
        const bool embeds = c.format == 1 || c.format == 2;
        const auto params = parameters(c.format, embeds ? std::optional(keyInfo(c.signatureLength)) : std::nullopt);
        const QByteArray blob = *cryptor().encryptData(pattern(5000, 4), params);
        EXPECT_EQ(blob.mid(c.ivOffset, 12), kIV);
        const auto whole = QMSyncSymmetricCryptor::extractEncryptionParametersFromData(blob);
        const auto prefix = QMSyncSymmetricCryptor::extractEncryptionParametersFromData(blob.left(562));
        ASSERT_TRUE(whole && prefix) << c.format;
        EXPECT_EQ(*whole, params);
        EXPECT_EQ(*prefix, params);
        // One byte short of the IV gives nothing.
        EXPECT_FALSE(QMSyncSymmetricCryptor::extractEncryptionParametersFromData(
            blob.left(qMax<qsizetype>(c.ivOffset + 11, 47))));
    }
}

// An unknown format means no key section and no compression, hence 748 bytes for a payload of 700.
// Format 255 also checks that the format byte is handled as unsigned.
TEST(QMSyncSymmetricCryptor, format_3_and_above_read_like_format_0)
{
    for (int format : { 3, 4, 255 }) {
        const QByteArray payload = pattern(700, format);
        const std::optional<QByteArray> blob = cryptor().encryptData(payload, parameters(format, std::nullopt));
        ASSERT_TRUE(blob);
        EXPECT_EQ(blob->size(), 48 + 700);
        EXPECT_FALSE(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(*blob));
        EXPECT_EQ(cryptor().decryptData(*blob), payload);
    }
}

TEST(QMSyncSymmetricCryptor, inconsistent_parameters_are_refused)
{
    QMSyncLockedKeyInfo shortKey = keyInfo(0);
    // 255 bytes instead of 256. The format stores no length for the locked key, so a short one
    // would shift the IV and everything after it for a reader.
    shortKey.lockedKey.chop(1);
    QMSyncLockedKeyInfo badFingerprint = keyInfo(0);
    badFingerprint.fingerprint = QStringLiteral("xyz");
    const QMSyncSymmetricEncryptionParameters cases[] = {
        parameters(1, std::nullopt),
        parameters(2, std::nullopt),
        parameters(0, keyInfo(0)),
        parameters(1, shortKey),
        parameters(1, badFingerprint),
        QMSyncSymmetricEncryptionParameters::parametersWithCryptoSchema(1, 0, std::nullopt, kIV.left(11)),
    };
    for (const auto& params : cases) {
        // seal() reports a typed error, where encryptData() gives an empty optional and writes to
        // the log; the last part of the test covers that second form.
        const QMResult<QByteArray> blob = cryptor().seal("payload", params);
        EXPECT_EQ(errorCode(blob), code(QMSyncBlobError::invalidParameters));
    }
    // A wrong IV length fails where the cipher starts, with both lines.
    storeside::LogCapture log;
    // Index 5 is the entry with the 11-byte IV, so new cases belong after it or this index has to
    // move. The capture begins after the loop, which keeps the count of two lines to this one
    // call.
    EXPECT_FALSE(cryptor().encryptData("payload", cases[5]));
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("Unable to initialize AES context. (Key length: 32, IV length: 11)"));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("OpenSSL error encrypting symmetric data (7 bytes): ")));
}

// 16 bytes would be a valid AES-128 key and 64 could be cut down, but both are refused: only 32
// will do. The count is taken after the valid key was tried, so 5 also shows that success logs no
// such line.
TEST(QMSyncSymmetricCryptor, key_must_be_32_bytes)
{
    storeside::LogCapture log;
    for (qsizetype length : { 0, 16, 31, 33, 64 })
        EXPECT_FALSE(QMSyncSymmetricCryptor::initWithKeyData(QByteArray(length, 'k'))) << length;
    EXPECT_TRUE(QMSyncSymmetricCryptor::initWithKeyData(QByteArray(32, 'k')));
    EXPECT_EQ(
        log.messages().count(QStringLiteral("Attempt to initialize QMSyncSymmetricCryptor with a non-256-bit key")), 5);
}

// The magic, schema and MD5 trailer do not depend on the key, so a wrong key passes all of them
// and is noticed only at the tag.
TEST(QMSyncSymmetricCryptor, wrong_key_fails_the_tag)
{
    const QByteArray blob = *cryptor().encryptData(QByteArray("secret"));
    const auto other = QMSyncSymmetricCryptor::initWithKeyData(QByteArray(32, 'x'));
    EXPECT_EQ(errorCode(other->open(blob)), code(QMSyncBlobError::authenticationFailed));
}

// One byte changed in each region of a signed format-1 blob, with the MD5
// trailer left as it was: the trailer check or an earlier one catches it.
TEST(QMSyncSymmetricCryptor, tampering_in_any_region_fails_with_its_error)
{
    const QByteArray blob = *cryptor().encryptData(pattern(3000, 5), parameters(1, keyInfo(256)));
    const qsizetype n = blob.size();
    // With a 256-byte signature the regions start at 4 (fingerprint), 36 (length), 38 (signature),
    // 294 (locked key), 550 (IV) and 562 (cipher data). The blob has 3594 bytes, so n - 20 is
    // 3574, inside the tag at 3562 to 3577. Magic and schema report their own errors although the
    // trailer is stale as well, which fixes the order: those two first, then the digest.
    struct Case {
        const char* region;
        qsizetype offset;
        int expected;
        const char* message;
    } cases[] = {
        { "magic", 0, code(QMSyncBlobError::notEncrypted),
            "Unable to AES decrypt: data does not have the expected magic header" },
        { "schema", 2, code(QMSyncBlobError::unsupportedSchema),
            "Unable to AES decrypt; expected crypto schema 1, found 0" },
        { "format", 3, code(QMSyncBlobError::digestMismatch), nullptr },
        { "fingerprint", 20, code(QMSyncBlobError::digestMismatch), nullptr },
        { "signature length", 37, code(QMSyncBlobError::digestMismatch), nullptr },
        { "signature", 100, code(QMSyncBlobError::digestMismatch), nullptr },
        { "locked key", 400, code(QMSyncBlobError::digestMismatch), nullptr },
        { "iv", 555, code(QMSyncBlobError::digestMismatch), nullptr },
        { "cipher data", 1000, code(QMSyncBlobError::digestMismatch), nullptr },
        { "tag", n - 20, code(QMSyncBlobError::digestMismatch),
            "Unable to AES decrypt; content did not match the expected hash" },
        { "digest", n - 1, code(QMSyncBlobError::digestMismatch), nullptr },
    };
    for (const Case& c : cases) {
        QByteArray changed = blob;
        // Flipping one bit guarantees a real change. It turns schema 1 into 0, which is the number
        // the expected message quotes.
        changed[c.offset] = char(changed[c.offset] ^ 0x01);
        storeside::LogCapture log;
        EXPECT_FALSE(cryptor().decryptData(changed)) << c.region;
        EXPECT_EQ(errorCode(cryptor().open(changed)), c.expected) << c.region;
        // A null message means the log is not checked for that region.
        if (c.message) {
            EXPECT_TRUE(log.messages().contains(QString::fromLatin1(c.message))) << c.region;
        }
    }
}

// The MD5 trailer is no authentication: with it recomputed (or zeroed),
// the GCM tag still catches every change the cipher covers.
TEST(QMSyncSymmetricCryptor, tampering_behind_a_fixed_digest_fails_the_tag)
{
    const QByteArray blob = *cryptor().encryptData(pattern(3000, 5), parameters(1, keyInfo(256)));
    const qsizetype n = blob.size();
    // Read as format 0 or 3, the key section is taken for IV and cipher data, so the tag fails.
    // Read as format 2, the layout stays the same and the tag passes, but the plain payload is no
    // gzip stream. Mask 0x80 turns the length bytes 01 00 into 81 00, or 33024, far beyond the
    // 3594 bytes present.
    struct Case {
        const char* region;
        qsizetype offset;
        quint8 mask;
        int expected;
    } cases[] = {
        { "format 1 to 0", 3, 0x01, code(QMSyncBlobError::authenticationFailed) },
        { "format 1 to 2", 3, 0x03, code(QMSyncBlobError::decompressionFailed) },
        { "format 1 to 3", 3, 0x02, code(QMSyncBlobError::authenticationFailed) },
        { "signature length past the end", 36, 0x80, code(QMSyncBlobError::malformedHeader) },
        { "iv", 555, 0x01, code(QMSyncBlobError::authenticationFailed) },
        { "cipher data", 1000, 0x01, code(QMSyncBlobError::authenticationFailed) },
        { "tag", n - 20, 0x01, code(QMSyncBlobError::authenticationFailed) },
    };
    for (const Case& c : cases) {
        QByteArray changed = blob;
        changed[c.offset] = char(changed[c.offset] ^ c.mask);
        EXPECT_EQ(errorCode(cryptor().open(withDigest(changed))), c.expected) << c.region;
        // A zeroed trailer must lead to the same error as a correct one: it skips the MD5
        // comparison and nothing else.
        EXPECT_EQ(errorCode(cryptor().open(withZeroDigest(changed))), c.expected) << c.region;
    }
    storeside::LogCapture log;
    QByteArray changed = blob;
    changed[1000] = char(changed[1000] ^ 1);
    EXPECT_FALSE(cryptor().decryptData(withZeroDigest(changed)));
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("AES decryption failed, due to authentication tag mismatch"));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("OpenSSL error decrypting symmetric data: ")));
}

TEST(QMSyncSymmetricCryptor, zero_digest_skips_the_comparison_but_never_the_tag)
{
    const QByteArray payload = pattern(1500, 8);
    EXPECT_EQ(cryptor().decryptData(withZeroDigest(*cryptor().encryptData(payload))), payload);

    // An empty payload with its real tag opens; with any other tag it fails.
    const QByteArray empty = withZeroDigest(*cryptor().encryptData(QByteArray()));
    // Without payload the tag sits at bytes 16 to 31 and the trailer at 32 to 47, so the change at
    // byte 20 below hits the tag.
    ASSERT_EQ(empty.size(), 48);
    const QMResult<QByteArray> opened = cryptor().open(empty);
    // Success with an empty payload must stay distinct from failure, so the state is asserted
    // before the result is looked into.
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened->isEmpty());
    QByteArray forged = empty;
    forged[20] = char(forged[20] ^ 0x40);
    EXPECT_EQ(errorCode(cryptor().open(forged)), code(QMSyncBlobError::authenticationFailed));
    // The explicit length 4 is needed because the literal contains a zero byte, where a plain C
    // string would end. With 44 more zeros this is the minimum of 48 bytes, and its zero trailer
    // leaves the tag as the check that rejects it.
    const QByteArray allZero = QByteArray("Q7\x01\x00", 4) + QByteArray(44, '\0');
    EXPECT_EQ(errorCode(cryptor().open(allZero)), code(QMSyncBlobError::authenticationFailed));
}

TEST(QMSyncSymmetricCryptor, short_and_foreign_bytes)
{
    storeside::LogCapture log;
    const QByteArray blob = *cryptor().encryptData(QByteArray());
    EXPECT_EQ(errorCode(cryptor().open(blob.left(47))), code(QMSyncBlobError::tooShort));
    EXPECT_FALSE(cryptor().decryptData(blob.left(47)));
    EXPECT_TRUE(log.messages().isEmpty()); // short data fails silently
    EXPECT_EQ(cryptor().decryptData(blob), QByteArray());

    // open() checks the length first, so 16 bytes of JSON are too short for it, while
    // openRequiringBlob() looks at the magic first and calls them not encrypted. The bare magic
    // counts as encrypted data, and both then report it as too short.
    struct Case {
        QByteArray bytes;
        int open;
        int strict;
    } cases[] = {
        { QByteArray("{\"plain\":\"json\"}"), code(QMSyncBlobError::tooShort), code(QMSyncBlobError::notEncrypted) },
        { QByteArray(100, 'x'), code(QMSyncBlobError::notEncrypted), code(QMSyncBlobError::notEncrypted) },
        { QByteArray(), code(QMSyncBlobError::tooShort), code(QMSyncBlobError::notEncrypted) },
        { QByteArray("Q7"), code(QMSyncBlobError::tooShort), code(QMSyncBlobError::tooShort) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QMSyncSymmetricCryptor::isDataEncrypted(c.bytes), c.strict != code(QMSyncBlobError::notEncrypted));
        EXPECT_EQ(errorCode(cryptor().open(c.bytes)), c.open);
        EXPECT_EQ(errorCode(cryptor().openRequiringBlob(c.bytes)), c.strict);
    }
}

TEST(QMSyncSymmetricCryptor, schema_other_than_1_is_refused_with_its_number)
{
    storeside::LogCapture log;
    QByteArray blob = *cryptor().encryptData(QByteArray("x"));
    // Byte 2 is the schema. The trailer is recomputed below, so the refusal can come only from the
    // schema number.
    blob[2] = 2;
    EXPECT_FALSE(cryptor().decryptData(withDigest(blob)));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Unable to AES decrypt; expected crypto schema 1, found 2")));
}

// Every cut of a signed format-1 blob, with a valid trailer appended so the
// header checks themselves are reached: none opens or reads out of bounds.
TEST(QMSyncSymmetricCryptor, truncation_at_every_boundary_fails)
{
    const QByteArray blob = *cryptor().encryptData(pattern(64, 6), parameters(1, keyInfo(256)));
    const qsizetype n = blob.size();
    // The cuts lie on and beside the field borders: header end 4, length field 36 to 37, signature
    // from 38, locked key from 294, IV 550 to 561. The blob has 658 bytes, so n - 32 is the start
    // of the tag and n - 16 the start of the trailer.
    const qsizetype cuts[]
        = { 0, 1, 2, 3, 4, 35, 36, 37, 38, 293, 294, 549, 550, 561, 562, 600, n - 32, n - 17, n - 16, n - 1 };
    for (qsizetype cut : cuts) {
        const QByteArray truncated = blob.left(cut);
        EXPECT_FALSE(cryptor().open(truncated).ok()) << cut;
        // Appending a matching MD5 adds 16 bytes. Behind the key section, which ends at 550, a
        // blob needs 44 more for IV, tag and trailer. A cut at 562 gives 578 bytes and a malformed
        // header; a cut at 600 gives 616 and gets as far as the tag.
        const QByteArray resealed = truncated + md5Of(truncated);
        const qsizetype length = resealed.size();
        // Cut at the trailer, the blob is whole again.
        const int expected = cut == n - 16 ? 0
            : length < 48                  ? code(QMSyncBlobError::tooShort)
            : length < 550 + 44            ? code(QMSyncBlobError::malformedHeader)
                                           : code(QMSyncBlobError::authenticationFailed);
        EXPECT_EQ(errorCode(cryptor().open(resealed)), expected) << cut;
    }
}

// With a 10-byte signature the section has 32 + 2 + 10 + 256 = 300 bytes and ends at 304. Exactly
// that many bytes suffice: neither the IV nor anything after it has to be there, unlike for the
// encryption parameters.
TEST(QMSyncSymmetricCryptor, locked_key_info_needs_its_whole_section)
{
    const QByteArray blob = *cryptor().encryptData(QByteArray("p"), parameters(2, keyInfo(10)));
    struct Case {
        qsizetype length;
        bool readable;
    } cases[] = { { 3, false }, { 37, false }, { 38, false }, { 47, false }, { 303, false }, { 304, true } };
    for (const Case& c : cases)
        EXPECT_EQ(QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(blob.left(c.length)).has_value(), c.readable)
            << c.length;
    EXPECT_EQ(keyInfo(10).binaryFormatLength(), 300);
    // The serialized info is the very section embedded in the blob after the 4 header bytes.
    EXPECT_EQ(keyInfo(10).binaryFormatData(), blob.mid(4, 300));
}

// The stretched keys are 32 bytes long, the length initWithKeyData requires. Fixed expected values
// matter because a different result for the same password and salt would be a different key,
// unable to open what the earlier one encrypted.
TEST(QMSyncSymmetricCryptor, key_stretching_matches_pbkdf2_vectors)
{
    struct Case {
        QByteArray password;
        QByteArray salt;
        const char* key;
    } cases[] = {
        { "password", "salt", "0390382f331b7c6659a9301b156e7adaa3daad51b3443652fc4e459b95ebde37" },
        { "ABCDEFGHJKLMNPQRTUVWXYZ23467890", "user-42",
            "c987c94af6d90a249a17fb9b3ca0e80e9dda22d5274c77c47e1461657783c8f0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            QMSyncSymmetricCryptor::generateKeyByStretchingSourceData(c.password, c.salt), QByteArray::fromHex(c.key));
}

TEST(QMSyncSymmetricCryptor, structure_dump_names_every_field)
{
    const QByteArray blob = *cryptor().encryptData(pattern(10, 1), parameters(1, keyInfo(256)));
    const QString dump = QMSyncSymmetricCryptor::structureOfEncryptedData(blob);
    // The ranges follow from a 256-byte signature and 10 bytes of payload: cipher data starts at
    // 562, the tag at 572, the MD5 at 588, 604 bytes in total. Each line is searched for on its
    // own, so their order is not checked.
    const char* lines[] = { "Binary version: (3)\n1  (Encrypted, embedded locked key)\n",
        "Signature length: (2 bytes, 36-37)\n256  (<0100>, big-endian)\n", "Locked Key: (256 bytes, 294-549)\n",
        "IV: (12 bytes, 550-561)\n", "Cipher Data: (10 bytes, 562-571)\n", "Tag: (16 bytes, 572-587)\n",
        "MD5: (16 bytes, 588-603)\n" };
    for (const char* line : lines)
        EXPECT_TRUE(dump.contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(
        QMSyncSymmetricCryptor::structureOfEncryptedData("plain"), QStringLiteral("Not Quillmark Encrypted data\n"));
    EXPECT_FALSE(QMSyncSymmetricCryptor::structureOfEncryptedData("Q7").isEmpty());
}

// Random damage to valid blobs never crashes and never opens to anything but
// the original payload.
TEST(QMSyncSymmetricCryptor, random_mutations_never_crash_or_mislead)
{
    const QByteArray payload = pattern(2000, 3);
    const QByteArray blobs[] = { *cryptor().encryptData(payload), *cryptor().encryptData(payload, keyInfo(0), false),
        *cryptor().encryptData(payload, keyInfo(256), true) };
    // The fixed seed repeats the same rounds in each run of a build, so a reported round number
    // can be debugged.
    std::mt19937 random(20261218);
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray blob = blobs[round % 3];
        const int kind = int(random() % 4);
        // The new byte is random and may equal the old one, so a blob can come out unchanged and
        // rightly open.
        if (kind == 0) { // a few flipped bytes
            for (unsigned i = 0, count = 1 + random() % 3; i < count; ++i)
                blob[qsizetype(random() % blob.size())] = char(random());
        } else if (kind == 1) { // cut
            blob.truncate(qsizetype(random() % blob.size()));
        } else if (kind == 2) { // header fields rewritten
            // Formats 0 to 3 cover every way of reading a blob: without a key section, with one,
            // and with one plus compression. The random signature length then sends the reader to
            // offsets inside and beyond the data.
            blob[3] = char(random() % 4);
            if (blob.size() > 38)
                qToBigEndian(quint16(random()), blob.data() + 36);
        } else { // grown
            blob += pattern(qsizetype(random() % 300), int(random()));
        }
        // In about half the rounds the trailer is made to match again, so that damage reaches the
        // header parsing, the tag and the inflating instead of stopping at the MD5. A blob cut
        // below 16 bytes has no room for a trailer and stays as it is.
        if (random() % 2)
            blob = blob.size() >= 16 ? withDigest(blob) : blob;
        const QMResult<QByteArray> result = cryptor().open(blob);
        // The results of these three calls are ignored on purpose: they have to survive arbitrary
        // bytes, whatever they return.
        QMSyncSymmetricCryptor::extractEncryptionParametersFromData(blob);
        QMSyncSymmetricCryptor::extractLockedKeyInfoFromData(blob);
        QMSyncSymmetricCryptor::structureOfEncryptedData(blob);
        if (result.ok()) {
            ++opened;
            // The format byte is outside the tag: a format-2 blob read as
            // format 1 gives its gzip stream, which still holds the payload.
            const bool gzipOfPayload
                = round % 3 == 2 && QMGzip::decompress(*result, 1 << 20).valueOr(QByteArray()) == payload;
            EXPECT_TRUE(*result == payload || gzipOfPayload) << round;
        } else {
            // Any failure must come as one of the blob errors, never as an error from another
            // domain.
            EXPECT_EQ(result.error().domain(), QMSyncBlobErrorDomain);
        }
    }
    // Some rounds open legitimately, such as those that grew by 0 bytes. The bound of a tenth of
    // the 3000 rounds makes sure that most of the damage is in fact detected.
    EXPECT_LT(opened, 300);
}

} // namespace
