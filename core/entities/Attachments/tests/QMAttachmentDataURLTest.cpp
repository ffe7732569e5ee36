// Attachment data URLs: files in the kind folder beside the store, no URL for bad digests, and
// remembered temporary folders.
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"

#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

// Names the concrete class that insert() creates, so a table row can say which kind it wants
// before any object exists.
enum class AttachmentKind { Photo, Audio, Video, PDF };

// Returns the base type, so the tests reach each kind's folder and extension rules through the
// same dataURL() call.
QMAttachment* insert(AttachmentKind kind, platform::ManagedObjectContext& context)
{
    switch (kind) {
    case AttachmentKind::Photo:
        return QMPhoto::insertInManagedObjectContext(&context);
    case AttachmentKind::Audio:
        return QMAudio::insertInManagedObjectContext(&context);
    case AttachmentKind::Video:
        return QMVideo::insertInManagedObjectContext(&context);
    case AttachmentKind::PDF:
        return QMPDFAttachment::insertInManagedObjectContext(&context);
    }
    // Reached only for a value outside the four enumerators. With no default label, a compiler can
    // still warn when a new kind is left out of the switch.
    return nullptr;
}

// Thirty-two lower-case hex digits, the one form that counts as a digest. Any other shape would
// make dataURL() empty and the expected paths meaningless.
const QString kDigest = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

TEST(QMAttachmentDataURLTest, data_files_lie_in_the_kind_folder_beside_the_store)
{
    // The store file goes straight into this directory, so the kind folders are expected as its
    // siblings there.
    const QString directory = testsupport::makeScratchDirectory(QStringLiteral("attachment-urls"));
    QMTestStore store(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
    auto& context = store.mainContext();

    // Types that are unset, empty, or hold a separator fall back to the kind's default extension.
    // Photos turn "jpg" into ".jpeg", and audio gives ".m4a" even for "mp3". A PDF has no default,
    // so an unset type leaves a name that ends in a bare dot.
    const struct {
        AttachmentKind kind;
        const char* type; // nullptr: unset
        const char* folder;
        const char* fileName;
    } cases[] = {
        { AttachmentKind::Photo, nullptr, "QuillmarkPhotos", ".jpeg" },
        { AttachmentKind::Photo, "jpg", "QuillmarkPhotos", ".jpeg" },
        { AttachmentKind::Photo, "png", "QuillmarkPhotos", ".png" },
        { AttachmentKind::Photo, "../../escape", "QuillmarkPhotos", ".jpeg" },
        { AttachmentKind::Audio, "mp3", "QuillmarkAudios", ".m4a" },
        { AttachmentKind::Video, nullptr, "QuillmarkVideos", ".mov" },
        { AttachmentKind::Video, "", "QuillmarkVideos", ".mov" },
        { AttachmentKind::Video, "mp4", "QuillmarkVideos", ".mp4" },
        { AttachmentKind::Video, "a/b", "QuillmarkVideos", ".mov" },
        { AttachmentKind::PDF, "pdf", "QuillmarkPDFAttachments", ".pdf" },
        { AttachmentKind::PDF, nullptr, "QuillmarkPDFAttachments", "." },
    };
    for (const auto& row : cases) {
        // The null check matters, because adding a null char pointer to a std::string is undefined
        // behaviour.
        SCOPED_TRACE(std::string(row.folder) + " " + (row.type ? row.type : "(unset)"));
        QMAttachment* attachment = insert(row.kind, context);
        // Has to run before setMd5(), while the new object still has no digest.
        EXPECT_TRUE(attachment->dataURL().isEmpty()) << "no data URL without md5";
        attachment->setMd5(kDigest);
        // Skipping the call for nullptr keeps "unset" apart from the row that sets an empty
        // string.
        if (row.type)
            attachment->setType(QString::fromUtf8(row.type));
        const QString expectedFolder = QDir(directory).filePath(QString::fromUtf8(row.folder));
        // The photo row with "png" expects QuillmarkPhotos/0123456789abcdef0123456789abcdef.png
        // inside the scratch directory.
        EXPECT_EQ(attachment->dataURL(),
            QUrl::fromLocalFile(QDir(expectedFolder).filePath(kDigest + QString::fromUtf8(row.fileName))));
        // The test never makes this folder itself, so it exists only if the calls above created
        // it.
        EXPECT_TRUE(QFileInfo(expectedFolder).isDir());
    }
}

TEST(QMAttachmentDataURLTest, digest_that_is_no_plain_file_name_gives_no_url)
{
    QMTestStore store;
    // Each of these would leave the kind folder or name a subfolder if it were joined to the path
    // as it stands.
    for (const char* digest : { "../../etc/passwd", "..", "a/b" }) {
        SCOPED_TRACE(digest);
        for (AttachmentKind kind :
            { AttachmentKind::Photo, AttachmentKind::Audio, AttachmentKind::Video, AttachmentKind::PDF }) {
            QMAttachment* attachment = insert(kind, store.mainContext());
            attachment->setMd5(QString::fromUtf8(digest));
            EXPECT_TRUE(attachment->dataURL().isEmpty());
        }
        // This static helper takes the digest directly and not from an attachment, so its refusal
        // needs its own check.
        EXPECT_TRUE(QMAudio::audioStorageURLForMD5(QString::fromUtf8(digest), store.mainContext()).isEmpty());
    }
}

TEST(QMAttachmentDataURLTest, store_without_file_gets_a_remembered_temporary_folder)
{
    QMTestStore store; // in memory
    const QUrl folder = QMPhoto::directoryStorageURLForManagedContext(store.mainContext());
    // Stops here on an empty URL, since the comparisons further down would mean nothing with one.
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder.toLocalFile()).fileName(), QStringLiteral("Quillmark Temp Photos"));
    EXPECT_TRUE(QFileInfo(folder.toLocalFile()).isDir());
    // The folder is remembered in two places: as a URL in the context's userInfo, and as a local
    // path string in the store's metadata, which is checked next.
    EXPECT_EQ(store.mainContext().userInfo().value(QStringLiteral("photoStorageURL")).toUrl(), folder);

    // first() must not be called on an empty list, hence the assertion before it is used.
    const auto stores = store.coordinator().persistentStores();
    ASSERT_FALSE(stores.isEmpty());
    EXPECT_EQ(store.coordinator()
                  .metadataForPersistentStore(stores.first())
                  .value(QStringLiteral("QMPhotoTemporaryStorageLocationMetadataKey"))
                  .toString(),
        folder.toLocalFile());

    // Another context of the same store resolves the same folder; other
    // kinds get their own.
    std::unique_ptr<QMManagedObjectContext> other = store.newPrivateContext();
    // Equal URLs show that the second context found the remembered folder and did not make a new
    // one.
    EXPECT_EQ(QMPhoto::directoryStorageURLForManagedContext(*other), folder);
    EXPECT_EQ(QFileInfo(QMAudio::directoryStorageURLForManagedContext(*other).toLocalFile()).fileName(),
        QStringLiteral("Quillmark Temp Audios"));
    EXPECT_EQ(QFileInfo(QMPDFAttachment::directoryStorageURLForManagedContext(*other).toLocalFile()).fileName(),
        QStringLiteral("Quillmark Temp PDF Attachments"));
}
