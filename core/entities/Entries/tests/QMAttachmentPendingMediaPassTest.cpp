// The pass that imports pending media into their attachments.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/tests/PhotoLibraryFixtures.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>

#include <chrono>
#include <future>

namespace {

// A store in a file, so it has a pending-media folder beside it, installed as
// the shared stack while the fixture lives.
class PendingPassStack : public QMStoreStack {
public:
    explicit PendingPassStack(const QString& path)
        : store(path)
    {
    }
    platform::PersistentStoreCoordinator& coordinator() override { return store.coordinator(); }
    platform::ManagedObjectContext& mainContext() override { return store.mainContext(); }
    // The requested concurrency type is ignored: callers get a new private context on the test
    // store.
    std::unique_ptr<QMManagedObjectContext> contextWithConcurrencyType(
        platform::ManagedObjectContextConcurrencyType) override
    {
        return store.newPrivateContext();
    }
    QMTestStore store;
};

// Installs a stack on a scratch store for the length of a test and offers helpers to fill the
// pending folder, run a pass and list what is left. The members depend on their order: the folder
// is made first, then the stack in it, then the exchange that installs it.
struct PendingPassFixture {
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("pending-pass"));
    std::shared_ptr<PendingPassStack> stack
        = std::make_shared<PendingPassStack>(QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")));
    // The exchange returns the stack that was shared before, which is kept here so the destructor
    // can reinstall it.
    std::shared_ptr<QMStoreStack> saved = QMStoreStack::exchangeShared(stack);
    QDir pending { QDir(directory).filePath(QStringLiteral("PendingMedia")) };

    PendingPassFixture() { QDir(directory).mkpath(QStringLiteral("PendingMedia")); }
    ~PendingPassFixture() { QMStoreStack::exchangeShared(std::move(saved)); }

    platform::ManagedObjectContext& context() { return stack->mainContext(); }

    // Creates missing folders on the way, so a name such as "nested/DEEP.png" works.
    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(pending.filePath(name)).path());
        QFile file(pending.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Lists files at any depth by their path relative to the pending folder, sorted so that tests
    // can compare whole lists. Hidden files are included because a name like "..jpg" starts with a
    // dot and would otherwise be missed.
    QStringList pendingFiles() const
    {
        QStringList names;
        QDirIterator it(pending.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(pending.relativeFilePath(it.next()));
        names.sort();
        return names;
    }
    // Runs one pass to its end; `daysLater` moves the clock that ages
    // orphans.
    void runPass(int daysLater = 0)
    {
        // The pass ends on its own time and signals through this promise. It is captured by
        // reference, so this function must not return before the pass has ended.
        std::promise<void> ended;
        QMAttachment::PendingMediaPassOptions options;
        options.now = [daysLater] { return QDateTime::currentDateTimeUtc().addDays(daysLater); };
        options.ended = [&ended] { ended.set_value(); };
        QMAttachment::processPendingMedia(options);
        // This thread serves the main queue meanwhile, as the application's does.
        std::future<void> done = ended.get_future();
        // Each round waits up to 5 ms and then drains the main queue, so 12000 rounds allow about
        // a minute before the test gives up. Waiting without draining could block a pass that
        // needs the main queue.
        for (int i = 0; i < 12000 && done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready; ++i)
            platform::DispatchQueue::drainMainQueue();
        // A wait of zero seconds just asks whether the pass has ended, which tells success from
        // running out of rounds.
        ASSERT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        // The context may still hold values from before the pass; refreshing makes the tests read
        // what was saved to the store.
        context().refreshAllObjects();
    }
    // A photo in a saved entry; answers the entry.
    QMEntry* entryWithPhoto(const QString& identifier)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setIdentifier(identifier);
        photo->setEntry(entry);
        QMTestStore::save(context());
        return entry;
    }
};

// Points the shared photo library at `folder` while it lives.
struct LibraryFolderSetting {
    explicit LibraryFolderSetting(const QString& folder)
        : m_was(qEnvironmentVariableIsSet("QUILLMARK_PHOTO_LIBRARY"))
        , m_saved(qgetenv("QUILLMARK_PHOTO_LIBRARY"))
    {
        qputenv("QUILLMARK_PHOTO_LIBRARY", QFile::encodeName(folder));
    }
    ~LibraryFolderSetting()
    {
        // A variable that was not set is removed again rather than set to an empty value, as the
        // two differ for code that asks whether it is set.
        if (m_was)
            qputenv("QUILLMARK_PHOTO_LIBRARY", m_saved);
        else
            qunsetenv("QUILLMARK_PHOTO_LIBRARY");
    }

private:
    bool m_was;
    QByteArray m_saved;
};

// Gives the bytes of a real, decodable JPEG of 64 by 48 pixels, for imports that are meant to
// succeed.
QByteArray pendingPassJpegBytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// Covers a successful import: the photo has its data in a file, the pending file is gone and the
// entry has a new change ID.
TEST(QMAttachmentPendingMediaPass, an_imported_file_is_deleted_and_its_entry_changes)
{
    PendingPassFixture f;
    QMEntry* entry = f.entryWithPhoto(QStringLiteral("PHOTO-1"));
    const QString changeBefore = entry->changeID();
    f.write(QStringLiteral("PHOTO-1.jpg"), pendingPassJpegBytes());
    // A file of an identifier that merely begins with the photo's stays.
    f.write(QStringLiteral("PHOTO-12.jpg"), pendingPassJpegBytes());

    f.runPass();

    auto* photo
        = static_cast<QMPhoto*>(QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("PHOTO-1"), f.context()));
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(photo->hasDataValue());
    EXPECT_EQ(photo->dataURL().isEmpty(), false);
    EXPECT_TRUE(QFile::exists(photo->dataURL().toLocalFile()));
    EXPECT_NE(entry->changeID(), changeBefore);
    // The match is on the whole identifier, so importing PHOTO-1 leaves the file of PHOTO-12
    // alone.
    EXPECT_EQ(f.pendingFiles(), QStringList({ QStringLiteral("PHOTO-12.jpg") }));
}

// Bytes that are no picture leave the photo without data and the pending file in place, which is
// what lets a later pass try again.
TEST(QMAttachmentPendingMediaPass, a_failed_import_keeps_its_file_for_the_next_pass)
{
    PendingPassFixture f;
    QMEntry* entry = f.entryWithPhoto(QStringLiteral("BROKEN"));
    const QString changeBefore = entry->changeID();
    f.write(QStringLiteral("BROKEN.jpg"), QByteArray("no picture in here"));

    f.runPass();
    auto* photo = QMAttachment::existingAttachmentWithIdentifier(QStringLiteral("BROKEN"), f.context());
    ASSERT_NE(photo, nullptr);
    EXPECT_FALSE(photo->hasDataValue());
    EXPECT_EQ(f.pendingFiles(), QStringList({ QStringLiteral("BROKEN.jpg") }));
    // The entry is still collected.
    EXPECT_NE(entry->changeID(), changeBefore);

    // The next pass tries again and succeeds with good bytes.
    QFile::remove(f.pending.filePath(QStringLiteral("BROKEN.jpg")));
    f.write(QStringLiteral("BROKEN.jpg"), pendingPassJpegBytes());
    f.runPass();
    // The photo fetched after the first pass is read again here; runPass has refreshed the
    // context, so it shows the new state.
    EXPECT_TRUE(photo->hasDataValue());
    EXPECT_EQ(f.pendingFiles(), QStringList());
}

TEST(QMAttachmentPendingMediaPass, a_file_no_attachment_claims_goes_after_a_week)
{
    PendingPassFixture f;
    f.entryWithPhoto(QStringLiteral("KNOWN"));
    // The names cover a plain file, one in a subfolder, one without an extension, a hidden one and
    // one with a space; all must age alike.
    const QStringList orphans { QStringLiteral("ORPHAN.jpg"), QStringLiteral("nested/DEEP.png"),
        QStringLiteral("NOEXTENSION"), QStringLiteral("..jpg"), QStringLiteral("with space.jpg") };
    for (const QString& name : orphans)
        f.write(name, QByteArray("orphan"));
    QStringList expected = orphans;
    expected.sort();

    // Only the clock given to the pass moves, while the files keep their real dates. Six days
    // later they are all still there, eight days later they are all gone.
    const struct {
        int daysLater;
        bool kept;
    } cases[] = { { 0, true }, { 6, true }, { 8, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.daysLater);
        f.runPass(c.daysLater);
        EXPECT_EQ(f.pendingFiles(), c.kept ? expected : QStringList());
    }
}

// A photo without a pending file must not touch its entry, so the change ID stays the same through
// both passes.
TEST(QMAttachmentPendingMediaPass, an_empty_or_missing_folder_changes_nothing)
{
    PendingPassFixture f;
    QMEntry* entry = f.entryWithPhoto(QStringLiteral("LONELY"));
    const QString changeBefore = entry->changeID();
    f.runPass();
    EXPECT_EQ(entry->changeID(), changeBefore);
    ASSERT_TRUE(f.pending.removeRecursively());
    f.runPass();
    EXPECT_EQ(entry->changeID(), changeBefore);
    // The pass copes with a missing folder and does not create it again.
    EXPECT_FALSE(f.pending.exists());
}

TEST(QMAttachmentPhotoLibraryRefresh, without_library_access_nothing_starts)
{
    PendingPassFixture f;
    const LibraryFolderSetting setting(QDir(f.directory).filePath(QStringLiteral("no-such-folder")));
    // A refused start must not report an end either. The queue is drained before the check, so
    // that a callback already posted there would be noticed.
    bool ran = false;
    EXPECT_FALSE(
        QMAttachment::updateAppleMediaIdentifiersAndImportDataIfPossible(std::nullopt, [&ran] { ran = true; }));
    platform::DispatchQueue::drainMainQueue();
    EXPECT_FALSE(ran);
}

// Links a photo to a library asset by its local identifier alone, with no pending file, and
// expects the refresh to bring in the data.
TEST(QMAttachmentPhotoLibraryRefresh, with_access_the_attachments_of_library_assets_get_their_data)
{
    PendingPassFixture f;
    const QString folder = QDir(f.directory).filePath(QStringLiteral("Pictures"));
    ASSERT_TRUE(photofixtures::writePicture(QDir(folder).filePath(QStringLiteral("shot.jpg")),
        photofixtures::capturedAt(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))));
    // Has to come before the library is read below, so that the asset list comes from this folder.
    const LibraryFolderSetting setting(folder);
    const QList<platform::PhotoAsset> assets = platform::PhotoLibrary::shared().allAssets();
    ASSERT_EQ(assets.size(), 1);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&f.context());
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context());
    photo->setAppleLocalIdentifier(assets.first().localIdentifier);
    photo->setEntry(entry);
    QMTestStore::save(f.context());

    std::promise<void> ended;
    ASSERT_TRUE(QMAttachment::updateAppleMediaIdentifiersAndImportDataIfPossible(
        std::nullopt, [&ended] { ended.set_value(); }));
    std::future<void> done = ended.get_future();
    for (int i = 0; i < 12000 && done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready; ++i)
        platform::DispatchQueue::drainMainQueue();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    f.context().refreshAllObjects();
    EXPECT_TRUE(photo->hasDataValue());
}
