// The import driver: progress shares, the media move and its naming rules,
// the indexing pause, and runs that find nothing to import.

#include "core/services/Import/tests/ImportTestSupport.h"

#include "core/services/Import/QMImportJSON.h"
#include "core/services/Import/QMImporterError.h"

#include "platform/av/tests/AVFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>

#include <cerrno>

#include <mutex>

using namespace importtest;

namespace {

class Importer : public ::testing::Test {
protected:
    Importer()
        : store(QStringLiteral("importer"))
    {
    }
    // The pause hook is static and outlives a test. The indexing test installs one that refers to
    // its own local variables, so it has to be cleared before another test starts a run.
    ~Importer() override { QMImporter::setIndexingPause({}); }

    QString archivePath() const { return store.path(QStringLiteral("export.zip")); }

    ImportStore store;
};

// Of a hundred units, three media files give 10 + 3 = 13, and 120 files give 10 + 50 = 60 because
// their share is capped. The rest belongs to the entries and stays open when the document has
// none. In the last part two entries and no media fill 10 + 90.
TEST_F(Importer, progress_gives_ten_units_to_preparation_one_per_media_file_up_to_fifty_and_the_rest_to_entries)
{
    struct Case {
        int mediaFiles;
        double fractionWithoutEntries; // the document has no entries
    };
    for (const Case& c : { Case { 0, 0.10 }, Case { 3, 0.13 }, Case { 120, 0.60 } }) {
        SCOPED_TRACE(c.mediaFiles);
        std::vector<ArchiveEntry> entries { { "Empty.json", exportDocument({}) } };
        // These files are named after no digest and hold no movie, so they are of no use to the
        // import, yet each one must still complete its unit.
        for (int i = 0; i < c.mediaFiles; ++i)
            entries.push_back({ QByteArray("videos/clip") + QByteArray::number(i) + ".mov", "not a movie" });
        writeImportArchive(archivePath(), entries);

        auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
        const std::shared_ptr<QMNSProgress> overall = importer->createProgress();
        ASSERT_FALSE(runImport(importer).has_value());
        // The file progress counts every file, all 120 of them; only its weight in the overall
        // progress stops at fifty.
        EXPECT_EQ(importer->attachmentFileProgress()->totalUnitCount(), c.mediaFiles);
        EXPECT_EQ(importer->attachmentFileProgress()->completedUnitCount(), c.mediaFiles);
        EXPECT_EQ(importer->entryProgress()->totalUnitCount(), 0);
        EXPECT_NEAR(overall->fractionCompleted(), c.fractionWithoutEntries, 1e-9);
    }

    // With entries, their share fills the rest.
    writeImportArchive(archivePath(),
        { { "Two.json", exportDocument({ QJsonObject { { "text", "a" } }, QJsonObject { { "text", "b" } } }) } });
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    const std::shared_ptr<QMNSProgress> overall = importer->createProgress();
    ASSERT_FALSE(runImport(importer).has_value());
    EXPECT_EQ(importer->entryProgress()->totalUnitCount(), 2);
    EXPECT_EQ(importer->entryProgress()->completedUnitCount(), 2);
    EXPECT_NEAR(overall->fractionCompleted(), 1.0, 1e-9);
}

// Each case puts one photo in an otherwise empty archive. The name must be the lower-case digest
// of the bytes plus an extension known for photos, and "jpg" is stored as "jpeg", so the first two
// cases end under the same name.
TEST_F(Importer, media_enter_storage_only_under_the_digest_of_their_bytes_and_an_extension_of_their_kind)
{
    const QByteArray photo = smallJPEG(qRgb(1, 2, 3));
    const QByteArray other = smallJPEG(qRgb(200, 10, 10));
    const QString digest = qm_MD5(photo);
    const QByteArray d = digest.toUtf8();
    const QString otherDigest = qm_MD5(other);

    struct Case {
        QByteArray entry;
        QByteArray content;
        QString stored; // the name in photo storage, or empty when refused
    };
    const std::vector<Case> cases {
        { "photos/" + d + ".jpg", photo, digest + ".jpeg" },
        { "photos/" + d + ".jpeg", photo, digest + ".jpeg" },
        { "photos/" + d + ".png", photo, digest + ".png" }, // the kind, not the format, is checked here
        { "photos/A.JPG", photo, {} },
        { "photos/holiday.jpeg", photo, {} },
        { "photos/" + d.toUpper() + ".jpeg", photo, {} },
        { "photos/" + otherDigest.toUtf8() + ".jpeg", photo, {} }, // the name of other bytes
        { "photos/" + d + ".mov", photo, {} }, // not a photo extension
        { "photos/" + d, photo, {} }, // no extension
        { "photos/.hidden", photo, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.constData());
        // Storage is emptied between cases: several of them lead to the same stored name, and a
        // file left from an earlier case would make a refusal look like an import.
        for (const QString& name : store.storedPhotos())
            QFile::remove(store.path("QuillmarkPhotos/" + name));
        writeImportArchive(archivePath(), { { "Empty.json", exportDocument({}) }, { c.entry, c.content } });
        auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
        ASSERT_FALSE(runImport(importer).has_value());
        // A refused file completes its unit as well, or the progress would stop short.
        EXPECT_EQ(importer->attachmentFileProgress()->completedUnitCount(), 1);
        if (c.stored.isEmpty()) {
            EXPECT_TRUE(store.storedPhotos().isEmpty()) << store.storedPhotos().join(", ").toStdString();
            EXPECT_EQ(importer->mediaMovedCount(), 0);
            // The refused file is named as it stands in the archive, folder included, not by its
            // path on disk.
            EXPECT_EQ(importer->skippedMediaFiles(), QStringList { QString::fromUtf8(c.entry) });
        } else {
            EXPECT_EQ(store.storedPhotos(), QStringList { c.stored });
            EXPECT_EQ(readImportFile(store.path("QuillmarkPhotos/" + c.stored)), c.content);
            EXPECT_EQ(importer->mediaMovedCount(), 1);
            EXPECT_TRUE(importer->skippedMediaFiles().isEmpty());
        }
    }
}

// The bytes of a file `write` makes at `path`.
QByteArray madeFile(const QString& path, const std::function<bool(const QString&)>& write)
{
    // A failed write is reported but not fatal here, so the cases go on with whatever bytes could
    // be read.
    EXPECT_TRUE(write(path)) << path.toStdString();
    return readImportFile(path);
}

// Here each name is right and only the bytes decide. All cases travel in one archive, which also
// shows that a refused file does not stop the ones after it.
TEST_F(Importer, a_media_file_whose_bytes_are_of_another_kind_stays_out_and_is_named)
{
    const QByteArray html = "<!DOCTYPE html>\n<html><head><title>Sign in</title></head><body>"
                            "<form action=\"https://example.org/\"><input name=\"password\"></form></body></html>\n";
    // The start of an x86-64 program: its signature, class, data and version.
    QByteArray program("\x7F"
                       "ELF\x02\x01\x01\0",
        8);
    // The lengths are passed explicitly because these literals contain zero bytes, at which an
    // array built from a plain character pointer would end.
    program += QByteArray(8, '\0') + QByteArray("\x02\0\x3E\0\x01\0\0\0", 8) + QByteArray(200, '\x90');
    const QByteArray text = "Shopping: bread, milk, apples.\nCall the garage about the brakes.\n";
    const QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                           "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    const QByteArray jpeg = smallJPEG(qRgb(10, 80, 160));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    // The sounds and the movie are really encoded and written beside the storage folders, not
    // inside them, so the search at the end cannot mistake them for imported files.
    const QByteArray wav = madeFile(store.path("tone.wav"),
        [](const QString& path) { return avfixtures::writeSound(path, avfixtures::tone(0.2, 8000, 1)); });
    const QByteArray m4a = madeFile(store.path("tone.m4a"),
        [](const QString& path) { return avfixtures::writeSound(path, avfixtures::tone(0.2, 44100, 1, "ipod")); });
    const QByteArray mp4 = madeFile(store.path("clip.mp4"),
        [](const QString& path) { return avfixtures::writeMovie(path, avfixtures::movie(32, 16, 5)); });

    struct Case {
        const char* folder;
        const char* extension;
        QByteArray content;
        const char* storage; // empty when the file stays out
    };
    const Case cases[] = {
        { "photos", "jpeg", html, "" },
        { "photos", "png", program, "" },
        { "photos", "jpg", text, "" },
        { "pdfs", "pdf", jpeg, "" },
        { "audios", "m4a", text, "" },
        { "audios", "wav", html, "" },
        { "videos", "mov", text, "" },
        { "videos", "mp4", wav, "" }, // a sound, no pictures
        { "photos", "jpeg", jpeg, "QuillmarkPhotos" },
        { "photos", "png", png, "QuillmarkPhotos" },
        { "pdfs", "pdf", pdf, "QuillmarkPDFAttachments" },
        { "audios", "wav", wav, "QuillmarkAudios" },
        { "audios", "m4a", m4a, "QuillmarkAudios" },
        { "videos", "mp4", mp4, "QuillmarkVideos" },
    };
    std::vector<ArchiveEntry> members { { "Empty.json", exportDocument({}) } };
    QStringList refused;
    for (const Case& c : cases) {
        // Each member is named by the digest of its own bytes, with an extension that suits its
        // folder. The naming rule is thereby met, and a refusal can only come from the content.
        // Contents used twice, such as the plain text, still get distinct names through their
        // extensions.
        const QByteArray member = QByteArray(c.folder) + '/' + qm_MD5(c.content).toUtf8() + '.' + c.extension;
        members.push_back({ member, c.content });
        if (!*c.storage)
            refused.append(QString::fromUtf8(member));
    }
    // The archive holds fourteen media files, of which eight are to be refused and six stored.
    writeImportArchive(archivePath(), members);
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    ASSERT_FALSE(runImport(importer).has_value());

    QStringList skipped = importer->skippedMediaFiles();
    // Both lists are sorted, so the test does not depend on the order in which the folders are
    // worked through.
    skipped.sort();
    refused.sort();
    EXPECT_EQ(skipped, refused);
    EXPECT_EQ(importer->mediaMovedCount(), qint64(std::size(cases)) - refused.size());
    for (const Case& c : cases) {
        // A file sent as "jpg" would be stored as "jpeg", so that is the name to look for; with
        // the original extension a wrongly accepted file would be overlooked.
        const QString name = qm_MD5(c.content) + QLatin1Char('.')
            + (QByteArray(c.extension) == "jpg" ? QStringLiteral("jpeg") : QString::fromLatin1(c.extension));
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(QString::fromLatin1(c.folder), name).toStdString());
        bool anywhere = false;
        // All four storage folders are searched for every case, so a file that lands in the wrong
        // one is found and fails the comparison with its expected folder.
        for (const char* storage :
            { "QuillmarkPhotos", "QuillmarkPDFAttachments", "QuillmarkAudios", "QuillmarkVideos" }) {
            const QString stored = store.path(QString::fromLatin1(storage) + QLatin1Char('/') + name);
            if (!QFileInfo::exists(stored))
                continue;
            anywhere = true;
            EXPECT_STREQ(storage, c.storage);
            EXPECT_EQ(readImportFile(stored), c.content);
        }
        // Covers both directions: a file expected in storage must have been found, and a refused
        // one must be nowhere.
        EXPECT_EQ(anywhere, *c.storage != 0);
    }
}

TEST_F(Importer, a_media_file_already_in_storage_stays_as_it_is_and_still_counts)
{
    const QByteArray photo = smallJPEG();
    const QString name = qm_MD5(photo) + ".jpeg";
    writeImportFile(store.path("QuillmarkPhotos/" + name), photo);
    // The modification time serves as proof that the stored file was not written again; its
    // content would be the same either way.
    const QDateTime before = QFileInfo(store.path("QuillmarkPhotos/" + name)).lastModified();

    writeImportArchive(archivePath(),
        { { "Empty.json", exportDocument({}) }, { "photos/" + name.toUtf8(), photo },
            { "Photos/" + name.toUtf8(), photo } }); // not a media folder name
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    ASSERT_FALSE(runImport(importer).has_value());
    // The file counts as moved although storage already had it, so the number tells how many media
    // of the archive are in place, not how many were copied.
    EXPECT_EQ(importer->mediaMovedCount(), 1);
    // One and not two: the member in "Photos" is left out of the count altogether instead of being
    // counted and refused.
    EXPECT_EQ(importer->attachmentFileProgress()->totalUnitCount(), 1);
    EXPECT_EQ(store.storedPhotos(), QStringList { name });
    EXPECT_EQ(QFileInfo(store.path("QuillmarkPhotos/" + name)).lastModified(), before);
}

TEST_F(Importer, a_member_repeated_in_the_archive_is_named_and_only_its_last_copy_is_imported)
{
    writeImportArchive(archivePath(),
        { { "Trip.json", exportDocument({ QJsonObject { { "text", "first copy" } } }) },
            { "photos/x.txt", "not a photo" },
            { "Trap.json",
                exportDocument({ QJsonObject { { "text", "last copy" } }, QJsonObject { { "text", "b" } } }) },
            { "Notes.json", exportDocument({}) } });
    // The second copy is written under a name of its own and renamed afterwards, which leaves the
    // archive with two members called "Trip.json".
    renameArchiveMember(archivePath(), "Trap.json", "Trip.json");
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    ASSERT_FALSE(runImport(importer).has_value());
    EXPECT_EQ(importer->replacedArchiveMembers(), QStringList { "Trip.json" });
    QStringList names = importer->journalNamesCompleted();
    names.sort();
    EXPECT_EQ(names, (QStringList { "Notes", "Trip" }));
    // Only the last copy's two entries count. The replaced copy adds none, and "Notes" is empty
    // but is still listed as a completed journal.
    EXPECT_EQ(importer->totalEntryCount(), 2);
    QStringList texts;
    for (QMEntry* entry : store.entriesOf(QStringLiteral("Trip")))
        texts.append(entry->plainText());
    texts.sort();
    EXPECT_EQ(texts, (QStringList { "b", "last copy" }));

    // An archive without repeats names none.
    writeImportArchive(archivePath(), { { "Trip.json", exportDocument({}) } });
    auto plain = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    ASSERT_FALSE(runImport(plain).has_value());
    EXPECT_TRUE(plain->replacedArchiveMembers().isEmpty());
}

TEST_F(Importer, a_disk_that_fills_while_the_archive_unpacks_ends_the_run_saying_so_and_where)
{
    // The disk fills once the document is out, at the first media file.
    QMZipSetExtractionHooks({ [](const QString& path) { return path.contains("/photos/") ? ENOSPC : 0; } });
    // The hooks stay set until they are cleared, so the guard does it on every way out, including
    // the early return of a failed ASSERT. Otherwise later tests would also meet a full disk when
    // unpacking photos.
    const auto clearHooks = qScopeGuard([] { QMZipSetExtractionHooks({}); });
    const QByteArray photo = smallJPEG();
    writeImportArchive(archivePath(),
        { { "Trip.json", exportDocument({ QJsonObject { { "text", "a" } } }) },
            { "photos/" + qm_MD5(photo).toUtf8() + ".jpeg", photo } });
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    const std::optional<QMError> error = runImport(importer);

    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(QMImporterDiskIsFull(*error)) << error->description().toStdString();
    // "Trip.json" was already unpacked when the disk filled, so the run must report the disk and
    // not claim that there was nothing to import.
    EXPECT_FALSE(QMImporterErrorIs(*error, QMImporterError::noJSONFilesFound));
    const QString folder = QFileInfo(importer->workingDirURL().toLocalFile()).absolutePath();
    EXPECT_EQ(error->userInfo().value(QMFilePathErrorKey).toString(), folder);
    // Unpacking has to succeed as a whole before any document is imported: the document that did
    // come out makes no journal.
    EXPECT_TRUE(importer->journalNamesCompleted().isEmpty());
    EXPECT_TRUE(store.journalNames().isEmpty()) << store.journalNames().join(", ").toStdString();
    EXPECT_TRUE(store.storedPhotos().isEmpty());
    EXPECT_TRUE(QDir(importer->workingDirURL().toLocalFile()).isEmpty()) << "what was unpacked is gone";
}

TEST_F(Importer, a_folder_name_outside_the_media_folders_is_an_unknown_directory)
{
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    // The folder really exists, so the refusal below is due to its name and not to its absence.
    QDir().mkpath(importer->workingDirURL().toLocalFile() + "/stickers");
    const QMStatus moved = importer->moveMedia(QStringLiteral("stickers"));
    ASSERT_FALSE(moved.ok());
    EXPECT_TRUE(QMImporterErrorIs(moved.error(), QMImporterError::unknownDirectoryName));
    // A media folder that is not there is no error.
    EXPECT_TRUE(importer->moveMedia(QStringLiteral("audios")).ok());
}

// Notes whether indexing was paused while its file was imported.
class WatchingImporter : public QMImporter {
public:
    using QMImporter::QMImporter;
    std::function<bool()> paused;
    // Stays without a value if importFile is never reached, which the test can thus tell apart
    // from an import that ran unpaused.
    std::optional<bool> pausedDuringImport;

    QMStatus prepareImportFiles() override { return {}; }
    // The path need not exist: preparation is overridden to do nothing and importFile never opens
    // the file, so the run needs no archive either.
    QMResult<QList<QUrl>> importFileURLs() override { return QList<QUrl> { QUrl::fromLocalFile("/nowhere.json") }; }
    QMResult<std::optional<QString>> importFile(const QUrl&) override
    {
        pausedDuringImport = paused();
        return std::optional<QString>(QStringLiteral("Watched"));
    }
};

TEST_F(Importer, indexing_is_paused_from_the_start_to_the_end_of_a_run)
{
    // Guards the list of calls, since the pause hook, the import and the completion need not run
    // on the same thread.
    std::mutex mutex;
    QList<bool> calls;
    QMImporter::setIndexingPause([&](bool paused) {
        std::lock_guard lock(mutex);
        calls.append(paused);
    });
    auto importer = std::make_shared<WatchingImporter>(QUrl::fromLocalFile(archivePath()));
    // Compares the whole history, so the answer is true only after exactly one pause and no
    // resume; a second pause or an early resume makes it false.
    importer->paused = [&] {
        std::lock_guard lock(mutex);
        return calls == QList<bool> { true };
    };
    bool resumedBeforeCompletion = false;
    std::atomic<bool> done = false;
    // Started directly and not through runImport, because the list has to be looked at inside the
    // completion. Checked only after the wait, a resume that came too late could pass unnoticed.
    importer->startImport([&](const std::optional<QMError>&) {
        {
            std::lock_guard lock(mutex);
            resumedBeforeCompletion = calls == QList<bool> { true, false };
        }
        // Set last, after the lock is released and the result is stored, so the waiting test reads
        // resumedBeforeCompletion only once it is final.
        done = true;
    });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return done.load(); }, std::chrono::seconds(60)));
    EXPECT_EQ(importer->pausedDuringImport, std::optional<bool>(true));
    EXPECT_TRUE(resumedBeforeCompletion);
    EXPECT_EQ(importer->journalNamesCompleted(), QStringList { "Watched" });
}

// A file that cannot be unpacked is not reported as a broken archive: the run ends with the same
// error as an archive that holds no documents.
TEST_F(Importer, a_file_that_is_no_archive_ends_with_no_documents_found)
{
    writeImportFile(archivePath(), "this is not a zip archive");
    auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archivePath()));
    const std::optional<QMError> error = runImport(importer);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(QMImporterErrorIs(*error, QMImporterError::noJSONFilesFound)) << error->description().toStdString();
    EXPECT_TRUE(importer->journalNamesCompleted().isEmpty());
    EXPECT_TRUE(store.journalNames().isEmpty());
}

TEST_F(Importer, a_run_with_nothing_to_list_ends_without_error_and_the_working_folder_goes_with_the_importer)
{
    writeImportArchive(archivePath(), { { "notes.txt", "hello" } });
    // The base class is used as it is. It unpacks the archive but lists no files to import, and
    // unlike the JSON importer it does not treat that as an error.
    auto importer = std::make_shared<QMImporter>(QUrl::fromLocalFile(archivePath()));
    // The path is copied now because it is still needed after the importer has been let go.
    const QString folder = importer->workingDirURL().toLocalFile();
    EXPECT_FALSE(runImport(importer).has_value());
    EXPECT_TRUE(importer->journalNamesCompleted().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + "/notes.txt"));
    // Neither the group nor other users may read the folder, which holds the unpacked journal
    // while the importer lives.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The run's queue may hold the last reference a moment longer.
    importer.reset();
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return !QFileInfo::exists(folder); }, std::chrono::seconds(30)));
}

} // namespace

namespace {

// An archive that would make many journals asks first; a no makes none.
TEST(ImporterJournalCount, more_than_a_handful_of_journals_are_made_only_when_confirmed)
{
    // The limit itself still passes without a question; two documents more bring it up. Each case
    // has its own store, so the journals of one do not add to the count of the next.
    struct Case {
        int documents;
        std::optional<bool> answer; // none: the question must not come
        int journals;
    };
    const Case cases[] = {
        { int(QMImporter::journalCountNeedingConfirmation), std::nullopt,
            int(QMImporter::journalCountNeedingConfirmation) },
        { int(QMImporter::journalCountNeedingConfirmation) + 2, false, 0 },
        { int(QMImporter::journalCountNeedingConfirmation) + 2, true,
            int(QMImporter::journalCountNeedingConfirmation) + 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.documents);
        importtest::ImportStore store(QStringLiteral("import-many"));
        std::vector<importtest::ArchiveEntry> entries;
        for (int i = 0; i < c.documents; ++i)
            entries.push_back({ "Doc" + QByteArray::number(100 + i) + ".json",
                importtest::exportDocument({ QJsonObject { { "text", "x" } } }) });
        const QString archive = store.path(QStringLiteral("many.zip"));
        importtest::writeImportArchive(archive, entries);
        auto importer = std::make_shared<QMImportJSON>(QUrl::fromLocalFile(archive));
        // Minus one marks that the question never came; it cannot be mistaken for a real count.
        std::atomic<qint64> asked = -1;
        // An unexpected question is answered with yes, so the run goes on and the check of the
        // asked count reports it.
        importer->setJournalCountConfirmation([&asked, &c](qint64 count) {
            asked = count;
            return c.answer.value_or(true);
        });
        const std::optional<QMError> error = importtest::runImport(importer);
        // This tests whether an answer is present, not whether it is yes, so the case that says no
        // also expects the question, with the full number of documents.
        EXPECT_EQ(asked.load(), c.answer ? qint64(c.documents) : -1);
        EXPECT_EQ(store.journalNames().size(), c.journals);
        // An optional without a value does not equal false, so only the refused case enters this
        // branch; the case without a question belongs to the other one.
        if (c.answer == false) {
            ASSERT_TRUE(error.has_value());
            // Saying no is reported as a cancel by the user, not as a failed import.
            EXPECT_EQ(error->code(), QMUserCancelledError);
        } else {
            EXPECT_FALSE(error.has_value()) << error->description().toStdString();
        }
    }
}

} // namespace

namespace {

// Imports its listed files in order; the file named "bad.json" fails.
class ListedFilesImporter : public QMImporter {
public:
    using QMImporter::QMImporter;
    // Filled by the test before the run starts and handed out unchanged, so the order here is the
    // order of import.
    QList<QUrl> files;
    QMStatus prepareImportFiles() override { return {}; }
    QMResult<QList<QUrl>> importFileURLs() override { return files; }
    QMResult<std::optional<QString>> importFile(const QUrl& url) override
    {
        // The error concerns this file alone; the documents after it are still announced and
        // imported.
        if (url.fileName() == QStringLiteral("bad.json"))
            return QMError::withDescription(QMErrorDomain, QMErrorCode(1), QStringLiteral("unreadable"));
        return std::optional<QString>(journalBaseNameOfFile(url));
    }
};

// Each document is announced as it begins, with its number and the count,
// a failed one too; a cancel stops the announcements with the imports.
TEST(ImporterDocumentSteps, each_document_is_told_with_its_number_and_the_count_before_it_is_imported)
{
    // In the failing case "bad.json" keeps its number, 2 of 3, and "C.json" follows as 3 of 3. In
    // the cancelled one "B.json" is the last, since the cancel comes during its own announcement.
    struct Case {
        const char* name;
        QStringList files;
        int cancelAfter; // 0: no cancel
        QStringList told;
    };
    const Case cases[] = {
        { "one", { "A.json" }, 0, { "1/1 A.json" } },
        { "three", { "A.json", "B.json", "C.json" }, 0, { "1/3 A.json", "2/3 B.json", "3/3 C.json" } },
        { "a_failure_goes_on", { "A.json", "bad.json", "C.json" }, 0, { "1/3 A.json", "2/3 bad.json", "3/3 C.json" } },
        { "cancelled_after_the_second", { "A.json", "B.json", "C.json", "D.json" }, 2, { "1/4 A.json", "2/4 B.json" } },
        { "none", {}, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportStore store(QStringLiteral("import-steps"));
        auto importer
            = std::make_shared<ListedFilesImporter>(QUrl::fromLocalFile(store.path(QStringLiteral("in.zip"))));
        for (const QString& file : c.files)
            importer->files.append(QUrl::fromLocalFile(store.path(file)));
        std::mutex mutex;
        QStringList told;
        // The importer holds the observer, so a shared pointer copied into it would keep the
        // importer alive through itself; a plain pointer avoids that.
        ListedFilesImporter* raw = importer.get();
        importer->setDocumentObserver([&, raw](qint64 number, qint64 count, const QString& name) {
            std::lock_guard lock(mutex);
            told.append(QStringLiteral("%1/%2 %3").arg(number).arg(count).arg(name));
            // The cancel comes from within the announcement, before the document's import begins.
            // The total told stays at 4, as it is the number of listed files and not of those
            // reached.
            if (c.cancelAfter > 0 && number == c.cancelAfter)
                raw->cancel();
        });
        // The outcome is left unchecked because it differs between the cases; only the
        // announcements matter here.
        runImport(importer);
        std::lock_guard lock(mutex);
        EXPECT_EQ(told, c.told);
    }
}

} // namespace
