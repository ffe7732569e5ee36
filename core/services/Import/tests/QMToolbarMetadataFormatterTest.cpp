// The toolbar text: date ranges with counts, on-this-day counts by wall-clock day, the day view and
// per-call colours.
#include "core/services/Import/QMToolbarMetadataFormatter.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/text/TextValues.h"

#include <QFont>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// English texts whatever the machine's locale.
class ToolbarLocale {
public:
    // The initializer list runs before the body, so m_previous holds the default that was in force
    // before the English one replaces it.
    ToolbarLocale()
        : m_previous(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Puts the old default back, so tests that run later in the same process don't inherit US
    // English.
    ~ToolbarLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Gives each test its own store with one journal, under a US English default locale. Tests build
// their entries with entryAt and hand them, or dates, to the formatter.
class QMToolbarMetadataFormatterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(QStringLiteral("Diary"));
    }

    // Adds one entry to the fixture's journal at the given instant, filed under the system time
    // zone. An invalid date sets nothing, so the entry keeps whatever date insertion gave it; a
    // test that needs a dateless entry must clear that date itself.
    QMEntry* entryAt(const QDateTime& date)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&store.mainContext());
        // The counter gives the entries of one test distinct identifiers: E1, E2 and so on.
        entry->setUuid(QStringLiteral("E%1").arg(++m_count));
        entry->setJournal(journal);
        if (date.isValid())
            entry->setCreationDate(date, QTimeZone::systemTimeZone());
        return entry;
    }

    // Builds a time in the machine's own zone, so the expected calendar days hold wherever the
    // tests run. The default hour is noon, well away from either midnight.
    static QDateTime local(int year, int month, int day, int hour = 12, int minute = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone());
    }

    // Declared before the store, so the English default is in place before the store is built and
    // is withdrawn only after the store is gone.
    ToolbarLocale locale;
    QMTestStore store;
    // Set in SetUp from the store's main context; the fixture never deletes it.
    QMJournal* journal = nullptr;
    int m_count = 0;
};

} // namespace

TEST_F(QMToolbarMetadataFormatterTest, several_entries_show_their_date_range_and_count)
{
    const QMToolbarMetadataFormatter formatter;
    // The entries are created out of date order on purpose: the range has to come from their
    // dates, not from the order of insertion.
    QMEntry* dateless = entryAt({});
    QMEntry* june2 = entryAt(local(2024, 6, 2));
    QMEntry* june5 = entryAt(local(2024, 6, 5, 9));
    QMEntry* june3 = entryAt(local(2024, 6, 3));
    QMEntry* june2late = entryAt(local(2024, 6, 2, 22));
    store.mainContext().processPendingChanges();
    // New entries get a date of their own; this one loses it.
    dateless->setValueForKey(QMEntryAttributes::normalizedGMTDate(), QVariant());
    // The last check of this test means nothing if the entry still has a date, so stop here in
    // that case.
    ASSERT_FALSE(dateless->sortingDate().isValid());

    // The date part is matched by fragments, which leaves the dash and spacing of the range open.
    // For 2, 3 and 5 June the text must hold "June 2" and "5, 2024". Two entries at 12:00 and
    // 22:00 on 2 June must collapse to that single date.
    const struct {
        const char* name;
        QSet<QMEntry*> entries;
        QStringList contains;
        QString endsWith;
    } cases[] = {
        { "none", {}, {}, QStringLiteral("0 entries") },
        { "one", { june3 }, { QStringLiteral("June 3, 2024") }, QStringLiteral(" (1 entry)") },
        { "one day", { june2, june2late }, { QStringLiteral("June 2, 2024") }, QStringLiteral(" (2 entries)") },
        { "range", { june5, june2, june3 }, { QStringLiteral("June 2"), QStringLiteral("5, 2024") },
            QStringLiteral(" (3 entries)") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = formatter.multipleEntriesString(c.entries);
        EXPECT_TRUE(text.endsWith(c.endsWith)) << qPrintable(text);
        for (const QString& part : c.contains)
            EXPECT_TRUE(text.contains(part)) << qPrintable(text);
    }
    // The table only checks how the text ends; this pins the whole text, so no empty date or
    // parentheses may precede the count.
    EXPECT_EQ(formatter.multipleEntriesString({}), QStringLiteral("0 entries"));
    // The 3 June entry is in the same journal but not in the set, so the text may draw only on the
    // entries passed in.
    EXPECT_FALSE(formatter.multipleEntriesString({ june5, june2 }).contains(QStringLiteral("June 3")));

    // An end without a sorting date leaves only the count (the dateless
    // entry is in order with every other one, so it stays where it is).
    const QString withDateless = formatter.multipleEntriesString({ dateless });
    // Without a date in front, the count also loses the parentheses that the dated texts put
    // around it.
    EXPECT_EQ(withDateless, QStringLiteral("1 entry"));
}

TEST_F(QMToolbarMetadataFormatterTest, on_this_day_counts_every_year_and_uses_the_wall_clock_day)
{
    const QMToolbarMetadataFormatter formatter;
    // Five entries fall on 24 June, two of them in the same year, so counting years instead of
    // entries would give 4. The entry on 23 June below would give a count of 1 if the stored
    // instant's local day were used.
    for (int year : { 2020, 2022, 2023, 2024, 2024 })
        entryAt(local(year, 6, 24));
    entryAt(local(2024, 1, 3));
    entryAt(local(2024, 6, 23));
    // The entries are not saved in this test; their pending changes are processed before the
    // manager is built on the same context.
    store.mainContext().processPendingChanges();
    QMTodayEntriesManager manager(store.mainContext());

    const QDateTime lateJune24 = local(2024, 6, 24, 1, 30);
    // Written at 01:30 on 24 June in a zone three hours ahead of ours: the
    // stored instant is 22:30 on 23 June here, the day shown is 24 June.
    const QTimeZone ahead(QTimeZone::systemTimeZone().offsetFromUtc(lateJune24) + 3 * 3600);
    const QDateTime writtenAhead(QDate(2024, 6, 24), QTime(1, 30), ahead);
    // Confirms the premise: converted to the local zone, the instant really lies on the previous
    // day. Otherwise the wall-clock case would prove nothing.
    ASSERT_EQ(writtenAhead.toLocalTime().date(), QDate(2024, 6, 23));
    const QMWallClockDate aheadDate(writtenAhead, ahead);
    // The conversion keeps the clock reading and swaps the zone: 01:30 on 24 June stays 01:30 on
    // 24 June, although that is a different instant.
    EXPECT_EQ(QMToolbarMetadataFormatter::localDate(aheadDate), lateJune24);

    // The first date lies in a year that has matching entries itself, and those count too. The
    // other two lie in 2025, where no entry exists, so a match can come only from month and day.
    const struct {
        const char* name;
        QMWallClockDate date;
        QString text;
    } cases[] = {
        { "five entries", aheadDate, QStringLiteral("On This Day: June 24 (5 entries)") },
        { "one entry", QMWallClockDate(local(2025, 1, 3), QTimeZone::systemTimeZone()),
            QStringLiteral("On This Day: January 3 (1 entry)") },
        { "none", QMWallClockDate(local(2025, 3, 9), QTimeZone::systemTimeZone()),
            QStringLiteral("On This Day: March 9 (0 entries)") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::AttributedString line = formatter.onThisDayString(c.date, manager);
        EXPECT_EQ(line.string(), c.text);
        const platform::ParagraphStyle style
            = line.attribute(platform::AttributeName::paragraphStyle, 0).value<platform::ParagraphStyle>();
        // A line too long for the toolbar loses its end to an ellipsis, and the letters are not
        // squeezed together first.
        EXPECT_EQ(style.lineBreakMode, platform::LineBreakMode::ByTruncatingTail);
        EXPECT_FALSE(style.allowsDefaultTighteningForTruncation);
        EXPECT_EQ(line.attribute(platform::AttributeName::font, 0).value<QFont>().pointSizeF(), 12.0);
        // Paragraph style and font are the only attributes; this line carries no colour of its
        // own.
        EXPECT_EQ(line.attributesAt(0).size(), 2);
    }
}

TEST_F(QMToolbarMetadataFormatterTest, the_day_view_shows_weekday_month_day_and_year)
{
    const QMToolbarMetadataFormatter formatter;
    const platform::AttributedString line
        = formatter.dayViewString(QMWallClockDate(local(2024, 6, 24, 8), QTimeZone::systemTimeZone()));
    EXPECT_EQ(line.string(), QStringLiteral("Mon, Jun 24, 2024"));
    // Looks at the last character rather than the first, to show that the font reaches the end of
    // the text.
    EXPECT_EQ(line.attribute(platform::AttributeName::font, line.length() - 1).value<QFont>().pointSizeF(), 12.0);
}

TEST_F(QMToolbarMetadataFormatterTest, the_entry_line_takes_the_colour_of_each_call)
{
    const QMToolbarMetadataFormatter formatter;
    QMEntry* entry = entryAt(local(2024, 6, 24, 9, 41));
    // One formatter and one entry serve both calls, so a colour kept from the first call would
    // show in the second.
    const platform::AttributedString red = formatter.singleEntryString(*entry, Qt::red);
    const platform::AttributedString blue = formatter.singleEntryString(*entry, Qt::blue);
    ASSERT_FALSE(blue.string().isEmpty());
    // Only the year and the time are checked, which leaves the rest of the line's layout free to
    // change.
    EXPECT_TRUE(blue.string().contains(QStringLiteral("2024"))) << qPrintable(blue.string());
    EXPECT_TRUE(blue.string().contains(QStringLiteral("9:41"))) << qPrintable(blue.string());
    EXPECT_EQ(red.attribute(platform::AttributeName::foregroundColor, 0).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(blue.attribute(platform::AttributeName::foregroundColor, 0).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(blue.attribute(platform::AttributeName::font, 0).value<QFont>().pointSizeF(), 12.0);
}
