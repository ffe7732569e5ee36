// Where the application opens the entry menu: a timeline row (its entry, or
// the selection it belongs to), the entry window's info button (with
// counts, anchored to the button) and that window's print commands.

#include "JournalWindowTestSupport.h"
#include "Quillmark/Timeline/tests/TimelineFixture.h"

#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryToolbar.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"
#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineContextMenu.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/testing/FakeUiClock.h"

#include <QToolButton>

namespace {

TEST(QMXEntryContextMenuEntries, a_row_in_the_selection_acts_on_the_selection_else_on_itself)
{
    auto* a = reinterpret_cast<QMEntry*>(0x10);
    auto* b = reinterpret_cast<QMEntry*>(0x20);
    auto* c = reinterpret_cast<QMEntry*>(0x30);
    EXPECT_EQ(QMXEntryContextMenuEntries(a, { a, b }), (QList<QMEntry*> { a, b }));
    EXPECT_EQ(QMXEntryContextMenuEntries(c, { a, b }), QList<QMEntry*> { c });
    EXPECT_EQ(QMXEntryContextMenuEntries(c, {}), QList<QMEntry*> { c });
    EXPECT_TRUE(QMXEntryContextMenuEntries(nullptr, { a }).isEmpty());
}

class QMXTimelineContextMenuTest : public TimelineFixture {
protected:
    void SetUp() override
    {
        TimelineFixture::SetUp();
        QMXPrefs::sharedPrefs().setOpenEntryIDs(std::nullopt);
        timeline.reset(QMXTimeLineViewController::controllerWithFilter(filter));
        timeline->view()->resize(420, 500);
        timeline->view()->show();
        drainMainQueue();
    }
    void TearDown() override
    {
        timeline.reset();
        TimelineFixture::TearDown();
    }
    QPoint centreOfRow(int row) { return timeline->table()->visualRect(timeline->model()->index(row)).center(); }
    int rowOf(const char* uuid) { return timeline->model()->rowOfEntry(entries.value(QString::fromLatin1(uuid))); }
    std::unique_ptr<QMXTimeLineViewController> timeline;
};

TEST_F(QMXTimelineContextMenuTest, a_right_click_on_a_row_opens_the_menu_for_its_entries)
{
    EXPECT_EQ(timeline->table()->contextMenuPolicy(), Qt::CustomContextMenu);
    QMEntry* march = entries.value(QStringLiteral("MAR15"));
    QMEntry* january = entries.value(QStringLiteral("JAN10"));
    ContextualEntryMenu* menu = QMXShowTimelineContextMenu(*timeline, centreOfRow(rowOf("MAR15")));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->entry(), march);
    EXPECT_EQ(menu->entries(), QList<QMEntry*> { march });
    menu->hide();

    // Two selected rows: a click on one of them acts on both.
    QItemSelection rows;
    rows.select(timeline->model()->index(rowOf("MAR15")), timeline->model()->index(rowOf("MAR15")));
    rows.select(timeline->model()->index(rowOf("JAN10")), timeline->model()->index(rowOf("JAN10")));
    timeline->table()->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    ContextualEntryMenu* both = QMXShowTimelineContextMenu(*timeline, centreOfRow(rowOf("JAN10")));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->entry(), january);
    EXPECT_EQ(QSet<QMEntry*>(both->entries()->begin(), both->entries()->end()), (QSet<QMEntry*> { march, january }));
    both->hide();
    drainMainQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(timeline->table()->findChildren<ContextualEntryMenu*>().size(), 1) << "the older menu went";

    // A header row has no menu.
    int header = -1;
    for (int row = 0; row < timeline->model()->rowCount(); ++row) {
        if (timeline->model()->isHeaderRow(row)) {
            header = row;
            break;
        }
    }
    ASSERT_GE(header, 0);
    EXPECT_EQ(QMXShowTimelineContextMenu(*timeline, centreOfRow(header)), nullptr);
}

class QMXEntryWindowMenuTest : public journalwindowtest::JournalWindowFixture {
protected:
    void TearDown() override
    {
        controller.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        JournalWindowFixture::TearDown();
    }
    QMXAppLockingManager locking;
    platform::uitest::FakeUiClock clock;
    std::unique_ptr<QMXSingleEntryWindowController> controller;
};

TEST_F(QMXEntryWindowMenuTest, the_info_button_opens_the_entry_menu_with_counts_at_the_button)
{
    QMEntry* entry = workEntries.at(0);
    controller = std::make_unique<QMXSingleEntryWindowController>(&locking, entry, clock);
    controller->showWindow();
    settle();
    QToolButton* info = controller->toolbar()->infoButton();
    ASSERT_TRUE(info);
    EXPECT_EQ(controller->toolbar()->entryMenu(), nullptr);
    info->click();
    settle();
    ContextualEntryMenu* menu = controller->toolbar()->entryMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->entry(), entry);
    EXPECT_TRUE(menu->showCounts());
    EXPECT_EQ(menu->positioningViewForPopups(), info);
    EXPECT_EQ(menu->context(), entry->managedObjectContext());
    menu->hide();

    // The print commands are the window's while it shows an entry.
    QMXSingleEntryRootViewController* root = controller->rootViewController();
    EXPECT_TRUE(root->respondsToAction(QMXResponderActions::printSelectedEntries));
    EXPECT_TRUE(root->respondsToAction(QMXResponderActions::pdfPreviewOfSelectedEntries));
    EXPECT_TRUE(root->validateAction(QMXResponderActions::printSelectedEntries, nullptr));
}

} // namespace
