// The crash-logging test screen: its actions, distinct test events, and the developer-only menu.
#include "Quillmark/Developer/CrashLoggingView.h"
#include "Quillmark/Developer/QMXDeveloperMenu.h"

#include "QMXKit/DataModel/tests/CompositionTestSupport.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/CrashReporting/CrashLogging.h"
#include "core/services/CrashReporting/CrashSignalHandler.h"
#include "core/services/CrashReporting/tests/CrashLoggingTestSupport.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/ui/CommandRouter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the crash-logging screen against a real CrashLogging object whose events go over HTTP to a
// fake server inside the test. A test clicks a button, then calls receive to wait for the requests
// and read them back as JSON events. Each test gets its own server and CrashLogging object.
class CrashLoggingViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The provider must hold the server's address before start is called below.
        provider->dsn = crashlogging_test::dsnFor(server.baseURL());
        crashLogging = std::make_shared<CrashLogging>(provider, nullptr, 15.0, std::make_shared<QMNetworkHTTPClient>());
        ASSERT_TRUE(crashLogging->start().ok());
        platform::CrashSignalHandler::uninstall(); // no test here crashes
    }
    // Polls flush without blocking while the main queue runs, so work waiting on that queue can go
    // on. Pending events get up to 30 seconds to leave before the server member is destroyed.
    void TearDown() override
    {
        platform::runMainQueueUntil(
            [] { return FaultlineClient::shared().flush(std::chrono::milliseconds(0)); }, std::chrono::seconds(30));
    }
    // Waits until the server has at least this many requests in total and returns all of them, not
    // just the new ones: receive(3) after receive(2) yields the first two again and the third at
    // index 2. On a timeout it records a failure and returns what arrived, so callers check the
    // size.
    QList<QJsonObject> receive(qsizetype count)
    {
        EXPECT_TRUE(
            platform::runMainQueueUntil([&] { return server.requests().size() >= count; }, std::chrono::seconds(60)));
        QList<QJsonObject> events;
        for (const auto& request : server.requests())
            events.append(crashlogging_test::eventOf(request));
        return events;
    }

    // Declared first and therefore destroyed last, after this fixture has let go of its
    // CrashLogging object.
    testsupport::FakeHTTPServer server;
    std::shared_ptr<crashlogging_test::TestProvider> provider = std::make_shared<crashlogging_test::TestProvider>();
    std::shared_ptr<CrashLogging> crashLogging;
};

} // namespace

TEST_F(CrashLoggingViewTest, shows_the_actions_and_marks_the_waited_error)
{
    CrashLoggingView view(crashLogging);
    QWidget* widget = view.view();
    ASSERT_TRUE(widget);
    QStringList titles;
    // The first three buttons carry their title as button text. The fourth is read through its
    // child labels, one for the title and one for the status mark.
    for (int i = 0; i < 3; ++i)
        titles.append(view.button(i)->text());
    EXPECT_EQ(titles, (QStringList { "Send Test Crash", "Send Test Event", "Send Test Error" }));
    QList<QLabel*> labels = view.button(3)->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Send Error and Wait"));
    EXPECT_EQ(view.sendErrorAndWaitStatus(), CrashLoggingView::SendErrorAndWaitStatus::none);
    EXPECT_EQ(view.statusMarkLabel()->text(), QString());

    // The click must set the uploading state before it returns, as no main queue work runs between
    // the click and the next check.
    QTest::mouseClick(view.button(3), Qt::LeftButton);
    EXPECT_EQ(view.sendErrorAndWaitStatus(), CrashLoggingView::SendErrorAndWaitStatus::uploading);
    EXPECT_EQ(view.statusMarkLabel()->text(), QStringLiteral("⏳"));
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return view.sendErrorAndWaitStatus() == CrashLoggingView::SendErrorAndWaitStatus::done; },
        std::chrono::seconds(60)));
    EXPECT_EQ(view.statusMarkLabel()->text(), QStringLiteral("✅"));
    // A picture of the screen is saved only when the variable names a directory; ordinary runs
    // skip this.
    if (const QString directory = qEnvironmentVariable("QM_SCREENSHOT_DIR"); !directory.isEmpty()) {
        widget->resize(widget->sizeHint());
        EXPECT_TRUE(widget->grab().save(directory + QStringLiteral("/crash-logging-test.png")));
    }
    const QList<QJsonObject> events = receive(1);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(
        events[0].value(QStringLiteral("extra")).toObject().value(QStringLiteral("custom-userInfo-key")).toString(),
        QStringLiteral("custom-userInfo-value"));
    // toInt gives 0 for a missing value, so an event without a code fails here too.
    EXPECT_EQ(events[0].value(QStringLiteral("exception")).toObject().value(QStringLiteral("code")).toInt(), -1);
    EXPECT_TRUE(events[0].value(QStringLiteral("message")).toString().contains(QStringLiteral("Test Error (code -1)")));
}

TEST_F(CrashLoggingViewTest, test_events_differ_and_the_test_error_is_a_real_missing_file)
{
    CrashLoggingView view(crashLogging);
    // Loads the view, which creates the buttons used below.
    view.view();
    // Two clicks with no wait between them must still give two separate events.
    QTest::mouseClick(view.button(1), Qt::LeftButton);
    QTest::mouseClick(view.button(1), Qt::LeftButton);
    QList<QJsonObject> events = receive(2);
    ASSERT_EQ(events.size(), 2);
    const QString first = events[0].value(QStringLiteral("message")).toString();
    const QString second = events[1].value(QStringLiteral("message")).toString();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Test Event "))) << first.toStdString();
    // The prefix has 11 characters, so the whole message must have 47.
    EXPECT_EQ(first.size(), QStringLiteral("Test Event ").size() + 36);
    EXPECT_NE(first, second);
    EXPECT_EQ(events[0].value(QStringLiteral("level")).toString(), QStringLiteral("info"));

    QTest::mouseClick(view.button(2), Qt::LeftButton);
    events = receive(3);
    ASSERT_EQ(events.size(), 3);
    const QJsonObject error = events[2];
    EXPECT_EQ(error.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
    const QJsonObject extra = error.value(QStringLiteral("extra")).toObject();
    EXPECT_EQ(extra.value(QStringLiteral("error-domain")).toString(), QMPOSIXErrorDomain);
    // ENOENT is the system's code for a file that does not exist, so the error comes from a failed
    // file access.
    EXPECT_EQ(extra.value(QStringLiteral("error-code")).toInt(), ENOENT);
    EXPECT_TRUE(extra.value(QMFilePathErrorKey).toString().startsWith(QDir::tempPath()))
        << "the error's own information";
}

TEST_F(CrashLoggingViewTest, the_developer_menu_is_for_developer_machines_only)
{
    QMXPrefs& prefs = compositiontest::installedKitPrefs();
    const bool saved = prefs.isDeveloperDevice();
    prefs.setIsDeveloperDevice(false);
    {
        // The inner scope destroys this bar before the preference is turned on and a second bar is
        // made.
        QMenuBar bar;
        EXPECT_EQ(QMXDeveloperMenu::addTo(&bar), nullptr);
        EXPECT_TRUE(bar.actions().isEmpty());
    }
    prefs.setIsDeveloperDevice(true);
    QMenuBar bar;
    QMenu* menu = QMXDeveloperMenu::addTo(&bar);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* item = menu->actions()[0];
    EXPECT_EQ(item->text(), QStringLiteral("Crash Logging Test…"));
    EXPECT_EQ(platform::CommandRouter::selectorOf(item), QStringLiteral("showCrashLoggingTest:"));
    // Triggers the item as a click would, which checks the whole way from the menu through the
    // command target to the window.
    item->trigger();
    QWidget* shown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The window is not reachable from the menu, so it is looked up by its title among the
            // visible top-level windows, for at most five seconds.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window->windowTitle() == QStringLiteral("Crash Logging"))
                    shown = window;
            }
            return shown != nullptr;
        },
        5000));
    shown->close();
    prefs.setIsDeveloperDevice(saved);
}
