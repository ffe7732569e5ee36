// The legacy journal package: finding and naming packages, opening and
// repairing them, the entry IDs and photos they hold, mapping changed files
// to entry IDs, and merging one package into another.

#include "core/services/Legacy/tests/LegacyPackageFixture.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/services/Legacy/QMJournalPackageFile.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <utime.h>

using namespace legacytest;

namespace {

QString packageFolderName(const QUrl& url)
{
    // The URL must not end in a slash, since QFileInfo gives an empty file name for such a path.
    return QFileInfo(url.toLocalFile()).fileName();
}

void setFileModified(const QString& path, qint64 secondsSinceEpoch)
{
    // The first value is the access time and the second the modification time, both in whole
    // seconds.
    const struct utimbuf times {
        secondsSinceEpoch, secondsSinceEpoch
    };
    // A failed ASSERT here leaves only this helper; the calling test records the failure and runs
    // on.
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST(QMJournalPackageFile, finds_package_folders_with_the_default_journal_first)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("legacy-find"));
    // Two of these four folders qualify: Work lacks the package extension and the hidden one
    // starts with a dot. Travel is created first, so the expected order is not the order of
    // creation.
    for (const char* folder : { "Travel.quillmark", "Journal.quillmark", "Work", ".Hidden.quillmark" })
        QDir(root).mkpath(QString::fromLatin1(folder));
    writeBytes(QDir(root).filePath(QStringLiteral("Notes.quillmark")), "a file, not a package");

    const QList<QUrl> found = QMJournalPackageFile::findJournalURLsInDirectory(QUrl::fromLocalFile(root));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(packageFolderName(found.at(0)), QStringLiteral("Journal.quillmark"));
    EXPECT_EQ(packageFolderName(found.at(1)), QStringLiteral("Travel.quillmark"));
    // A directory that does not exist gives an empty list, the same as one without packages.
    EXPECT_TRUE(QMJournalPackageFile::findJournalURLsInDirectory(QUrl::fromLocalFile(root + QStringLiteral("/gone")))
                    .isEmpty());
}

TEST(QMJournalPackageFile, names_journals_from_package_folders)
{
    // Both the dot and the underscore form of the extension are cut off, and a trailing slash does
    // not matter. A path without the extension, or with nothing before it, gives a null name.
    const struct {
        const char* path;
        QString name;
    } cases[] = {
        { "/data/Travel.quillmark", QStringLiteral("Travel") },
        { "/data/Travel_quillmark", QStringLiteral("Travel") },
        { "/data/My Trip.quillmark/", QStringLiteral("My Trip") },
        { "/data/Travel", QString() },
        { "/data/.quillmark", QString() },
    };
    for (const auto& c : cases) {
        const QString name
            = QMJournalPackageFile::journalNameFromPackageURL(QUrl::fromLocalFile(QString::fromLatin1(c.path)));
        EXPECT_EQ(name, c.name) << c.path;
        // Qt treats a null and an empty string as equal, so the comparison above cannot tell them
        // apart; this check insists on null where no name can be derived.
        EXPECT_EQ(name.isNull(), c.name.isNull()) << c.path;
    }
    // A plain folder gets the default package name appended, while a path that already names a
    // package is kept, with the underscore form turned into the dot form.
    const struct {
        const char* url;
        const char* expected;
    } places[] = {
        { "/home/u/Documents", "/home/u/Documents/Journal.quillmark" },
        { "/home/u/Documents/Travel.quillmark", "/home/u/Documents/Travel.quillmark" },
        { "/home/u/Documents/Travel_quillmark", "/home/u/Documents/Travel.quillmark" },
    };
    for (const auto& c : places)
        EXPECT_EQ(QMJournalPackageFile::packageURLAppropriateForURL(QUrl::fromLocalFile(QString::fromLatin1(c.url))),
            QUrl::fromLocalFile(QString::fromLatin1(c.expected)))
            << c.url;
    // Moving into a plain folder keeps the package's own name, so Travel stays Travel under the
    // new folder. In the next check the target itself names a package, and then that name wins
    // over the old one.
    EXPECT_EQ(
        QMJournalPackageFile::packageURLAppropriateForMovingFromPackageURL(
            QUrl::fromLocalFile(QStringLiteral("/old/Travel.quillmark")), QUrl::fromLocalFile(QStringLiteral("/new"))),
        QUrl::fromLocalFile(QStringLiteral("/new/Travel.quillmark")));
    EXPECT_EQ(QMJournalPackageFile::packageURLAppropriateForMovingFromPackageURL(
                  QUrl::fromLocalFile(QStringLiteral("/old/Travel.quillmark")),
                  QUrl::fromLocalFile(QStringLiteral("/new/Trips.quillmark"))),
        QUrl::fromLocalFile(QStringLiteral("/new/Trips.quillmark")));
    EXPECT_FALSE(QMJournalPackageFile::urlForPackageIniCloudContainer().has_value());
}

TEST(QMJournalPackageFile, opening_repairs_or_creates_and_reports_what_is_wrong)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("legacy-open"));
    const QString missing = QDir(root).filePath(QStringLiteral("New.quillmark"));

    // The second argument decides whether a missing package is created. With false the open fails
    // with code 4 and must leave nothing on disk, which the later creation at the same path relies
    // on.
    QMResult<std::shared_ptr<QMJournalPackageFile>> none
        = QMJournalPackageFile::open(QUrl::fromLocalFile(missing), false);
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().is(QMErrorDomain, QMErrorCode(4)));
    EXPECT_EQ(none.error().localizedDescription(), missing + QStringLiteral(" not found"));
    EXPECT_FALSE(QFileInfo::exists(missing));

    QMResult<std::shared_ptr<QMJournalPackageFile>> made
        = QMJournalPackageFile::open(QUrl::fromLocalFile(missing), true);
    ASSERT_TRUE(made.ok());
    // Creation makes both subfolders at once, and the result already passes the validity check.
    EXPECT_TRUE(QFileInfo(missing + QStringLiteral("/entries")).isDir());
    EXPECT_TRUE(QFileInfo(missing + QStringLiteral("/photos")).isDir());
    EXPECT_TRUE(QMJournalPackageFile::existsValidJournalPackageAtPath(missing));
    EXPECT_EQ((*made)->journalName(), QStringLiteral("New"));
    EXPECT_EQ((*made)->description(),
        QStringLiteral("<QMJournalPackageFile %1>").arg(QUrl::fromLocalFile(missing).toString()));

    // A package whose photos folder is missing gets it back.
    QDir(missing).rmdir(QStringLiteral("photos"));
    // The repair happens although the flag is false, so the flag governs creating the package
    // itself and not restoring a subfolder. The rmdir before it works because it removes only
    // empty folders, and nothing has been put into photos.
    EXPECT_TRUE(QMJournalPackageFile::open(QUrl::fromLocalFile(missing), false).ok());
    EXPECT_TRUE(QFileInfo(missing + QStringLiteral("/photos")).isDir());

    // A file where a folder belongs cannot be repaired.
    QDir(missing).rmdir(QStringLiteral("photos"));
    // The empty folder has to go first, since a file cannot be written at a path that a directory
    // occupies.
    writeBytes(missing + QStringLiteral("/photos"), "in the way");
    QMResult<std::shared_ptr<QMJournalPackageFile>> blocked
        = QMJournalPackageFile::open(QUrl::fromLocalFile(missing), true);
    // Even with creation allowed the obstructing file is not replaced. The error carries code 3,
    // for something that is not a directory, and names the subfolder instead of the package.
    ASSERT_FALSE(blocked.ok());
    EXPECT_TRUE(blocked.error().is(QMErrorDomain, QMErrorCode(3)));
    EXPECT_EQ(blocked.error().localizedDescription(), missing + QStringLiteral("/photos is not a directory"));

    const QString plainFile = QDir(root).filePath(QStringLiteral("Flat.quillmark"));
    writeBytes(plainFile, "not a folder");
    EXPECT_FALSE(QMJournalPackageFile::existsValidJournalPackageAtPath(plainFile));
    // A plain file at the package path itself gives code 3 as well, and not the code 4 of a
    // missing package.
    EXPECT_TRUE(
        QMJournalPackageFile::open(QUrl::fromLocalFile(plainFile), false).error().is(QMErrorDomain, QMErrorCode(3)));
}

TEST(QMJournalPackageFile, lists_entry_ids_and_counts_photos_of_entries)
{
    PackageBuilder package;
    package.addRawEntry(QStringLiteral("A1"), "x");
    package.addFile(QStringLiteral("entries/.B2.qmentry.icloud"), "placeholder");
    package.addFile(QStringLiteral("entries/notes.txt"), "not an entry");
    package.addFile(QStringLiteral("entries/A1 (Conflicted copy).qmentry"), "a conflict copy");
    package.addPhoto(QStringLiteral("A1"), "jpeg");
    package.addPhoto(QStringLiteral("C3"), "a photo without entry");
    package.addFile(QStringLiteral("photos/.B2.jpg.icloud"), "placeholder of B2's photo");

    const std::shared_ptr<QMJournalPackageFile> opened = package.open();
    QStringList ids = opened->entryIDs();
    // Sorting keeps the test independent of the order in which the IDs are listed.
    ids.sort();
    // Of the four files in entries, A1 counts directly and B2 through its cloud placeholder; the
    // text file and the conflict copy give no ID.
    EXPECT_EQ(ids, (QStringList { QStringLiteral("A1"), QStringLiteral("B2") }));
    EXPECT_EQ(opened->photoCount(), 2) << "A1.jpg and B2's placeholder; C3 has no entry";
}

TEST(QMJournalPackageFile, a_cloud_placeholder_counts_for_the_photo_its_name_stands_for)
{
    // A placeholder's name loses its "icloud" extension and its first
    // character; a name without that extension stands for itself.
    const struct {
        const char* file;
        qsizetype count;
    } cases[] = {
        { "photos/.D4.jpg.icloud", 1 },
        { "photos/~D4.jpg.icloud", 1 },
        { "photos/D4.icloud", 0 },
        { "photos/D4.jpg", 1 },
        { "photos/.D4.jpg", 0 },
    };
    for (const auto& c : cases) {
        // Each case gets a fresh package, so photos of earlier cases cannot add to the count.
        PackageBuilder package;
        package.addRawEntry(QStringLiteral("D4"), "x");
        package.addFile(QString::fromLatin1(c.file), "photo");
        EXPECT_EQ(package.open()->photoCount(), c.count) << c.file;
    }
}

TEST(QMJournalPackageFile, maps_changed_files_to_entry_ids_through_symbolic_links)
{
    PackageBuilder package;
    package.addRawEntry(QStringLiteral("A1"), "x");
    package.addPhoto(QStringLiteral("A1"), "jpeg");
    // The link lies beside the package folder, so the same files can be reached by two different
    // paths.
    const QString link = QDir(package.root()).filePath(QStringLiteral("Linked.quillmark"));
    ASSERT_TRUE(QFile::link(package.path(), link));

    const std::shared_ptr<QMJournalPackageFile> direct = package.open();
    QMResult<std::shared_ptr<QMJournalPackageFile>> throughLink
        = QMJournalPackageFile::open(QUrl::fromLocalFile(link), false);
    ASSERT_TRUE(throughLink.ok());
    // Each path is tried on both opened packages, which makes sixteen checks. A direct path must
    // be recognised by the package opened through the link and the other way round, so comparing
    // path text alone is not enough. The Gone entry has no file, so the mapping must also work for
    // a path that no longer exists. The last case has a matching folder and file name but lies
    // above the package.
    const struct {
        QString path;
        QString id;
    } cases[] = {
        { package.entryPath(QStringLiteral("A1")), QStringLiteral("A1") },
        { link + QStringLiteral("/photos/A1.jpg"), QStringLiteral("A1") },
        { package.path() + QStringLiteral("/entries/Gone.qmentry"), QStringLiteral("Gone") }, // a deletion
        { package.path() + QStringLiteral("/entries/A1 (conflicted copy).qmentry"), QString() },
        { package.path() + QStringLiteral("/entries/A1 (CONFLICTED copy).qmentry"), QString() },
        { package.path() + QStringLiteral("/security.plist"), QString() },
        { package.path() + QStringLiteral("/photos/A1.png"), QString() },
        { package.root() + QStringLiteral("/entries/A1.qmentry"), QString() },
    };
    for (const auto& c : cases) {
        for (const auto& opened : { direct, *throughLink }) {
            const QString id = opened->entryIDFromFile(QUrl::fromLocalFile(c.path));
            EXPECT_EQ(id, c.id) << c.path.toStdString() << " in " << opened->packageURL().toString().toStdString();
        }
    }
}

TEST(QMJournalPackageFile, merging_copies_what_is_missing_and_replaces_only_older_files)
{
    // The two packages get separate scratch directories, and each file's content names its side,
    // so the text found after the merge shows which copy won.
    PackageBuilder source(QStringLiteral("Source.quillmark"), QStringLiteral("legacy-merge-source"));
    PackageBuilder destination(QStringLiteral("Journal.quillmark"), QStringLiteral("legacy-merge-destination"));
    source.addRawEntry(QStringLiteral("NEW"), "only in the source");
    source.addRawEntry(QStringLiteral("SAME"), "source same date");
    source.addRawEntry(QStringLiteral("NEWER"), "source newer");
    source.addRawEntry(QStringLiteral("OLDER"), "source older");
    source.addFile(QStringLiteral("security.plist"), "source security");
    source.addFile(QStringLiteral("extra/deep/file.txt"), "nested");
    destination.addRawEntry(QStringLiteral("SAME"), "destination same date");
    destination.addRawEntry(QStringLiteral("NEWER"), "destination older");
    destination.addRawEntry(QStringLiteral("OLDER"), "destination newer");
    destination.addFile(QStringLiteral("security.plist"), "destination security");
    // The dates are set after all files are written, because writing a file would renew its
    // modification time. SAME gets equal dates, and NEWER and OLDER differ by 100 seconds in
    // opposite directions; on a tie the destination keeps its file.
    setFileModified(source.entryPath(QStringLiteral("SAME")), 1'400'000'000);
    setFileModified(destination.entryPath(QStringLiteral("SAME")), 1'400'000'000);
    setFileModified(source.entryPath(QStringLiteral("NEWER")), 1'400'000'100);
    setFileModified(destination.entryPath(QStringLiteral("NEWER")), 1'400'000'000);
    setFileModified(source.entryPath(QStringLiteral("OLDER")), 1'400'000'000);
    setFileModified(destination.entryPath(QStringLiteral("OLDER")), 1'400'000'100);

    // The callback stores each progress report in this local list by reference, so the list has to
    // outlive the merge call.
    std::vector<std::pair<qsizetype, qsizetype>> reports;
    // The package the method is called on receives the files, and the argument is the one read
    // from; swapping them would reverse the expected results below.
    const QMJournalPackageFile::MergeResult result = destination.open()->mergeContentsOfOtherPackage(
        *source.open(), [&](qsizetype done, qsizetype total) { reports.emplace_back(done, total); });
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.errors, 0);

    // Each call reads the file from disk, so these checks see the merged package and not the state
    // of an opened object.
    const auto destinationText
        = [&](const QString& relative) { return readBytes(QDir(destination.path()).filePath(relative)); };
    EXPECT_EQ(destinationText(QStringLiteral("entries/NEW.qmentry")), QByteArray("only in the source"));
    EXPECT_EQ(destinationText(QStringLiteral("entries/SAME.qmentry")), QByteArray("destination same date"));
    EXPECT_EQ(destinationText(QStringLiteral("entries/NEWER.qmentry")), QByteArray("source newer"));
    EXPECT_EQ(destinationText(QStringLiteral("entries/OLDER.qmentry")), QByteArray("destination newer"));
    EXPECT_EQ(destinationText(QStringLiteral("security.plist")), QByteArray("destination security"));
    // The destination had no extra folder, so the merge has to create both levels before it can
    // copy the file.
    EXPECT_EQ(destinationText(QStringLiteral("extra/deep/file.txt")), QByteArray("nested"));
    // Copied: extra, extra/deep, its file, NEW, NEWER; skipped: entries,
    // photos, SAME, OLDER and the security file.
    EXPECT_EQ(result.ok, 5);
    EXPECT_EQ(result.skipped, 5);
    // An ASSERT is needed here because front and back on an empty vector are undefined.
    ASSERT_GE(reports.size(), 2u);
    // The first report comes with nothing done but the full total, so the items are counted before
    // the merge begins. Folders and skipped items count too: five copied and five skipped make
    // ten, which is also where the last report ends.
    EXPECT_EQ(reports.front(), std::make_pair(qsizetype(0), qsizetype(10)));
    EXPECT_EQ(reports.back(), std::make_pair(qsizetype(10), qsizetype(10)));
}

} // namespace
