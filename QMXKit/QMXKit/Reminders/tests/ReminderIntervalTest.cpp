// The version-1 reminder interval: its keys and suites, texts and components, and the next reminder
// times.
#include "QMXKit/Reminders/QMXReminderMigrator1_to_2.h"
#include "QMXKit/Reminders/ReminderCalculator.h"
#include "QMXKit/Reminders/ReminderInterval.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <QSet>
#include <QUuid>

namespace {

// Checks the version-1 interval from stored keys to its result: reading and writing, texts, the
// next reminder time, and conversion into current reminders. Most cases sit in tables that a loop
// runs through, with a trace naming the failing row. Dates are built in a fixed zone and
// calculator results are compared as text in that zone, so the machine's own zone does not decide
// them. The migration test works on a preferences suite of its own and depends on the order of its
// steps, since a list once stored blocks later migrations.
const char* const kZone = "Europe/Berlin";

QDateTime berlin(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone(kZone));
}

// The zone given here is only that of the base calendar; the base date brings its own. A test that
// wants another zone has to pass it in both places.
ReminderInterval interval(
    unsigned long unit, unsigned long value, const QDateTime& base, double periodSeconds = 0, const char* zone = kZone)
{
    ReminderInterval i;
    i.setCalendarUnit(unit);
    i.setIntervalValue(value);
    i.setBaseDate(base);
    i.setBaseCalendar(QMXGregorianCalendar(QTimeZone(zone)));
    i.setValidReminderPeriod(periodSeconds);
    return i;
}

QMCalendar berlinCalendar()
{
    return QMXGregorianCalendar(QTimeZone(kZone));
}

// Both sides of a comparison are turned into Berlin time first, so equal instants give equal text
// whatever zone they were built in. The text carries the UTC offset, which tells the two 02:30s of
// an autumn night apart.
QString iso(const std::optional<QDateTime>& date)
{
    return date ? date->toTimeZone(QTimeZone(kZone)).toString(Qt::ISODate) : QStringLiteral("none");
}

} // namespace

TEST(ReminderInterval, reads_and_writes_the_version_1_keys)
{
    const QDateTime base = berlin(2019, 3, 4, 7, 15);
    // The date is built in Berlin while the zone key names Denver: the instant and the zone are
    // stored apart, and neither may change the other. The unit 256 is there to see it folded, and
    // the fraction in 3600.5 to see the period kept as a double.
    const QVariantMap v1 {
        { QStringLiteral("RemindersFrequency"), 256 },
        { QStringLiteral("RemindersInterval"), 3 },
        { QStringLiteral("RemindersValidPeriod"), 3600.5 },
        { QStringLiteral("RemindersBaseDate"), base },
        { QStringLiteral("RemindersBaseDateTimezone"), QStringLiteral("America/Denver") },
    };
    const ReminderInterval read = ReminderInterval::reminderIntervalFromUserDefaults(v1);
    EXPECT_EQ(read.calendarUnit(), 8192u); // the old week unit
    EXPECT_EQ(read.intervalValue(), 3u);
    EXPECT_DOUBLE_EQ(read.validReminderPeriod(), 3600.5);
    ASSERT_TRUE(read.baseDate());
    EXPECT_EQ(read.baseDate()->toMSecsSinceEpoch(), base.toMSecsSinceEpoch());
    ASSERT_TRUE(read.baseCalendar());
    EXPECT_EQ(read.baseCalendar()->timeZone().id(), QByteArray("America/Denver"));
    EXPECT_TRUE(read.baseCalendar()->isGregorian());

    QVariantMap written;
    read.writeToV1PropertyList(written);
    // The round trip is not exact for the unit: 256 was read, and 8192 is written.
    EXPECT_EQ(written.value("RemindersFrequency").toULongLong(), 8192u);
    EXPECT_EQ(written.value("RemindersInterval").toULongLong(), 3u);
    EXPECT_DOUBLE_EQ(written.value("RemindersValidPeriod").toDouble(), 3600.5);
    EXPECT_EQ(written.value("RemindersBaseDate").toDateTime().toMSecsSinceEpoch(), base.toMSecsSinceEpoch());
    EXPECT_EQ(written.value("RemindersBaseDateTimezone").toString(), QStringLiteral("America/Denver"));

    // Absent keys stay unset.
    const ReminderInterval empty = ReminderInterval::reminderIntervalFromUserDefaults(QVariantMap {});
    // 0 is the default and not one of the calendar units, so such an interval has neither date
    // components nor a next reminder.
    EXPECT_EQ(empty.calendarUnit(), 0u);
    EXPECT_FALSE(empty.baseDate());
    EXPECT_FALSE(empty.baseCalendar());
    QVariantMap emptyWritten;
    empty.writeToV1PropertyList(emptyWritten);
    // Only the date and the zone may be missing from the written map; the numbers are there even
    // for an empty interval.
    EXPECT_FALSE(emptyWritten.contains("RemindersBaseDate"));
    EXPECT_FALSE(emptyWritten.contains("RemindersBaseDateTimezone"));
}

TEST(ReminderInterval, reads_from_a_preferences_suite)
{
    // A fresh identifier in the name keeps values from another run out of the suite.
    QMResult<std::shared_ptr<QMXPrefs>> prefs = QMPrefsAbstract::createWithSuiteName<QMXPrefs>(
        QStringLiteral("v1-reminders-") + QUuid::createUuid().toString(QUuid::Id128), std::nullopt);
    ASSERT_TRUE(prefs);
    platform::UserDefaults& suite = *(*prefs)->userDefaults();
    // Only unit and interval are set, so the other fields must keep their defaults.
    suite.setObjectForKey(16, QStringLiteral("RemindersFrequency"));
    suite.setObjectForKey(2, QStringLiteral("RemindersInterval"));
    const ReminderInterval read = ReminderInterval::reminderIntervalFromUserDefaults(suite);
    EXPECT_EQ(read.calendarUnit(), 16u);
    EXPECT_EQ(read.intervalValue(), 2u);
    EXPECT_FALSE(read.baseDate());
}

TEST(ReminderInterval, texts_components_and_wall_clock)
{
    // Units are written as raw numbers because those are what the old settings hold. A unit can
    // have a key but no word: 512 gives "weekday" and the text "4 " with its trailing blank. 0 has
    // neither, which the null key marks.
    const struct {
        unsigned long unit;
        unsigned long value;
        const char* text;
        const char* key;
    } cases[] = {
        { 4, 1, "1 year", "year" },
        { 4, 2, "2 years", "year" },
        { 8, 3, "3 months", "month" },
        { 16, 1, "1 day", "day" },
        { 32, 12, "12 hours", "hour" },
        { 64, 1, "1 minute", "minute" },
        { 128, 5, "5 seconds", "second" },
        { 256, 2, "2 weeks", "weekOfYear" },
        { 4096, 1, "1 week", "weekOfMonth" },
        { 512, 4, "4 ", "weekday" },
        { 0, 7, "7 ", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ReminderInterval i;
        i.setCalendarUnit(c.unit);
        i.setIntervalValue(c.value);
        EXPECT_EQ(i.stringValue(), QString::fromLatin1(c.text));
        const auto components = i.dateComponents();
        // Stops the test on a mismatch, so the components below are only dereferenced when they
        // exist.
        ASSERT_EQ(components.has_value(), c.key != nullptr);
        if (c.key) {
            EXPECT_EQ(*components, (QMap<QString, qint64> { { QString::fromLatin1(c.key), qint64(c.value) } }));
        }
    }

    // The current zone has to differ from the base zone for this to show anything. 07:15 in Berlin
    // must stay 07:15 here; converting the instant instead would give 01:15.
    testsupport::ScopedProcessTimeZone zone("America/New_York");
    const ReminderInterval i = interval(16, 1, berlin(2020, 6, 1, 7, 15));
    const std::optional<QDateTime> local = i.baseDateInCurrentTimeZone();
    ASSERT_TRUE(local);
    const QDateTime inNewYork = local->toTimeZone(QTimeZone("America/New_York"));
    EXPECT_EQ(inNewYork.date(), QDate(2020, 6, 1));
    EXPECT_EQ(inNewYork.time(), QTime(7, 15));
    EXPECT_FALSE(ReminderInterval().baseDateInCurrentTimeZone());
    // Only the two ends of the text are compared, which leaves out how the base date is printed.
    EXPECT_TRUE(i.description().startsWith(QStringLiteral("1 day (unit:16 interval:1 baseDate:")));
    EXPECT_TRUE(i.description().endsWith(QStringLiteral("timezone:Europe/Berlin period:0.000000)")));
}

TEST(ReminderCalculator, next_reminder_of_an_interval)
{
    // With a base at 09:00 this makes a window from 09:00 to 17:00.
    const double eightHours = 8 * 3600;
    // Base: Monday 2024-01-08.
    const struct {
        const char* name;
        ReminderInterval interval;
        // The answer must lie strictly after this date. Every 2 weeks from 8 January 20:00, asked
        // on 22 January at 20:00, gives 5 February and not the asked time itself.
        QDateTime after;
        // Empty where no reminder can be computed. The autumn case is written in UTC because 02:30
        // on 27 October 2024 comes twice in Berlin; 00:30 UTC names the first of the two.
        std::optional<QDateTime> expected;
    } cases[] = {
        { "before the base date gives the base", interval(16, 1, berlin(2024, 1, 8, 9, 0)), berlin(2024, 1, 1, 12, 0),
            berlin(2024, 1, 8, 9, 0) },
        { "hourly: before the window", interval(32, 2, berlin(2024, 1, 8, 9, 0), eightHours), berlin(2024, 1, 10, 8, 0),
            berlin(2024, 1, 10, 9, 0) },
        { "hourly: inside the window", interval(32, 2, berlin(2024, 1, 8, 9, 0), eightHours),
            berlin(2024, 1, 10, 10, 30), berlin(2024, 1, 10, 11, 0) },
        { "hourly: the window's end counts as inside", interval(32, 2, berlin(2024, 1, 8, 9, 0), eightHours),
            berlin(2024, 1, 10, 16, 30), berlin(2024, 1, 10, 17, 0) },
        { "hourly: at the end gives the next morning", interval(32, 2, berlin(2024, 1, 8, 9, 0), eightHours),
            berlin(2024, 1, 10, 17, 0), berlin(2024, 1, 11, 9, 0) },
        { "hourly: a step past the end gives the next morning", interval(32, 3, berlin(2024, 1, 8, 9, 0), eightHours),
            berlin(2024, 1, 10, 15, 30), berlin(2024, 1, 11, 9, 0) },
        { "minutes without a window run from midnight", interval(64, 45, berlin(2024, 1, 8, 9, 0)),
            berlin(2024, 1, 10, 1, 0), berlin(2024, 1, 10, 1, 30) },
        { "weekly every 2 weeks, the Tuesday after", interval(256, 2, berlin(2024, 1, 8, 20, 0)),
            berlin(2024, 1, 9, 12, 0), berlin(2024, 1, 22, 20, 0) },
        { "weekly: exactly at a reminder goes forward", interval(8192, 2, berlin(2024, 1, 8, 20, 0)),
            berlin(2024, 1, 22, 20, 0), berlin(2024, 2, 5, 20, 0) },
        { "every 3 days", interval(16, 3, berlin(2024, 1, 8, 7, 15)), berlin(2024, 1, 12, 7, 15),
            berlin(2024, 1, 14, 7, 15) },
        { "daily keeps the wall clock across summer time", interval(16, 1, berlin(2024, 3, 28, 7, 15)),
            berlin(2024, 3, 31, 8, 0), berlin(2024, 4, 1, 7, 15) },
        { "daily in the hour summer time skips: as far past the jump", interval(16, 1, berlin(2024, 3, 28, 2, 30)),
            berlin(2024, 3, 30, 12, 0), berlin(2024, 3, 31, 3, 30) },
        { "a window opening in the hour summer time skips opens past the jump",
            interval(32, 1, berlin(2024, 3, 28, 2, 30), eightHours), berlin(2024, 3, 31, 1, 0),
            berlin(2024, 3, 31, 3, 30) },
        { "daily in the hour winter time doubles: the first of the two", interval(16, 1, berlin(2024, 10, 20, 2, 30)),
            berlin(2024, 10, 26, 12, 0), QDateTime(QDate(2024, 10, 27), QTime(0, 30), QTimeZone::utc()) },
        { "monthly from the 31st", interval(8, 1, berlin(2024, 1, 31, 9, 0)), berlin(2024, 2, 10, 9, 0),
            berlin(2024, 2, 29, 9, 0) },
        { "yearly", interval(4, 1, berlin(2020, 5, 1, 9, 0)), berlin(2024, 5, 1, 10, 0), berlin(2025, 5, 1, 9, 0) },
        { "zero interval", interval(16, 0, berlin(2024, 1, 8, 9, 0)), berlin(2024, 1, 9, 9, 0), std::nullopt },
        { "a unit without arithmetic", interval(2, 1, berlin(2024, 1, 8, 9, 0)), berlin(2024, 1, 9, 9, 0),
            std::nullopt },
    };
    // The summer-time row needs the calculator's correction: from 28 March 07:15 to 31 March 08:00
    // only 2 days, 23 hours and 45 minutes pass. The first guess is therefore 2 days, the calendar
    // finds 3, and the answer is the fourth day, 1 April at 07:15.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The calendar is passed in, since the default would be the machine's current one and
        // would move the expected times.
        const std::optional<QDateTime> next
            = ReminderCalculator::firstReminderForInterval(c.interval, c.after, berlinCalendar());
        // Comparing text lets a missing date take part as "none" and makes a failure readable.
        EXPECT_EQ(iso(next), iso(c.expected));
    }
}

TEST(ReminderCalculator, base_wall_clock_is_read_in_the_base_zone)
{
    // Written at 07:00 in New York; asked in a Berlin calendar, the reminder
    // keeps 07:00 on the wall clock.
    const ReminderInterval daily = interval(
        16, 1, QDateTime(QDate(2024, 1, 8), QTime(7, 0), QTimeZone("America/New_York")), 0, "America/New_York");
    // 07:00 on 10 January has passed at noon, so the next day's is due. If the instant were kept
    // instead of the wall clock, the answer would be 13:00 on the 10th.
    EXPECT_EQ(iso(ReminderCalculator::firstReminderForInterval(daily, berlin(2024, 1, 10, 12, 0), berlinCalendar())),
        iso(berlin(2024, 1, 11, 7, 0)));

    // Unit and interval are valid here, so the missing base alone must lead to no date.
    ReminderInterval noBase;
    noBase.setCalendarUnit(16);
    noBase.setIntervalValue(1);
    EXPECT_FALSE(ReminderCalculator::firstReminderForInterval(noBase));
    ReminderInterval noCalendar = interval(16, 1, berlin(2024, 1, 8, 9, 0));
    // A base date without a calendar is not enough: its wall-clock time could not be read.
    noCalendar.setBaseCalendar(std::nullopt);
    EXPECT_FALSE(ReminderCalculator::firstReminderForInterval(noCalendar));
    // The short form asks after now.
    const std::optional<QDateTime> soon
        = ReminderCalculator::firstReminderForInterval(interval(16, 1, berlin(2024, 1, 8, 9, 0)));
    ASSERT_TRUE(soon);
    EXPECT_GT(*soon, QDateTime::currentDateTimeUtc());
    // A daily reminder is at most one calendar day ahead. The extra 3600 seconds cover the 25-hour
    // day on which the clocks go back.
    EXPECT_LE(*soon, QDateTime::currentDateTimeUtc().addDays(1).addSecs(3600));
}

TEST(QMXReminderMigrator1_to_2, converts_each_unit)
{
    const double eightHours = 8 * 3600;
    struct Expected {
        int hour, minute;
        // A sum of weekday bits from Monday = 1 to Sunday = 64. 127 is every day, 85 = 1 + 4 + 16
        // + 64 is Monday, Wednesday, Friday and Sunday, and 9 = 1 + 8 is Monday and Thursday.
        qint64 recurrence;
    };
    // Base: Thursday 2019-03-07 07:15 in Berlin.
    const QDateTime base = berlin(2019, 3, 7, 7, 15);
    const struct {
        const char* name;
        ReminderInterval interval;
        // In the order the migrator returns them, the window's start before its end. A window of
        // 86400 seconds ends at the hour and minute it began, so only one entry is expected. An
        // empty list means the unit has no current form.
        std::vector<Expected> expected;
    } cases[] = {
        { "every day", interval(16, 1, base), { { 7, 15, 127 } } },
        { "every 2 days", interval(16, 2, base), { { 7, 15, 85 } } },
        { "every 3 days", interval(16, 3, base), { { 7, 15, 9 } } },
        { "every 4 days", interval(16, 4, base), { { 7, 15, 9 } } },
        { "every 5 days", interval(16, 5, base), { { 7, 15, 9 } } },
        { "every 7 days", interval(16, 7, base), { { 7, 15, 127 } } },
        { "hourly in a window", interval(32, 1, berlin(2019, 3, 7, 9, 0), eightHours),
            { { 9, 0, 127 }, { 17, 0, 127 } } },
        { "window ending at the same time", interval(64, 30, berlin(2019, 3, 7, 9, 0), 86400), { { 9, 0, 127 } } },
        { "seconds without a window", interval(128, 10, base), { { 7, 15, 127 } } },
        { "weekly on Thursday", interval(256, 2, base), { { 7, 15, QMReminderRecurrenceThursday } } },
        { "week of month on Sunday", interval(4096, 1, berlin(2019, 3, 10, 21, 0)),
            { { 21, 0, QMReminderRecurrenceSunday } } },
        { "monthly has no current form", interval(8, 1, base), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMReminderList reminders = QMXReminderMigrator1_to_2::modernRemindersFromReminderInterval(c.interval);
        // Has to stop the test on a different size, because the loop below indexes the reminders
        // by the expected count.
        ASSERT_EQ(size_t(reminders.size()), c.expected.size());
        QSet<QString> ids;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(reminders[i]->hour(), c.expected[i].hour);
            EXPECT_EQ(reminders[i]->minute(), c.expected[i].minute);
            EXPECT_EQ(reminders[i]->recurrence(), c.expected[i].recurrence);
            EXPECT_TRUE(reminders[i]->enabled());
            // A set drops duplicates, so a repeated identifier shows afterwards as a smaller size.
            ids.insert(reminders[i]->identifier());
        }
        EXPECT_EQ(size_t(ids.size()), c.expected.size()); // one identifier each
    }
    // The time of day is read in the zone the settings were written in.
    const ReminderInterval denver
        = interval(16, 1, QDateTime(QDate(2019, 3, 7), QTime(6, 45), QTimeZone("America/Denver")), 0, "America/Denver");
    const auto daily = QMXReminderMigrator1_to_2::dailyReminderWithInterval(denver);
    ASSERT_TRUE(daily);
    // 06:45 as written in Denver; the same instant read in Berlin would give 14:45.
    EXPECT_EQ(daily->hour(), 6);
    EXPECT_EQ(daily->minute(), 45);
}

TEST(QMXReminderMigrator1_to_2, migrates_once_into_the_manager)
{
    // A suite of its own, so no list is stored yet, which is the condition for migrating at all.
    QMResult<std::shared_ptr<QMXPrefs>> prefs = QMPrefsAbstract::createWithSuiteName<QMXPrefs>(
        QStringLiteral("kit-migration-") + QUuid::createUuid().toString(QUuid::Id128), QStringLiteral("QM"));
    ASSERT_TRUE(prefs);
    // Passed explicitly to each migration below; the default argument would be the shared manager
    // over the real kit preferences.
    RemindersManager manager(**prefs);
    const QVariantMap v1 {
        { QStringLiteral("RemindersFrequency"), 16 },
        { QStringLiteral("RemindersInterval"), 2 },
        { QStringLiteral("RemindersBaseDate"), berlin(2019, 3, 7, 7, 15) },
        { QStringLiteral("RemindersBaseDateTimezone"), QString::fromLatin1(kZone) },
    };
    QMXReminderMigrator1_to_2::migrateRemindersIfNeededFromPreferences(v1, manager);
    // Must hold before the list is dereferenced in the next lines.
    ASSERT_TRUE(manager.reminders());
    ASSERT_EQ(manager.reminders()->size(), 1);
    EXPECT_EQ(manager.reminders()->first()->recurrence(), 85);

    // A stored list is never migrated over.
    QVariantMap weekly = v1;
    // Converted, this would be a single Thursday reminder, the weekday of 7 March 2019. Finding 85
    // again afterwards means the first list is still there.
    weekly.insert(QStringLiteral("RemindersFrequency"), 256);
    QMXReminderMigrator1_to_2::migrateRemindersIfNeededFromPreferences(weekly, manager);
    EXPECT_EQ(manager.reminders()->first()->recurrence(), 85);

    // Nothing to migrate still stores an empty list, which counts as done.
    QMResult<std::shared_ptr<QMXPrefs>> fresh = QMPrefsAbstract::createWithSuiteName<QMXPrefs>(
        QStringLiteral("kit-migration-") + QUuid::createUuid().toString(QUuid::Id128), QStringLiteral("QM"));
    ASSERT_TRUE(fresh);
    RemindersManager second(**fresh);
    // Without any keys the unit stays 0, which converts to no reminders.
    QMXReminderMigrator1_to_2::migrateRemindersIfNeededFromPreferences(QVariantMap {}, second);
    // A list must exist here, though an empty one; no list at all would mean the migration is
    // still open.
    ASSERT_TRUE(second.reminders());
    EXPECT_TRUE(second.reminders()->isEmpty());
    // These settings did give a reminder for the first manager, so a list that stays empty here
    // shows that the stored empty list blocks the migration.
    QMXReminderMigrator1_to_2::migrateRemindersIfNeededFromPreferences(v1, second);
    EXPECT_TRUE(second.reminders()->isEmpty());
}
