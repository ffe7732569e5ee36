// Writing streaks from the entries' stored wall-clock days: runs, gaps,
// year ends, daylight-saving changes, zones behind the device's, journals
// left out of streaks; milestones; the per-day rows.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/services/DataModel/tests/QMTestStoreStack.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/QMStreakCalculator.h"

#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/ProcessTimeZone.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Counts writing streaks, day rows and history items from entries inserted into a test store. Most
// tests write and save through the main context and then ask a calculator on a separate private
// context; the history test uses one main context for both. Entries are stored with the zone they
// were written in, so the tests can tell their wall-clock day from the day the same instant has
// elsewhere. The zone a calculator works in is either set to Berlin or left at the process's own,
// and the expected days follow from that choice.
const QTimeZone kStreakBerlin("Europe/Berlin");
const QTimeZone kStreakNewYork("America/New_York");

// A wall-clock time and the zone it was written in, Berlin unless a row names another.
struct StreakWritten {
    int year, month, day, hour, minute;
    QTimeZone zone = kStreakBerlin;
};

struct StreakCase {
    const char* name;
    QList<StreakWritten> entries;
    // The reference day, asked at 20:00 Berlin time.
    QDate asked;
    qint64 expected;
    // Applies to the one journal that holds all entries of the case.
    bool countedJournal = true;
};

QDateTime streakMoment(const StreakWritten& w)
{
    return QDateTime(QDate(w.year, w.month, w.day), QTime(w.hour, w.minute), w.zone);
}

// Builds a new store for each case, so no entries carry over from the one before.
qint64 streakForCase(const StreakCase& c)
{
    QMTestStore store;
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    journal->setShouldBeIncludedInStreaksValue(c.countedJournal);
    int n = 0;
    for (const StreakWritten& w : c.entries) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(QStringLiteral("E%1").arg(++n));
        entry->setJournal(journal);
        // The zone goes in beside the date, so that the entry keeps the day its writer saw.
        entry->setCreationDate(streakMoment(w), w.zone);
    }
    // The entries are written in one context and counted through another, so they have to be saved
    // first.
    QMTestStore::save(store.mainContext());
    std::unique_ptr<QMManagedObjectContext> background = store.newPrivateContext();
    QMStreakCalculator calculator(*background);
    calculator.setTimeZone(kStreakBerlin);
    // No predicate means the calculator's own streak rules, which leave out journals not marked
    // for streaks.
    return calculator.calculateStreakAndWait(std::nullopt, QDateTime(c.asked, QTime(20, 0), kStreakBerlin));
}

} // namespace

// The run is counted back from the reference day, or from the day before if the reference day has
// no entry yet. Asked on 10 May, an entry on the 9th alone gives 1, while one on the 8th alone
// gives 0.
TEST(QMStreakCalculatorTest, streak_lengths)
{
    // Several rows fail if days are taken from instants. In spring, 28 March 23:30 and 30 March
    // 00:15 are only 23 h 45 min apart, yet touch three days; in UTC the last two entries share 29
    // March, giving 3 instead of 4. The New York entry at 23:30 on 10 March is 04:30 on the 11th
    // in Berlin, after the reference day, and converting it would leave a streak of 1 instead of
    // 2.
    const QList<StreakCase> cases = {
        { "no entries", {}, QDate(2026, 5, 10), 0 },
        { "only the reference day", { { 2026, 5, 10, 9, 0 } }, QDate(2026, 5, 10), 1 },
        { "only the day before", { { 2026, 5, 9, 9, 0 } }, QDate(2026, 5, 10), 1 },
        { "only two days before", { { 2026, 5, 8, 9, 0 } }, QDate(2026, 5, 10), 0 },
        { "five on the day and one on each of the two before",
            { { 2026, 5, 10, 8, 0 }, { 2026, 5, 10, 9, 0 }, { 2026, 5, 10, 10, 0 }, { 2026, 5, 10, 11, 0 },
                { 2026, 5, 10, 12, 0 }, { 2026, 5, 9, 9, 0 }, { 2026, 5, 8, 9, 0 } },
            QDate(2026, 5, 10), 3 },
        { "year end, asked on 1 January", { { 2025, 12, 30, 9, 0 }, { 2025, 12, 31, 9, 0 }, { 2026, 1, 1, 9, 0 } },
            QDate(2026, 1, 1), 3 },
        { "year end, asked on 2 January", { { 2025, 12, 30, 9, 0 }, { 2025, 12, 31, 9, 0 }, { 2026, 1, 1, 9, 0 } },
            QDate(2026, 1, 2), 3 },
        { "year end, asked on 3 January", { { 2025, 12, 30, 9, 0 }, { 2025, 12, 31, 9, 0 }, { 2026, 1, 1, 9, 0 } },
            QDate(2026, 1, 3), 0 },
        { "leap year end", { { 2024, 12, 30, 9, 0 }, { 2024, 12, 31, 23, 30 }, { 2025, 1, 1, 0, 30 } },
            QDate(2025, 1, 1), 3 },
        { "across the spring daylight-saving change",
            { { 2026, 3, 27, 23, 30 }, { 2026, 3, 28, 23, 30 }, { 2026, 3, 29, 3, 30 }, { 2026, 3, 30, 0, 15 } },
            QDate(2026, 3, 30), 4 },
        { "across the autumn daylight-saving change",
            { { 2026, 10, 24, 23, 30 }, { 2026, 10, 25, 2, 30 }, { 2026, 10, 26, 0, 15 } }, QDate(2026, 10, 26), 3 },
        { "a missing day ends the run",
            { { 2026, 3, 25, 9, 0 }, { 2026, 3, 26, 9, 0 }, { 2026, 3, 28, 9, 0 }, { 2026, 3, 29, 9, 0 } },
            QDate(2026, 3, 29), 2 },
        { "a missing day, asked the day after the run",
            { { 2026, 3, 25, 9, 0 }, { 2026, 3, 26, 9, 0 }, { 2026, 3, 28, 9, 0 }, { 2026, 3, 29, 9, 0 } },
            QDate(2026, 3, 30), 2 },
        { "an entry after the reference day neither counts nor breaks",
            { { 2026, 5, 10, 9, 0 }, { 2026, 5, 11, 9, 0 } }, QDate(2026, 5, 10), 1 },
        { "23:30 in a zone behind counts for its own day",
            { { 2026, 3, 9, 12, 0 }, { 2026, 3, 10, 23, 30, kStreakNewYork } }, QDate(2026, 3, 10), 2 },
        { "a journal left out of streaks", { { 2026, 5, 10, 9, 0 }, { 2026, 5, 9, 9, 0 } }, QDate(2026, 5, 10), 0,
            false },
    };
    for (const StreakCase& c : cases)
        EXPECT_EQ(streakForCase(c), c.expected) << c.name;
}

// Asked in the hour whose next day's same time the clocks skip or show
// twice, in the device's own zone: the days written still count.
TEST(QMStreakCalculatorTest, a_streak_asked_the_day_before_a_change_of_the_clocks_counts_its_days)
{
    const struct {
        const char* zone;
        QDate asked;
        QTime askedTime;
    } cases[] = {
        { "Europe/Paris", QDate(2024, 3, 30), QTime(2, 30) }, // 31 March 02:30 is skipped
        { "America/Santiago", QDate(2024, 9, 7), QTime(0, 0) }, // 8 September 00:00 is skipped
        { "Europe/Paris", QDate(2024, 10, 26), QTime(2, 30) }, // 27 October 02:30 comes twice
        { "America/Santiago", QDate(2024, 4, 5), QTime(23, 30) }, // 6 April 23:30 comes twice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.asked.toString(Qt::ISODate).toStdString());
        // Has to come before the calculator is made, which takes its zone from the process here,
        // and lasts for this case only.
        const testsupport::ScopedProcessTimeZone processZone(c.zone);
        const QTimeZone zone(c.zone);
        QMTestStore store;
        QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setShouldBeIncludedInStreaksValue(true);
        for (int back = 0; back < 3; ++back) {
            QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
            entry->setUuid(QStringLiteral("G%1").arg(back));
            entry->setJournal(journal);
            // The step back is made on the calendar date and the time is added afterwards, so each
            // entry falls on its own day, not at a multiple of 24 hours.
            entry->setCreationDate(QDateTime(c.asked.addDays(-back), c.askedTime, zone), zone);
        }
        QMTestStore::save(store.mainContext());
        std::unique_ptr<QMManagedObjectContext> background = store.newPrivateContext();
        QMStreakCalculator calculator(*background);
        // If the calculator had picked another zone, the case would pass or fail without testing
        // the clock change it names.
        ASSERT_EQ(calculator.timeZone().id(), zone.id());
        EXPECT_EQ(calculator.calculateStreakAndWait(std::nullopt, QDateTime(c.asked, c.askedTime, zone)), 3);
    }
}

TEST(QMStreakCalculatorTest, every_day_of_december_counts_into_january)
{
    StreakCase december { "all of December", {}, QDate(2026, 1, 1), 31 };
    for (int day = 1; day <= 31; ++day)
        december.entries.append({ 2025, 12, day, 9, 0 });
    // 30 November stays empty, so this entry lies beyond a gap and must not lengthen the run. 1
    // January has no entry either, and counting starts at 31 December: 31 days.
    december.entries.append({ 2025, 11, 29, 9, 0 });
    EXPECT_EQ(streakForCase(december), 31);
}

TEST(QMStreakCalculatorTest, milestones)
{
    for (qint64 streak :
        { 3, 7, 14, 30, 45, 60, 75, 90, 100, 120, 150, 180, 200, 250, 300, 350, 365, 400, 450, 500, 600, 1000 })
        EXPECT_TRUE(QMStreakCalculator::isStreakMilestone(streak)) << streak;
    // Zero and negative lengths are plain misses, and 550 and 650 show that the steps of 50 stop
    // at 500.
    for (qint64 streak : { 0, 1, 4, 501, 550, 650, -100 })
        EXPECT_FALSE(QMStreakCalculator::isStreakMilestone(streak)) << streak;
}

// The journal is left out of streaks, so its entry counts for nothing under the default rules. A
// predicate that accepts everything is used in their place, not added to them, and the same entry
// then gives 1.
TEST(QMStreakCalculatorTest, a_caller_predicate_replaces_the_streak_rules)
{
    QMTestStore store;
    QMJournal* trash = QMJournal::insertInManagedObjectContext(&store.mainContext());
    trash->setShouldBeIncludedInStreaksValue(false);
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    entry->setUuid(QStringLiteral("T1"));
    entry->setJournal(trash);
    entry->setCreationDate(QDateTime(QDate(2026, 5, 10), QTime(9, 0), kStreakBerlin), kStreakBerlin);
    QMTestStore::save(store.mainContext());
    std::unique_ptr<QMManagedObjectContext> background = store.newPrivateContext();
    QMStreakCalculator calculator(*background);
    calculator.setTimeZone(kStreakBerlin);
    const QDateTime asked(QDate(2026, 5, 10), QTime(20, 0), kStreakBerlin);
    EXPECT_EQ(calculator.calculateStreakAndWait(std::nullopt, asked), 0);
    EXPECT_EQ(calculator.calculateStreakAndWait(platform::Predicate::truePredicate(), asked), 1);
}

TEST(QMStreakCalculatorTest, day_rows_newest_first)
{
    QMTestStore store;
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    // Noon keeps the entries well away from midnight in whatever zone the machine runs. The
    // calculator is given no zone, so both sides use the system's.
    const QDateTime today = QDateTime(QDate(2026, 6, 20), QTime(12, 0), QTimeZone::systemTimeZone());
    for (int back : { 0, 3 }) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        entry->setUuid(QStringLiteral("D%1").arg(back));
        entry->setJournal(journal);
        entry->setCreationDate(today.addDays(-back), QTimeZone::systemTimeZone());
    }
    QMTestStore::save(store.mainContext());
    std::unique_ptr<QMManagedObjectContext> background = store.newPrivateContext();
    QMStreakCalculator calculator(*background);

    // Covers 20 June back to 14 June. Row 0 is the date asked for, so the entry three days back
    // marks row 3.
    const QList<StreakDay> week = calculator.generateDaysEndingInDate(today, 7);
    QList<bool> written;
    for (const StreakDay& day : week)
        written.append(day.hasEntry);
    EXPECT_EQ(written, (QList<bool> { true, false, false, true, false, false, false }));
    // Also guards the two rows read by index next.
    ASSERT_EQ(week.size(), 7);
    EXPECT_NE(week[0].id, week[1].id);
    // Zero days gives an empty list, not a row for the date itself.
    EXPECT_TRUE(calculator.generateDaysEndingInDate(today, 0).isEmpty());
    // An extra condition no entry meets makes every day empty.
    EXPECT_FALSE(calculator.hasEntry(today, platform::Predicate::falsePredicate()));

    // The first row above showed an entry for this day. Hiding the journal and saving must change
    // the answer of the same calculator, so it may not hold on to the earlier one.
    journal->setHiddenValue(true);
    QMTestStore::save(store.mainContext());
    EXPECT_FALSE(calculator.hasEntry(today)) << "entries of hidden journals do not mark a day";
}

TEST(QMStreakCalculatorTest, history_rows_read_from_grouped_fetch_rows)
{
    // The numbers are a mix of int and qint64, and both must be read as counts and date parts.
    const QVariantMap row = { { QStringLiteral("entryCount"), 2 }, { QStringLiteral("gregorianYear"), qint64(2026) },
        { QStringLiteral("gregorianMonth"), 3 }, { QStringLiteral("gregorianDay"), 29 } };
    const std::optional<StreakItem> item = StreakItem::fromQueryDict(row, kStreakBerlin);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->count, 2);
    // Midnight of that day in Berlin is 23:00 UTC on the 28th, so an item built from the converted
    // instant would land a day early. The row's own year, month and day have to survive.
    EXPECT_EQ(
        item->date, QMWallClockDate(QDateTime(QDate(2026, 3, 29), QTime(0, 0), QTimeZone::utc()), QTimeZone::utc()));
    QVariantMap missing = row;
    missing.remove(QStringLiteral("gregorianDay"));
    // A row without one of its date parts gives no item at all, not one with a guessed day.
    EXPECT_FALSE(StreakItem::fromQueryDict(missing, kStreakBerlin));
    QVariantMap text = row;
    text.insert(QStringLiteral("entryCount"), QStringLiteral("2"));
    // QVariant could convert the text "2" to a number, but a count stored as text is refused.
    EXPECT_FALSE(StreakItem::fromQueryDict(text, kStreakBerlin));
}

TEST(QMStreakCalculatorTest, history_has_one_item_per_day_in_day_order)
{
    QMSharedTestStoreStack shared;
    platform::ManagedObjectContext& context = shared.stack->mainContext();
    QMJournal* counted = QMJournal::insertInManagedObjectContext(&context);
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate lastDay(2026, 4, 12);
    // The rows sit on the edges: 08:00 and 23:59 belong to the last day, 00:01 is two minutes too
    // late, and the other journal's entry is inside the week but must be filtered out.
    const struct {
        QMJournal* journal;
        QDateTime written;
    } entries[] = {
        { counted, QDateTime(lastDay, QTime(8, 0), zone) },
        { counted, QDateTime(lastDay, QTime(23, 59), zone) },
        { counted, QDateTime(lastDay.addDays(1), QTime(0, 1), zone) },
        { other, QDateTime(lastDay.addDays(-2), QTime(9, 0), zone) },
    };
    int n = 0;
    for (const auto& written : entries) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QStringLiteral("H%1").arg(++n));
        entry->setJournal(written.journal);
        entry->setCreationDate(written.written, zone);
    }
    QMTestStore::save(context);

    QMStreakCalculator calculator(context);
    // Stays empty until the completion has run, which tells "no answer yet" apart from an empty
    // list.
    std::optional<QList<StreakItem>> history;
    calculator.fetchStreakItems(7, QMWallClockDate(QDateTime(lastDay, QTime(12, 0), zone), zone), counted,
        [&history](QList<StreakItem> items) { history = std::move(items); });
    // The answer arrives through the main queue, so the queue must be run here. The assertion also
    // keeps the reads below from touching an empty optional.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return history.has_value(); }, std::chrono::seconds(60)));
    ASSERT_EQ(history->size(), 7);
    QList<qint64> counts;
    for (const StreakItem& item : *history)
        counts.append(item.count);
    // Seven items from 6 to 12 April, oldest first, with a zero for each day without entries. The
    // other journal's entry would turn the fifth value, 10 April, into 1.
    EXPECT_EQ(counts, (QList<qint64> { 0, 0, 0, 0, 0, 0, 2 })) << "the other journal's entry is not counted";
    // Strictly increasing dates rule out two items for one day as well as a wrong order.
    for (qsizetype i = 1; i < history->size(); ++i)
        EXPECT_LT((*history)[i - 1].date, (*history)[i].date);
}
