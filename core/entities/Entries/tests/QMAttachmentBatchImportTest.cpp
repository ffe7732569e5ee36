// Files handed over by another process becoming attachments with pending
// data, and the size rule of attachment files.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/TestHome.h"
#include "platform/testsupport/WaitUntil.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <thread>

namespace {

// Imports files from a scratch folder and checks the attachments, the pending copies and the
// returned pairs, then checks the size limit on attachment files. The import tests pass URLs to
// `run`, which serves the main queue until the completion has arrived and returns its pairs.
// `pending` is the folder beside the store where the copies are expected. The fixture lifts the
// shared video length limit and its destructor puts the old one back, so a test that needs a limit
// sets it after construction.
struct BatchImportFixture {
    // The members below build their paths from this one, so it has to stay first.
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("batch-import"));
    QMTestStore store { QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")) };
    platform::ManagedObjectContext& context = store.mainContext();
    QDir pending { QDir(directory).filePath(QStringLiteral("PendingMedia")) };
    QDir sources { QDir(directory).filePath(QStringLiteral("sources")) };

    QMPrefs* prefs = nullptr;
    qint64 savedLimit = -1;

    // Videos of any length pass unless a test says otherwise.
    BatchImportFixture()
    {
        QDir().mkpath(sources.path());
        prefs = QMPrefs::sharedPrefs();
        if (!prefs) {
            // Preferences created here are installed as the shared ones and stay so for later
            // fixtures, which then find them and skip this branch.
            auto created = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.batchimport"), QStringLiteral("QM"));
            EXPECT_TRUE(created.ok());
            QMPrefs::setSharedPrefs(*created);
            prefs = QMPrefs::sharedPrefs();
        }
        // Must be read before the limit is lifted on the next line, or the destructor would
        // restore -1 instead of the earlier value.
        savedLimit = prefs->videoMaxLengthSeconds();
        prefs->setVideoMaxLengthSeconds(-1);
    }
    ~BatchImportFixture() { prefs->setVideoMaxLengthSeconds(savedLimit); }

    QUrl source(const QString& name) const { return QUrl::fromLocalFile(sources.filePath(name)); }
    // Turns the asynchronous import into a plain call. It expects the completion to come once and
    // on the main thread, and returns an empty list if it does not come within the wait limit.
    QMAttachment::AttachmentFilePairs run(const QList<QUrl>& urls)
    {
        std::optional<QMAttachment::AttachmentFilePairs> result;
        int calls = 0;
        QMAttachment::createAttachmentsFromFilteredContentsWithPendingData(
            urls, nullptr, context, [&](QMAttachment::AttachmentFilePairs pairs) {
                EXPECT_TRUE(platform::DispatchQueue::isMainThread());
                ++calls;
                result = std::move(pairs);
            });
        // The completion is delivered through the main queue, so this thread has to run that
        // queue; simply blocking here would keep it from arriving.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return result.has_value(); }, testsupport::kWaitLimit));
        EXPECT_EQ(calls, 1);
        return result.value_or(QMAttachment::AttachmentFilePairs());
    }
};

} // namespace

TEST(QMAttachmentBatchImport, each_permitted_file_becomes_an_attachment_with_its_pending_file)
{
    BatchImportFixture f;
    ASSERT_TRUE(photofixtures::writePicture(f.sources.filePath(QStringLiteral("Beach.jpg")),
        photofixtures::capturedAt(QDateTime(QDate(2024, 2, 3), QTime(10, 0)))));
    {
        QFile pdf(f.sources.filePath(QStringLiteral("Report.pdf")));
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n%%EOF\n");
    }
    ASSERT_TRUE(photofixtures::writeMovie(f.sources.filePath(QStringLiteral("Clip.mov"))));
    f.sources.mkpath(QStringLiteral("ignored"));

    const QMAttachment::AttachmentFilePairs pairs
        = f.run({ f.source(QStringLiteral("Beach.jpg")), f.source(QStringLiteral("Report.pdf")),
            f.source(QStringLiteral("Clip.mov")), f.source(QStringLiteral("notes.txt")) });

    // Four URLs go in and three pairs come out in the order given. The text file, which is never
    // written to disk, yields no pair and does not stop the others.
    ASSERT_EQ(pairs.size(), 3);
    auto* photo = dynamic_cast<QMPhoto*>(pairs[0].first);
    auto* pdf = dynamic_cast<QMPDFAttachment*>(pairs[1].first);
    auto* video = dynamic_cast<QMVideo*>(pairs[2].first);
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(pdf, nullptr);
    ASSERT_NE(video, nullptr);
    // For a file taken as it is, the pair names the source file, not the pending copy.
    EXPECT_EQ(pairs[0].second, f.source(QStringLiteral("Beach.jpg")));
    // Attributes from the files; none reach an entry, nothing is saved.
    EXPECT_EQ(photo->date(), QDateTime(QDate(2024, 2, 3), QTime(10, 0)));
    EXPECT_EQ(photo->widthValue(), 40);
    EXPECT_GT(video->durationValue(), 0.5);
    EXPECT_EQ(video->widthValue(), 64);
    EXPECT_EQ(pdf->durationValue(), 0);
    for (const auto& pair : pairs)
        EXPECT_EQ(pair.first->entry(), nullptr);
    EXPECT_TRUE(f.context.hasChanges());

    // Pending copies are named after the attachment's identifier with the source's extension.
    // Identifiers are not known beforehand, so the expected names are sorted to match the folder
    // listing.
    QStringList expected { photo->identifier() + QStringLiteral(".jpg"), pdf->identifier() + QStringLiteral(".pdf"),
        video->identifier() + QStringLiteral(".mov") };
    expected.sort();
    EXPECT_EQ(f.pending.entryList(QDir::Files, QDir::Name), expected);
    // The original name survives on the attachment, although the pending copy is renamed.
    EXPECT_EQ(photo->filename(), QStringLiteral("Beach.jpg"));
}

TEST(QMAttachmentBatchImport, a_video_too_long_comes_as_a_photo_of_its_first_frame)
{
    BatchImportFixture f;
    // A limit of zero seconds makes a movie of any length too long, whereas the fixture's -1 means
    // no limit.
    f.prefs->setVideoMaxLengthSeconds(0);
    ASSERT_TRUE(photofixtures::writeMovie(f.sources.filePath(QStringLiteral("Long.mov")), 30));

    const QMAttachment::AttachmentFilePairs pairs = f.run({ f.source(QStringLiteral("Long.mov")) });

    ASSERT_EQ(pairs.size(), 1);
    auto* photo = dynamic_cast<QMPhoto*>(pairs[0].first);
    ASSERT_NE(photo, nullptr);
    // The source is a movie and cannot serve as the photo's file, so here the pair names a newly
    // written picture outside the source folder, called after the photo's identifier.
    EXPECT_EQ(pairs[0].second.fileName(), photo->identifier() + QStringLiteral(".png"));
    EXPECT_NE(QFileInfo(pairs[0].second.toLocalFile()).path(), f.sources.path());
    EXPECT_EQ(photo->widthValue(), 64);
    EXPECT_EQ(photo->heightValue(), 32);
    // The photo still carries the length of the movie it stands for.
    EXPECT_GT(photo->durationValue(), 2.5);
    EXPECT_EQ(f.pending.entryList(QDir::Files), QStringList({ photo->identifier() + QStringLiteral(".png") }));
}

// The completion must come even when there is nothing to import; `run` would otherwise time out
// and fail.
TEST(QMAttachmentBatchImport, an_empty_list_completes_with_nothing)
{
    BatchImportFixture f;
    EXPECT_TRUE(f.run({}).isEmpty());
}

// The limit is inclusive: 250000000 bytes pass, one more is refused, and an empty file passes.
TEST(QMAttachmentBatchImport, a_pdf_may_hold_up_to_250_million_bytes)
{
    BatchImportFixture f;
    const struct {
        qint64 bytes;
        bool permitted;
    } cases[] = { { 250000000, true }, { 250000001, false }, { 0, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        QMPDFAttachment* pdf = QMPDFAttachment::insertInManagedObjectContext(&f.context);
        // The last digit makes a hash of 32 characters that differs between permitted and refused
        // cases. The two permitted cases share a hash, and each round removes its file before the
        // next begins.
        pdf->setMd5(QStringLiteral("0123456789abcdef0123456789abcde%1").arg(c.permitted ? 0 : 1));
        const QString path = pdf->dataURL().toLocalFile();
        ASSERT_FALSE(path.isEmpty());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.bytes)); // sparse: no bytes written
        file.close();
        EXPECT_EQ(QMAttachment::attachmentSizePermitted(pdf), c.permitted);
        QFile::remove(path);
    }
    // Without a data file there is nothing to refuse.
    EXPECT_TRUE(QMAttachment::attachmentSizePermitted(QMPDFAttachment::insertInManagedObjectContext(&f.context)));
    EXPECT_TRUE(QMAttachment::attachmentSizePermitted(QMVideo::insertInManagedObjectContext(&f.context)));
}
