// The ZIP helper: names in the archive, existing destinations, cancellation, empty archives,
// unreadable files and unwritable destinations.
#include "core/foundation/Files/QMZipHelper.h"

#include "core/foundation/Files/tests/ZipTestSupport.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <chrono>
#include <future>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ziptest::readBytes;
using ziptest::writeFileCreatingDirectories;

// Entry name -> content of every entry in the archive at `path`.
std::map<QString, QByteArray> archiveEntries(const QString& path)
{
    // A map makes the order of entries irrelevant to the comparisons. Two entries of one name
    // would collapse into one, with the later content.
    std::map<QString, QByteArray> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << "cannot open archive, libzip error " << error;
    // EXPECT_NE records the failure but does not stop the function, and ASSERT cannot be used
    // where a value is returned. The empty map therefore comes with a failure already noted.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t info;
        zip_stat_index(archive, zip_uint64_t(i), 0, &info);
        QByteArray content(qsizetype(info.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), info.size);
        zip_fclose(file);
        // info.name points into memory owned by the archive, so it is converted before zip_discard
        // frees it.
        entries[QString::fromUtf8(info.name)] = content;
    }
    // Discarding closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// Builds the archive and waits for the completion (generously, only so a
// fault cannot hang the run).
std::optional<QMError> buildArchive(const std::shared_ptr<QMZipHelper>& helper)
{
    // The callback shares ownership of the promise. If the wait below gives up first, a late
    // completion still finds a live promise instead of a destroyed local.
    auto done = std::make_shared<std::promise<std::optional<QMError>>>();
    auto result = done->get_future();
    helper->commenceZipping([done](const std::optional<QMError>& error) { done->set_value(error); });
    if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "archive completion never ran";
        // The made-up domain cannot pass for a real result: tests that expect success see an
        // error, and those that expect a failure find no matching reason.
        return QMError::fromRecord(QStringLiteral("timeout"), -1);
    }
    return result.get();
}

// Members are initialised in the order declared, and the other three paths are built from root, so
// root has to stay first. The source tree holds three files; those in outside enter an archive
// only when a test registers them.
struct ZipFixture {
    QString root = testsupport::makeScratchDirectory(QStringLiteral("zip"));
    QString source = root + QStringLiteral("/source");
    QString outside = root + QStringLiteral("/outside");
    QString archive = root + QStringLiteral("/out.zip");

    ZipFixture()
    {
        writeFileCreatingDirectories(source + QStringLiteral("/entry.json"), "{\"a\":1}");
        writeFileCreatingDirectories(source + QStringLiteral("/photos/p1.jpg"), "JPEGDATA");
        writeFileCreatingDirectories(source + QStringLiteral("/photos/deep/p2.jpg"), QByteArray(100000, 'x'));
        // An empty folder yields no entry, as the expected maps below show by leaving it out.
        QDir().mkpath(source + QStringLiteral("/empty"));
        writeFileCreatingDirectories(outside + QStringLiteral("/a/one.m4a"), "AUDIO1");
        writeFileCreatingDirectories(outside + QStringLiteral("/b/two.pdf"), "PDF2");
        writeFileCreatingDirectories(outside + QStringLiteral("/three.txt"), "TEXT3");
    }

    // Each call gives a new helper for the same source and archive, so one test can build twice
    // with different settings.
    std::shared_ptr<QMZipHelper> helper() const
    {
        return QMZipHelper::create(QUrl::fromLocalFile(source), QUrl::fromLocalFile(archive));
    }
};

// The failures below share the domain and code 0, so the reason text tells them apart: 1 when
// adding files fails or is cancelled, 2 when the archive cannot be written, 4 when files were
// skipped.
QString failureReason(const QMError& error)
{
    return error.userInfo().value(QMZipHelperFailureReasonKey).toString();
}

} // namespace

TEST(QMZipHelper, archive_holds_tree_external_and_queued_files_under_their_names)
{
    ZipFixture f;
    auto helper = f.helper();
    EXPECT_TRUE(helper->overwritesExistingFile());
    helper->setExternalFileURLs(
        { { QStringLiteral("audios"), { QUrl::fromLocalFile(f.outside + QStringLiteral("/a/one.m4a")) } },
            { QStringLiteral("pdfs"), { QUrl::fromLocalFile(f.outside + QStringLiteral("/b/two.pdf")) } } });
    // Both calls queue the same archive path. The second replaces the first, so one file stays
    // queued and x/first.txt holds TEXT3, not PDF2.
    helper->queueExternalURL(
        QUrl::fromLocalFile(f.outside + QStringLiteral("/b/two.pdf")), QStringLiteral("x/first.txt"));
    helper->queueExternalURL(
        QUrl::fromLocalFile(f.outside + QStringLiteral("/three.txt")), QStringLiteral("x/first.txt"));
    EXPECT_EQ(helper->queuedFilesToCopy().size(), 1);

    std::vector<std::pair<int64_t, int64_t>> reports;
    std::mutex reportsMutex;
    // The lock lets the handler run on another thread. It captures locals by reference, which
    // holds because buildArchive waits for the completion before they go away.
    helper->setProgressHandler([&](int64_t completed, int64_t total) {
        std::lock_guard lock(reportsMutex);
        reports.emplace_back(completed, total);
    });

    EXPECT_FALSE(buildArchive(helper).has_value());
    // The whole source tree counts as one unit, however many files it has: 1 for the tree, 2
    // external files and 1 queued file make 4, although six entries are written.
    EXPECT_EQ(helper->totalUnitCount(), 4);
    EXPECT_EQ(helper->completedUnitCount(), 4);
    {
        std::lock_guard lock(reportsMutex);
        // One report arrives per unit. This has to be an ASSERT, because back() on an empty vector
        // is undefined.
        ASSERT_EQ(reports.size(), 4u);
        EXPECT_EQ(reports.back(), std::make_pair(int64_t(4), int64_t(4)));
    }

    const std::map<QString, QByteArray> expected = {
        { "entry.json", "{\"a\":1}" },
        { "photos/p1.jpg", "JPEGDATA" },
        { "photos/deep/p2.jpg", QByteArray(100000, 'x') },
        { "audios/one.m4a", "AUDIO1" },
        { "pdfs/two.pdf", "PDF2" },
        { "x/first.txt", "TEXT3" },
    };
    EXPECT_EQ(archiveEntries(f.archive), expected);
    // Files from elsewhere are copied, not moved.
    EXPECT_EQ(readBytes(f.outside + QStringLiteral("/a/one.m4a")), QByteArray("AUDIO1"));
}

TEST(QMZipHelper, existing_destination_is_kept_or_replaced)
{
    ZipFixture f;
    writeFileCreatingDirectories(f.archive, "precious");

    auto keep = f.helper();
    keep->setOverwritesExistingFile(false);
    const auto refused = buildArchive(keep);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->domain(), QMZipHelperErrorDomain);
    // A kept destination gives a bare error with no reason or other details, unlike the failures
    // from the numbered steps.
    EXPECT_EQ(refused->code(), 0);
    EXPECT_TRUE(refused->userInfo().isEmpty());
    EXPECT_EQ(readBytes(f.archive), QByteArray("precious"));

    auto replace = f.helper();
    EXPECT_FALSE(buildArchive(replace).has_value());
    // Only the three tree files are there, and the file opens as an archive, so the old content is
    // gone.
    EXPECT_EQ(archiveEntries(f.archive).size(), 3u);
}

TEST(QMZipHelper, cancellation_fails_with_step_one_when_there_is_something_to_add)
{
    ZipFixture f;
    auto helper = f.helper();
    // Cancelling before the start must stick: beginning to zip does not reset it.
    helper->cancel();
    const auto error = buildArchive(helper);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QMZipHelperErrorDomain);
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("Unable to make archive"));
    EXPECT_EQ(failureReason(*error), QStringLiteral("Error code: 1"));
    EXPECT_EQ(helper->completedUnitCount(), 0);
}

TEST(QMZipHelper, nothing_to_add_gives_a_valid_empty_archive_even_when_cancelled)
{
    // With no file to add, cancellation finds no step to interrupt, so both runs have to end the
    // same way.
    for (const bool cancelled : { false, true }) {
        const QString root = testsupport::makeScratchDirectory(QStringLiteral("zip-empty"));
        QDir().mkpath(root + QStringLiteral("/src"));
        const QString archive = root + QStringLiteral("/empty.zip");
        auto helper
            = QMZipHelper::create(QUrl::fromLocalFile(root + QStringLiteral("/src")), QUrl::fromLocalFile(archive));
        if (cancelled)
            helper->cancel();
        EXPECT_FALSE(buildArchive(helper).has_value()) << cancelled;
        // The tree counts as a unit even when it holds nothing.
        EXPECT_EQ(helper->totalUnitCount(), 1);
        // By default libzip leaves no file behind for an archive without entries, so the helper
        // has to see to it that one exists. The checks below open and unpack it to show that it is
        // valid.
        EXPECT_TRUE(QFileInfo(archive).isFile());
        EXPECT_TRUE(archiveEntries(archive).empty());
        EXPECT_TRUE(unzipFileAtPath(archive, root + QStringLiteral("/unpacked")).ok());
    }
}

TEST(QMZipHelper, unreadable_tree_file_fails_the_whole_archive)
{
    ZipFixture f;
    // A dangling link inside the tree cannot be read, and that fails the whole build. Missing
    // files from elsewhere are only skipped and listed.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(f.source + QStringLiteral("/broken")).constData()), 0);
    const auto error = buildArchive(f.helper());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(failureReason(*error), QStringLiteral("Error code: 1"));
}

TEST(QMZipHelper, unwritable_destination_fails_with_step_two)
{
    ZipFixture f;
    // The tree is readable, so adding succeeds and the failure comes only when the archive is
    // written to a folder that does not exist.
    auto helper = QMZipHelper::create(
        QUrl::fromLocalFile(f.source), QUrl::fromLocalFile(f.root + QStringLiteral("/no/such/dir/out.zip")));
    const auto error = buildArchive(helper);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(failureReason(*error), QStringLiteral("Error code: 2"));
}

TEST(QMZipHelper, missing_external_files_are_skipped_and_named_in_the_error)
{
    ZipFixture f;
    auto helper = f.helper();
    const QString gone = f.outside + QStringLiteral("/gone.jpg");
    const QString goneQueued = f.outside + QStringLiteral("/gone-too.jpg");
    // A missing and a present file share one folder, to show that skipping the first does not drop
    // the second.
    helper->setExternalFileURLs({ { QStringLiteral("photos2"),
        { QUrl::fromLocalFile(gone), QUrl::fromLocalFile(f.outside + QStringLiteral("/three.txt")) } } });
    helper->queueExternalURL(QUrl::fromLocalFile(goneQueued), QStringLiteral("q/gone.jpg"));

    const auto error = buildArchive(helper);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), QMZipHelperErrorDomain);
    EXPECT_EQ(failureReason(*error), QStringLiteral("Error code: 4"));
    QStringList skipped = error->userInfo().value(QMZipHelperSkippedFilesKey).toStringList();
    skipped.sort();
    // Sorted, gone-too.jpg comes before gone.jpg, because '-' orders before '.'.
    EXPECT_EQ(skipped, (QStringList { goneQueued, gone }));
    EXPECT_EQ(helper->completedUnitCount(), 4); // skipped files still count as done

    const auto entries = archiveEntries(f.archive);
    // Three tree files plus photos2/three.txt; the two missing files leave no entry. The archive
    // is complete apart from them even though an error is returned.
    EXPECT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.count(QStringLiteral("photos2/three.txt")), 1u);
}

TEST(QMZipHelper, unpacking_replaces_same_names_and_keeps_others)
{
    ZipFixture f;
    ASSERT_FALSE(buildArchive(f.helper()).has_value());

    const QString target = f.root + QStringLiteral("/unpacked");
    writeFileCreatingDirectories(target + QStringLiteral("/entry.json"), "old");
    writeFileCreatingDirectories(target + QStringLiteral("/photos/keep.jpg"), "keep");
    // A link where an entry lands is replaced, never written through.
    writeFileCreatingDirectories(f.root + QStringLiteral("/victim"), "victim");
    ASSERT_EQ(::symlink(QFile::encodeName(f.root + QStringLiteral("/victim")).constData(),
                  QFile::encodeName(target + QStringLiteral("/photos/p1.jpg")).constData()),
        0);

    const QMStatus status = QMZipHelper::unzipFileAtPath(f.archive, target);
    ASSERT_TRUE(status.ok()) << status.error().description().toStdString();
    EXPECT_EQ(readBytes(target + QStringLiteral("/entry.json")), QByteArray("{\"a\":1}"));
    EXPECT_EQ(readBytes(target + QStringLiteral("/photos/p1.jpg")), QByteArray("JPEGDATA"));
    EXPECT_EQ(readBytes(target + QStringLiteral("/photos/deep/p2.jpg")), QByteArray(100000, 'x'));
    EXPECT_EQ(readBytes(target + QStringLiteral("/photos/keep.jpg")), QByteArray("keep"));
    // This check is the one that matters for the link. Had the data been written through it,
    // p1.jpg would still read as JPEGDATA above, but victim would have changed.
    EXPECT_EQ(readBytes(f.root + QStringLiteral("/victim")), QByteArray("victim"));
}

TEST(QMZipHelper, entries_that_escape_the_destination_are_refused)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("zip-slip"));
    // From root/dest the first two names both resolve to root/escaped.txt; in the second, "a/.."
    // cancels out and the next ".." leaves the destination. The third ignores the destination
    // altogether.
    for (const char* name : { "../escaped.txt", "a/../../escaped.txt", "/tmp/absolute-escape.txt" }) {
        const QString archivePath = root + QStringLiteral("/evil.zip");
        QFile::remove(archivePath);
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE, &error);
        ASSERT_NE(archive, nullptr);
        // libzip does not copy the buffer and reads it only in zip_close, so the data must live
        // until then. The last argument 0 of zip_source_buffer keeps libzip from freeing it, and 4
        // leaves out the terminating zero.
        static const char data[] = "evil";
        zip_file_add(archive, name, zip_source_buffer(archive, data, 4, 0), 0);
        ASSERT_EQ(zip_close(archive), 0);

        const QMStatus status = unzipFileAtPath(archivePath, root + QStringLiteral("/dest"));
        EXPECT_FALSE(status.ok()) << name;
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/escaped.txt"))) << name;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-escape.txt")));
}

TEST(QMZipHelper, unpacking_something_that_is_not_an_archive_fails)
{
    const QString root = testsupport::makeScratchDirectory(QStringLiteral("zip-bad"));
    writeFileCreatingDirectories(root + QStringLiteral("/not.zip"), "plain text");
    // A file that is no archive and a file that does not exist give the same error, and its
    // details carry the path of the archive.
    for (const QString& name : { QStringLiteral("/not.zip"), QStringLiteral("/missing.zip") }) {
        const QMStatus status = unzipFileAtPath(root + name, root + QStringLiteral("/d"));
        ASSERT_FALSE(status.ok()) << name.toStdString();
        EXPECT_TRUE(status.error().is(QMZipHelperErrorDomain, QMZipHelperErrorCode(0))) << name.toStdString();
        EXPECT_EQ(status.error().userInfo().value(QMFilePathErrorKey).toString(), root + name);
    }
}

TEST(QMZipHelper, special_files_are_skipped_and_listed_instead_of_blocking)
{
    // Opening a FIFO without a writer blocks forever; the archive must be
    // written without it (buildArchive's wait only stops a hang).
    ZipFixture f;
    const QString treeFifo = f.source + QStringLiteral("/photos/pipe");
    // A link is judged by what it leads to, so this one is skipped like the pipe itself, but it is
    // listed under its own path.
    const QString treeLinkToFifo = f.source + QStringLiteral("/link-to-pipe");
    const QString externalFifo = f.outside + QStringLiteral("/pipe.jpg");
    const QString queuedFifo = f.outside + QStringLiteral("/queued-pipe");
    for (const QString& fifo : { treeFifo, externalFifo, queuedFifo })
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
    ASSERT_EQ(::symlink(QFile::encodeName(treeFifo).constData(), QFile::encodeName(treeLinkToFifo).constData()), 0);

    auto helper = f.helper();
    helper->setExternalFileURLs({ { QStringLiteral("media"),
        { QUrl::fromLocalFile(externalFifo), QUrl::fromLocalFile(f.outside + QStringLiteral("/three.txt")) } } });
    helper->queueExternalURL(QUrl::fromLocalFile(queuedFifo), QStringLiteral("q/pipe"));

    const auto error = buildArchive(helper);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(failureReason(*error), QStringLiteral("Error code: 4"));
    // The error only reports the skipped files, so the archive still counts as written.
    EXPECT_TRUE(QMZipHelperWroteArchive(error));
    QStringList skipped = error->userInfo().value(QMZipHelperSkippedFilesKey).toStringList();
    skipped.sort();
    QStringList expectedSkipped { treeFifo, treeLinkToFifo, externalFifo, queuedFifo };
    expectedSkipped.sort();
    EXPECT_EQ(skipped, expectedSkipped);
    EXPECT_EQ(helper->completedUnitCount(), helper->totalUnitCount());

    const std::map<QString, QByteArray> expected = {
        { "entry.json", "{\"a\":1}" },
        { "photos/p1.jpg", "JPEGDATA" },
        { "photos/deep/p2.jpg", QByteArray(100000, 'x') },
        { "media/three.txt", "TEXT3" },
    };
    EXPECT_EQ(archiveEntries(f.archive), expected);
}

TEST(QMZipHelper, wrote_archive_means_no_error_or_only_skipped_files)
{
    EXPECT_TRUE(QMZipHelperWroteArchive(std::nullopt));
    // Domain and code are the same as in the next check; the list of skipped files alone turns the
    // error into a written archive.
    EXPECT_TRUE(QMZipHelperWroteArchive(QMError(QMZipHelperErrorDomain, QMZipHelperErrorCode(0),
        { { QMZipHelperSkippedFilesKey, QStringList { QStringLiteral("/p") } } })));
    EXPECT_FALSE(QMZipHelperWroteArchive(QMError(QMZipHelperErrorDomain, QMZipHelperErrorCode(0))));
    EXPECT_FALSE(QMZipHelperWroteArchive(QMError(QMPOSIXErrorDomain, QMPOSIXErrorCode(13))));
}

TEST(QMZipHelper, a_taken_entry_name_gets_the_next_free_number)
{
    // Two files of one name must both arrive: from the tree and from
    // elsewhere, twice in one folder, numbered past names already taken, with
    // and without an extension, and a queued path equal to a tree file.
    ZipFixture f;
    // This takes the name x-2.jpg before the files from elsewhere are added. The first x.jpg keeps
    // its plain name, the second finds x-2.jpg taken and becomes x-3.jpg, and the third becomes
    // x-4.jpg.
    writeFileCreatingDirectories(f.source + QStringLiteral("/media/x-2.jpg"), "TREE-X2");
    const auto external = [&](const QString& relative, const QByteArray& content) {
        writeFileCreatingDirectories(f.outside + relative, content);
        return QUrl::fromLocalFile(f.outside + relative);
    };
    auto helper = f.helper();
    // The number goes before the extension, as in p1-2.jpg. README has none and gets it at the
    // end, and the leading dot of .env does not start an extension, so the second one becomes
    // .env-2.
    helper->setExternalFileURLs({
        { QStringLiteral("photos"), { external(QStringLiteral("/a/p1.jpg"), "OTHER-P1") } },
        { QStringLiteral("media"),
            { external(QStringLiteral("/a/x.jpg"), "XA"), external(QStringLiteral("/b/x.jpg"), "XB"),
                external(QStringLiteral("/c/x.jpg"), "XC") } },
        { QStringLiteral("notes"),
            { external(QStringLiteral("/a/README"), "RA"), external(QStringLiteral("/b/README"), "RB"),
                external(QStringLiteral("/a/.env"), "EA"), external(QStringLiteral("/b/.env"), "EB") } },
    });
    // The tree file keeps its name and the queued one moves to entry-2.json. Only a second queued
    // file for the same path replaces an earlier one.
    helper->queueExternalURL(
        QUrl::fromLocalFile(f.outside + QStringLiteral("/three.txt")), QStringLiteral("entry.json"));

    EXPECT_FALSE(buildArchive(helper).has_value());
    EXPECT_EQ(helper->completedUnitCount(), helper->totalUnitCount());
    const std::map<QString, QByteArray> expected = {
        { "entry.json", "{\"a\":1}" },
        { "entry-2.json", "TEXT3" },
        { "photos/p1.jpg", "JPEGDATA" },
        { "photos/p1-2.jpg", "OTHER-P1" },
        { "photos/deep/p2.jpg", QByteArray(100000, 'x') },
        { "media/x-2.jpg", "TREE-X2" },
        { "media/x.jpg", "XA" },
        { "media/x-3.jpg", "XB" },
        { "media/x-4.jpg", "XC" },
        { "notes/README", "RA" },
        { "notes/README-2", "RB" },
        { "notes/.env", "EA" },
        { "notes/.env-2", "EB" },
    };
    EXPECT_EQ(archiveEntries(f.archive), expected);
}
