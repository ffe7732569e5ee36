// Reminders: their starting values, next occurrences across zones and clocks, matching times, and
// the next enabled reminder.
#include "core/entities/Reminders/QMReminder.h"

#include "core/foundation/Scheduling/tests/QMFakeClock.h"

#include "platform/foundation/Archives/KeyedArchive.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using ScopedTimeZone = testsupport::ScopedProcessTimeZone;

QDateTime zonedTime(const char* zone, int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone(zone));
}

// Builds an enabled reminder, since the search for the next enabled one skips the others. The
// occurrence and matching methods do not look at that flag.
std::shared_ptr<QMReminder> reminder(qint64 recurrence, int hour = 9, int minute = 0)
{
    auto r = std::make_shared<QMReminder>();
    r->setRecurrence(recurrence);
    r->setHour(hour);
    r->setMinute(minute);
    r->setEnabled(true);
    return r;
}

TEST(QMReminder, starts_with_the_documented_values)
{
    QMReminder r;
    EXPECT_FALSE(r.enabled());
    EXPECT_EQ(r.message(), QStringLiteral("It's time to write in your journal."));
    EXPECT_EQ(r.hour(), 0);
    EXPECT_EQ(r.recurrence(), 0);
    EXPECT_FALSE(r.tagNames());
    // Null and not merely empty: the equality test below tells the two apart.
    EXPECT_TRUE(r.journalURI().isNull());
    // Each reminder gets its own identifier, so only length, upper case and difference from
    // another one can be checked.
    EXPECT_EQ(r.identifier().size(), 36);
    EXPECT_EQ(r.identifier(), r.identifier().toUpper());
    EXPECT_NE(r.identifier(), QMReminder().identifier());
}

TEST(QMReminder, next_occurrence_cases)
{
    ScopedTimeZone zone("Europe/Berlin");
    const char* z = "Europe/Berlin";
    // The search steps from one daily candidate to the next until the day matches. From Friday 12
    // January 10:00, the weekday pattern rejects Saturday and Sunday and takes Monday the 15th.
    // The start of month case is a long walk: from 1 April 10:00 it tries 2 April to 1 May, 30
    // candidates, within the limit of 50. Recurrence 0 returns at once, while 0x200 matches no
    // day, uses up the candidates and also ends with no value.
    const struct {
        const char* name;
        qint64 recurrence;
        int hour, minute;
        QDateTime after;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "never", 0, 9, 0, zonedTime(z, 2024, 1, 10, 8, 0), std::nullopt },
        { "same day later", QMReminderRecurrenceEveryDay, 9, 0, zonedTime(z, 2024, 1, 10, 8, 0),
            zonedTime(z, 2024, 1, 10, 9, 0) },
        { "exactly at the time gives the next day", QMReminderRecurrenceEveryDay, 9, 0, zonedTime(z, 2024, 1, 10, 9, 0),
            zonedTime(z, 2024, 1, 11, 9, 0) },
        { "weekday skips the weekend", QMReminderRecurrenceWeekdays, 9, 0, zonedTime(z, 2024, 1, 12, 10, 0),
            zonedTime(z, 2024, 1, 15, 9, 0) },
        { "sunday only", QMReminderRecurrenceSunday, 20, 30, zonedTime(z, 2024, 1, 10, 8, 0),
            zonedTime(z, 2024, 1, 14, 20, 30) },
        { "end of february, leap year", QMReminderRecurrenceEndOfMonth, 9, 0, zonedTime(z, 2024, 2, 2, 8, 0),
            zonedTime(z, 2024, 2, 29, 9, 0) },
        { "end of february", QMReminderRecurrenceEndOfMonth, 9, 0, zonedTime(z, 2023, 2, 2, 8, 0),
            zonedTime(z, 2023, 2, 28, 9, 0) },
        { "end of april is the 30th", QMReminderRecurrenceEndOfMonth, 9, 0, zonedTime(z, 2024, 4, 29, 10, 0),
            zonedTime(z, 2024, 4, 30, 9, 0) },
        { "end of january is the 31st", QMReminderRecurrenceEndOfMonth, 9, 0, zonedTime(z, 2024, 1, 30, 10, 0),
            zonedTime(z, 2024, 1, 31, 9, 0) },
        { "start of month", QMReminderRecurrenceStartOfMonth, 9, 0, zonedTime(z, 2024, 4, 1, 10, 0),
            zonedTime(z, 2024, 5, 1, 9, 0) },
        { "time skipped by daylight saving comes as far past the jump", QMReminderRecurrenceEveryDay, 2, 30,
            zonedTime(z, 2024, 3, 30, 12, 0), zonedTime(z, 2024, 3, 31, 3, 30) },
        { "across the start of summer time", QMReminderRecurrenceEveryDay, 9, 0, zonedTime(z, 2024, 3, 30, 12, 0),
            zonedTime(z, 2024, 3, 31, 9, 0) },
        { "across the end of summer time", QMReminderRecurrenceEveryDay, 9, 0, zonedTime(z, 2024, 10, 26, 12, 0),
            zonedTime(z, 2024, 10, 27, 9, 0) },
        { "bits without meaning", 0x200, 9, 0, zonedTime(z, 2024, 1, 10, 8, 0), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QDateTime> next
            = reminder(c.recurrence, c.hour, c.minute)->nextOccurrenceAfterDate(c.after);
        // Stops here on a mismatch, because the value is dereferenced below.
        ASSERT_EQ(next.has_value(), c.expected.has_value());
        if (c.expected) {
            // Compared as instants, so the zone that the result carries does not matter.
            EXPECT_EQ(next->toMSecsSinceEpoch(), c.expected->toMSecsSinceEpoch())
                << next->toString(Qt::ISODate).toStdString();
        }
    }
}

// The helper asks for the next alarm after the one it just rang: across a
// change of the clocks a daily reminder rings once a day, in a skipped hour
// as far past the jump, in a doubled hour at the first of the two.
TEST(QMReminder, a_daily_reminder_rings_once_a_day_across_the_changes_of_the_clocks)
{
    // Expected rings are given in UTC because a local time in a doubled hour names two instants.
    const auto utc = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
    };
    // In Paris the skipped 02:30 becomes 03:30 at UTC+2, which is 01:30 UTC, and the next day's
    // 02:30 is 00:30 UTC. In October the first 02:30 is still at UTC+2, so 00:30 UTC; the second,
    // at 01:30 UTC the same day, must not appear. In Santiago the skipped midnight becomes 01:00
    // at UTC-3, so 04:00 UTC. Its doubled 23:30 first comes at UTC-3, which is 02:30 UTC on the
    // following date.
    const struct {
        const char* zone;
        int hour, minute;
        QDateTime after;
        QList<QDateTime> rings; // as instants
    } cases[] = {
        // 02:00-03:00 skipped on 31 March: 03:30 summer time.
        { "Europe/Paris", 2, 30, zonedTime("Europe/Paris", 2024, 3, 30, 12, 0),
            { utc(2024, 3, 31, 1, 30), utc(2024, 4, 1, 0, 30), utc(2024, 4, 2, 0, 30) } },
        // 02:00-03:00 twice on 27 October: only the first, in summer time.
        { "Europe/Paris", 2, 30, zonedTime("Europe/Paris", 2024, 10, 26, 12, 0),
            { utc(2024, 10, 27, 0, 30), utc(2024, 10, 28, 1, 30), utc(2024, 10, 29, 1, 30) } },
        // Midnight skipped on 8 September: 01:00 summer time.
        { "America/Santiago", 0, 0, zonedTime("America/Santiago", 2024, 9, 7, 12, 0),
            { utc(2024, 9, 8, 4, 0), utc(2024, 9, 9, 3, 0), utc(2024, 9, 10, 3, 0) } },
        // 23:00-24:00 twice on 6 April: only the first, in summer time.
        { "America/Santiago", 23, 30, zonedTime("America/Santiago", 2024, 4, 6, 12, 0),
            { utc(2024, 4, 7, 2, 30), utc(2024, 4, 8, 3, 30), utc(2024, 4, 9, 3, 30) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.after.toString(Qt::ISODate).toStdString());
        // Set inside the loop, as each case needs its own zone while its reminder is asked.
        ScopedTimeZone zone(c.zone);
        const auto r = reminder(QMReminderRecurrenceEveryDay, c.hour, c.minute);
        QList<QDateTime> rung;
        QDateTime from = c.after;
        for (qsizetype ring = 0; ring < c.rings.size(); ++ring) {
            // Each ring is the starting point of the next search, so a ring that was found again,
            // or a doubled hour taken twice, would show up as an extra entry in the list.
            const std::optional<QDateTime> next = r->nextOccurrenceAfterDate(from);
            ASSERT_TRUE(next.has_value()) << "no next time after " << from.toString(Qt::ISODate).toStdString();
            // The search and the matching must agree, also on a time moved past a jump: 03:30 has
            // to count as that day's 02:30.
            EXPECT_TRUE(r->matchesDate(*next));
            rung.append(next->toUTC());
            from = *next;
        }
        EXPECT_EQ(rung, c.rings);
    }
}

TEST(QMReminder, next_occurrence_follows_a_change_of_time_zone)
{
    // One reminder serves both zones, which shows that it stores a wall-clock time and keeps no
    // zone from an earlier call.
    const auto r = reminder(QMReminderRecurrenceEveryDay, 9, 0);
    // Midnight UTC is 20:00 on 31 May in New York, so 09:00 on 1 June is still ahead. In Tokyo it
    // is exactly 09:00 on 1 June, and since an occurrence must lie strictly after the given date,
    // the answer there is 2 June.
    const QDateTime after = QDateTime(QDate(2024, 6, 1), QTime(0, 0), QTimeZone::utc());
    {
        ScopedTimeZone zone("America/New_York");
        EXPECT_EQ(r->nextOccurrenceAfterDate(after)->toMSecsSinceEpoch(),
            zonedTime("America/New_York", 2024, 6, 1, 9, 0).toMSecsSinceEpoch());
    }
    {
        ScopedTimeZone zone("Asia/Tokyo");
        EXPECT_EQ(r->nextOccurrenceAfterDate(after)->toMSecsSinceEpoch(),
            zonedTime("Asia/Tokyo", 2024, 6, 2, 9, 0).toMSecsSinceEpoch());
    }
}

TEST(QMReminder, next_occurrence_moves_on_with_the_clock)
{
    ScopedTimeZone zone("Europe/Berlin");
    const char* z = "Europe/Berlin";
    const auto r = reminder(QMReminderRecurrenceWeekdays, 9, 0);
    // The clock runs in UTC while the weekday and the hour are judged in Berlin.
    timing_test::FakeClock clock(zonedTime(z, 2024, 1, 12, 8, 59, 58).toUTC()); // a Friday
    const auto next = [&] { return r->nextOccurrence(clock)->toMSecsSinceEpoch(); };
    EXPECT_EQ(next(), zonedTime(z, 2024, 1, 12, 9, 0).toMSecsSinceEpoch());
    clock.advance(std::chrono::seconds(2)); // the occurrence itself: the next one is due
    EXPECT_EQ(next(), zonedTime(z, 2024, 1, 15, 9, 0).toMSecsSinceEpoch());
    // No clock change falls in these 72 hours, so they lead from Friday 09:00 to exactly Monday
    // 09:00, and Tuesday is next.
    clock.advance(std::chrono::hours(72)); // Monday 09:00
    EXPECT_EQ(next(), zonedTime(z, 2024, 1, 16, 9, 0).toMSecsSinceEpoch());
    EXPECT_FALSE(reminder(0)->nextOccurrence(clock));
}

TEST(QMReminder, matching_needs_time_second_zero_and_a_day)
{
    ScopedTimeZone zone("UTC");
    // The day bits are alternatives: one that fits is enough. 15 January is a Monday but not a
    // month's end, and 30 April is a month's end but a Tuesday.
    const auto r = reminder(QMReminderRecurrenceMonday | QMReminderRecurrenceEndOfMonth, 9, 0);
    EXPECT_TRUE(r->matchesDate(zonedTime("UTC", 2024, 1, 15, 9, 0))); // a Monday
    EXPECT_FALSE(r->matchesDate(zonedTime("UTC", 2024, 1, 15, 9, 0, 1))); // a second late
    EXPECT_FALSE(r->matchesDate(zonedTime("UTC", 2024, 1, 16, 9, 0))); // a Tuesday
    EXPECT_TRUE(r->matchesDate(zonedTime("UTC", 2024, 4, 30, 9, 0))); // the last of April
    EXPECT_FALSE(r->matchesDate(zonedTime("UTC", 2024, 1, 15, 9, 1)));
    // The time fits, but without a day bit no date matches.
    EXPECT_FALSE(reminder(0)->matchesDate(zonedTime("UTC", 2024, 1, 15, 9, 0)));
}

TEST(QMReminder, next_enabled_reminder_takes_the_earliest_and_the_first_on_ties)
{
    ScopedTimeZone zone("UTC");
    const QDateTime after = zonedTime("UTC", 2024, 1, 10, 8, 0);
    // At 08:30 this one would come first if disabled reminders were not skipped.
    const auto disabled = reminder(QMReminderRecurrenceEveryDay, 8, 30);
    disabled->setEnabled(false);
    const auto late = reminder(QMReminderRecurrenceEveryDay, 10, 0);
    const auto first = reminder(QMReminderRecurrenceEveryDay, 9, 0);
    const auto second = reminder(QMReminderRecurrenceEveryDay, 9, 0);
    // Enabled and with the earliest time of all, but without a recurrence it has no occurrence to
    // compete with.
    const auto never = reminder(0, 8, 10);
    EXPECT_EQ(QMReminder::nextEnabledReminderFromArray({ disabled, late, first, second, never }, after), first);
    // The same two in reverse order: on a tie the place in the list decides.
    EXPECT_EQ(QMReminder::nextEnabledReminderFromArray({ second, first }, after), second);
    EXPECT_EQ(QMReminder::nextEnabledReminderFromArray({ disabled, never }, after), nullptr);
    EXPECT_EQ(QMReminder::nextEnabledReminderFromArray({}, after), nullptr);
}

TEST(QMReminder, recurrence_summaries)
{
    // Day names depend on the machine's locale, so they are looked up and not spelled out.
    const QLocale locale = QLocale::system();
    const QString mon = locale.standaloneDayName(1, QLocale::ShortFormat);
    const QString sat = locale.standaloneDayName(6, QLocale::ShortFormat);
    const QString sun = locale.standaloneDayName(7, QLocale::ShortFormat);
    // The bits run from Monday 0x01 to Sunday 0x40, then first of the month 0x80 and last 0x100.
    // So 0x5F is Monday to Friday plus Sunday, 0x60 is the weekend, and 0xFF is every day with the
    // first of the month absorbed by Daily.
    const struct {
        qint64 recurrence;
        QString expected;
    } cases[] = {
        { 0, QStringLiteral("Never") },
        { 0x1F, QStringLiteral("Weekdays") },
        { 0x5F, QStringLiteral("Weekdays, ") + sun },
        { 0x60, sat + QStringLiteral(", ") + sun },
        { 0x180, QStringLiteral("First, Last") },
        { 0xFF, QStringLiteral("Daily") },
        { 0x7F, QStringLiteral("Daily") },
        { 0x101, mon + QStringLiteral(", Last") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recurrence);
        EXPECT_EQ(reminder(c.recurrence)->recurrenceSummary(), c.expected);
    }
    // Monday and Sunday are both set; the label is that of the earlier one in display order.
    EXPECT_EQ(QMReminder::shortDescriptionForRecurrenceOption(0x41), mon);
    EXPECT_EQ(QMReminder::shortDescriptionForRecurrenceOption(0x200), QString());
    QList<qint64> bits;
    // 0x3C1 also holds 0x200, which stands for no option and must not reach the callback.
    QMReminder::enumerateRecurrenceOptions(0x3C1, [&](qint64 bit) { bits.append(bit); });
    EXPECT_EQ(bits, (QList<qint64> { 0x001, 0x040, 0x080, 0x100 }));
    const auto r = reminder(0x1F, 7, 5);
    // The time part is taken from the reminder itself, since its format follows the locale. The
    // description below is expected to hold a fixed 07:05 instead.
    EXPECT_EQ(r->schedulingSummary(), r->timeSummary() + QStringLiteral(" - Weekdays"));
    EXPECT_TRUE(r->description().contains(QStringLiteral("'(on) It's time to write in your journal. 07:05 Weekdays'")));
}

TEST(QMReminder, weekday_flags_touch_one_bit)
{
    QMReminder r;
    // Weekdays count from Sunday 1 to Saturday 7 here, unlike Qt's Monday 1 to Sunday 7.
    r.setWeekdayRecurrenceValue(true, 1);
    EXPECT_EQ(r.recurrence(), QMReminderRecurrenceSunday);
    r.setWeekdayRecurrenceValue(true, 2);
    EXPECT_TRUE(r.hasMondayRecurrence());
    // 0 and 8 lie outside the range of weekdays and must leave the recurrence as it is.
    r.setWeekdayRecurrenceValue(true, 0);
    r.setWeekdayRecurrenceValue(true, 8);
    EXPECT_EQ(r.recurrence(), QMReminderRecurrenceSunday | QMReminderRecurrenceMonday);
    // Clearing Sunday must keep Monday, and setting the month's end must not bring Sunday back.
    r.setHasSundayRecurrence(false);
    r.setHasEndOfMonthRecurrence(true);
    EXPECT_EQ(r.recurrence(), QMReminderRecurrenceMonday | QMReminderRecurrenceEndOfMonth);
    r.setDateComponents({ 14, 45 });
    EXPECT_EQ(r.dateComponents(), (QMReminderDateComponents { 14, 45 }));
}

TEST(QMReminder, equality_copy_and_change_notifications)
{
    QMReminder a;
    a.setTagNames(QStringList { QStringLiteral("x") });
    const std::shared_ptr<QMReminder> copy = a.copy();
    EXPECT_TRUE(copy->isEqual(a));
    EXPECT_EQ(copy->identifier(), a.identifier());
    EXPECT_EQ(copy->hash(), a.hash());
    // The template text does not take part in equality, so the copy stays equal.
    copy->setTemplateString(QStringLiteral("only the template text differs"));
    EXPECT_TRUE(copy->isEqual(a));
    copy->setJournalURI(QStringLiteral(""));
    EXPECT_FALSE(copy->isEqual(a)) << "an empty URI is not an absent one";

    int posts = 0;
    // Registered after the setters above, and for this one reminder, so the count covers just the
    // three changes that follow.
    const platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QMReminderDidChangeNotification, &a, platform::Executor(), [&](const platform::Notification&) { ++posts; });
    a.setHour(3);
    a.setIdentifier(QStringLiteral("not observable"));
    a.setHasFridayRecurrence(true);
    // Three setters but two posts: the identifier changes silently, and the Friday flag posts
    // once.
    EXPECT_EQ(posts, 2);
}

TEST(QMReminder, archive_round_trip_and_missing_keys)
{
    QMReminder::registerArchivedClass();
    // 0x155 mixes Monday, Wednesday, Friday, Sunday and the month's end, so a lost or shifted bit
    // would show.
    auto r = reminder(0x155, 21, 15);
    r->setTagNames(QStringList { QStringLiteral("a"), QStringLiteral("b") });
    r->setJournalURI(QStringLiteral("x-qmobject://store/Journal/p1"));
    r->setTemplateIdentifier(QStringLiteral("T1"));
    r->setTemplateString(QStringLiteral("# t"));
    const QMResult<QByteArray> data = QMReminder::archivedDataWithReminders({ r, reminder(1) });
    ASSERT_TRUE(data);
    const auto list = QMReminder::remindersFromArchivedData(*data);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_TRUE(list->first()->isEqual(*r));
    // Checked on its own because equality does not cover the template text.
    EXPECT_EQ(list->first()->templateString(), QStringLiteral("# t"));

    // A single archived reminder whose keys are missing.
    class Bare : public platform::Codable {
    public:
        // Poses as a reminder by its class name but writes the hour alone, so the decoder meets an
        // archive without the other keys.
        QString className() const override { return QMReminder::archivedClassName; }
        void encode(platform::KeyedArchiver& archiver) const override { archiver.encode(QStringLiteral("hour"), 5); }
    };
    const QByteArray bare = *platform::KeyedArchive::encode(Bare());
    // The same bytes are decoded twice to show that a missing identifier is made anew at each
    // decoding.
    const auto one = platform::KeyedArchive::decodeObjectOfClass<QMReminder>(bare, { QMReminder::archivedClassName });
    const auto two = platform::KeyedArchive::decodeObjectOfClass<QMReminder>(bare, { QMReminder::archivedClassName });
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    EXPECT_EQ((*one)->hour(), 5);
    // A missing message stays null; the starting text of a new reminder is not filled in.
    EXPECT_TRUE((*one)->message().isNull());
    EXPECT_FALSE((*one)->tagNames());
    EXPECT_EQ((*one)->identifier().size(), 36);
    EXPECT_NE((*one)->identifier(), (*two)->identifier());
}

TEST(QMReminder, list_with_anything_but_reminders_reads_as_none)
{
    QMReminder::registerArchivedClass();
    class Other : public platform::Codable {
    public:
        QString className() const override { return QStringLiteral("QMOther"); }
        void encode(platform::KeyedArchiver&) const override { }
    };
    class Root : public platform::Codable {
    public:
        // The root takes the name and key of an archived array, so that reading gets as far as the
        // elements.
        QString className() const override { return QStringLiteral("NSArray"); }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            Other other;
            const QMReminder reminder;
            // One good reminder beside a foreign object: the whole list is refused, and the good
            // one is not picked out.
            archiver.encodeObjects(
                QStringLiteral("NS.objects"), std::vector<const platform::Codable*> { &reminder, &other });
        }
    };
    EXPECT_FALSE(QMReminder::remindersFromArchivedData(*platform::KeyedArchive::encode(Root())));
    EXPECT_FALSE(QMReminder::remindersFromArchivedData(QByteArray("garbage")));

    class BadTags : public platform::Codable {
    public:
        QString className() const override { return QMReminder::archivedClassName; }
        void encode(platform::KeyedArchiver& archiver) const override
        {
            // A number among the tag names makes the object unreadable with a corrupt-data error,
            // where skipping the entry or dropping the tags would hide the damage.
            archiver.encode(QStringLiteral("tagNames"), QVariantList { QStringLiteral("a"), 3 });
        }
    };
    const auto badTags = platform::KeyedArchive::decodeObjectOfClass<QMReminder>(
        *platform::KeyedArchive::encode(BadTags()), { QMReminder::archivedClassName });
    // Must stop here if decoding succeeded, since the error is read next.
    ASSERT_FALSE(badTags);
    EXPECT_TRUE(badTags.error().is(QMCocoaErrorDomain, QMCoderReadCorruptError))
        << badTags.error().description().toStdString();
}

} // namespace
