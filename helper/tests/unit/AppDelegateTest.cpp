// The helper's launch and answers on the test's private session bus: a
// store of another model version ends it quietly, other store errors are
// shown and it starts all the same; a fired reminder pops the quick entry
// up, plays the sound and replaces the notification, whose click brings the
// quick entry forward or opens a new entry in the main application; the
// shortcut follows the stored preference; reminders switched elsewhere
// start and stop the alarm; stored shortcuts read as keys.

#include "AgentTestSupport.h"
#include "FakePortal.h"
#include "QMXKit/Foundation/tests/FakeNotificationServer.h"
#include "QuillmarkAgentAppDelegate.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Journals/QMErrorDomain.h"
#include "core/services/DataModel/tests/QMTestStore.h"

#include "platform/foundation/Notifications/DistributedNotificationCenter.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/ui/testing/LinkRecorder.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace agenttest;

class AppDelegateTest : public ::testing::Test {
protected:
    std::unique_ptr<QuillmarkAgentAppDelegate> makeDelegate(std::optional<QMError> preparation = std::nullopt)
    {
        schedule->list = { reminderAt(21, 0) };
        schedule->list.first()->setMessage(QStringLiteral("Evening pages"));
        QuillmarkAgentAppDelegate::Options options;
        options.schedule = schedule;
        options.alarm.now = [this] { return clock.wallNow(); };
        options.alarm.clock = &clock.timers;
        options.alarm.observeDistributedNotifications = false;
        options.status.useTray = false;
        options.status.screenGeometry = [] { return QRect(0, 0, 1280, 800); };
        options.prepareDataModel = [this, preparation](auto completion) {
            if (answerPreparationLater)
                laterAnswer = completion;
            else
                completion(preparation);
        };
        options.mainContext = [this] { return &store.mainContext(); };
        options.exit = [this](int status) { exits.append(status); };
        options.presentError = [this](const QMError& error) { presented.append(error); };
        options.playSound = [this] { ++sounds; };
        options.installGlobalShortcut = false;
        options.startAnalytics = false;
        auto delegate = std::make_unique<QuillmarkAgentAppDelegate>(options);
        delegate->applicationDidFinishLaunching();
        QApplication::processEvents();
        return delegate;
    }

    TestClocks clock { QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc()) };
    ScopedTimeZone zone { "UTC" };
    QMTestStore store;
    std::shared_ptr<FakeReminderSchedule> schedule = std::make_shared<FakeReminderSchedule>();
    QList<int> exits;
    QList<QMError> presented;
    int sounds = 0;
    // The store's answer, kept to be given later when asked.
    bool answerPreparationLater = false;
    std::function<void(std::optional<QMError>)> laterAnswer;
};

TEST_F(AppDelegateTest, a_store_of_another_version_ends_quietly_and_other_errors_are_shown)
{
    auto mismatch = makeDelegate(QMError(QMCocoaErrorDomain, platform::NSPersistentStoreIncompatibleVersionHashError));
    EXPECT_EQ(exits, QList<int> { 0 });
    EXPECT_TRUE(presented.isEmpty());
    EXPECT_FALSE(mismatch->isStarted());

    exits.clear();
    auto missing = makeDelegate(QMError(QMErrorDomain, QMErrorCode(13)));
    EXPECT_TRUE(exits.isEmpty());
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented.first().code(), 13);
    EXPECT_TRUE(missing->isStarted()) << "the tray icon shows all the same";
}

TEST_F(AppDelegateTest, the_stores_answer_after_the_helper_has_gone_is_dropped)
{
    answerPreparationLater = true;
    auto delegate = makeDelegate();
    ASSERT_TRUE(laterAnswer) << "the helper never asked for the store";
    delegate.reset();
    // The preparation answers on a queue of its own, as the program ends.
    std::thread([answer = laterAnswer] { answer(QMError(QMErrorDomain, QMErrorCode(13))); }).join();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(presented.isEmpty()) << "a gone helper showed the store's error";
    EXPECT_TRUE(exits.isEmpty());
}

TEST(AgentStoreErrorTexts, a_missing_store_reads_as_a_sentence_and_other_errors_keep_their_description)
{
    const QMError other = QMError::withDescription(QMErrorDomain, QMErrorCode(7), QStringLiteral("The disk is full."));
    const struct {
        const char* label;
        QMError error;
        const char* messageContains;
        const char* informationContains;
    } cases[] = {
        { "no store yet", QMError(QMErrorDomain, QMErrorCode(13)), "not set up", "Open Quillmark" },
        { "another error", other, "The disk is full.", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QuillmarkAgentAppDelegate::StoreErrorTexts texts = QuillmarkAgentAppDelegate::storeErrorTexts(c.error);
        EXPECT_TRUE(texts.message.contains(QLatin1String(c.messageContains))) << texts.message.toStdString();
        EXPECT_TRUE(texts.information.contains(QLatin1String(c.informationContains)))
            << texts.information.toStdString();
        EXPECT_FALSE(texts.message.contains(QLatin1String("couldn't be completed")));
        EXPECT_FALSE(texts.message.contains(QLatin1String("error 13")));
    }
}

TEST_F(AppDelegateTest, a_fired_reminder_pops_up_plays_and_replaces_its_notification)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRunning());
    auto delegate = makeDelegate();
    ASSERT_TRUE(delegate->reminderAlarm().isStarted());

    clock.advance(std::chrono::hours(11));
    QMXAStatusBarController* status = delegate->statusController();
    ASSERT_TRUE(status->isShowingEntryPopover());
    EXPECT_EQ(status->currentMode(), 1);
    EXPECT_EQ(sounds, 1);
    ASSERT_EQ(server.shown().size(), 1);
    EXPECT_EQ(server.shown()[0].summary, QStringLiteral("Journal Reminder"));
    EXPECT_EQ(server.shown()[0].body, QStringLiteral("Evening pages"));
    EXPECT_TRUE(server.shown()[0].actions.contains(QStringLiteral("default")));

    // The next day's firing finds the quick entry open: it stays as it is,
    // but the sound plays and the old notification gives way.
    clock.advance(std::chrono::hours(24));
    EXPECT_EQ(status->currentMode(), 1);
    EXPECT_EQ(sounds, 2);
    ASSERT_EQ(server.shown().size(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.closed().contains(server.shown()[0].identifier); }, 5000));
}

TEST_F(AppDelegateTest, a_click_on_the_notification_brings_the_quick_entry_forward_or_opens_a_new_entry)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRunning());
    platform::uitest::LinkRecorder links;
    auto delegate = makeDelegate();
    clock.advance(std::chrono::hours(11));
    ASSERT_EQ(server.shown().size(), 1);
    const uint first = server.shown()[0].identifier;
    server.click(first);
    // Handling the click takes the notification back first: once it is
    // gone the click has been handled, however late its signal came.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !delegate->notificationCenter().deliveredNotifications().contains(first); }, 5000));
    EXPECT_TRUE(links.opened.isEmpty()) << "the quick entry is up: it comes forward";
    EXPECT_TRUE(delegate->statusController()->isShowingEntryPopover());

    delegate->statusController()->hideEntryWindow();
    clock.advance(std::chrono::hours(24));
    delegate->statusController()->hideEntryWindow();
    ASSERT_EQ(server.shown().size(), 2);
    server.click(server.shown()[1].identifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !links.opened.isEmpty(); }, 5000));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.first().toString(), QStringLiteral("quillmark2://post"));
}

TEST_F(AppDelegateTest, the_shortcut_toggles_and_reminders_switched_elsewhere_start_and_stop_the_alarm)
{
    auto delegate = makeDelegate();
    delegate->hitHotKey();
    EXPECT_TRUE(delegate->statusController()->isShowingEntryPopover());
    EXPECT_EQ(delegate->statusController()->currentMode(), 0);
    delegate->hitHotKey();
    EXPECT_FALSE(delegate->statusController()->isShowingEntryPopover());

    schedule->enabled = false;
    EXPECT_TRUE(platform::DistributedNotificationCenter::defaultCenter()
                    .postNotification(QStringLiteral("com.quillmarkapp.QuillmarkRemindersDidChangeNotification"))
                    .ok());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->reminderAlarm().isStarted(); }, 5000));
    schedule->enabled = true;
    EXPECT_TRUE(platform::DistributedNotificationCenter::defaultCenter()
                    .postNotification(QStringLiteral("com.quillmarkapp.QuillmarkRemindersDidChangeNotification"))
                    .ok());
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->reminderAlarm().isStarted(); }, 5000));
    EXPECT_TRUE(delegate->reminderAlarm().nextAlarmDate());
}

TEST_F(AppDelegateTest, the_stored_shortcut_is_bound_through_the_portal_and_its_presses_toggle_the_quick_entry)
{
    FakePortal portal(FakePortal::Mode::grants);
    ASSERT_TRUE(portal.isRunning());
    const auto before = QMXPrefs::sharedPrefs().menuEntryGlobalShortcut();
    QMXPrefs::sharedPrefs().setMenuEntryGlobalShortcut(
        QVariantMap { { QStringLiteral("keyCode"), 2 }, { QStringLiteral("modifierFlags"), 4608 } });
    auto delegate = makeDelegate();
    delegate->resetGlobalShortcut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portal.asked.isEmpty(); }, 10000)) << "nothing bound through the portal";
    EXPECT_EQ(portal.asked.first().properties.value(QStringLiteral("preferred_trigger")).toString(),
        QStringLiteral("CTRL+SHIFT+d"));
    // The binding's answer decides about the grab.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->portalShortcut().boundTrigger().isEmpty(); }, 10000))
        << "the portal's binding never completes";
    EXPECT_FALSE(delegate->globalShortcut().registeredShortcut()) << "no X11 grab beside the portal's shortcut";

    portal.press(portal.session, AgentPortalShortcut::shortcutID);
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->statusController()->isShowingEntryPopover(); }, 10000));
    portal.press(portal.session, AgentPortalShortcut::shortcutID);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate->statusController()->isShowingEntryPopover(); }, 10000));
    QMXPrefs::sharedPrefs().setMenuEntryGlobalShortcut(before);
}

TEST(AgentShortcutPreference, stored_codes_and_bits_become_a_key_and_modifiers)
{
    const struct {
        QVariantMap stored;
        std::optional<AgentShortcut> shortcut;
    } cases[] = {
        { { { "keyCode", 2 }, { "modifierFlags", 0x900 } },
            AgentShortcut { Qt::Key_D, Qt::MetaModifier | Qt::AltModifier } },
        { { { "keyCode", 2 }, { "modifierFlags", 4608 } },
            AgentShortcut { Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier } },
        { { { "keyCode", 0x31 } }, AgentShortcut { Qt::Key_Space, {} } },
        { { { "keyCode", 0x00 }, { "modifierFlags", 0x100 | 0x4000 } }, AgentShortcut { Qt::Key_A, Qt::MetaModifier } },
        { {}, std::nullopt },
        { { { "modifierFlags", 0x100 } }, std::nullopt },
        { { { "keyCode", 0x7F } }, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(agentShortcutFromPreference(c.stored), c.shortcut) << QVariant(c.stored).toString().toStdString();
    }
}

} // namespace
