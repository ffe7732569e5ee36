// Digests, identifiers and types from imports, sync and moment URLs become
// file names; nothing they hold may name a file outside the kind's folder.

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Support/QMMD5.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

namespace {

// The same thirty-two hex digits in both cases: lower case is the form of a digest, upper case
// that of an attachment identifier. Neither check may accept the other's form.
const QString kNamesDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kNamesIdentifier = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Digests and identifiers an attacker might send.
const char* const kHostileNames[] = {
    "../../../../etc/passwd",
    "..",
    ".",
    "a/b",
    "0123456789abcdef0123456789abcde/",
    "..\\..\\0123456789abcdef0123456789a",
    "0123456789abcdef/../../../../tmp",
    "0123456789abcdef0123456789abcdef/..",
    "",
};

} // namespace

TEST(QMAttachmentFileNamesTest, digests_and_identifiers_have_one_exact_form)
{
    // Most of the refused rows break just one rule: too short, one digit too long, a letter beyond
    // f, a single capital, or dashes. The rows with a NUL and with "/.." are exactly 32 characters
    // long, so a check of length alone would let them through.
    const struct {
        QString text;
        bool digest;
        bool identifier;
    } cases[] = {
        { kNamesDigest, true, false },
        { kNamesIdentifier, false, true },
        { QStringLiteral("0123456789abcdef"), false, false },
        { kNamesDigest + QStringLiteral("0"), false, false },
        { QStringLiteral("0123456789abcdeg0123456789abcdef"), false, false },
        { QStringLiteral("0123456789aBcdef0123456789abcdef"), false, false },
        { QStringLiteral("01234567-89AB-CDEF-0123-456789ABCDEF"), false, false },
        { QStringLiteral("0123456789abcdef0123456789abcd") + QChar(u'\0') + QStringLiteral("f"), false, false },
        { QStringLiteral("0123456789abcdef0123456789abc/.."), false, false },
        { QString(), false, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(QMIsMD5Digest(row.text), row.digest);
        EXPECT_EQ(QMIsAttachmentIdentifier(row.text), row.identifier);
    }
}

TEST(QMAttachmentFileNamesTest, safe_identifiers_are_letters_digits_and_dashes)
{
    // This rule is looser than the identifier form above. Length is free as long as there is at
    // least one character, and both cases and dashes pass. Dots, slashes, spaces, underscores,
    // accented letters and NUL do not.
    const std::pair<QString, bool> cases[] = {
        { kNamesIdentifier, true },
        { QStringLiteral("01234567-89AB-cdef-0123-456789ABCDEF"), true },
        { QStringLiteral("A"), true },
        { QString(), false },
        { QStringLiteral("A.png"), false },
        { QStringLiteral("../A"), false },
        { QStringLiteral("A B"), false },
        { QStringLiteral("A_B"), false },
        { QStringLiteral("\u00e9t\u00e9"), false },
        { QStringLiteral("A") + QChar(u'\0'), false },
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(QMIsSafeIdentifier(text), safe) << text.toStdString();
}

TEST(QMAttachmentFileNamesTest, path_builder_refuses_separators_nul_and_parent_references)
{
    // The test never creates this folder, so the results depend on the text of the path alone.
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/data/QuillmarkPhotos"));
    EXPECT_EQ(QMAttachmentFileURL(folder, kNamesDigest, QStringLiteral("jpeg")),
        QUrl::fromLocalFile(QStringLiteral("/data/QuillmarkPhotos/") + kNamesDigest + QStringLiteral(".jpeg")));
    // An empty extension is allowed and leaves the trailing dot, the same shape a PDF without a
    // type gets.
    EXPECT_EQ(QMAttachmentFileURL(folder, kNamesDigest, QString()),
        QUrl::fromLocalFile(QStringLiteral("/data/QuillmarkPhotos/") + kNamesDigest + QStringLiteral(".")));

    // Either part can spoil the path. The extension "." would turn "x" into "x..", and "/../../y"
    // would climb out of the folder. A backslash counts as a separator too. An empty base name is
    // refused, although an empty extension is not.
    const struct {
        QString baseName;
        QString extension;
    } refused[] = {
        { QStringLiteral("../x"), QStringLiteral("jpeg") },
        { QStringLiteral(".."), QStringLiteral("jpeg") },
        { QStringLiteral("x"), QStringLiteral("/../../y") },
        { QStringLiteral("x"), QStringLiteral(".") },
        { QStringLiteral("x\\y"), QStringLiteral("jpeg") },
        { QStringLiteral("x") + QChar(u'\0'), QStringLiteral("jpeg") },
        { QStringLiteral("x"), QStringLiteral("jp") + QChar(u'\0') + QStringLiteral("eg") },
        { QString(), QStringLiteral("jpeg") },
    };
    for (const auto& row : refused) {
        SCOPED_TRACE((row.baseName + QStringLiteral(" | ") + row.extension).toStdString());
        // A refusal is an empty URL and never a cleaned-up name, so callers must check for it.
        EXPECT_TRUE(QMAttachmentFileURL(folder, row.baseName, row.extension).isEmpty());
    }
    // Without a folder there is nothing to anchor the name to, so even a good digest gives no URL.
    EXPECT_TRUE(QMAttachmentFileURL(QUrl(), kNamesDigest, QStringLiteral("jpeg")).isEmpty());
}

TEST(QMAttachmentFileNamesTest, hostile_digests_and_identifiers_name_no_file_and_write_nothing)
{
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("hostile-names"));
    // The store sits one level down, so a file that climbed two steps out of a kind folder would
    // still land inside the scratch directory, where the walk at the end can find it.
    ASSERT_TRUE(QDir(directory).mkpath(QStringLiteral("Documents")));
    QMTestStore store(QDir(directory).filePath(QStringLiteral("Documents/Quillmark.sqlite")));
    auto& context = store.mainContext();
    const QByteArray jpeg("not really a jpeg");

    for (const char* name : kHostileNames) {
        const QString hostile = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
        QMAudio* audio = QMAudio::insertInManagedObjectContext(&context);
        QMVideo* video = QMVideo::insertInManagedObjectContext(&context);
        QMPDFAttachment* pdf = QMPDFAttachment::insertInManagedObjectContext(&context);
        // The list type is spelled out because the four pointers have different types, from which
        // a plain braced list could not deduce one.
        for (QMAttachment* attachment : std::initializer_list<QMAttachment*> { photo, audio, video, pdf }) {
            // The name is tried both as the stored digest and as a direct argument, since the two
            // calls take it by different routes.
            attachment->setMd5(hostile);
            EXPECT_TRUE(attachment->dataURL().isEmpty());
            EXPECT_TRUE(attachment->dataURLForMD5(hostile).isEmpty());
        }
        // This lookup also accepts identifiers, as shown further down, so its refusals are checked
        // apart from those of the digest lookup.
        EXPECT_TRUE(photo->dataURLForFilename(hostile).isEmpty());
        EXPECT_TRUE(QMAudio::audioStorageURLForMD5(hostile, context).isEmpty());
        EXPECT_TRUE(QMPhotoThumbnail::thumbnailURLForMD5(hostile, context).isEmpty());

        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
        EXPECT_FALSE(thumbnail->importThumbnailData(jpeg, hostile, QSize(1, 1)).ok());
        // A refused import must leave the flag unset; false would already be a stored answer.
        EXPECT_EQ(thumbnail->hasThumbnailData(), std::nullopt);
    }
    // Upper-case digests are refused too: a file name must match its digest
    // letter for letter on every peer.
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
    // The upper-cased digest is the same text as kNamesIdentifier. The digest lookup refuses it,
    // while the file name lookup below accepts it.
    EXPECT_TRUE(photo->dataURLForMD5(kNamesDigest.toUpper()).isEmpty());
    // Older photo files named by identifier are still found.
    EXPECT_EQ(photo->dataURLForFilename(kNamesIdentifier).fileName(), kNamesIdentifier + QStringLiteral(".jpeg"));

    // Nothing was written anywhere below the container.
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList written;
    while (files.hasNext()) {
        // next() both advances and returns the path, so it is called exactly once per round.
        const QString path = files.next();
        // Matching on part of the path passes over the store file and also any side files that
        // carry its name.
        if (!path.contains(QStringLiteral("Quillmark.sqlite")))
            written.append(path);
    }
    EXPECT_TRUE(written.isEmpty()) << written.join(QStringLiteral(", ")).toStdString();
}

TEST(QMAttachmentFileNamesTest, md5_is_lower_case_hex_of_bytes_and_of_a_whole_file)
{
    // Empty input is not an error and has a digest of its own. This value and the one for "abc"
    // are the well-known MD5 test values.
    EXPECT_EQ(qm_MD5(QByteArray()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(qm_MD5(QByteArray("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("md5-file"));
    QFile file(QDir(directory).filePath(QStringLiteral("big")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // That is 3,145,735 bytes. The odd 7 at the end means that reading in round-sized blocks
    // finishes with a short one, which must be hashed at its true length.
    const QByteArray big(3 * 1024 * 1024 + 7, 'q');
    file.write(big);
    // Closing flushes the buffered bytes, and reopening starts the read at the beginning of the
    // file.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QMResult<QString> digest = qm_MD5(file);
    // The digest is dereferenced below, so a failed read has to end the test here.
    ASSERT_TRUE(digest.ok());
    EXPECT_EQ(*digest, qm_MD5(big));
    EXPECT_TRUE(QMIsMD5Digest(*digest));
}
