// The application as programs on a real X server: a running copy, then a
// second copy started bare (the alert, answered with the Return key) or
// with a URL of the scheme (handed over, the entry made, a silent exit).

#include "QMXKit/DataModel/QMXDataModel.h"

#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Tags/QMTag.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>

using namespace platform::uitest;

namespace {

// Runs real copies of the program as child processes that share one scratch home, and checks what
// a second copy does while a first is running. Each test first waits for a socket file under that
// home, the sign that the first copy can be found, and only then starts the second. What the
// copies show is read from outside through xdotool by process id, and what they store is read by
// opening the same database file. The fixture owns the processes and ends those still running when
// a test is over, passed or failed.
const QString kMainApplication = QStringLiteral(QM_MAIN_APPLICATION);

// Each test gets a fixture of its own, and so a new home and an empty list of copies; the sockets
// and stores of one test are not seen by the next.
class RunningCopies : public ::testing::Test {
protected:
    RunningCopies()
        : home(testsupport::makeScratchDirectory(QStringLiteral("copies")))
    {
    }
    ~RunningCopies() override
    {
        // A copy still running is asked to quit and given 20 seconds before it is killed. The last
        // wait collects the killed process, so that no QProcess is destroyed while its program
        // runs.
        for (const std::unique_ptr<QProcess>& copy : copies) {
            if (copy->state() != QProcess::NotRunning) {
                copy->terminate();
                if (!copy->waitForFinished(20000))
                    copy->kill();
                copy->waitForFinished();
            }
        }
    }

    // Returns without waiting for the program to come up, so a copy that fails to start shows only
    // in the caller's later waits. The fixture keeps ownership; callers must not delete the
    // pointer.
    QProcess* start(const QStringList& arguments)
    {
        auto copy = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The same home for all copies is what lets a second one meet the first. The quit variable
        // is taken out so that a value set for the test run does not reach them.
        environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
        environment.remove(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"));
        copy->setProcessEnvironment(environment);
        copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy->start(kMainApplication, arguments);
        copies.push_back(std::move(copy));
        // The vector may move its unique_ptrs as it grows, but the QProcess objects stay where
        // they are, so pointers returned earlier remain valid.
        return copies.back().get();
    }

    // The first copy listens once its launch check has run.
    QProcess* startRunningCopy()
    {
        QProcess* first = start({});
        const QString socketFolder = QDir(home).filePath(QStringLiteral("Instances"));
        const bool listening = waitUntil(
            [&] {
                // The folder is listed anew at each look, since it and the subfolder holding the
                // socket may not exist yet. The subfolder's name is not known here, so each one is
                // tried.
                QDir folder(socketFolder);
                for (const QString& identifier : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    if (QFileInfo::exists(folder.filePath(identifier + QStringLiteral("/instance.socket"))))
                        return true;
                }
                return false;
            },
            30000);
        EXPECT_TRUE(listening) << "the first copy never listened";
        return first;
    }

    // The visible X windows of a process.
    static QStringList windowsOf(const QProcess* process)
    {
        // Finding nothing leaves the output empty and gives an empty list, which callers poll on;
        // the run's own result is not looked at.
        const ToolRun run = runTool(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(process->processId()) });
        return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QString windowName(const QString& window)
    {
        return QString::fromUtf8(runTool(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), window }).output)
            .trimmed();
    }

    static QRect windowGeometry(const QString& window)
    {
        const QString shell = QString::fromUtf8(
            runTool(QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window })
                .output);
        // The shell form has one NAME=number pair to a line: "WIDTH=400" is stored as WIDTH with
        // 400. Lines of another shape are skipped, and a missing name reads as 0, so failed output
        // gives an empty rectangle.
        QMap<QString, int> values;
        for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList pair = line.split(QLatin1Char('='));
            if (pair.size() == 2)
                values.insert(pair[0], pair[1].toInt());
        }
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }

    QString home;
    std::vector<std::unique_ptr<QProcess>> copies;
};

TEST_F(RunningCopies, a_bare_second_copy_shows_the_alert_and_ends_while_the_first_runs_on)
{
    QM_REQUIRE_XVFB();
    QProcess* first = startRunningCopy();
    QProcess* second = start({});
    QStringList alerts;
    // The assignment inside the condition keeps the list from the last look, so alerts.front() is
    // valid once the wait has succeeded.
    ASSERT_TRUE(waitUntil([&] { return !(alerts = windowsOf(second)).isEmpty(); }, 30000))
        << "the second copy showed no window";
    EXPECT_EQ(windowName(alerts.front()), QStringLiteral("Quillmark is already running"));

    // The picture has to be taken before Return is sent, because the alert goes away with its
    // process.
    const Screenshot shot
        = saveScreenshot(grabScreenImage(windowGeometry(alerts.front())), QStringLiteral("main-window"),
            QStringLiteral("shell-already-running-alert"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Return chooses "Quit", the alert's one button.
    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), alerts.front() });
    runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--window"), alerts.front(), QStringLiteral("Return") });
    ASSERT_TRUE(second->waitForFinished(30000)) << "the alert did not end the second copy";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy must run on";
}

TEST_F(RunningCopies, a_second_copy_with_a_post_url_hands_it_over_and_exits_silently)
{
    QM_REQUIRE_XVFB();
    QProcess* first = startRunningCopy();
    // The query should become one entry with the text Hello and the two tags a and b, which the
    // store is searched for below.
    QProcess* second = start({ QStringLiteral("quillmark2://post?entry=Hello&tags=a,b") });
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(windowsOf(second).isEmpty());

    // The running copy made the entry: read the store as another program would.
    QString storePath;
    ASSERT_TRUE(waitUntil(
        [&] {
            QDir groups(QDir(home).filePath(QStringLiteral("Group Containers")));
            for (const QString& group : groups.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                // The group folder's name is not assumed: each is tried for the store file. The
                // file can exist before the entry is in it, hence the second wait further down.
                const QString candidate = groups.filePath(group + QStringLiteral("/Data/Documents/Quillmark.sqlite"));
                if (QFileInfo::exists(candidate))
                    storePath = candidate;
            }
            return !storePath.isEmpty();
        },
        30000));
    // Opened as another process of the system opens it, without creating it.
    ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(QUrl::fromLocalFile(storePath), false).ok());
    const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel();
    ASSERT_NE(model, nullptr);
    QStringList tags;
    ASSERT_TRUE(waitUntil(
        [&] {
            // A new context at each look starts with no objects from the look before, so the fetch
            // shows what the other process has saved by now.
            std::unique_ptr<QMManagedObjectContext> reader
                = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
            reader->performAndWait([&] {
                const QMResult<platform::FetchRequestResult> fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
                // A failed fetch counts as an empty one, and the wait simply tries again.
                for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
                    auto* entry = dynamic_cast<QMEntry*>(object);
                    if (!entry || entry->markdownText() != QStringLiteral("Hello"))
                        continue;
                    // Cleared for each matching entry, so names do not add up over matches or
                    // repeated looks. Sorting makes the comparison independent of the order in
                    // which the tags come.
                    tags.clear();
                    for (QMTag* tag : entry->tags())
                        tags.append(tag->name());
                    tags.sort();
                }
            });
            return !tags.isEmpty();
        },
        30000))
        << "no entry with the text Hello in the store";
    EXPECT_EQ(tags, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    EXPECT_EQ(first->state(), QProcess::Running);

    // SIGTERM quits the running copy the normal way.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
}

} // namespace
