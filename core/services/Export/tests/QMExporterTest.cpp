// The export driver: file names, the three deliveries, media collection,
// cancellation and the failures that must fail an export.

#include "core/services/Export/tests/QMExportTestSupport.h"

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/Export/QMExporterError.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/foundation/Files/QMZipHelper.h"

#include "platform/foundation/Files/TemporaryFiles.h"

#include <QBuffer>
#include <QImage>

#include <sys/stat.h>

#include <cerrno>
#include <limits>

using namespace qm_export_test;

namespace {

// Drives whole exports against a test store and checks the three ways to deliver them: a folder, a
// zip archive and a single file. Most tests fill the store, save it, hand the exporter a list of
// object IDs, run one delivery and then read back the files, the recorded document names and the
// error. Failures are provoked by exporter subclasses that override one step each, namely the
// stream, the entry dictionary or the writing of an entry. The last tests write straight to a
// stream on a full device and call the blocking zip function.
class QMExporterTest : public ExportStoreTest { };

// An exporter whose streams refuse bytes after `budget` bytes in all.
class FailingStreamExporter : public QMJSONExporter {
public:
    // The budget lives behind a shared pointer so that it spans all streams this exporter makes.
    // It is not refilled either: a second export with the same object starts with what the first
    // one left.
    FailingStreamExporter(const QList<platform::ManagedObjectID>& ids, qint64 budget)
        : QMJSONExporter(ids)
        , m_budget(std::make_shared<qint64>(budget))
    {
    }

protected:
    class Stream : public QMExportFileOutputStream {
    public:
        Stream(const QString& path, std::shared_ptr<qint64> budget)
            : QMExportFileOutputStream(path)
            , m_budget(budget)
        {
        }

    protected:
        QMResult<qint64> writeDevice(const QByteArray& bytes) override
        {
            // A block is refused whole and the budget stays as it was. With 5 bytes left, a block
            // of 15 fails, yet a later block of 5 would still pass.
            if (*m_budget < bytes.size())
                return QMError::fromErrno(ENOSPC, path());
            *m_budget -= bytes.size();
            // Accepted blocks go through the normal file write, so the part of the document before
            // the failure really exists on disk.
            return QMExportFileOutputStream::writeDevice(bytes);
        }

    private:
        std::shared_ptr<qint64> m_budget;
    };

    std::shared_ptr<QMExportOutputStream> streamForFile(const QString& path) override
    {
        return std::make_shared<Stream>(path, m_budget);
    }

private:
    std::shared_ptr<qint64> m_budget;
};

// An exporter that gives the entry "entry 1" a value JSON cannot carry.
class UnwritableValueExporter : public QMJSONExporter {
public:
    using QMJSONExporter::QMJSONExporter;

protected:
    // The base dictionary is built first and then altered, so this value alone makes the entry
    // unwritable. JSON has no notation for NaN.
    QVariantMap entryDictionary(QMEntry* entry) override
    {
        QVariantMap dictionary = QMJSONExporter::entryDictionary(entry);
        if (entry->markdownText() == QLatin1String("entry 1"))
            dictionary.insert(QStringLiteral("duration"), std::numeric_limits<double>::quiet_NaN());
        return dictionary;
    }
};

// An exporter that cancels itself after writing its first entry.
class CancellingExporter : public QMJSONExporter {
public:
    using QMJSONExporter::QMJSONExporter;
    // Returns the status of the real write, not an error, so the driver has to notice the
    // cancellation by itself before it takes the next entry.
    QMStatus exportEntry(QMEntry* entry, bool isFirst, QMExportOutputStream& stream) override
    {
        const QMStatus status = QMJSONExporter::exportEntry(entry, isFirst, stream);
        ++written;
        cancel();
        return status;
    }
    int written = 0;
};

TEST_F(QMExporterTest, file_names_follow_journal_names_in_order_of_first_entries)
{
    // Two separate journals with one name: the one whose entry comes first gets the plain name,
    // the other gets "-2".
    QMJournal* workA = journal(QStringLiteral("Work"));
    QMJournal* workB = journal(QStringLiteral("Work"));
    // Holds a slash, which cannot stand in a file name, and the percent sign used to escape it.
    // Both are encoded, giving "A%2FB%25".
    QMJournal* escaped = journal(QStringLiteral("A/B%"));
    // A journal without a name falls back to "Journal". The entry without any journal, dated a day
    // later, wants the same name and gets "Journal-2".
    QMJournal* unnamed = journal(QString());
    QMJournal* trashJournal = QMJournal::trashJournalInContext(context());
    const struct {
        QMJournal* journal;
        const char* date;
    } entries[] = {
        { workA, "2020-01-01T00:00:00" },
        { workB, "2020-01-02T00:00:00" },
        { escaped, "2020-01-03T00:00:00" },
        { unnamed, "2020-01-04T00:00:00" },
        { nullptr, "2020-01-05T00:00:00" },
        { trashJournal, "2020-01-06T00:00:00" },
        { workA, "2020-01-07T00:00:00" },
    };
    int n = 0;
    // Each entry gets its own 32-digit identifier by padding the counter with zeros: the first is
    // 31 zeros and a 1. The seventh row returns to workA and must reuse its file instead of
    // claiming a new name.
    for (const auto& row : entries)
        entry(row.journal, QStringLiteral("%1").arg(++n, 32, 10, QLatin1Char('0')), row.date, QStringLiteral("x"));
    QMTestStore::save(context());

    auto exporter = std::make_shared<QMJSONExporter>(allEntryIDs());
    exporter->setFilePerJournal(true);
    const ExportRun run = exportFolder(exporter);
    ASSERT_TRUE(run.success);
    const QStringList expected {
        QStringLiteral("Work.json"),
        QStringLiteral("Work-2.json"),
        QStringLiteral("A%2FB%25.json"),
        QStringLiteral("Journal.json"),
        QStringLiteral("Journal-2.json"),
        QStringLiteral("Exported Trash.json"),
    };
    // This list keeps the order in which the documents were created, which is the order of each
    // journal's first entry.
    EXPECT_EQ(exporter->journalFilesCreated(), expected);
    // The listing of the folder is compared in sorted order, where "Work-2.json" precedes
    // "Work.json" because "-" sorts before ".".
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(filesBelow(run.folder.toLocalFile()), sorted);
    // Two entries of the first "Work" journal share its document.
    EXPECT_EQ(readFile(QDir(run.folder.toLocalFile()).filePath(QStringLiteral("Work.json"))).count("\"uuid\""), 2);

    // Again: the folder is emptied first, so the plain names come back.
    exporter->setFilePerJournal(false);
    const ExportRun again = exportFolder(exporter);
    ASSERT_TRUE(again.success);
    // The list of names starts afresh with each run too; otherwise the six earlier names would
    // still be in it.
    EXPECT_EQ(exporter->journalFilesCreated(), QStringList({ QStringLiteral("Journal.json") }));
    EXPECT_EQ(filesBelow(again.folder.toLocalFile()), QStringList({ QStringLiteral("Journal.json") }));
}

TEST_F(QMExporterTest, temporary_folder_holds_documents_and_linked_media_in_the_private_root)
{
    buildFixture();
    auto exporter = std::make_shared<QMJSONExporter>(allEntryIDs());
    const ExportRun run = exportFolder(exporter);
    ASSERT_TRUE(run.success);
    const QString folder = run.folder.toLocalFile();
    // A folder delivery hands out the staging folder itself, so here it outlives the export. The
    // other deliveries remove it.
    EXPECT_EQ(run.folder, exporter->stagingDirectoryURL());
    // Media files are named after the MD5 of their contents, so the expected path can be worked
    // out from the fixture's bytes.
    const QString photoPath = QStringLiteral("photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg");
    EXPECT_EQ(filesBelow(folder),
        QStringList({ QStringLiteral("Journal.json"),
            QStringLiteral("audios/") + md5(kAudioBytes) + QStringLiteral(".m4a"), photoPath }));
    // Hard-linked, not copied: the stored file itself.
    struct stat linked {
    }, stored {};
    ASSERT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(photoPath)).constData(), &linked), 0);
    ASSERT_EQ(::stat(QFile::encodeName(photo->dataURL().toLocalFile()).constData(), &stored), 0);
    EXPECT_EQ(linked.st_ino, stored.st_ino);
    // Plain text of encrypted journals: owner-only, under the private root.
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // st_mode also carries the file type, so the mask leaves just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const QMResult<QString> root = platform::TemporaryFiles::root();
    ASSERT_TRUE(root.ok());
    // The added slash stops a sibling from matching: with a root of "/tmp/a", the folder
    // "/tmp/ab/x" begins with the root's text but does not lie in it.
    EXPECT_TRUE(folder.startsWith(*root + QLatin1Char('/'))) << folder.toStdString();
}

TEST_F(QMExporterTest, single_file_replaces_the_destination_and_collects_no_media)
{
    buildFixture();
    const QString destination = scratchPath(QStringLiteral("entries.json"));
    {
        // The inner block closes the file, and so flushes the old text, before the export starts.
        QFile old(destination);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing");
    }
    auto exporter = std::make_shared<QMJSONExporter>(allEntryIDs());
    exporter->setFilePerJournal(true); // ignored: one file
    // Creates the progress objects before the run, so that the finished fraction can be read from
    // them at the end.
    exporter->createProgress();
    const ExportRun run = exportSingleFile(exporter, destination);
    ASSERT_TRUE(run.success);
    EXPECT_EQ(exporter->journalFilesCreated(), QStringList({ QStringLiteral("entries.json") }));
    const QByteArray document = readFile(destination);
    EXPECT_TRUE(document.startsWith("{\n\"metadata\" : ")) << document.left(40).constData();
    EXPECT_TRUE(document.endsWith("\n]}"));
    EXPECT_EQ(document.count("\"uuid\" : \""), 4 + 0) << "four entries; attachments carry identifiers, not uuids";
    // Neither the staging folder nor any media may remain: the fixture has a photo and an audio
    // file, yet the document is the only file in the scratch folder.
    EXPECT_FALSE(QFileInfo::exists(exporter->stagingDirectoryURL().toLocalFile()));
    EXPECT_EQ(filesBelow(scratch), QStringList({ QStringLiteral("entries.json") }));
    EXPECT_DOUBLE_EQ(exporter->overallProgress()->fractionCompleted(), 1.0);
}

TEST_F(QMExporterTest, empty_selection_gives_an_empty_archive_and_success)
{
    buildFixture();
    auto exporter = std::make_shared<QMJSONExporter>(QList<platform::ManagedObjectID>());
    const QString zip = scratchPath(QStringLiteral("empty.zip"));
    const ExportRun run = exportZip(exporter, zip);
    ASSERT_TRUE(run.success);
    // Documents are created for journals that have entries to write, so with no entries there is
    // none, not even an empty one.
    EXPECT_TRUE(exporter->journalFilesCreated().isEmpty());
    // Unpacking proves that the file is a well-formed archive without members, not just a file of
    // no bytes.
    ASSERT_TRUE(unzipFileAtPath(zip, scratchPath(QStringLiteral("unpacked"))).ok());
    EXPECT_TRUE(filesBelow(scratchPath(QStringLiteral("unpacked"))).isEmpty());
}

TEST_F(QMExporterTest, missing_media_files_fall_back_to_thumbnails_for_photos_only)
{
    buildFixture();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::thumbnailWithThumbnailData(jpeg, context());
    // Checked with ASSERT because the thumbnail's URL is read further down.
    ASSERT_NE(thumbnail, nullptr);
    photo->setThumbnail(thumbnail);
    // Marks both originals as absent. The photo still has the thumbnail set above, while the audio
    // has nothing to stand in for it.
    photo->setHasDataValue(false);
    audio->setHasDataValue(false);
    // The exporter receives object IDs instead of these objects, so the changes are saved before
    // it runs.
    QMTestStore::save(context());

    auto exporter = std::make_shared<QMJSONExporter>(allEntryIDs());
    const QString zip = scratchPath(QStringLiteral("out.zip"));
    ASSERT_TRUE(exportZip(exporter, zip).success);
    const QString unpacked = scratchPath(QStringLiteral("unpacked"));
    ASSERT_TRUE(unzipFileAtPath(zip, unpacked).ok());
    // The replacement goes into the photo folder under the thumbnail's own file name, not the MD5
    // name of the missing original. There is no audio file and the export still succeeds.
    EXPECT_EQ(filesBelow(unpacked),
        QStringList({ QStringLiteral("Journal.json"),
            QStringLiteral("photos/") + QFileInfo(thumbnail->dataURL().toLocalFile()).fileName() }));
    // The thumbnail's bytes arrive unchanged, without being encoded again.
    EXPECT_EQ(readFile(QDir(unpacked).filePath(
                  QStringLiteral("photos/") + QFileInfo(thumbnail->dataURL().toLocalFile()).fileName())),
        jpeg);
}

TEST_F(QMExporterTest, media_paths_by_kind_and_a_kind_without_folder_at_the_top)
{
    buildFixture();
    // No export runs here. The attachments are added by hand, so the map from archive path to
    // source file can be checked alone.
    QMJSONExporter exporter(QList<platform::ManagedObjectID> {});
    exporter.addAttachment(photo);
    exporter.addAttachment(audio);
    const QMap<QString, QUrl> media = exporter.mediaFilesByArchivePath();
    // A missing key yields an empty URL from value(), so a wrong path fails this comparison.
    EXPECT_EQ(media.value(QStringLiteral("photos/") + md5(kPhotoBytes) + QStringLiteral(".jpeg")), photo->dataURL());
    EXPECT_EQ(media.value(QStringLiteral("audios/") + md5(kAudioBytes) + QStringLiteral(".m4a")), audio->dataURL());
    EXPECT_EQ(media.size(), 2);

    // The leading slash, left when a kind has no folder, must mean the top of the staging folder
    // and not the root of the file system.
    const QMResult<QUrl> top = exporter.stagingURL(QStringLiteral("/file.bin"));
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(
        top->toLocalFile(), QDir(exporter.stagingDirectoryURL().toLocalFile()).filePath(QStringLiteral("file.bin")));
    // The first two climb out of the staging folder, the second only after its dots are resolved:
    // "photos/../../x" becomes "../x". The last names the folder itself, not a file in it.
    for (const char* refused : { "../outside", "photos/../../x", "." }) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(exporter.stagingURL(QString::fromLatin1(refused)).ok());
    }
}

TEST_F(QMExporterTest, cancelling_during_the_entries_fails_with_user_cancelled)
{
    buildFixture();
    auto exporter = std::make_shared<CancellingExporter>(allEntryIDs());
    exporter->cancel(); // no progress yet: nothing happens
    exporter->createProgress();
    const QString zip = scratchPath(QStringLiteral("out.zip"));
    const ExportRun run = exportZip(exporter, zip);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.success);
    ASSERT_TRUE(exporter->error().has_value());
    EXPECT_TRUE(exporter->error()->is(QMExporterErrorDomain, QMExporterErrorCode::userCancelled))
        << exporter->error()->description().toStdString();
    // The exporter cancels itself after each entry, so a count of 1 shows that none of the
    // fixture's other entries was started.
    EXPECT_EQ(exporter->written, 1);
    EXPECT_FALSE(QFileInfo::exists(zip));
    // A cancelled export cleans up like a finished one, so no entry text stays behind in the
    // staging folder.
    EXPECT_FALSE(QFileInfo::exists(exporter->stagingDirectoryURL().toLocalFile()));
    EXPECT_TRUE(exporter->overallProgress()->isCancelled());
    EXPECT_TRUE(exporter->entryExportProgress()->isCancelled());
}

TEST_F(QMExporterTest, an_export_that_cannot_write_an_entry_fails)
{
    enum class Failure { noFreeFileName, streamFullAtHead, streamFullMidway, unwritableValue };
    const struct {
        Failure failure;
        QMExporterErrorCode code;
        const char* name;
    } cases[] = {
        { Failure::noFreeFileName, QMExporterErrorCode::streamCreationError, "a hundred journals of one name" },
        { Failure::streamFullAtHead, QMExporterErrorCode::streamWriteError, "stream refuses the head" },
        { Failure::streamFullMidway, QMExporterErrorCode::streamWriteError, "stream refuses a later entry" },
        { Failure::unwritableValue, QMExporterErrorCode::jsonWriterError, "value JSON cannot carry" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh store for each row, so that the hundred journals of the first row do not reach
        // the exports of the others.
        QMSharedTestStoreStack local;
        platform::ManagedObjectContext& store = local.stack->store.mainContext();
        // A hundred equal names exhaust the numbered alternatives. The other failures need just a
        // few documents, with "entry 1" among them.
        const int journals = row.failure == Failure::noFreeFileName ? 100 : 3;
        for (int i = 0; i < journals; ++i) {
            QMEntry* made = QMEntry::insertInManagedObjectContext(&store);
            // Each call has to make a new journal although the name repeats. If the entries shared
            // one journal, no file names would clash.
            made->setJournal(QMJournal::journalWithName(QStringLiteral("Same"), store));
            // Dates one second apart fix the order in which the journals ask for their file names.
            made->setCreationDate(utc("2020-01-01T00:00:00").addSecs(i));
            made->setMarkdownText(QStringLiteral("entry %1").arg(i));
        }
        QMTestStore::save(store);
        platform::FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
        const QList<platform::ManagedObjectID> ids = store.executeFetchRequest(request)->objectIDs;

        std::shared_ptr<QMExporter> exporter;
        switch (row.failure) {
        case Failure::noFreeFileName:
            exporter = std::make_shared<QMJSONExporter>(ids);
            break;
        case Failure::streamFullAtHead:
            // The document's opening is longer than 5 bytes, so its first block is already
            // refused.
            exporter = std::make_shared<FailingStreamExporter>(ids, 5);
            break;
        case Failure::streamFullMidway:
            // The 700 bytes are shared by the three documents, so the start gets through and a
            // later write is refused.
            exporter = std::make_shared<FailingStreamExporter>(ids, 700);
            break;
        case Failure::unwritableValue:
            exporter = std::make_shared<UnwritableValueExporter>(ids);
            break;
        }
        // Needed for the name clash, as one common document would take a single name. The
        // single-file run below ignores this setting.
        exporter->setFilePerJournal(true);
        const QString zip = scratchPath(QStringLiteral("failed.zip"));
        const ExportRun run = exportZip(exporter, zip);
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(run.success);
        ASSERT_TRUE(exporter->error().has_value());
        // The stream's ENOSPC does not surface here as a system error; the driver reports its own
        // code for the step that failed.
        EXPECT_TRUE(exporter->error()->is(QMExporterErrorDomain, row.code))
            << exporter->error()->description().toStdString();
        EXPECT_FALSE(QFileInfo::exists(zip));
        EXPECT_FALSE(QFileInfo::exists(exporter->stagingDirectoryURL().toLocalFile()));

        const QString single = scratchPath(QStringLiteral("failed.json"));
        // The same exporter is used again, so the files and errors of the failed run must not
        // carry over into this one.
        const ExportRun singleRun = exportSingleFile(exporter, single);
        if (row.failure == Failure::noFreeFileName) {
            EXPECT_TRUE(singleRun.success) << "one destination file: no names to run out of";
        } else {
            EXPECT_FALSE(singleRun.success);
            EXPECT_FALSE(QFileInfo::exists(single));
        }
        // The first row succeeds in writing this file. Left in place, it would break the next
        // row's check that no file exists.
        QFile::remove(single);
    }
}

TEST(QMExportFileOutputStreamTest, a_full_disk_keeps_the_systems_reason_and_the_file)
{
    // Every write to this device finds the disk full.
    QMExportFileOutputStream stream(QStringLiteral("/dev/full"));
    // Opening this device works and only writing fails, hence the open status expected next.
    stream.open();
    ASSERT_EQ(stream.status(), QMExportOutputStream::Status::open);
    // More than the stream's buffer holds, so data has to reach the device.
    stream.write(QByteArray(256 * 1024, 'x'));
    stream.close();
    // Checked after close(), so the error has to survive closing, whether it arose in the write or
    // in the final flush.
    ASSERT_EQ(stream.status(), QMExportOutputStream::Status::error);
    ASSERT_TRUE(stream.streamError().has_value());
    // Used directly, the stream gives the system's error with its path, not the exporter's
    // streamWriteError.
    EXPECT_EQ(stream.streamError()->domain(), QMPOSIXErrorDomain);
    EXPECT_EQ(stream.streamError()->code(), ENOSPC) << stream.streamError()->description().toStdString();
    EXPECT_EQ(stream.streamError()->userInfo().value(QMFilePathErrorKey).toString(), QStringLiteral("/dev/full"));
}

TEST_F(QMExporterTest, blocking_zip_export_of_chosen_entries)
{
    buildFixture();
    const QString zip = scratchPath(QStringLiteral("chosen.zip"));
    // The qualified call picks the base class's objectID() even if the entry class has a member of
    // that name.
    const QList<platform::ManagedObjectID> ids {
        QMEntryQueries::entryForUUID(kWorkUUID, context())->platform::ManagedObject::objectID()
    };
    // Returns once the archive is complete, so it can be unpacked at once without waiting for a
    // callback.
    ASSERT_TRUE(QMExportEntriesToZipFile(ids, zip).ok());
    const QString unpacked = scratchPath(QStringLiteral("unpacked"));
    ASSERT_TRUE(unzipFileAtPath(zip, unpacked).ok());
    // The slash and percent sign of the journal's name are encoded. No media of entries that were
    // not chosen may appear.
    EXPECT_EQ(filesBelow(unpacked), QStringList({ QStringLiteral("Work%2FNotes%25.json") }));
}

} // namespace
