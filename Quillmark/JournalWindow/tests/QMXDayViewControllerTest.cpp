// The day view: its header names the day, previous, next and dismiss write
// only the window selection's day, and the detail area writes the day back.

#include "JournalWindowTestSupport.h"

#include "Quillmark/DayView/QMXDayViewController.h"
#include "Quillmark/DayView/QMXIndividualDayViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"

#include "QMXKit/Controls/QMXColorViews.h"

#include "Quillmark/Toolbar/tests/QtTestPrinters.h"

#include "platform/testsupport/ProcessTimeZone.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace journalwindowtest;

namespace {

QDateTime localNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::systemTimeZone());
}

class QMXDayViewControllerTest : public JournalWindowFixture {
protected:
    QMXDayViewController& dayView()
    {
        if (!root) {
            makeRoot({ work });
            // The header and the selection are under test here, not the
            // day's contents (the page's own tests fake its source).
            root->detailController()->dayViewController()->individualDayVC()->setSource(nullptr);
        }
        return *root->detailController()->dayViewController();
    }
    void showDay(const QDateTime& date)
    {
        selection().setDayViewDate(QMWallClockDate(date, QTimeZone::systemTimeZone()));
        settle();
    }
    QDate selectedDay()
    {
        const auto day = selection().dayViewDate();
        return day ? day->dateIn(QTimeZone::systemTimeZone()).date() : QDate();
    }
};

TEST_F(QMXDayViewControllerTest, previous_and_next_move_the_selection_across_month_and_year_ends)
{
    QMXDayViewController& view = dayView();
    const struct {
        QDateTime from;
        bool next;
        QDate expected;
    } cases[] = {
        { localNoon(2024, 3, 1), false, QDate(2024, 2, 29) },
        { localNoon(2023, 3, 1), false, QDate(2023, 2, 28) },
        { localNoon(2024, 12, 31), true, QDate(2025, 1, 1) },
        { localNoon(2024, 6, 10), true, QDate(2024, 6, 11) },
    };
    for (const auto& c : cases) {
        showDay(c.from);
        ASSERT_EQ(view.currentDate()->date(), c.from.date());
        QTest::mouseClick(c.next ? view.nextButton() : view.previousButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(selectedDay(), c.expected) << c.from.toString(Qt::ISODate).toStdString();
        // The detail area wrote the new day back; the view kept none itself.
        ASSERT_TRUE(view.currentDate());
        EXPECT_EQ(view.currentDate()->date(), c.expected);
        EXPECT_EQ(view.individualDayVC()->date(), view.currentDate());
    }
}

// Where the clocks skip the next day's first hour (Santiago, 8 September
// 2024) or the shown time of day (Paris, 31 March 2024 at 02:30), previous
// and next still move one day, in the device's own zone.
TEST_F(QMXDayViewControllerTest, previous_and_next_move_one_day_across_an_hour_the_clocks_skip)
{
    const struct {
        const char* zone;
        QDate from;
        QTime time;
        bool next;
        QDate expected;
    } cases[] = {
        { "America/Santiago", QDate(2024, 9, 7), QTime(0, 0), true, QDate(2024, 9, 8) },
        { "America/Santiago", QDate(2024, 9, 9), QTime(0, 0), false, QDate(2024, 9, 8) },
        { "Europe/Paris", QDate(2024, 3, 30), QTime(2, 30), true, QDate(2024, 3, 31) },
        { "Europe/Paris", QDate(2024, 4, 1), QTime(2, 30), false, QDate(2024, 3, 31) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.from.toString(Qt::ISODate).toStdString());
        const testsupport::ScopedProcessTimeZone zone(c.zone);
        QMXDayViewController& view = dayView();
        showDay(QDateTime(c.from, c.time, QTimeZone(c.zone)));
        ASSERT_TRUE(view.currentDate());
        ASSERT_EQ(view.currentDate()->date(), c.from);
        QTest::mouseClick(c.next ? view.nextButton() : view.previousButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(selectedDay(), c.expected);
        ASSERT_TRUE(view.currentDate());
        EXPECT_EQ(view.currentDate()->date(), c.expected);
        // The next step goes on from there.
        QTest::mouseClick(c.next ? view.nextButton() : view.previousButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(selectedDay(), c.expected.addDays(c.next ? 1 : -1));
    }
}

TEST_F(QMXDayViewControllerTest, dismiss_leaves_the_day_view)
{
    QMXDayViewController& view = dayView();
    showDay(localNoon(2024, 3, 2));
    ASSERT_EQ(root->detailController()->displayMode(), QMXDetailAreaDay);
    view.dismissButton()->click();
    settle();
    EXPECT_FALSE(selection().dayViewDate());
    EXPECT_EQ(root->detailController()->displayMode(), QMXDetailAreaJournalSummary);

    // With no day left, dismiss again changes nothing.
    view.dismissDay();
    EXPECT_FALSE(selection().dayViewDate());
    EXPECT_EQ(root->detailController()->displayMode(), QMXDetailAreaJournalSummary);
}

TEST_F(QMXDayViewControllerTest, escape_dismisses_like_the_close_button)
{
    QMXDayViewController& view = dayView();
    showDay(localNoon(2024, 3, 2));
    root->view()->show();
    settle();
    view.view()->setFocus();
    QTest::keyClick(view.view(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(selection().dayViewDate());
}

TEST_F(QMXDayViewControllerTest, the_header_names_the_day_and_how_long_ago_it_was)
{
    QMXDayViewController& view = dayView();
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        int daysBack;
        const char* relative;
    } cases[] = { { 0, "Today" }, { 1, "Yesterday" }, { 3, "3 Days Ago" } };
    for (const auto& c : cases) {
        view.setCurrentDate(now.addDays(-c.daysBack));
        EXPECT_EQ(view.headerRelativeDateLabel()->text(), QString::fromLatin1(c.relative)) << c.daysBack;
    }
    view.setCurrentDate(localNoon(2024, 3, 2));
    EXPECT_TRUE(view.headerDateLabel()->text().contains(QStringLiteral("2024")))
        << view.headerDateLabel()->text().toStdString();
    EXPECT_TRUE(view.headerDateLabel()->text().contains(QStringLiteral("Mar")));
    // The weekday too, from the view's one title formatter.
    EXPECT_TRUE(view.headerDateLabel()->text().contains(QStringLiteral("Sat")));
    EXPECT_EQ(view.headerDateLabel()->text(), view.titleDateFormatter().stringFromDate(localNoon(2024, 3, 2)));

    // No date leaves the texts as they were.
    const QString before = view.headerDateLabel()->text();
    view.setCurrentDate(std::nullopt);
    EXPECT_EQ(view.headerDateLabel()->text(), before);
    EXPECT_EQ(view.individualDayVC()->date(), localNoon(2024, 3, 2));
}

TEST_F(QMXDayViewControllerTest, the_top_strip_is_an_empty_eight_point_band)
{
    QMXDayViewController& view = dayView();
    view.view();
    EXPECT_EQ(view.dismissHeaderView()->maximumHeight(), 8);
    EXPECT_EQ(view.dismissHeaderView()->minimumHeight(), 8);
}

} // namespace
