// The on-this-day view in a journal window's detail column: the date the
// column writes, the sections it shows, and the moves and links that write
// the window's selection.

#include "JournalWindowTestSupport.h"

#include "Quillmark/QMXDetailAreaViewController.h"
#include "Quillmark/QMXOnThisDaySectionsView.h"
#include "Quillmark/QMXOnThisDayViewController.h"

#include "QMCore/Export/QMYearsAgoLabel.h"
#include "QMCore/Places/QMWallClockDate.h"

#include <QLabel>
#include <QTest>

using namespace journalwindowtest;

namespace otdviewtest {

using Kind = QMIOnThisDaySection::Kind;

// Stores entries, writes a day into the window's selection through showDay, and reads back what
// the view controller built for it. The selection is the state shared by both sides: the detail
// column follows it, and the view's links and buttons write it. settle() has to run between a
// selection write and a read of what the column made of it. Dates are built in the system time
// zone, which is also the zone they are compared in.
class QMXOnThisDayViewControllerTest : public JournalWindowFixture {
protected:
    QMXOnThisDayViewController* showDay(const QDateTime& day)
    {
        JournalWindowRootViewController& controller = makeRoot({ work, home });
        selection().setOnThisDayDate(QMWallClockDate(day, QTimeZone::systemTimeZone()));
        settle();
        return controller.detailController()->onThisDayViewController();
    }
    static QList<Kind> kinds(const QMXOnThisDayViewController& view)
    {
        QList<Kind> result;
        for (const QMIOnThisDaySection& section : view.model().sections)
            result.append(section.kind);
        return result;
    }
    static QDateTime localNoon(int year, int month, int day)
    {
        // Noon is far from both midnights, so a clock shift of an hour cannot turn 2 March into 1
        // or 3 March.
        return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::systemTimeZone());
    }
};

TEST_F(QMXOnThisDayViewControllerTest, the_column_writes_the_date_and_the_view_shows_every_year_of_it)
{
    makeEntry(work, localNoon(2021, 3, 2), QStringLiteral("Three years before"));
    // Saved before showDay, so the 2021 entry is in the store when the day is first collected.
    QMTestStore::save(context());
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->currentDate());
    EXPECT_EQ(view->dateLabelText(), QStringLiteral("March 2"));
    // The fixture's entry of 2 March 2024 and the one of 2021.
    EXPECT_EQ(view->model().entries.size(), 2);
    // This year's (empty) section first, then 2024 and 2021.
    EXPECT_EQ(kinds(*view), (QList<Kind> { Kind::Entries, Kind::Entries, Kind::Entries }));
    EXPECT_TRUE(view->model().sections[0].section->entries().isEmpty());
    // The title counts from today's year, so the expected text does too: a run in 2030 expects the
    // words for 2030 - 2021 = 9.
    EXPECT_EQ(view->model().sections[2].section->title(),
              QStringLiteral("%1 Years Ago").arg(QMSpelledOutCapitalizedNumber(QDate::currentDate().year() - 2021)));
    const QMXOnThisDaySectionsView* sections = view->sectionsView();
    ASSERT_TRUE(sections);
    // Headers go by section and items by entry: this year's empty section still has a header,
    // which makes three headers over two items.
    EXPECT_EQ(sections->headerFrames().size(), kinds(*view).count(Kind::Entries));
    EXPECT_EQ(sections->itemFrames().size(), 2);
}

TEST_F(QMXOnThisDayViewControllerTest, an_empty_day_links_to_its_day_views)
{
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 2, 29));
    ASSERT_TRUE(view);
    EXPECT_EQ(kinds(*view), (QList<Kind> { Kind::EmptyMessage, Kind::ThisYearDayView, Kind::PrevYearDayView }));
    // The first argument is the section's place in the list above: 0 is the message, 2 the link to
    // the year before.
    view->didSelectItem(0, 0);
    EXPECT_TRUE(selection().onThisDayDate().has_value()) << "the message does nothing";
    // The link of a year before: 28 February by calendar arithmetic.
    view->didSelectItem(2, 0);
    ASSERT_TRUE(selection().dayViewDate().has_value());
    EXPECT_EQ(selection().dayViewDate()->dateInLocalTimeZone().date(), QDate(2023, 2, 28));
    EXPECT_FALSE(selection().onThisDayDate().has_value());
}

TEST_F(QMXOnThisDayViewControllerTest, moves_write_the_selection_and_the_same_date_reloads_nothing)
{
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    const QList<QMIOnThisDaySection> before = view->model().sections;
    // Neither the date already shown nor an absent one may change the sections.
    view->setCurrentDate(view->currentDate());
    view->setCurrentDate(std::nullopt);
    EXPECT_EQ(view->model().sections, before) << "same sections, not rebuilt";

    view->nextButtonClicked();
    settle();
    ASSERT_TRUE(selection().onThisDayDate());
    EXPECT_EQ(selection().onThisDayDate()->dateInLocalTimeZone().date(), QDate(2024, 3, 3));
    EXPECT_EQ(view->currentDate()->date(), QDate(2024, 3, 3)) << "the column wrote it back";
    // Both clicks come before settle(), so the second must count from the first one's result: 3
    // March, 2 March, 1 March.
    view->previousButtonClicked();
    view->previousButtonClicked();
    settle();
    EXPECT_EQ(view->currentDate()->date(), QDate(2024, 3, 1));
    view->dismissButtonClicked();
    EXPECT_FALSE(selection().onThisDayDate().has_value());
}

TEST_F(QMXOnThisDayViewControllerTest, a_date_change_of_a_shown_entry_reloads_the_day)
{
    QMEntry* moving = makeEntry(work, localNoon(2022, 3, 2), QStringLiteral("Moves away"));
    QMTestStore::save(context());
    QMXOnThisDayViewController* view = showDay(localNoon(2024, 3, 2));
    ASSERT_TRUE(view);
    root->view()->show();
    settle();
    // Without this check the last one would also pass for an entry that was never shown.
    ASSERT_TRUE(view->model().entries.contains(moving));
    // Only the entry changes here, not the selection, so the reload has to come from the saved
    // change itself.
    moving->setCreationDate(localNoon(2022, 3, 9), QTimeZone::systemTimeZone());
    QMTestStore::save(context());
    settle();
    EXPECT_FALSE(view->model().entries.contains(moving));
}

} // namespace otdviewtest
