// The widgets on a store they cannot open: one another process keeps locked
// or one that is damaged. The host's main thread goes on meanwhile, and
// every widget says what is wrong instead of showing an empty journal; a
// store let go opens by itself.

#include "widgets-extension/QMDesktopWidgetWindow.h"
#include "widgets-extension/QMWidgetHost.h"
#include "widgets-extension/QMWidgetStoreAccess.h"
#include "widgets-extension/tests/QMWidgetHostTestSupport.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/QMXProcessComposition.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/objectstore/sql/SQLiteConnection.h"
#include "platform/testsupport/SelfProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

// The helper process prints this line and the test waits for it, which is how the test knows that
// the lock is taken.
const char* kHoldingLine = "holding the widgets' store";

// Puts a host with one scripted widget on a given store access. The scripted widget never asks for
// the store itself, so the tests call createContext() to set the opening going.
class QMWidgetStoreAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each case opens the store itself, as a fresh host does.
        QMDataModel::setSharedDataModel(nullptr);
        defaults = platform::UserDefaults::suite(QStringLiteral("widget-store-")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // The shared data model belongs to the whole process, so it is also cleared afterwards, or a
    // later test would find this one's store already open.
    void TearDown() override { QMDataModel::setSharedDataModel(nullptr); }

    std::unique_ptr<QMWidgetHost> hostOn(QMWidgetStoreAccess& access)
    {
        QMWidgetHost::Environment environment;
        // Only the login callback is set, since adding a widget calls it; no link or application
        // is opened in these tests.
        environment.setStartsAtLogin = [](bool) {};
        auto host = std::make_unique<QMWidgetHost>(
            QList<QMWidgetConfiguration> { hosttest::scriptedConfiguration(QStringLiteral("kind.a"), script) },
            *defaults, environment);
        // The access is handed over before start(), as in main(), so the windows follow the store
        // from the beginning. The host gets only a pointer: the tests declare the access before
        // the host, which makes it outlive the host.
        host->followStore(&access);
        host->start();
        host->addWidget(QStringLiteral("kind.a"), QMWidgetFamily::systemSmall);
        return host;
    }

    std::shared_ptr<hosttest::ScriptedTimeline> script = std::make_shared<hosttest::ScriptedTimeline>();
    std::shared_ptr<platform::UserDefaults> defaults;
};

} // namespace

// The helper processes: one makes the group's store as the application
// does; another takes it exclusively, as another program might, until its
// input closes.
TEST(QMWidgetStoreHelper, DISABLED_makeOrHoldTheStore)
{
    // The DISABLED_ prefix keeps this out of ordinary runs, and the variable picks the role:
    // "make" creates the store, another value holds it. Without the variable it skips, even when
    // disabled tests are asked for.
    const QString mode = qEnvironmentVariable("QM_WIDGET_STORE_HELPER");
    if (mode.isEmpty())
        GTEST_SKIP() << "only runs as a helper process";
    if (mode == QStringLiteral("make")) {
        const QMXProgramComposition composition(QStringLiteral("QMWidgetsExtensionTests"));
        // The clean-up after a first opening would outlive this short process.
        QMXDataModel::setGarbageCollectionRunner([](const std::shared_ptr<QMDataModel>&) {});
        ASSERT_TRUE(QMXDataModel::prepDataModelAtURL(QMXDataModel::dataStoreURL(), true).ok());
        return;
    }
    QMResult<std::unique_ptr<platform::SQLiteConnection>> connection = platform::SQLiteConnection::open(
        QMXDataModel::dataStoreURL().toLocalFile(), platform::SQLiteConnection::OpenMode::ReadWrite);
    ASSERT_TRUE(connection.ok());
    // BEGIN EXCLUSIVE takes the lock now and not at a first write. The exclusive locking mode
    // keeps it beyond the transaction, so it is given up when the connection closes at the end of
    // this function, not at the ROLLBACK.
    ASSERT_TRUE((*connection)->execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE")).ok());
    std::printf("%s\n", kHoldingLine);
    // Output to a pipe is buffered; without the flush the line would stay in this process while
    // the test waits for it.
    std::fflush(stdout);
    // Blocks until the test closes the write channel. If the test process dies, the pipe closes
    // too, so the helper does not stay behind with the lock.
    while (std::getchar() != EOF) { }
    EXPECT_TRUE((*connection)->execute(QStringLiteral("ROLLBACK")).ok());
}

TEST_F(QMWidgetStoreAccessTest, a_store_another_process_keeps_locked_is_said_to_be_in_use_until_it_is_let_go)
{
    const QString helper = QStringLiteral("QMWidgetStoreHelper.DISABLED_makeOrHoldTheStore");
    // The store has to exist before the holder starts, because the holder only opens and locks it.
    const testsupport::SelfRun made = testsupport::runSelf(helper, { { "QM_WIDGET_STORE_HELPER", "make" } });
    ASSERT_TRUE(made.helperPassed()) << made.output.toStdString();
    std::unique_ptr<QProcess> holder = testsupport::startSelf(helper, { { "QM_WIDGET_STORE_HELPER", "hold" } });
    QByteArray said;
    // The line may arrive in pieces and after the test framework's own output, so the output is
    // collected and searched. The loop also ends when the helper exits or stays silent for two
    // minutes; the assertion below then fails with what was said.
    while (!said.contains(kHoldingLine) && holder->state() != QProcess::NotRunning && holder->waitForReadyRead(120000))
        said += holder->readAll();
    ASSERT_TRUE(said.contains(kHoldingLine)) << said.constData();

    QMWidgetStoreAccess access(QMWidgetStoreAccess::sharedStoreOpening(), std::chrono::milliseconds(200));
    const std::unique_ptr<QMWidgetHost> host = hostOn(access);
    ASSERT_EQ(host->windows().size(), 1);
    QMDesktopWidgetWindow* window = host->windows().first();

    // The main thread keeps turning while the store is waited for.
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&turns] { ++turns; });
    // At a tick each 50 ms, more than 10 turns means that the event loop ran for about half a
    // second or longer before the answer came.
    beat.start(50);
    // Set up before the store is first asked for, so the answer cannot be missed.
    QSignalSpy answered(&access, &QMWidgetStoreAccess::changed);
    EXPECT_EQ(access.createContext(), nullptr) << "answered at once, the store still opening";
    ASSERT_TRUE(answered.wait(120000));
    EXPECT_GT(turns, 10) << "the main thread was held while the store was waited for";
    EXPECT_TRUE(access.problem().contains(QStringLiteral("in use"))) << access.problem().toStdString();
    EXPECT_EQ(window->storeProblem(), access.problem());
    EXPECT_EQ(access.createContext(), nullptr);
    // Taken while the lock still stands, so that any growth checked at the end belongs to the time
    // after it.
    const int requestsWhileLocked = script->requests;

    // Ends the helper's input and so its reading loop. finishSelf() then waits for the process,
    // after which the lock is certainly gone.
    holder->closeWriteChannel();
    const testsupport::SelfRun held = testsupport::finishSelf(*holder);
    EXPECT_TRUE(held.helperPassed()) << held.output.toStdString();

    // Nothing here tells the access that the store is free. The wait turns the event loop and asks
    // again until a context comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return access.createContext() != nullptr; }, 120000)) << "opened once let go";
    // The window may clear its message a little after the access has opened, so it gets a wait of
    // its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->storeProblem().isEmpty(); }, 10000))
        << window->storeProblem().toStdString();
    EXPECT_GT(script->requests, requestsWhileLocked) << "the widgets took new timelines once the store opened";
}

TEST_F(QMWidgetStoreAccessTest, a_damaged_store_is_said_to_be_unreadable_and_left_as_it_is)
{
    const QString path = QMXDataModel::dataStoreURL().toLocalFile();
    // Another test may have left a store at this path. When there is none the call merely returns
    // false, which does not matter.
    QFile::remove(path);
    // 65,536 bytes of "x": the file is there and not empty, but lacks the header SQLite expects,
    // so it cannot pass for a new database.
    const QByteArray garbage(64 * 1024, 'x');
    {
        // The block closes the file, so all its bytes are written before the store is opened.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(garbage), garbage.size());
    }
    QMWidgetStoreAccess access(QMWidgetStoreAccess::sharedStoreOpening(), std::chrono::hours(1));
    const std::unique_ptr<QMWidgetHost> host = hostOn(access);
    ASSERT_EQ(host->windows().size(), 1);
    QSignalSpy answered(&access, &QMWidgetStoreAccess::changed);
    EXPECT_EQ(access.createContext(), nullptr);
    ASSERT_TRUE(answered.wait(60000));
    EXPECT_TRUE(access.problem().contains(QStringLiteral("could not read"))) << access.problem().toStdString();
    EXPECT_EQ(host->windows().first()->storeProblem(), access.problem());

    // A widget added later says so too.
    QMDesktopWidgetWindow* later = host->addWidget(QStringLiteral("kind.a"), QMWidgetFamily::systemMedium);
    ASSERT_NE(later, nullptr);
    // The change was signalled before this window existed, so the window must be given the present
    // problem when it is made.
    EXPECT_EQ(later->storeProblem(), access.problem());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 64 KiB arrays.
    EXPECT_TRUE(kept.readAll() == garbage) << "the file is never replaced";
    // Clears the garbage away, so that a later test can make a store at the same path.
    QFile::remove(path);
}
