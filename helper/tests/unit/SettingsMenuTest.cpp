// The helper's settings menu: its items and titles for each reminder state,
// the reminders switch arming and stopping the alarm, the location switch,
// the links it opens and quitting both programs.

#include "AgentDateFormatting.h"
#include "AgentTestSupport.h"
#include "QMXASettingsMenu.h"
#include "ReminderAlarm.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/testing/LinkRecorder.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using namespace agenttest;

// Triggers the settings menu's items as clicks would and reads the effect where it lands: in the
// schedule, the alarm, the shared preferences, the recorded links or the quit handlers. The alarm
// runs on the test's clocks, so the time in the first item is known. The tests call update() after
// a change of reminders and before they read titles, because the titles are brought up to date
// there. A last test checks the wording of dates by itself, against a fixed present.
class RecordingMenuDelegate : public QMXASettingsMenuDelegate {
public:
    int updates = 0;
    void locationSettingsUpdated() override { ++updates; }
};

class SettingsMenuTest : public ::testing::Test {
protected:
    SettingsMenuTest()
        : zone("Europe/Berlin")
    {
        schedule->list = { reminderAt(9, 0) };
        ReminderAlarm::Dependencies dependencies;
        dependencies.now = [this] { return clock.wallNow(); };
        dependencies.clock = &clock.timers;
        dependencies.observeDistributedNotifications = false;
        // Made but not started: a test starts it or lets the menu's switch do so. It gets no
        // callback, as what counts here is what is armed and not what fires.
        alarm = std::make_unique<ReminderAlarm>(schedule, nullptr, dependencies);
    }
    // The handlers are static and outlive a menu, and the quit test's handlers refer to its local
    // variables. Emptying them keeps a later test from calling into a frame that has ended.
    ~SettingsMenuTest() override { QMXASettingsMenu::setQuitHandlers({}, {}); }

    // Separators become "---", so a comparison also covers how the items are grouped.
    QStringList titles(QMXASettingsMenu& menu)
    {
        QStringList result;
        for (QAction* item : menu.actions())
            result.append(item->isSeparator() ? QStringLiteral("---") : item->text());
        return result;
    }

    ScopedTimeZone zone;
    // Tuesday 5 March 2024, 10:00 in Berlin: the next 09:00 is tomorrow.
    TestClocks clock { QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone("Europe/Berlin")).toUTC() };
    std::shared_ptr<FakeReminderSchedule> schedule = std::make_shared<FakeReminderSchedule>();
    std::unique_ptr<ReminderAlarm> alarm;
};

TEST_F(SettingsMenuTest, reminders_off_then_on_change_the_first_two_items_and_arm_the_alarm)
{
    schedule->enabled = false;
    QMXASettingsMenu menu(alarm.get());
    menu.update();
    EXPECT_EQ(titles(menu),
        (QStringList { "Reminders: Off", "Enable Reminders", "---", "Add Location", "---", "Open Quillmark",
            "Preferences...", "---", "Quit Quillmark" }));
    EXPECT_FALSE(menu.itemWithTag(QMXASettingsMenu::NextReminderTag)->isEnabled()) << "the first item only tells";
    // Written as numbers and not by name, so a renumbered tag shows here. They cover the six items
    // that carry text.
    const int tags[] = { 1, 2, 3, 4, 5, 6 };
    for (const int tag : tags)
        EXPECT_NE(menu.itemWithTag(tag), nullptr) << tag;
    // A tag that belongs to no item gives an empty template.
    EXPECT_EQ(menu.localizedMenuItemTemplateForTag(99), QString());

    // One click has to do both: switch the setting on in the schedule and start the alarm.
    menu.itemWithTag(QMXASettingsMenu::ToggleRemindersTag)->trigger();
    EXPECT_TRUE(schedule->enabled);
    EXPECT_TRUE(alarm->isStarted());
    ASSERT_TRUE(alarm->nextAlarmDate());
    menu.update();
    const QString first = menu.itemWithTag(QMXASettingsMenu::NextReminderTag)->text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Next Reminder: Tomorrow"))) << first.toStdString();
    // Leaves open whether the hour is padded and what follows the minutes, which differ between
    // locales.
    EXPECT_TRUE(first.contains(QStringLiteral("9:00")) || first.contains(QStringLiteral("09:00")))
        << first.toStdString();
    EXPECT_EQ(menu.itemWithTag(QMXASettingsMenu::ToggleRemindersTag)->text(), QStringLiteral("Disable Reminders"));

    menu.itemWithTag(QMXASettingsMenu::ToggleRemindersTag)->trigger();
    EXPECT_FALSE(schedule->enabled);
    EXPECT_FALSE(alarm->isStarted());
    EXPECT_EQ(clock.timers.pendingTimers(), 0);
    // One change per click: on, then off. A click that wrote the setting twice would raise the
    // count.
    EXPECT_EQ(schedule->switches, 2);
}

TEST_F(SettingsMenuTest, reminders_on_without_a_next_time_say_so)
{
    // The alarm runs, yet no reminder is enabled, so there is no next time. The menu must tell
    // this apart from reminders switched off.
    schedule->list.first()->setEnabled(false);
    alarm->start();
    QMXASettingsMenu menu(alarm.get());
    menu.update();
    EXPECT_EQ(menu.itemWithTag(QMXASettingsMenu::NextReminderTag)->text(), QStringLiteral("Next Reminder: None"));
}

TEST_F(SettingsMenuTest, add_location_switches_the_preference_and_tells_the_delegate_only_when_on)
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    // The preferences are shared by the whole process, so the test sets its starting value and
    // relies on none left by another test.
    prefs.setAddLocationAutomatically(false);
    // Declared before the menu, so it is destroyed after the menu that holds a pointer to it.
    RecordingMenuDelegate delegate;
    QMXASettingsMenu menu(alarm.get());
    menu.setMenuDelegate(&delegate);
    QAction* item = menu.itemWithTag(QMXASettingsMenu::AddLocationTag);
    // Brings the check mark in line with the preference before the first click.
    menu.update();
    EXPECT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_TRUE(prefs.addLocationAutomatically());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(delegate.updates, 1);

    item->trigger();
    EXPECT_FALSE(prefs.addLocationAutomatically());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(delegate.updates, 1) << "switching off fetches nothing";
}

TEST_F(SettingsMenuTest, open_preferences_and_quit_reach_the_main_application)
{
    // Made before the clicks, so that it catches the links they open.
    platform::uitest::LinkRecorder links;
    QStringList quits;
    // Both handlers write to one list, which keeps the order in which they were called.
    QMXASettingsMenu::setQuitHandlers(
        [&] { quits.append(QStringLiteral("main")); }, [&] { quits.append(QStringLiteral("helper")); });
    QMXASettingsMenu menu(alarm.get());
    menu.itemWithTag(QMXASettingsMenu::OpenTag)->trigger();
    menu.itemWithTag(QMXASettingsMenu::PreferencesTag)->trigger();
    ASSERT_EQ(links.opened.size(), 2);
    EXPECT_EQ(links.opened[0].toString(), QStringLiteral("quillmark2://open"));
    EXPECT_EQ(links.opened[1].toString(), QStringLiteral("quillmark2://preferences"));
    menu.itemWithTag(QMXASettingsMenu::QuitTag)->trigger();
    EXPECT_EQ(quits, (QStringList { "main", "helper" })) << "the main application first, then the helper";
}

} // namespace

namespace {

TEST(AgentDateFormatting, the_day_is_said_relatively_only_next_to_today)
{
    // Dates are passed in UTC, so the day has to be judged in the local zone: 0:15 on 6 March in
    // Berlin is 23:15 UTC on 5 March, yet it must read as tomorrow.
    agenttest::ScopedTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2024, 3, 5), QTime(23, 30), QTimeZone("Europe/Berlin"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // With the present at 23:30, calendar days count and not elapsed hours. 45 minutes later is
    // already "Tomorrow", and 9:00 the day before, 38.5 hours back, is still "Yesterday". Three
    // days ahead gets the plain date.
    const struct {
        QDateTime date;
        const char* text;
    } cases[] = {
        { QDateTime(QDate(2024, 3, 5), QTime(23, 45), QTimeZone("Europe/Berlin")), "Today, 11:45\u202fPM" },
        { QDateTime(QDate(2024, 3, 6), QTime(0, 15), QTimeZone("Europe/Berlin")), "Tomorrow, 12:15\u202fAM" },
        { QDateTime(QDate(2024, 3, 4), QTime(9, 0), QTimeZone("Europe/Berlin")), "Yesterday, 9:00\u202fAM" },
        { QDateTime(QDate(2024, 3, 8), QTime(9, 0), QTimeZone("Europe/Berlin")), "3/8/24, 9:00\u202fAM" },
    };
    for (const auto& c : cases) {
        // Older ICU data puts a plain space before the day period.
        QString text = agentRelativeShortDateTime(c.date.toUTC(), now.toUTC(), english);
        // Replaced on both sides, so that either kind of space passes.
        text.replace(QChar(0x202F), QChar(' '));
        QString expected = QString::fromUtf8(c.text);
        expected.replace(QChar(0x202F), QChar(' '));
        EXPECT_EQ(text, expected);
    }
}

} // namespace
