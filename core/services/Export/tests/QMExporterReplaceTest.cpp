// An export over an earlier one replaces it only once it is complete: a
// process killed in the middle of writing, or a failure at the last step,
// leaves the earlier export whole.

#include "core/services/Export/tests/QMExportTestSupport.h"

#include "core/services/Export/QMPlainTextExporter.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/testsupport/FilePermissions.h"
#include "platform/testsupport/SelfProcess.h"

#include <csignal>
#include <memory>
#include <optional>

using namespace qm_export_test;

namespace {

// Runs real exports over an existing file and compares what is on disk afterwards, byte for byte.
// For the killed case, a parent test writes the earlier file, then starts this same test binary
// again with the target path in an environment variable; the helper's exporter swaps in a stream
// that kills the process partway, and the parent inspects what remains. The other tests stay in
// one process: they use a hook at the last step of the atomic write to look at both files or to
// refuse that step, and compare file modes.
const char* kKilledExportTarget = "QM_KILLED_EXPORT_TARGET";
// Has to give more text than kBytesBeforeKill: the shortest entry text is 27 characters repeated 6
// times, so 1500 entries hold at least 1500 * 162 = 243000 bytes, against a limit of 98304.
constexpr int kChildEntries = 1500;
// Well past the file buffer, so the new text reaches the disk before the kill.
constexpr qint64 kBytesBeforeKill = 96 * 1024;

// A plain-text export whose process is killed once kBytesBeforeKill bytes went out.
class KilledMidwayExporter : public QMPlainTextExporter {
public:
    using QMPlainTextExporter::QMPlainTextExporter;

protected:
    class Stream : public QMExportFileOutputStream {
    public:
        using QMExportFileOutputStream::QMExportFileOutputStream;

    protected:
        QMResult<qint64> writeDevice(const QByteArray& bytes) override
        {
            // The real write comes first, so the block that crosses the limit has already been
            // handed over when the signal is raised.
            const QMResult<qint64> written = QMExportFileOutputStream::writeDevice(bytes);
            m_written += bytes.size();
            // SIGKILL cannot be caught, so no destructor or cleanup runs after it, and whatever
            // lies on disk at this moment stays as it is.
            if (m_written > kBytesBeforeKill)
                ::raise(SIGKILL);
            return written;
        }

    private:
        qint64 m_written = 0;
    };

    // The exporter asks here for the stream it writes to, so replacing it changes nothing else
    // about the export.
    std::shared_ptr<QMExportOutputStream> streamForFile(const QString& path) override
    {
        return std::make_shared<Stream>(path);
    }
};

// About 159 KB of numbered lines, more than the killed export writes, so a partial overwrite as
// well as a truncation would show in the comparison.
QByteArray earlierExport()
{
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "An earlier, complete export, line " + QByteArray::number(i) + ".\n";
    return text;
}

// The files of `folder` other than `name`: what an export left beside it.
QStringList besides(const QString& folder, const QString& name)
{
    // Hidden files must be listed, because the unfinished export has a name that starts with a
    // dot.
    QStringList others = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    others.removeAll(name);
    return others;
}

} // namespace

class QMExporterKilledChild : public ExportStoreTest { };

// The helper process: exports its own journal over the file the test names
// and is killed in the middle.
TEST_F(QMExporterKilledChild, DISABLED_exportOverTheEarlierFile)
{
    const QString target = qEnvironmentVariable(kKilledExportTarget);
    // The DISABLED_ prefix keeps this out of normal runs; the check also covers a run that
    // includes disabled tests, where no target is named.
    if (target.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";
    platform::ManagedObjectContext& store = context();
    QMJournal* journal = QMJournal::journalWithName(QStringLiteral("Long"), store);
    for (int i = 0; i < kChildEntries; ++i) {
        QMEntry* made = QMEntry::insertInManagedObjectContext(&store);
        made->setJournal(journal);
        made->setCreationDate(utc("2020-01-01T00:00:00").addSecs(60 * i));
        made->setMarkdownText(QStringLiteral("Entry %1 of the new export. ").arg(i).repeated(6));
    }
    QMTestStore::save(store);
    platform::FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
    auto exporter = std::make_shared<KilledMidwayExporter>(store.executeFetchRequest(request)->objectIDs);
    const ExportRun run = exportSingleFile(exporter, target);
    // Reached only if the limit was never crossed. The message travels to the parent in the
    // helper's output.
    ADD_FAILURE() << "the export ended without being killed: " << (run.success ? "success" : "failure");
}

class QMExporterReplaceTest : public ExportStoreTest { };

TEST_F(QMExporterReplaceTest, a_process_killed_in_the_middle_of_an_export_leaves_the_earlier_export_whole)
{
    const QString target = scratchPath(QStringLiteral("Journal.txt"));
    const QByteArray earlier = earlierExport();
    ASSERT_TRUE(platform::AtomicFile::write(target, earlier, 0640).ok());

    const testsupport::SelfRun child = testsupport::runSelf(
        QStringLiteral("QMExporterKilledChild.DISABLED_exportOverTheEarlierFile"), { { kKilledExportTarget, target } });
    ASSERT_TRUE(child.started);
    ASSERT_TRUE(child.finished);
    // A process that ends by itself has an exit status from 0 to 255, so -1 cannot come from a
    // helper that merely failed.
    ASSERT_EQ(child.exitCode, -1) << "the child was to be killed midway:\n" << child.output.toStdString();

    EXPECT_TRUE(readFile(target) == earlier)
        << "the earlier export was written over: " << readFile(target).left(80).constData();
    EXPECT_EQ(testsupport::filePermissions(target), mode_t(0640));
    // What the killed export had written sits in its own file beside it.
    const QStringList left = besides(scratch, QStringLiteral("Journal.txt"));
    // Must be an ASSERT, since the lines below call first(), which needs a list that is not empty.
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.first().startsWith(QStringLiteral(".Journal.txt."))) << left.first().toStdString();
    EXPECT_TRUE(readFile(QDir(scratch).filePath(left.first())).contains("Entry 0 of the new export."));
}

TEST_F(QMExporterReplaceTest, an_export_replaces_the_earlier_one_whole_and_only_when_it_is_complete)
{
    buildFixture();
    enum class Delivery { singleFile, zipArchive };
    const struct {
        Delivery delivery;
        const char* name;
        int renameRefusal; // errno the last step fails with; 0: it goes through
    } cases[] = {
        { Delivery::singleFile, "single file, last step refused", ENOSPC },
        { Delivery::singleFile, "single file, replaced", 0 },
        { Delivery::zipArchive, "archive, last step refused", EIO },
        { Delivery::zipArchive, "archive, replaced", 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString name
            = row.delivery == Delivery::zipArchive ? QStringLiteral("entries.zip") : QStringLiteral("entries.txt");
        const QString target = scratchPath(name);
        const QByteArray earlier = earlierExport();
        // Written before the hook is set, so what the hook records belongs to the export alone.
        ASSERT_TRUE(platform::AtomicFile::write(target, earlier).ok());

        // At the last step the complete export waits beside the earlier one,
        // which is still all there.
        QByteArray pending;
        QByteArray targetAtRename;
        QString pendingFolder;
        // The lambda refers to locals of this loop pass. It runs while both files exist, and its
        // return value decides the step: 0 lets it through, ENOSPC or EIO makes it fail with that
        // errno.
        platform::AtomicFile::setHooks({ [&](const QString& temporary) {
            pending = readFile(temporary);
            pendingFolder = QFileInfo(temporary).absolutePath();
            targetAtRename = readFile(target);
            return row.renameRefusal;
        } });
        auto exporter = std::make_shared<QMPlainTextExporter>(allEntryIDs());
        const ExportRun run
            = row.delivery == Delivery::zipArchive ? exportZip(exporter, target) : exportSingleFile(exporter, target);
        // Cleared before any ASSERT can leave the test, as the hook would otherwise outlive the
        // locals it refers to.
        platform::AtomicFile::setHooks({});
        ASSERT_TRUE(run.finished);

        // A rename swaps files in one step only within a single file system, which sharing the
        // target's folder ensures.
        EXPECT_EQ(pendingFolder, scratch);
        EXPECT_TRUE(targetAtRename == earlier);
        // Zip files begin with the letters PK. Their contents may be compressed, so the search for
        // entry texts is left to the single file.
        if (row.delivery == Delivery::zipArchive)
            EXPECT_TRUE(pending.startsWith("PK")) << pending.left(8).toHex().constData();
        else
            EXPECT_TRUE(pending.contains("Dinner in Lyon") && pending.contains("Thrown away"))
                << pending.left(200).constData();
        EXPECT_EQ(besides(scratch, name), QStringList()) << "nothing left beside the export";
        if (row.renameRefusal) {
            EXPECT_FALSE(run.success);
            ASSERT_TRUE(exporter->error().has_value());
            EXPECT_TRUE(exporter->error()->is(QMPOSIXErrorDomain, QMPOSIXErrorCode(row.renameRefusal)))
                << exporter->error()->description().toStdString();
            EXPECT_TRUE(readFile(target) == earlier);
        } else {
            EXPECT_TRUE(run.success);
            // Equality with the bytes seen by the hook shows that nothing was added after the last
            // step.
            EXPECT_TRUE(readFile(target) == pending);
        }
        // Without this, entries.txt would still lie in the folder during the archive rows and be
        // counted as a leftover.
        QFile::remove(target);
    }
}

TEST_F(QMExporterReplaceTest, a_new_export_is_the_owners_alone_and_one_written_over_keeps_its_mode)
{
    buildFixture();
    const struct {
        const char* name;
        // Empty means that no earlier file exists, so the export has to choose the mode itself.
        std::optional<mode_t> earlierMode;
        mode_t expected;
    } cases[] = {
        { "new file", std::nullopt, 0600 },
        { "over a file the owner shared", 0644, 0644 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QString target = scratchPath(QStringLiteral("mode.txt"));
        // Both rows use one path; the file the first row exported must not serve as the second
        // row's earlier file.
        QFile::remove(target);
        if (row.earlierMode) {
            ASSERT_TRUE(platform::AtomicFile::write(target, "earlier", *row.earlierMode).ok());
        }
        auto exporter = std::make_shared<QMPlainTextExporter>(allEntryIDs());
        ASSERT_TRUE(exportSingleFile(exporter, target).success);
        EXPECT_TRUE(readFile(target).contains("Second day"));
        EXPECT_EQ(testsupport::filePermissions(target), row.expected);
    }
}
