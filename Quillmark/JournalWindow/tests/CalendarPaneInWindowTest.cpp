// The calendar pane inside a journal window's root view controller: it is
// offered and made by the list column, a click on a day reaches the
// window's own selection, and a new entry on a day is written by the
// window.

#include "JournalWindowTestSupport.h"

#include "Quillmark/Calendar/CalendarTableView.h"
#include "Quillmark/Calendar/CalendarViewController.h"
#include "Quillmark/Calendar/QMXCalendarViewDelegate.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/objectstore/context/FetchRequest.h"

#include <QTimeZone>

using namespace journalwindowtest;

namespace {

class CalendarPaneInWindowTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        lastPane = QMXPrefs::sharedPrefs().lastSelectedLeftPaneView();
    }
    void TearDown() override
    {
        JournalWindowFixture::TearDown();
        QMXPrefs::sharedPrefs().setLastSelectedLeftPaneView(lastPane);
    }
    QList<QMEntry*> entriesOn(const QDate& day)
    {
        QList<QMEntry*> found;
        platform::FetchRequest request = QMEntry::fetchRequest();
        const auto result = context().executeFetchRequest(request);
        for (platform::ManagedObject* object : result->objects) {
            auto* entry = dynamic_cast<QMEntry*>(object);
            if (entry && entry->creationDate().toLocalTime().date() == day)
                found.append(entry);
        }
        return found;
    }
    QString lastPane;
};

} // namespace

TEST_F(CalendarPaneInWindowTest, the_window_offers_the_calendar_which_selects_and_writes_through_it)
{
    JournalWindowRootViewController& window = makeRoot({ work, home });
    window.view()->show();
    settle();
    QMXJournalContentsViewController* contents = window.journalContents();
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->offersWorkPaneWith(qint64(QMXTimelineMode::calendar)));
    contents->changeWorkPaneToCalendar();
    settle();
    auto* pane = qobject_cast<CalendarViewController*>(contents->activeViewController());
    ASSERT_TRUE(pane) << "the list column makes the calendar pane";
    EXPECT_NE(pane->filter(), window.filterController()) << "a filter of its own";

    // A day chosen in the pane is the window's day.
    pane->delegate()->didSelectDate(*pane->tableView(), QDate(2024, 3, 2), Qt::LeftButton, {}, {});
    ASSERT_TRUE(selection().dayViewDate().has_value());
    EXPECT_EQ(selection().dayViewDate()->dateInLocalTimeZone().date(), QDate(2024, 3, 2));

    // A new entry on a past day is written by the window, on that day.
    const QDate day(2023, 11, 14);
    ASSERT_TRUE(entriesOn(day).isEmpty());
    pane->delegate()->createEntryForDayInDate(day);
    settle();
    EXPECT_EQ(entriesOn(day).size(), 1);
}
