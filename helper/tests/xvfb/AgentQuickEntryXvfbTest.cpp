// The helper as a program on a real X server without a tray: started with
// "--toggle" it shows its quick entry in a window of its own, an entry
// typed with real keys and saved with a click on Save lands in the shared
// store, a second start with "--toggle" brings the quick entry back, and
// the global shortcut hides and shows it.

#include "QMXKit/DataModel/QMXDataModel.h"

#include "QMCore/Entries/QMEntry.h"

#include "platform/testsupport/TestHome.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::uitest::runTool;
using platform::uitest::waitUntil;

QStringList visibleWindowsOf(qint64 pid)
{
    const auto run = runTool(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid) });
    return QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect geometryOf(const QString& window)
{
    return platform::uitest::windowAreaOnScreen(window);
}

// The texts of the entries in the store, read through a fresh coordinator
// as another process of the system would.
QStringList entryTexts()
{
    QStringList texts;
    auto opened = QMDataModel::prepareReadOnlyBaseContextWithStoreURL(QMXDataModel::dataStoreURL());
    if (!opened)
        return texts;
    const std::shared_ptr<QMDataModel> model = *opened;
    {
        auto reader = model->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
        reader->performAndWait([&] {
            const auto fetched = reader->executeFetchRequest(QMEntry::fetchRequest());
            for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>())
                if (auto* entry = dynamic_cast<QMEntry*>(object))
                    texts.append(entry->markdownText());
        });
    }
    model->tearDown();
    return texts;
}

// A session bus of the test's own, for the programs it starts: the helper
// keeps to one copy by its name there.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (daemon.waitForStarted(10000) && waitUntil([&] { return daemon.canReadLine() || daemon.waitForReadyRead(100); }, 10000))
            address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus()
    {
        daemon.terminate();
        if (!daemon.waitForFinished(5000))
            daemon.kill();
    }
    QProcess daemon;
    QString address;
};

class AgentProgram {
public:
    AgentProgram(const QStringList& arguments, const QString& busAddress)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QM_AGENT_PROGRAM), arguments);
    }
    ~AgentProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(20000))
                process.kill();
            process.waitForFinished();
        }
    }
    QProcess process;
};

TEST(AgentQuickEntryXvfb, the_quick_entry_window_saves_a_typed_entry_into_the_shared_store)
{
    QM_REQUIRE_XVFB();
    // The store the main application would have made, in this test's home,
    // which the program shares.
    ASSERT_TRUE(QMXDataModel::prepDataModelWithCreateIfNeeded(true));
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "no session bus could be started";

    AgentProgram agent({ QStringLiteral("--toggle") }, bus.address);
    QString window;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList windows = visibleWindowsOf(agent.process.processId());
        window = windows.isEmpty() ? QString() : windows.first();
        return !window.isEmpty() && geometryOf(window).height() > 150;
    }, 60000)) << "no quick-entry window";
    const QRect frame = geometryOf(window);

    runTool(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
    QTest::qWait(300);
    runTool(QStringLiteral("xdotool"), { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                                         QStringLiteral("Tea on the balcony") });
    QTest::qWait(300);
    const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
        platform::uitest::grabScreenImage(frame), QStringLiteral("prefs-helper"), QStringLiteral("helper-quick-entry"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // A real click on Save, the window's lower right button (Ctrl+Return is
    // the view's own test).
    runTool(QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QString::number(frame.right() - 50),
                                         QString::number(frame.bottom() - 27), QStringLiteral("click"), QStringLiteral("1") });
    EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000))
        << "the window closes after saving";
    QStringList texts;
    EXPECT_TRUE(waitUntil([&] {
        texts = entryTexts();
        return texts.size() == 1;
    }, 20000));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("Tea on the balcony"))) << texts.first().toStdString();

    // A second start hands the toggle to the running copy and ends.
    AgentProgram second({ QStringLiteral("--toggle") }, bus.address);
    ASSERT_TRUE(second.process.waitForFinished(60000));
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsOf(agent.process.processId()).isEmpty(); }, 20000))
        << "the running copy shows the quick entry again";
    EXPECT_EQ(agent.process.state(), QProcess::Running);

    // The stored shortcut (by default Ctrl+Shift+D) is grabbed on the root
    // window: it hides the quick entry and shows it again.
    for (const bool shown : { false, true }) {
        runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+shift+d") });
        EXPECT_TRUE(waitUntil([&] { return visibleWindowsOf(agent.process.processId()).isEmpty() != shown; }, 20000))
            << (shown ? "the shortcut did not show the quick entry" : "the shortcut did not hide the quick entry");
    }
}

} // namespace
