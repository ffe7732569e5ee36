// What the journal window's columns reach outside themselves: the sidebar
// and the timeline in their columns on the window's filter, the timeline's
// clicks and double clicks putting the entry into the detail column while
// no entry windows exist, the sidebar's day rows and its Sign In row.

#include "JournalWindowTestSupport.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/Controls/InteractionTableView.h"

#include "platform/ui/Window.h"

#include <QTest>

using namespace journalwindowtest;

namespace {

class QMXJournalWindowColumnWiringTest : public JournalWindowFixture {
protected:
    void TearDown() override
    {
        QMXNetServicesDesktop::setSignInWindowOpener({});
        if (window) {
            window->setContentViewController(nullptr);
            if (root)
                root->view()->setParent(nullptr);
        }
        window.reset();
        JournalWindowFixture::TearDown();
    }
    // The root in a shown window, so that its panes appear.
    JournalWindowRootViewController& shownRoot(const QSet<QMJournal*>& journals)
    {
        JournalWindowRootViewController& controller = makeRoot(journals);
        window = std::make_unique<platform::Window>();
        window->setContentViewController(&controller);
        window->resize(1000, 600);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
        return controller;
    }
    QMXTimeLineViewController* timeline() { return root->journalContents()->timeline(); }
    int sideMenuRow(QMXSideMenuRowContents::Kind kind)
    {
        return QMXFirstRowOfKind(root->sideMenuViewController()->contents(), kind);
    }

    std::unique_ptr<platform::Window> window;
};

TEST_F(QMXJournalWindowColumnWiringTest, the_sidebar_and_the_timeline_work_on_the_windows_filter)
{
    JournalWindowRootViewController& controller = shownRoot({ work });
    QMXSideMenuViewController* sidebar = controller.sideMenuViewController();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->filter(), controller.filterController());
    EXPECT_EQ(controller.splitView()->widget(0), sidebar->view());
    QMXJournalContentsViewController* contents = controller.journalContents();
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->filter(), controller.filterController());
    EXPECT_EQ(controller.splitView()->widget(1), contents->view());
    ASSERT_NE(timeline(), nullptr);
    EXPECT_TRUE(contents->isTimelineActive());
    // The sidebar's rows include the window's journals; the timeline lists
    // exactly the work entries.
    EXPECT_TRUE(sidebar->journalsInRows().contains(work));
    QList<QMEntry*> listed;
    for (int row = 0; row < timeline()->model()->rowCount(); ++row) {
        if (QMEntry* entry = timeline()->model()->entryAtRow(row))
            listed.append(entry);
    }
    EXPECT_EQ(QSet<QMEntry*>(listed.begin(), listed.end()), QSet<QMEntry*>(workEntries.begin(), workEntries.end()));
}

TEST_F(QMXJournalWindowColumnWiringTest, timeline_clicks_and_double_clicks_show_the_entry_in_the_detail_column)
{
    JournalWindowRootViewController& controller = shownRoot({ work });
    ASSERT_NE(timeline(), nullptr);
    QMEntry* entry = workEntries.at(1);
    const int row = timeline()->model()->rowOfEntry(entry);
    ASSERT_GE(row, 0);

    // A double click: no entry windows here, so the detail column reads it.
    timeline()->interactionTableViewDidDoubleClickRowAtIndex(*timeline()->table(), row);
    settle();
    EXPECT_EQ(controller.selectedEntries(), QList<QMEntry*> { entry });
    EXPECT_EQ(controller.detailController()->displayMode(), QMXDetailAreaEntry);
    EXPECT_EQ(controller.entryDisplayController()->entry(), entry);

    // Return after the detail column was put on a day: the entry comes back.
    controller.detailController()->setDisplayMode(QMXDetailAreaDay);
    timeline()->interactionTableViewDidPressEnterOnRowAtIndex(*timeline()->table(), row);
    settle();
    EXPECT_EQ(controller.detailController()->displayMode(), QMXDetailAreaEntry);
}

TEST_F(QMXJournalWindowColumnWiringTest, sidebar_day_rows_and_sign_in_reach_the_selection_and_the_sign_in_window)
{
    JournalWindowRootViewController& controller = shownRoot({ work });
    QMXSideMenuViewController* sidebar = controller.sideMenuViewController();
    int opened = 0;
    QMXNetServicesDesktop::setSignInWindowOpener([&opened] { ++opened; });

    const int today = sideMenuRow(QMXSideMenuRowContents::Kind::today);
    ASSERT_GE(today, 0);
    sidebar->didClickRow(today);
    settle();
    ASSERT_TRUE(selection().dayViewDate().has_value());
    EXPECT_EQ(selection().dayViewDate()->dateInLocalTimeZone().date(), QDate::currentDate());

    const int onThisDay = sideMenuRow(QMXSideMenuRowContents::Kind::onThisDay);
    ASSERT_GE(onThisDay, 0);
    sidebar->didClickRow(onThisDay);
    settle();
    ASSERT_TRUE(selection().onThisDayDate().has_value());
    EXPECT_EQ(selection().onThisDayDate()->dateInLocalTimeZone().date(), QDate::currentDate());

    const int signIn = sideMenuRow(QMXSideMenuRowContents::Kind::signIn);
    ASSERT_GE(signIn, 0) << "nobody is signed in here";
    EXPECT_EQ(opened, 0);
    sidebar->didClickRow(signIn);
    settle();
    EXPECT_EQ(opened, 1);
}

} // namespace
