// Files handed over as pending media, and their removal.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies media files into a PendingMedia folder beside an on-disk store and checks which files
// exist afterwards. Tests write a source file through the fixture, hand its URL to an attachment,
// then list the pending folder, read files back from it, and look for strays next to the store.
// Copies are named after the attachment's identifier, so the identifier decides both what a
// hand-over may write and what a removal deletes. FIFOs and devices are handed over on a second
// thread, because opening them could block.
struct HandOverFixture {
    // The members below derive their paths from this one and are initialized in declaration order,
    // so it must stay first.
    QString directory = testsupport::makeScratchDirectory(QStringLiteral("pending-hand-over"));
    QMTestStore store { QDir(directory).filePath(QStringLiteral("Quillmark.sqlite")) };
    platform::ManagedObjectContext& context = store.mainContext();
    // This only names the folder. Listing a folder that does not exist gives an empty list, so
    // tests expecting no pending files hold whether or not it was created.
    QDir pending { QDir(directory).filePath(QStringLiteral("PendingMedia")) };

    // The local QFile closes on return, which flushes the bytes before the caller hands the URL
    // over.
    QUrl source(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(directory).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    // Hidden files are listed too, so a leftover dot file would show up; sorting by name lets
    // tests compare whole lists.
    QStringList pendingFiles() const { return pending.entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // An unreadable file and an empty one both give an empty array, so compare against bytes that
    // are not empty.
    QByteArray pendingBytes(const QString& name) const
    {
        QFile file(pending.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Files left beside the store by a copy (staging files).
    QStringList strayFiles() const
    {
        // Sources lie in the same directory and are told apart by suffix. A source with another
        // ending, such as the .heic, .png and suffixless ones of the removal test, would be
        // reported as stray; add its suffix here before using this check with it.
        QStringList stray;
        for (const QString& name : QDir(directory).entryList(QDir::Files | QDir::Hidden))
            if (!name.startsWith(QStringLiteral("Quillmark.sqlite")) && !name.endsWith(QStringLiteral(".bin"))
                && !name.endsWith(QStringLiteral(".jpg")) && !name.endsWith(QStringLiteral(".pdf"))
                && !name.endsWith(QStringLiteral(".m4a")) && !name.endsWith(QStringLiteral(".mov")))
                stray.append(name);
        return stray;
    }
};

} // namespace

TEST(QMAttachmentPendingMedia, the_file_is_copied_under_the_identifier_and_names_the_attachment)
{
    HandOverFixture f;
    const struct {
        QMAttachment* attachment;
        QString file;
        std::function<QString(QMAttachment*)> displayName; // null: keeps none
    } cases[] = {
        { QMPhoto::insertInManagedObjectContext(&f.context), QStringLiteral("Beach.jpg"),
            [](QMAttachment* a) { return static_cast<QMPhoto*>(a)->filename(); } },
        { QMAudio::insertInManagedObjectContext(&f.context), QStringLiteral("Memo.m4a"),
            [](QMAttachment* a) { return static_cast<QMAudio*>(a)->title(); } },
        { QMPDFAttachment::insertInManagedObjectContext(&f.context), QStringLiteral("Report.pdf"),
            [](QMAttachment* a) { return static_cast<QMPDFAttachment*>(a)->pdfName(); } },
        { QMVideo::insertInManagedObjectContext(&f.context), QStringLiteral("Clip.mov"), nullptr },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.file.toStdString());
        // The name in front makes the bytes differ between cases, and 3 << 20 adds 3,145,728 more,
        // so a copy that stops after one chunk or mixes up sources is noticed.
        const QByteArray bytes = entry.file.toUtf8() + QByteArray(3 << 20, 'x'); // several read chunks
        const QMResult<QUrl> copy = entry.attachment->addPendingMediaAtURL(f.source(entry.file, bytes));
        ASSERT_TRUE(copy.ok()) << copy.error().description().toStdString();
        // Only the suffix of the source survives in the copy's name: Beach.jpg becomes the
        // identifier followed by .jpg.
        const QString expectedName = entry.attachment->identifier() + QLatin1Char('.') + QFileInfo(entry.file).suffix();
        EXPECT_EQ(QFileInfo(copy->toLocalFile()).fileName(), expectedName);
        EXPECT_EQ(f.pendingBytes(expectedName), bytes);
        // A std::function made from nullptr tests false, which skips the check for the video.
        if (entry.displayName) {
            EXPECT_EQ(entry.displayName(entry.attachment), entry.file);
        }
    }
    EXPECT_EQ(f.pendingFiles().size(), 4);
    EXPECT_EQ(f.strayFiles(), QStringList());
}

TEST(QMAttachmentPendingMedia, an_existing_pending_file_is_never_replaced)
{
    HandOverFixture f;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context);
    ASSERT_TRUE(photo->addPendingMediaAtURL(f.source(QStringLiteral("first.jpg"), "first")).ok());
    // Same identifier and same suffix lead to the same target name, so this hand-over collides
    // with the first.
    const QMResult<QUrl> second = photo->addPendingMediaAtURL(f.source(QStringLiteral("second.jpg"), "second"));
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(f.pendingBytes(photo->identifier() + QStringLiteral(".jpg")), QByteArray("first"));
    // The display name is taken all the same.
    EXPECT_EQ(photo->filename(), QStringLiteral("second.jpg"));
    EXPECT_EQ(f.strayFiles(), QStringList());
}

TEST(QMAttachmentPendingMedia, nothing_is_copied_for_unusable_identifiers_or_sources)
{
    HandOverFixture f;
    const QUrl source = f.source(QStringLiteral("a.jpg"), "bytes");
    const struct {
        const char* name;
        QString identifier;
        QUrl file;
    } cases[] = {
        { "no identifier", QString(), source },
        { "an identifier naming another folder", QStringLiteral("../Escaped"), source },
        { "a missing file", QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
            QUrl::fromLocalFile(QDir(f.directory).filePath(QStringLiteral("missing.jpg"))) },
        { "a folder", QStringLiteral("0123456789ABCDEF0123456789ABCDE0"), QUrl::fromLocalFile(f.directory) },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context);
        // Replaces the identifier of the new photo, as the first two cases depend on a bad one;
        // the last two use well-formed identifiers so that only the source can be refused.
        photo->setIdentifier(entry.identifier);
        EXPECT_FALSE(photo->addPendingMediaAtURL(entry.file).ok());
    }
    EXPECT_EQ(f.pendingFiles(), QStringList());
    // Joined to the pending folder, ../Escaped would land beside the store, where the pending
    // listing cannot see it.
    EXPECT_FALSE(QFileInfo::exists(QDir(f.directory).filePath(QStringLiteral("Escaped.jpg"))));
    EXPECT_EQ(f.strayFiles(), QStringList());
}

namespace {

// Hands `file` over on another thread, inside the block of the attachment's
// private context. A hand-over still stuck in opening a FIFO after a long
// while is freed by opening the FIFO's other end, and answers none.
std::optional<QMResult<QUrl>> handOverUnlessStuck(QMAttachment* attachment, const QUrl& file)
{
    // The async policy forces a real thread; a deferred task would not start until waited for, and
    // wait_for would never report it ready. The captures are copies, so the task does not depend
    // on this function's parameters.
    std::future<QMResult<QUrl>> handOver = std::async(std::launch::async, [attachment, file] {
        std::optional<QMResult<QUrl>> copy;
        // performAndWait returns after the block has run, so `copy` is filled before it is
        // dereferenced.
        attachment->managedObjectContext()->performAndWait([&] { copy = attachment->addPendingMediaAtURL(file); });
        return *copy;
    });
    if (handOver.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
        return handOver.get();
    // Opening a FIFO for writing without blocking succeeds only while a reader has it open or is
    // waiting in open, and it releases that waiting reader. Without this the test would hang,
    // since the future's destructor also waits for the task.
    const int writer = ::open(QFile::encodeName(file.toLocalFile()).constData(), O_WRONLY | O_NONBLOCK);
    // The write end stays open until the hand-over has finished with the FIFO.
    handOver.wait();
    if (writer >= 0)
        ::close(writer);
    return std::nullopt;
}

} // namespace

TEST(QMAttachmentPendingMedia, only_regular_files_are_handed_over)
{
    HandOverFixture f;
    const QString idleFifo = QDir(f.directory).filePath(QStringLiteral("idle.jpg"));
    const QString busyFifo = QDir(f.directory).filePath(QStringLiteral("busy.jpg"));
    const QString device = QDir(f.directory).filePath(QStringLiteral("device.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(idleFifo).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(busyFifo).constData(), 0600), 0);
    // Following the link leads to an endless device, although the name looks like an ordinary
    // photo.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    // A writer that keeps its end open with bytes waiting.
    const int reader = ::open(QFile::encodeName(busyFifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The read end has to be opened first: a non-blocking open for writing fails while the FIFO
    // has no reader.
    const int writer = ::open(QFile::encodeName(busyFifo).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // With these bytes waiting, opening and reading would both succeed, so a refusal must rest on
    // the kind of file.
    ASSERT_EQ(::write(writer, "bytes", 5), 5);

    const struct {
        const char* name;
        QString path;
    } cases[] = {
        { "a FIFO without a writer", idleFifo },
        { "a FIFO with a writer", busyFifo },
        { "a link to a device", device },
    };
    // The hand-over runs on another thread, so its attachment lives in a
    // private context that thread may enter.
    const std::unique_ptr<QMManagedObjectContext> privateContext = f.store.newPrivateContext();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        QMPhoto* photo = nullptr;
        privateContext->performAndWait([&] { photo = QMPhoto::insertInManagedObjectContext(privateContext.get()); });
        const std::optional<QMResult<QUrl>> copy = handOverUnlessStuck(photo, QUrl::fromLocalFile(entry.path));
        // An empty optional means the thread had to be freed, which is a different failure from a
        // hand-over that answered an error.
        ASSERT_TRUE(copy.has_value()) << "the hand-over waited for a writer";
        EXPECT_FALSE(copy->ok());
    }
    ::close(writer);
    ::close(reader);
    EXPECT_EQ(f.pendingFiles(), QStringList());
    EXPECT_EQ(f.strayFiles(), QStringList());
}

TEST(QMAttachmentPendingMedia, removal_deletes_every_file_of_exactly_the_identifier)
{
    HandOverFixture f;
    QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&f.context);
    photo->setIdentifier(QStringLiteral("A"));
    ASSERT_TRUE(photo->addPendingMediaAtURL(f.source(QStringLiteral("a.jpg"), "a")).ok());
    // Another suffix gives another target name, so the three hand-overs under identifier A do not
    // collide as two .jpg files would.
    ASSERT_TRUE(photo->addPendingMediaAtURL(f.source(QStringLiteral("a.heic"), "b")).ok());
    ASSERT_TRUE(photo->addPendingMediaAtURL(f.source(QStringLiteral("bare"), "bare")).ok());
    QMPhoto* other = QMPhoto::insertInManagedObjectContext(&f.context);
    ASSERT_TRUE(other->addPendingMediaAtURL(f.source(QStringLiteral("c.jpg"), "c")).ok());
    // AX begins with A but is another attachment's identifier.
    QMPhoto* longer = QMPhoto::insertInManagedObjectContext(&f.context);
    longer->setIdentifier(QStringLiteral("AX"));
    ASSERT_TRUE(longer->addPendingMediaAtURL(f.source(QStringLiteral("d.png"), "d")).ok());

    photo->removePendingMedia();
    QStringList expected { other->identifier() + QStringLiteral(".jpg"), QStringLiteral("AX.png") };
    // The other photo's identifier is not fixed by the test, so its place relative to AX.png is
    // unknown until sorted.
    expected.sort();
    EXPECT_EQ(f.pendingFiles(), expected);

    // An attachment without identifier removes nothing, not every file.
    QMPhoto* unnamed = QMPhoto::insertInManagedObjectContext(&f.context);
    unnamed->setIdentifier(QString());
    unnamed->removePendingMedia();
    EXPECT_EQ(f.pendingFiles(), expected);
}
