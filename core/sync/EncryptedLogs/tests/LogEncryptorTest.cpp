// The log envelope: byte-exact layout, opened with the recipient's key,
// tampering detected, fresh keys every time, refusals.

#include "core/sync/EncryptedLogs/LogEncryptor.h"
#include "core/sync/EncryptedLogs/tests/EnvelopeReader.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace encryptedlogs_test;

namespace {

// Encrypts small logs from a scratch directory, then reads the envelopes back through the test
// reader and opens them with a key pair made for the test. The fixture supplies the directory, the
// keys and file contents, while the envelope parser and opener stand in for the recipient. The
// cases cover layout at the chunk boundaries, altered envelopes, repeated encryption and refused
// input. A separate test without the fixture checks how log file values compare and which
// identifier texts count as canonical.
const QString kUUID = QStringLiteral("0F8C2D4E-1A2B-4C3D-8E9F-A0B1C2D3E4F5");

// GoogleTest builds a new fixture object for each test, so the initialisers below run again and no
// test sees another's key pair.
class LogEncryptorTest : public ::testing::Test {
protected:
    QString scratch = testsupport::makeScratchDirectory(QStringLiteral("envelope"));
    TestKeyPair keys = TestKeyPair::make();

    // The helpers return values, so they must use EXPECT_TRUE: the ASSERT macros contain a plain
    // return and compile only in void functions. After a failed open the test therefore carries
    // on.
    QString writeLog(const QByteArray& content, const QString& name = QStringLiteral("diagnostics.zip"))
    {
        const QString path = QDir(scratch).filePath(name);
        // The local QFile closes when the function returns, which flushes the content to disk
        // before the caller hands the path to the encryptor.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    static QByteArray readAll(const QUrl& url)
    {
        QFile file(url.toLocalFile());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << url.toLocalFile().toStdString();
        return file.readAll();
    }

    static QByteArray patterned(qsizetype size)
    {
        QByteArray bytes(size, '\0');
        // Since 4096 * 131 is a multiple of 256, the first term alone would make every 4096-byte
        // chunk identical. Adding i / 4096 shifts each chunk: byte 0 is 0, byte 4096 is 1, byte
        // 8192 is 2. Chunks that came back swapped or repeated would then fail the content
        // comparison.
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + i / 4096) & 0xff);
        return bytes;
    }
};

} // namespace

TEST_F(LogEncryptorTest, envelopes_of_every_size_have_the_exact_layout_and_open_to_the_log)
{
    // The sizes sit on both sides of the 4096-byte chunk boundary, with an empty log, a single
    // byte and a log of several chunks that ends in a short one.
    const qsizetype sizes[] = { 0, 1, 4095, 4096, 4097, 3 * 4096 + 5 };
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray content = patterned(size);
        const QString path = writeLog(content);
        QMResult<QUrl> envelopeURL
            = LogEncryptor(keys.publicKey).encryptToTemporaryFile(LogFile(QUrl::fromLocalFile(path), kUUID));
        ASSERT_TRUE(envelopeURL.ok()) << envelopeURL.error().description().toStdString();
        EXPECT_TRUE(QFileInfo(envelopeURL->toLocalFile()).fileName().endsWith(QStringLiteral("-diagnostics.zip")));
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the masked
        // value is zero only if neither has any access.
        EXPECT_EQ(QFileInfo(envelopeURL->toLocalFile()).permissions() & 0x0077, 0) << "owner-only";

        const QByteArray text = readAll(*envelopeURL);
        EXPECT_FALSE(text.endsWith('\n'));
        QString problem;
        const std::optional<ParsedEnvelope> envelope = parseEnvelope(text, &problem);
        ASSERT_TRUE(envelope) << problem.toStdString();
        EXPECT_EQ(envelope->uuid, kUUID.toUtf8());
        // There are size / 4096 + 1 data messages and one final message. A size of 0 gives 2, 4095
        // also gives 2, and 12293 gives 5. At exactly 4096 the count is 3, because an empty data
        // message follows the full chunk. The assertion stops the test before the loop relies on
        // that count.
        ASSERT_EQ(envelope->messages.size(), size / 4096 + 2);
        // Each data message holds its chunk and 17 bytes; the final is empty.
        for (qsizetype i = 0; i < envelope->messages.size(); ++i) {
            // For size 4097 the plain lengths are 4096, 1 and 0. For size 4096 they are 4096, 0
            // and 0, as min(4096, 4096 - 4096) covers the empty data message.
            const qsizetype plain = i == envelope->messages.size() - 1 ? 0 : std::min<qsizetype>(4096, size - i * 4096);
            EXPECT_EQ(QByteArray::fromBase64(envelope->messages.at(i)).size(), plain + 17) << "message " << i;
        }
        const std::optional<QByteArray> opened = openEnvelope(*envelope, keys, &problem);
        ASSERT_TRUE(opened) << problem.toStdString();
        EXPECT_TRUE(*opened == content);
        EXPECT_TRUE(readAll(QUrl::fromLocalFile(path)) == content) << "the log itself is never changed";
    }
}

TEST_F(LogEncryptorTest, a_flipped_byte_or_another_key_fails_to_open)
{
    const QString path = writeLog(patterned(5000));
    QMResult<QUrl> envelopeURL
        = LogEncryptor(keys.publicKey).encryptToTemporaryFile(LogFile(QUrl::fromLocalFile(path), kUUID));
    ASSERT_TRUE(envelopeURL.ok());
    const std::optional<ParsedEnvelope> envelope = parseEnvelope(readAll(*envelopeURL), nullptr);
    ASSERT_TRUE(envelope);
    // The untouched envelope has to open first. Otherwise the refusals below could come from a
    // broken envelope or reader and would prove nothing about the changes.
    ASSERT_TRUE(openEnvelope(*envelope, keys, nullptr));

    // Works on the decoded bytes and encodes them again, so the result is still well-formed base64
    // of the same length with one bit changed. The input must decode to at least one byte.
    const auto flipped = [](const QByteArray& base64Text, qsizetype at) {
        QByteArray raw = QByteArray::fromBase64(base64Text);
        // Positions past the end land on the last byte, which lets one number mean "last" for
        // messages of different lengths.
        at = std::min(at, raw.size() - 1);
        raw[at] = char(raw.at(at) ^ 0x01);
        return raw.toBase64();
    };
    struct Case {
        const char* label;
        ParsedEnvelope envelope;
    };
    QList<Case> cases;
    // The first byte (the encrypted tag), one in the middle and the last
    // (MAC) of every message.
    for (qsizetype i = 0; i < envelope->messages.size(); ++i) {
        // A 5000-byte log gives three messages of 4113, 921 and 17 raw bytes. Index 8 is inside
        // even the shortest, and 5000 is past the end of all three, so it is clamped to the last
        // byte.
        for (const qsizetype at : { qsizetype(0), qsizetype(8), qsizetype(5000) }) {
            ParsedEnvelope changed = *envelope;
            changed.messages[i] = flipped(changed.messages[i], at);
            cases.append({ "a message byte", changed });
        }
    }
    ParsedEnvelope changedHeader = *envelope;
    changedHeader.header = flipped(changedHeader.header, 3);
    cases.append({ "a header byte", changedHeader });
    ParsedEnvelope changedKey = *envelope;
    changedKey.encryptedKey = flipped(changedKey.encryptedKey, 40);
    cases.append({ "a sealed key byte", changedKey });
    ParsedEnvelope reordered = *envelope;
    // Both messages stay intact byte for byte; only their order is wrong, so the opener has to
    // notice position as well as content.
    reordered.messages.swapItemsAt(0, 1);
    cases.append({ "messages swapped", reordered });
    ParsedEnvelope truncated = *envelope;
    // Every remaining message is genuine, so the missing end is the only sign that the envelope
    // was cut short.
    truncated.messages.removeLast();
    cases.append({ "the final message dropped", truncated });
    for (const Case& c : cases) {
        QString problem;
        EXPECT_FALSE(openEnvelope(c.envelope, keys, &problem)) << c.label;
    }
    EXPECT_FALSE(openEnvelope(*envelope, TestKeyPair::make(), nullptr)) << "another key pair";
}

TEST_F(LogEncryptorTest, two_encryptions_of_one_log_differ_in_every_secret_part)
{
    const QString path = writeLog("the same log");
    // One encryptor serves both calls, so the differences below must arise on each call and not
    // once per object.
    const LogEncryptor encryptor(keys.publicKey);
    QMResult<QUrl> first = encryptor.encryptToTemporaryFile(LogFile(QUrl::fromLocalFile(path), kUUID));
    QMResult<QUrl> second = encryptor.encryptToTemporaryFile(LogFile(QUrl::fromLocalFile(path), kUUID));
    ASSERT_TRUE(first.ok() && second.ok());
    // Distinct paths also mean that the second envelope did not overwrite the first, which is read
    // afterwards.
    EXPECT_NE(*first, *second);
    const std::optional<ParsedEnvelope> a = parseEnvelope(readAll(*first), nullptr);
    const std::optional<ParsedEnvelope> b = parseEnvelope(readAll(*second), nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->uuid, b->uuid);
    EXPECT_NE(a->encryptedKey, b->encryptedKey);
    EXPECT_NE(a->header, b->header);
    // Equal counts keep the index into the second list valid in the loop. The 12-byte log gives
    // two messages, and even the empty final one must differ.
    ASSERT_EQ(a->messages.size(), b->messages.size());
    for (qsizetype i = 0; i < a->messages.size(); ++i) {
        EXPECT_NE(a->messages.at(i), b->messages.at(i));
    }
    EXPECT_EQ(*openEnvelope(*a, keys, nullptr), *openEnvelope(*b, keys, nullptr));
}

TEST_F(LogEncryptorTest, refuses_bad_keys_identifiers_and_missing_logs)
{
    const QString path = writeLog("log");
    struct Case {
        const char* label;
        QByteArray key;
        QString uuid;
        QString logPath;
        QString domain;
    };
    // The key lengths fall one byte either side of 32. The identifier with the quotation mark
    // keeps the usual 36 characters, so a length check alone would let it through.
    const QList<Case> cases {
        { "empty key", {}, kUUID, path, LogEncryptorErrorDomain },
        { "31-byte key", QByteArray(31, 'k'), kUUID, path, LogEncryptorErrorDomain },
        { "33-byte key", QByteArray(33, 'k'), kUUID, path, LogEncryptorErrorDomain },
        { "uuid with a quotation mark", keys.publicKey, QStringLiteral("0F8C2D4E-1A2B-4C3D-8E9F-A0B1C2D3E4F\""), path,
            LogEncryptorErrorDomain },
        { "uuid that is a path", keys.publicKey, QStringLiteral("../../etc/passwd"), path, LogEncryptorErrorDomain },
        { "missing log", keys.publicKey, kUUID, QDir(scratch).filePath(QStringLiteral("gone.zip")),
            QMPOSIXErrorDomain },
    };
    for (const Case& c : cases) {
        QMResult<QUrl> result
            = LogEncryptor(c.key).encryptToTemporaryFile(LogFile(QUrl::fromLocalFile(c.logPath), c.uuid));
        ASSERT_FALSE(result.ok()) << c.label;
        EXPECT_EQ(result.error().domain(), c.domain) << c.label;
        // Only refusals by the encryptor itself share one code. For the missing log just the POSIX
        // domain is checked.
        if (c.domain == LogEncryptorErrorDomain) {
            EXPECT_EQ(result.error().code(), int(LogEncryptorError::unableToEncryptFile)) << c.label;
        }
    }
}

TEST(LogFileValue, names_ordering_and_uuid_text)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("logfile"));
    const LogFile existing = LogFile::fromExistingFile(QUrl::fromLocalFile(QDir(scratch).filePath(kUUID)));
    EXPECT_EQ(existing.uuid, kUUID);
    EXPECT_EQ(existing.fileName(), kUUID);
    EXPECT_EQ(existing, LogFile(QUrl::fromLocalFile(QDir(scratch).filePath(kUUID)), kUUID));
    // Same URL, but the identifier differs in letter case, and that alone makes the values
    // unequal.
    EXPECT_NE(existing, LogFile(QUrl::fromLocalFile(QDir(scratch).filePath(kUUID)), kUUID.toLower()));

    // A value whose file is gone is neither less nor greater than another.
    QFile written(QDir(scratch).filePath(QStringLiteral("present")));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    const LogFile present = LogFile::fromExistingFile(QUrl::fromLocalFile(written.fileName()));
    const LogFile missing
        = LogFile::fromExistingFile(QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("gone"))));
    EXPECT_TRUE(logFileCreationDate(present.url.toLocalFile()).has_value());
    EXPECT_FALSE(logFileCreationDate(missing.url.toLocalFile()).has_value());
    // Checked in both directions, since a missing creation date must not sort to either end.
    EXPECT_FALSE(present < missing);
    EXPECT_FALSE(missing < present);
    EXPECT_FALSE(present < present);
    EXPECT_TRUE(present <= present && present >= present);

    struct Case {
        const char* text;
        bool canonical;
    };
    // Both letter cases pass, but the hyphens must be present and in place, with no braces. The
    // last two non-empty refusals have the right length and fail on one character: a G that is not
    // hexadecimal, and a slash where a hyphen belongs.
    const Case cases[] = {
        { "0F8C2D4E-1A2B-4C3D-8E9F-A0B1C2D3E4F5", true },
        { "0f8c2d4e-1a2b-4c3d-8e9f-a0b1c2d3e4f5", true },
        { "{0F8C2D4E-1A2B-4C3D-8E9F-A0B1C2D3E4F5}", false },
        { "0F8C2D4E1A2B4C3D8E9FA0B1C2D3E4F5", false },
        { "0F8C2D4E-1A2B-4C3D-8E9F-A0B1C2D3E4FG", false },
        { "0F8C2D4E-1A2B-4C3D-8E9F/A0B1C2D3E4F5", false },
        { "", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCanonicalLogUUID(QString::fromLatin1(c.text)), c.canonical) << c.text;
    }
}
