// The main application started and quit again and again while other
// processes write to the same store: every run must end.

#include "HelperOfferAnswered.h"

#include "core/services/DataModel/QMDataModel.h"

#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kMainApplication = QStringLiteral(QM_MAIN_APPLICATION);
const QString kLauncher = QStringLiteral(QM_CLI_LAUNCHER);

struct ApplicationRun {
    bool ended = false;
    int status = -1;
    QString err;
};

QProcessEnvironment environmentWithHome(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    environment.remove(QStringLiteral("QUILLMARK_APP_PATH"));
    return environment;
}

// `holdThumbnailPass`: the data model's missing-thumbnail pass stays queued
// until the data model is torn down, so the process always ends with work
// queued on that pass's context.
ApplicationRun runApplication(const QString& home, bool holdThumbnailPass)
{
    QProcessEnvironment environment = environmentWithHome(home);
    // The application runs until it is asked to quit; this asks it to quit
    // the normal way once its launch has finished.
    environment.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (holdThumbnailPass)
        environment.insert(QString::fromLatin1(QMHoldThumbnailPassUntilTearDownVariable), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kMainApplication, {});
    process.closeWriteChannel();
    ApplicationRun run;
    // A watchdog only: a run ends in about a second.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ended = true;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Processes that add entries to the store one `quillmark2 new` after
// another until told to stop; each keeps the lines it was answered.
class Writers {
public:
    Writers(const QString& home, int count)
        : m_stopFile(QDir(home).filePath(QStringLiteral("stop-writing")))
    {
        for (int index = 0; index < count; ++index) {
            auto writer = std::make_unique<QProcess>();
            writer->setProcessEnvironment(environmentWithHome(home));
            writer->start(QStringLiteral("/bin/sh"),
                { QStringLiteral("-c"),
                    QStringLiteral("while [ ! -e \"$1\" ]; do \"$0\" new --no-stdin \"written meanwhile\"; done"),
                    kLauncher, m_stopFile });
            m_writers.push_back(std::move(writer));
        }
    }
    ~Writers() { stop(); }

    // Stops them and answers how many entries they reported written.
    int stop()
    {
        QFile(m_stopFile).open(QIODevice::WriteOnly);
        int written = 0;
        for (const std::unique_ptr<QProcess>& writer : m_writers) {
            if (!writer->waitForFinished(120000))
                writer->kill();
            written += QString::fromUtf8(writer->readAllStandardOutput()).count(QStringLiteral("Created new entry"));
        }
        m_writers.clear();
        return written;
    }

private:
    QString m_stopFile;
    std::vector<std::unique_ptr<QProcess>> m_writers;
};

} // namespace

TEST(MainApplicationExit, every_run_ends_while_other_processes_write_to_the_store)
{
    const QString home = testsupport::testHome();
    ASSERT_TRUE(testsupport::presetHelperOfferAnswered(home));
    const ApplicationRun first = runApplication(home, false); // makes the store
    ASSERT_TRUE(first.ended);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();

    Writers writers(home, 2);
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        const ApplicationRun quit = runApplication(home, true);
        ASSERT_TRUE(quit.ended) << "the application did not end";
        EXPECT_EQ(quit.status, 0) << quit.err.toStdString();
    }
    EXPECT_GT(writers.stop(), 0) << "no process wrote to the store meanwhile";
}

// A scripted launch on a machine where the program never ran (no answer to
// the first-start question yet) asks nothing and ends; the question stays
// for the first launch a person sees.
TEST(MainApplicationExit, a_scripted_launch_of_a_fresh_home_asks_nothing_and_ends)
{
    const QString home = testsupport::makeScratchDirectory(QStringLiteral("fresh-launch"));
    const ApplicationRun run = runApplication(home, false);
    ASSERT_TRUE(run.ended) << "the launch waited on a question";
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const ApplicationRun again = runApplication(home, false);
    ASSERT_TRUE(again.ended);
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
}

// A store file that is there but cannot be read ends the launch as a
// failure, with one line on standard error, and is left exactly as it was.
TEST(MainApplicationExit, an_unreadable_store_ends_the_launch_as_a_failure_and_is_left_as_it_is)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } stores[] = {
        { "emptied", QByteArray() },
        { "not a database", QByteArray(4096, 'q') },
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.name);
        const QString home = testsupport::makeScratchDirectory(QStringLiteral("unreadable-store"));
        ASSERT_TRUE(testsupport::presetHelperOfferAnswered(home));
        const ApplicationRun made = runApplication(home, false);
        ASSERT_EQ(made.status, 0) << made.err.toStdString();
        QString path;
        QDirIterator found(home, { QStringLiteral("Quillmark.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            path = found.next();
        ASSERT_FALSE(path.isEmpty());
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(store.bytes);
        }
        const ApplicationRun run = runApplication(home, false);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Quillmark could not read its store “") + path))
            << run.err.toStdString();
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), store.bytes) << "the store file was written over";
    }
}

// A start that finds the store gone where the program ran before says so
// and ends as a failure instead of making an empty journal in silence; a
// home where it never ran still gets its store.
TEST(MainApplicationExit, a_store_gone_since_the_last_run_is_told_and_no_empty_journal_replaces_it)
{
    const QString home = testsupport::makeScratchDirectory(QStringLiteral("missing-store"));
    ASSERT_TRUE(testsupport::presetHelperOfferAnswered(home));
    const ApplicationRun made = runApplication(home, false);
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    QString path;
    QDirIterator found(home, { QStringLiteral("Quillmark.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        path = found.next();
    ASSERT_FALSE(path.isEmpty()) << "a fresh home got no store";
    const QString folder = QFileInfo(path).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());

    const ApplicationRun run = runApplication(home, false);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Quillmark’s store “") + path + QStringLiteral("” is missing")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path)) << "an empty store was made in place of the missing one";
}

// The helper process: takes the store file exclusively, as another program
// of the user might, and keeps it until its input closes.
TEST(MainApplicationStoreHolder, DISABLED_holdTheStoreUntilInputCloses)
{
    const QString path = qEnvironmentVariable("QM_HELD_STORE");
    if (path.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";
    QMResult<std::unique_ptr<platform::SQLiteConnection>> connection
        = platform::SQLiteConnection::open(path, platform::SQLiteConnection::OpenMode::ReadWrite);
    ASSERT_TRUE(connection.ok());
    ASSERT_TRUE((*connection)->execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE")).ok());
    std::printf("holding the store\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    EXPECT_TRUE((*connection)->execute(QStringLiteral("ROLLBACK")).ok());
}

// A healthy store another program keeps locked ends the launch after one
// wait, told as in use and not damaged, and opens once it is let go.
TEST(MainApplicationExit, a_store_another_program_keeps_locked_is_told_as_in_use_and_not_as_damaged)
{
    const QString home = testsupport::makeScratchDirectory(QStringLiteral("locked-store"));
    ASSERT_TRUE(testsupport::presetHelperOfferAnswered(home));
    const ApplicationRun made = runApplication(home, false);
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    QString path;
    QDirIterator found(home, { QStringLiteral("Quillmark.sqlite") }, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        path = found.next();
    ASSERT_FALSE(path.isEmpty());

    std::unique_ptr<QProcess> holder
        = testsupport::startSelf(QStringLiteral("MainApplicationStoreHolder.DISABLED_holdTheStoreUntilInputCloses"),
            { { "QM_HELD_STORE", path } });
    QByteArray said;
    while (!said.contains("holding the store") && holder->state() != QProcess::NotRunning
        && holder->waitForReadyRead(60000))
        said += holder->readAll();
    ASSERT_TRUE(said.contains("holding the store")) << said.constData();

    const ApplicationRun locked = runApplication(home, false);
    ASSERT_TRUE(locked.ended);
    EXPECT_EQ(locked.status, 1) << locked.err.toStdString();
    EXPECT_TRUE(locked.err.contains(QStringLiteral("is in use by another program"))) << locked.err.toStdString();
    EXPECT_FALSE(locked.err.contains(QStringLiteral("backup"))) << locked.err.toStdString();
    EXPECT_FALSE(locked.err.contains(QStringLiteral("could not read"))) << locked.err.toStdString();

    holder->closeWriteChannel();
    const testsupport::SelfRun held = testsupport::finishSelf(*holder);
    EXPECT_TRUE(held.helperPassed()) << held.output.toStdString();
    const ApplicationRun again = runApplication(home, false);
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
}
