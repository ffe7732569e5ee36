// The report generator: registrations, custom sections, mail fields, the
// parallel run into a packed archive, failing generators, and the archive,
// log-archive and copy generators it uses.

#include "core/services/Diagnostics/QMDiagnosticReportGenerator.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/Diagnostics/QMDiagnosticCopyItemFileGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticLogArchiveFileGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticServices.h"
#include "core/foundation/Files/QMZipHelper.h"
#include "core/foundation/BuildAndDevice/QMSystemInfo.h"
#include "core/entities/Users/QMDevice.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Exercises the report generator from registration to the unpacked archive, along with the log
// archive and copy generators. Small generators defined here supply a failure, a plain file or a
// special file, and ReportModelScope puts an in-memory data model in the process-wide shared slot
// while a test runs. Full runs finish asynchronously, so the tests serve the main queue until the
// completion handler or the future has delivered the report. They then read its body and unzip the
// archive into a scratch directory, where filesBelow() and readText() show what was packed.
class FailingGenerator : public QMDiagnosticFileGenerator {
public:
    QString fileName() const override { return QStringLiteral("failing.txt"); }
    QString className() const override { return QStringLiteral("FailingGenerator"); }
    QMStatus generateFileAtURL(const QUrl&) override
    {
        // Returns before anything is written, so "failing.txt" must not turn up in an archive.
        return QMError::fromRecord(
            QStringLiteral("Test"), 1, { { QMLocalizedDescriptionKey, QStringLiteral("boom") } });
    }
};

// Takes its file name from the caller, which lets it act as the sync status generator that the
// services factory supplies.
class NamedFileGenerator : public QMDiagnosticFileGenerator {
public:
    explicit NamedFileGenerator(QString name)
        : m_name(std::move(name))
    {
    }
    QString fileName() const override { return m_name; }
    QString className() const override { return QStringLiteral("NamedFileGenerator"); }
    QMStatus generateFileAtURL(const QUrl& url) override
    {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::WriteOnly))
            return QMError::fromRecord(
                QStringLiteral("Test"), 2, { { QMLocalizedDescriptionKey, file.errorString() } });
        file.write("sync");
        return {};
    }

private:
    QString m_name;
};

// Puts something other than a regular file under its name: a broken link
// (the archive cannot be made) or a FIFO (left out of the archive).
class SpecialFileGenerator : public QMDiagnosticFileGenerator {
public:
    enum class Kind { BrokenLink, Fifo };
    explicit SpecialFileGenerator(Kind kind)
        : m_kind(kind)
    {
    }
    QString fileName() const override { return QStringLiteral("special"); }
    QString className() const override { return QStringLiteral("SpecialFileGenerator"); }
    QMStatus generateFileAtURL(const QUrl& url) override
    {
        // The encoded path is kept in a local because the POSIX calls below use a pointer into it.
        const QByteArray path = QFile::encodeName(url.toLocalFile());
        // symlink() does not check its target, so making the broken link succeeds and the trouble
        // starts only when the archive is packed.
        const int made = m_kind == Kind::Fifo ? ::mkfifo(path.constData(), 0600)
                                              : ::symlink("/nonexistent/diagnostics-target", path.constData());
        // Both calls return 0 on success and otherwise leave the reason in errno.
        return made == 0 ? QMStatus() : QMStatus(QMError::fromErrno(errno, url.toLocalFile()));
    }

private:
    Kind m_kind;
};

// Paths are relative to the directory and sorted, because the iterator promises no order; expected
// lists must be written in sorted order too. Hidden files are included, but folders are not listed
// themselves.
QStringList filesBelow(const QString& directory)
{
    QStringList files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(directory).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// A file that cannot be opened reads as a null string, which compares equal to empty text, so
// callers compare with text that is not empty.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Installs an in-memory shared data model (with a signed-in user unless the
// identifier is empty) for the length of a test and restores the earlier one
// afterwards.
class ReportModelScope {
public:
    // The earlier shared model is captured before the new one is installed, and holding it as a
    // shared pointer keeps it alive until it is put back.
    explicit ReportModelScope(const QString& userID)
        : m_previous(QMDataModel::sharedDataModel())
    {
        m_model = std::make_shared<QMDataModel>();
        // Gives each scope in the process a store path of its own. As /dev/null is not a
        // directory, no file can exist below it.
        static std::atomic<int> serial = 0;
        const QString path = QStringLiteral("/dev/null/report-%1").arg(++serial);
        EXPECT_TRUE(m_model->prepareStoreAtURL(QUrl::fromLocalFile(path)).ok());
        if (!userID.isEmpty()) {
            QMManagedObjectContext& context = m_model->mainContext();
            QMUser::insertInManagedObjectContext(&context)->setUserID(userID);
            // Saved before the model is shared, so that contexts other than the main one can find
            // the user.
            QMTestStore::save(context);
        }
        QMDataModel::setSharedDataModel(m_model);
    }
    // Restores whatever was installed at construction, so nested scopes have to end in reverse
    // order.
    ~ReportModelScope() { QMDataModel::setSharedDataModel(m_previous); }
    std::shared_ptr<QMDataModel> model() const { return m_model; }

private:
    std::shared_ptr<QMDataModel> m_previous;
    std::shared_ptr<QMDataModel> m_model;
};

} // namespace

TEST(QMDiagnosticReportGenerator, starts_with_an_empty_configuration_and_its_queue)
{
    QMDiagnosticReportGenerator generator;
    EXPECT_TRUE(generator.customSections().isEmpty());
    EXPECT_TRUE(generator.fileGenerators().isEmpty());
    EXPECT_TRUE(generator.fileStatisticDirectories().isEmpty());
    std::atomic<bool> ran = false;
    QString label;
    generator.queue().async([&] {
        label = platform::DispatchQueue::currentLabel();
        // Set after the label, so that once the waiting side sees true, the label has been written
        // and can be read.
        ran = true;
    });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return ran.load(); }, 30s));
    EXPECT_EQ(label, QStringLiteral("com.quillmarkapp.diagnostics-report"));
}

// Titles are unique keys: the second text for A replaces the first, and nullopt removes B.
TEST(QMDiagnosticReportGenerator, custom_sections_are_set_replaced_and_removed)
{
    QMDiagnosticReportGenerator generator;
    generator.addCustomSectionWithTitle(QStringLiteral("A"), QStringLiteral("1"));
    generator.addCustomSectionWithTitle(QStringLiteral("B"), QStringLiteral("2"));
    generator.addCustomSectionWithTitle(QStringLiteral("A"), QStringLiteral("3"));
    generator.addCustomSectionWithTitle(QStringLiteral("B"), std::nullopt);
    EXPECT_EQ(generator.customSections(), (QMap<QString, QString> { { QStringLiteral("A"), QStringLiteral("3") } }));
}

// Generators keep their order of registration, so the attached folder comes before the built-in
// ones. "filesizes.plist" is registered only when statistic directories are set, and
// "syncStatus.json" only when a factory is installed.
TEST(QMDiagnosticReportGenerator, registers_built_in_generators_in_order)
{
    struct Case {
        const char* label;
        QList<QUrl> directories;
        bool syncFactory;
        QStringList files;
    };
    const QList<Case> cases {
        { "defaults", {}, false,
            { QStringLiteral("diagnostics.txt"), QStringLiteral("entryIDs.json"),
                QStringLiteral("startupPerformance.json") } },
        { "statistics and sync", { QUrl::fromLocalFile(QStringLiteral("/tmp")) }, true,
            { QStringLiteral("diagnostics.txt"), QStringLiteral("filesizes.plist"), QStringLiteral("entryIDs.json"),
                QStringLiteral("syncStatus.json"), QStringLiteral("startupPerformance.json") } },
    };
    for (const Case& c : cases) {
        // The factory is process-wide and has to be in place before registerAllFileGenerators()
        // runs, which is when it is consulted.
        if (c.syncFactory)
            QMDiagnosticServices::setSyncStatusGeneratorFactory(
                [] { return std::make_shared<NamedFileGenerator>(QStringLiteral("syncStatus.json")); });
        QMDiagnosticReportGenerator generator;
        generator.setFileStatisticDirectories(c.directories);
        // The URL ends in a slash, yet the generator's file name must be the folder's name and not
        // an empty string.
        generator.attachURL(QUrl::fromLocalFile(QStringLiteral("/var/log/quillmark/")));
        generator.registerAllFileGenerators();
        // Cleared before the checks so that neither the next case nor a later test inherits the
        // factory. The generators already registered are held by shared pointers and stay usable.
        QMDiagnosticServices::setSyncStatusGeneratorFactory({});
        QStringList names;
        for (const auto& file : generator.fileGenerators())
            names.append(file->fileName());
        EXPECT_EQ(names, QStringList { QStringLiteral("quillmark") } + c.files) << c.label;
    }
}

// generateReport() fills in the mail fields and the body without packing anything, so the archive
// URL stays empty.
TEST(QMDiagnosticReportGenerator, report_has_mail_fields_and_account_lines)
{
    struct Case {
        const char* label;
        bool signedIn;
        QString userLine;
    };
    const QList<Case> cases {
        { "signed in", true, QStringLiteral("User: U-7\n") },
        { "not signed in", false, QStringLiteral("User: (not signed in)\n") },
    };
    for (const Case& c : cases) {
        // Optional, so that each case can build its own scope in place; it ends with the loop pass
        // and restores the previous shared model before the next case starts.
        std::optional<ReportModelScope> scope;
        if (c.signedIn)
            scope.emplace(QStringLiteral("U-7"));
        else
            scope.emplace(QString());
        // This generator is never given a data model, so the user line has to come from the shared
        // model the scope installed.
        std::shared_ptr<QMDiagnosticReport> report = QMDiagnosticReportGenerator().generateReport();
        EXPECT_EQ(report->emailRecipient(), QMDiagnosticServices::supportEmailAddress()) << c.label;
        EXPECT_EQ(report->emailSubject(), QStringLiteral("Quillmark Diagnostics"));
        EXPECT_TRUE(report->diagnosticsZipURL().isEmpty());
        // The empty lines after the prompt leave room for the sender's text, and the account lines
        // follow the rule. Only the start and the end of the body are checked, which leaves the
        // part between them free to change.
        const QString expectedStart = QStringLiteral("QUILLMARK SUPPORT REQUEST\n\nDescribe the issue you're "
                                                     "experiencing:\n\n\n\n------------------------\n")
            + c.userLine + QStringLiteral("Device ID: ") + QMDevice::currentDeviceIdentifier() + QStringLiteral("\n\n");
        EXPECT_TRUE(report->body().startsWith(expectedStart)) << c.label << "\n" << report->body().toStdString();
        EXPECT_TRUE(report->body().endsWith(QMDeviceType() + QLatin1Char(' ') + QMDeviceModel() + QLatin1Char('\n')));
    }
}

TEST(QMDiagnosticReportGenerator, archive_name_has_device_type_and_utc_day)
{
    // 23:30 at five hours behind UTC is 04:30 UTC on the next day, so a local date of 6 May must
    // give 2024-05-07 in the name.
    const QDateTime lateEvening(QDate(2024, 5, 6), QTime(23, 30), QTimeZone(-5 * 3600));
    EXPECT_EQ(QMDiagnosticReportGenerator::archiveName(QStringLiteral("Desktop"), lateEvening),
        QStringLiteral("QuillmarkDiagnostics-Desktop-2024-05-07.zip"));
    // A slash in the device type would split the name into a folder and a file, so it becomes a
    // hyphen, while the space is kept.
    EXPECT_EQ(QMDiagnosticReportGenerator::archiveName(QStringLiteral("Mini PC/Tower"), lateEvening),
        QStringLiteral("QuillmarkDiagnostics-Mini PC-Tower-2024-05-07.zip"));
    // An empty device type leaves its place empty, which gives two hyphens in a row.
    EXPECT_EQ(QMDiagnosticReportGenerator::archiveName(QString(), lateEvening),
        QStringLiteral("QuillmarkDiagnostics--2024-05-07.zip"));
}

TEST(QMDiagnosticReportGenerator, writes_every_file_packs_them_and_survives_a_failing_generator)
{
    ReportModelScope scope(QStringLiteral("U-9"));
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("report"));
    const QString attached = QDir(scratch).filePath(QStringLiteral("app.log"));
    {
        // The inner block closes the log, so that its text is on disk before the generator copies
        // it.
        QFile log(attached);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("line\n");
    }

    std::shared_ptr<QMDiagnosticReport> received;
    // Incremented after the report is stored, so a count above 0 means the report is there. Both
    // variables are declared outside the generator's block because the handler refers to them
    // after the generator is gone.
    std::atomic<int> calls = 0;
    {
        QMDiagnosticReportGenerator generator;
        generator.setDataModel(scope.model());
        // Registered first, so its error comes from the head of the list and must not keep the
        // later files out of the archive.
        generator.addFileGenerator(std::make_shared<FailingGenerator>());
        // registerAllFileGenerators() is not called here, yet the built-in files are expected in
        // the archive: the run has to register them itself and keep the generators added by the
        // caller.
        generator.attachURL(QUrl::fromLocalFile(attached));
        generator.addCustomSectionWithTitle(QStringLiteral("Prefs"), QStringLiteral("x = 1"));
        generator.generateReportWithCompletionHandler([&](std::shared_ptr<QMDiagnosticReport> report) {
            received = std::move(report);
            ++calls;
        });
    } // the generator may go away before the report is done
    // Serves the main queue while waiting and gives up after a minute, so a lost completion shows
    // as a failure and not as a hang.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return calls.load() > 0; }, 60s));
    ASSERT_TRUE(received);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(received->body().contains(QStringLiteral("User: U-9\n")));

    const QString archive = received->diagnosticsZipURL().toLocalFile();
    EXPECT_EQ(QFileInfo(archive).fileName(),
        QMDiagnosticReportGenerator::archiveName(QMDeviceType(), QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(QFileInfo::exists(archive));
    // No loose generated files or leftovers may remain beside the archive.
    EXPECT_EQ(QDir(QFileInfo(archive).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1)
        << "the archive lies alone in its own folder";

    const QString unpacked = QDir(scratch).filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    ASSERT_TRUE(QMZipHelper::unzipFileAtPath(archive, unpacked).ok());
    // "failing.txt" is absent because its generator failed. "filesizes.plist" and
    // "syncStatus.json" are absent because this test sets neither statistic directories nor a sync
    // factory.
    EXPECT_EQ(filesBelow(unpacked),
        (QStringList { QStringLiteral("app.log"), QStringLiteral("diagnostics.txt"), QStringLiteral("entryIDs.json"),
            QStringLiteral("startupPerformance.json") }));
    EXPECT_EQ(readText(QDir(unpacked).filePath(QStringLiteral("app.log"))), QStringLiteral("line\n"));
    const QString summary = readText(QDir(unpacked).filePath(QStringLiteral("diagnostics.txt")));
    EXPECT_TRUE(summary.contains(QStringLiteral("User ID: U-9\n")));
    // Custom sections come last in the summary, as the title, a rule and the text.
    EXPECT_TRUE(summary.endsWith(QStringLiteral("Prefs\n----------------------------\nx = 1\n")));
}

// In both cases the generator itself succeeds and the difference arises while packing. With the
// broken link the report still arrives with its body but has no archive URL; with the FIFO an
// archive is made without that item.
TEST(QMDiagnosticReportGenerator, archive_location_is_set_only_when_the_archive_was_written)
{
    struct Case {
        const char* label;
        SpecialFileGenerator::Kind kind;
        bool archived;
    };
    const QList<Case> cases {
        { "broken link fails the archive", SpecialFileGenerator::Kind::BrokenLink, false },
        { "FIFO is left out", SpecialFileGenerator::Kind::Fifo, true },
    };
    ReportModelScope scope(QStringLiteral("U-zip"));
    for (const Case& c : cases) {
        QMDiagnosticReportGenerator generator;
        generator.setDataModel(scope.model());
        generator.addFileGenerator(std::make_shared<SpecialFileGenerator>(c.kind));
        std::future<std::shared_ptr<QMDiagnosticReport>> future = generator.generateReportAsync();
        // Polls with a zero timeout, so that the main queue keeps being served between checks; a
        // blocking wait on this thread would stop that.
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return future.wait_for(0s) == std::future_status::ready; }, 60s))
            << c.label;
        std::shared_ptr<QMDiagnosticReport> report = future.get();
        ASSERT_TRUE(report) << c.label;
        EXPECT_FALSE(report->body().isEmpty()) << c.label;
        if (!c.archived) {
            EXPECT_TRUE(report->diagnosticsZipURL().isEmpty()) << c.label;
            // There is no archive to unpack in this case, so the remaining checks do not apply.
            continue;
        }
        const QString archive = report->diagnosticsZipURL().toLocalFile();
        ASSERT_TRUE(QFileInfo(archive).isFile()) << c.label;
        const QString unpacked = testsupport::makeScratchDirectory(QStringLiteral("report-fifo"));
        ASSERT_TRUE(QMZipHelper::unzipFileAtPath(archive, unpacked).ok());
        // "special" is missing from the list while the regular files are all there, so leaving out
        // the FIFO costs nothing else.
        EXPECT_EQ(filesBelow(unpacked),
            (QStringList { QStringLiteral("diagnostics.txt"), QStringLiteral("entryIDs.json"),
                QStringLiteral("startupPerformance.json") }))
            << c.label;
    }
}

TEST(QMDiagnosticReportGenerator, async_form_delivers_the_report_once)
{
    ReportModelScope scope(QStringLiteral("U-async"));
    QMDiagnosticReportGenerator generator;
    std::future<std::shared_ptr<QMDiagnosticReport>> future = generator.generateReportAsync();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return future.wait_for(0s) == std::future_status::ready; }, 60s));
    // get() takes the result out of the future, so it can be called only once and the report is
    // kept in a local for the checks that follow.
    std::shared_ptr<QMDiagnosticReport> report = future.get();
    ASSERT_TRUE(report);
    EXPECT_TRUE(QFileInfo::exists(report->diagnosticsZipURL().toLocalFile()));
}

TEST(QMDiagnosticLogArchive, packs_the_log_folder_or_reports_a_write_error)
{
    EXPECT_EQ(QMDiagnosticLogArchiveFileGenerator::mimeType(), QStringLiteral("application/zip"));
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("logarchive"));
    const QString logs = QDir(scratch).filePath(QStringLiteral("Logs"));
    QDir().mkpath(logs);
    {
        QFile log(QDir(logs).filePath(QStringLiteral("one.log")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("hello");
    }
    QMDiagnosticLogArchiveFileGenerator generator(QUrl::fromLocalFile(logs));
    EXPECT_EQ(generator.fileName(), QStringLiteral("logs.zip"));
    const QString archive = QDir(scratch).filePath(QStringLiteral("logs.zip"));
    ASSERT_TRUE(generator.generateFileAtURL(QUrl::fromLocalFile(archive)).ok());
    const QString unpacked = QDir(scratch).filePath(QStringLiteral("out"));
    QDir().mkpath(unpacked);
    ASSERT_TRUE(QMZipHelper::unzipFileAtPath(archive, unpacked).ok());
    // The log is found directly in the unpack folder, so the archive holds the contents of the log
    // folder and not the folder itself.
    EXPECT_EQ(readText(QDir(unpacked).filePath(QStringLiteral("one.log"))), QStringLiteral("hello"));

    // The same generator is pointed at a folder that does not exist, which shows that the
    // directory is read on each run and not fixed at construction.
    generator.setLogDirectory(QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("missing"))));
    const QString failedPath = QDir(scratch).filePath(QStringLiteral("failed.zip"));
    QMStatus status = generator.generateFileAtURL(QUrl::fromLocalFile(failedPath));
    ASSERT_FALSE(status.ok());
    // The error has to name both ends of the failed operation: the log folder under "SourcePath"
    // and the requested archive under "DestinationPath".
    EXPECT_EQ(status.error().domain(), QMCocoaErrorDomain);
    EXPECT_EQ(status.error().code(), 512);
    EXPECT_EQ(status.error().userInfo().value(QStringLiteral("SourcePath")).toString(),
        QDir(scratch).filePath(QStringLiteral("missing")));
    EXPECT_EQ(status.error().userInfo().value(QStringLiteral("DestinationPath")).toString(), failedPath);
    EXPECT_EQ(status.error().localizedDescription(), QStringLiteral("Unknown error writing log archive"));
}

TEST(QMDiagnosticLogArchive, a_fifo_among_the_logs_is_left_out_instead_of_blocking)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("logarchive-fifo"));
    const QString logs = QDir(scratch).filePath(QStringLiteral("Logs"));
    QDir().mkpath(logs);
    {
        QFile log(QDir(logs).filePath(QStringLiteral("one.log")));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("hello");
    }
    // Nothing ever opens this pipe for writing, so a plain blocking open for reading would wait
    // forever. That is why the archive has to skip it by its file type.
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(logs).filePath(QStringLiteral("pipe"))).constData(), 0600), 0);

    // The generator waits for the archive; the detached thread and this wait
    // only keep a hang from stalling the whole run.
    const QString archive = QDir(scratch).filePath(QStringLiteral("logs.zip"));
    // Shared with the thread so that the promise outlives the test body if the wait below times
    // out. The thread copies its paths for the same reason and refers to no local of this test.
    auto done = std::make_shared<std::promise<QMStatus>>();
    std::future<QMStatus> result = done->get_future();
    std::thread([done, logs, archive] {
        QMDiagnosticLogArchiveFileGenerator generator(QUrl::fromLocalFile(logs));
        done->set_value(generator.generateFileAtURL(QUrl::fromLocalFile(archive)));
    }).detach();
    ASSERT_EQ(result.wait_for(60s), std::future_status::ready) << "the log archive never finished";
    const QMStatus status = result.get();
    ASSERT_TRUE(status.ok()) << status.error().description().toStdString();

    const QString unpacked = QDir(scratch).filePath(QStringLiteral("out"));
    ASSERT_TRUE(QMZipHelper::unzipFileAtPath(archive, unpacked).ok());
    // Only the regular file comes out, so the pipe was skipped and the log beside it was still
    // packed.
    EXPECT_EQ(filesBelow(unpacked), QStringList { QStringLiteral("one.log") });
}

TEST(QMDiagnosticCopyItem, copies_files_and_folders_and_never_fails)
{
    const QString scratch = testsupport::makeScratchDirectory(QStringLiteral("copyitem"));
    const QString folder = QDir(scratch).filePath(QStringLiteral("Folder"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    {
        // A hidden file in a subfolder checks two things at once: that the copy goes below the
        // first level and that it does not pass over dot files.
        QFile file(folder + QStringLiteral("/sub/.x"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The trailing slash must not leave the file name empty; it is still the folder's last path
    // part.
    QMDiagnosticCopyItemFileGenerator copy(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    EXPECT_EQ(copy.fileName(), QStringLiteral("Folder"));
    // The caller's URL decides where the copy goes, not fileName(): the folder's contents appear
    // directly under "copy", with no "Folder" level between.
    const QString destination = QDir(scratch).filePath(QStringLiteral("copy"));
    ASSERT_TRUE(copy.generateFileAtURL(QUrl::fromLocalFile(destination)).ok());
    EXPECT_EQ(readText(destination + QStringLiteral("/sub/.x")), QStringLiteral("x"));

    // A source that does not exist counts as success and leaves nothing at the destination, so a
    // missing attachment does not show up as an error.
    QMDiagnosticCopyItemFileGenerator missing(QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("none"))));
    EXPECT_TRUE(missing.generateFileAtURL(QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("n2")))).ok());
    EXPECT_FALSE(QFileInfo::exists(QDir(scratch).filePath(QStringLiteral("n2"))));
}
