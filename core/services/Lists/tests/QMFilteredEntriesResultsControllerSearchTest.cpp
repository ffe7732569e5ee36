// The row nearest a date in list order, on both sides, for oldest-first and
// newest-first lists.

#include "core/services/Lists/QMFilteredEntriesResultsControllerSearch.h"

#include <gtest/gtest.h>

#include <QList>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace {

// Noon UTC as the base puts day numbers exactly 24 hours apart, so comparing two dates comes down
// to comparing their integers.
const QDateTime kNearDateEpoch(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());

QDateTime dayNumber(int day)
{
    return kNearDateEpoch.addDays(day);
}

// One list with one searched date and the day expected on each side. The days must already be
// sorted the way the ascending flag says, because the search bisects them and does not sort.
struct NearDateCase {
    QList<int> days; // the list's sorting dates, in list order
    bool ascending;
    int date;
    std::optional<int> before; // the day of the row found, or none
    std::optional<int> after;
};

// Turns the index found back into the day at that row, so the table can state days. Rows with
// equal days look alike here; telling them apart takes the index itself.
std::optional<int> nearDay(const QList<int>& days, bool ascending, int date, QMEntryDateDirection direction)
{
    const std::optional<qsizetype> index = QMIndexOfEntryNearDate(
        days.size(), [&](qsizetype i) { return dayNumber(days.at(i)); }, dayNumber(date), direction, ascending);
    if (!index)
        return std::nullopt;
    return days.at(*index);
}

} // namespace

TEST(QMFilteredEntriesResultsControllerSearch, row_before_and_after_a_date)
{
    // An exact match is treated differently on the two sides. Before stays on it: 3 in { 1, 3, 5 }
    // gives 3. After moves on to the next row, 5, and falls back to the match only when no row
    // follows, so 5 in the same list gives 5.
    const QList<NearDateCase> cases = {
        // Oldest first, dates 1, 3, 5.
        { { 1, 3, 5 }, true, 4, 3, 5 },
        { { 1, 3, 5 }, true, 6, 5, std::nullopt },
        { { 1, 3, 5 }, true, 3, 3, 5 },
        { { 1, 3, 5 }, true, 5, 5, 5 },
        { { 1, 3, 5 }, true, 1, 1, 3 },
        { { 1, 3, 5 }, true, 0, std::nullopt, 1 },
        { { 1, 3, 5 }, true, 2, 1, 3 },
        // Newest first: "before" is the later-dated side.
        { { 5, 3, 1 }, false, 4, 5, 3 },
        { { 5, 3, 1 }, false, 6, std::nullopt, 5 },
        { { 5, 3, 1 }, false, 0, 1, std::nullopt },
        { { 5, 3, 1 }, false, 3, 3, 1 },
        { { 5, 3, 1 }, false, 1, 1, 1 },
        // Several rows on one date: before takes the first of them, after
        // the row past them.
        { { 1, 3, 3, 3, 5 }, true, 3, 3, 5 },
        { { 5, 3, 3, 3, 1 }, false, 3, 3, 1 },
        // One row.
        { { 2 }, true, 2, 2, 2 },
        { { 2 }, true, 1, std::nullopt, 2 },
        { { 2 }, true, 3, 2, std::nullopt },
        // No rows.
        { {}, true, 3, std::nullopt, std::nullopt },
    };
    for (const NearDateCase& c : cases) {
        // Both checks run for every case, so the trace is needed to tell which list and date a
        // failure belongs to.
        SCOPED_TRACE(testing::Message() << "days "
                                        << testing::PrintToString(std::vector<int>(c.days.begin(), c.days.end()))
                                        << (c.ascending ? " ascending" : " descending") << ", date " << c.date);
        EXPECT_EQ(nearDay(c.days, c.ascending, c.date, QMEntryDateDirection::before), c.before);
        EXPECT_EQ(nearDay(c.days, c.ascending, c.date, QMEntryDateDirection::after), c.after);
    }
}

TEST(QMFilteredEntriesResultsControllerSearch, before_takes_the_first_row_of_its_date)
{
    // Rows 1, 2 and 3 all hold day 3. Comparing days would accept any of them, so the index is
    // checked directly.
    const QList<int> days = { 1, 3, 3, 3, 5 };
    const std::optional<qsizetype> index = QMIndexOfEntryNearDate(
        days.size(), [&](qsizetype i) { return dayNumber(days.at(i)); }, dayNumber(3), QMEntryDateDirection::before,
        true);
    EXPECT_EQ(index, 1);
}

TEST(QMFilteredEntriesResultsControllerSearch, reads_only_the_rows_the_bisection_visits)
{
    const qsizetype count = 100000;
    int reads = 0;
    // Row i holds day 2i, so the odd target 80001 matches no row and falls between row 40000 (day
    // 80000) and row 40001 (day 80002).
    const std::optional<qsizetype> index = QMIndexOfEntryNearDate(
        count,
        [&](qsizetype i) {
            ++reads;
            return dayNumber(int(2 * i));
        },
        dayNumber(2 * 40000 + 1), QMEntryDateDirection::after, true);
    EXPECT_EQ(index, 40001);
    // The logarithm of 100000 is about 16.6, rounded up to 17, so at most 19 reads pass. A scan
    // from the start would need about 40000.
    EXPECT_LE(reads, int(std::ceil(std::log2(double(count)))) + 2);
}
