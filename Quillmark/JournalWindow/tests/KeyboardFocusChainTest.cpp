// The journal window by keyboard: Tab and Shift+Tab walk sidebar, toolbar
// (button by button), list and entry (control by control) and wrap around; F6 and Shift+F6 go
// area by area; Tab leaves the sidebar without changing its selection, and
// arrows move inside it.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXDetailAreaViewController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"
#include "Quillmark/Sidebar/QMXSideMenuTableView.h"
#include "Quillmark/Sidebar/QMXSideMenuViewController.h"
#include "Quillmark/Windows/QMXMainWindow.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/WindowFrames.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace journalwindowtest;

namespace {

class KeyboardFocusChainTest : public JournalWindowFixture {
protected:
    void SetUp() override
    {
        JournalWindowFixture::SetUp();
        // Removes the stored selection, so that applyDefaults() doesn't pick up journals left by
        // an earlier test.
        QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
        controller = std::make_unique<MainWindowController>(nullptr, &context());
        controller->applyDefaults();
        controller->setSaveDefaultsOnClose(false);
        window = static_cast<QMXMainWindow*>(controller->window());
        window->resize(1100, 680);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        root = controller->rootViewController();
        // Gives the entry area an entry to show before its Tab stops are counted.
        root->selection()->selectEntry(workEntries.at(0));
        settle();
    }
    void TearDown() override
    {
        // The controller works on the fixture's context, so it is closed, destroyed and its queued
        // work run before the base class takes the rest down.
        controller->close();
        controller.reset();
        settle();
        platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
        JournalWindowFixture::TearDown();
    }

    // "sidebar", "toolbar", "list", "entry" or "elsewhere" for the focus.
    QString areaOfFocus() const
    {
        // The focus is matched against each area and its descendants. The separate equality test
        // is needed because isAncestorOf() is false for the widget itself; no focus at all gives
        // "elsewhere".
        QWidget* focused = QApplication::focusWidget();
        const std::pair<QWidget*, const char*> areas[] = {
            { root->sideMenuViewController()->view(), "sidebar" },
            { window->toolbar(), "toolbar" },
            { root->journalContents()->view(), "list" },
            { root->detailController()->view(), "entry" },
        };
        for (const auto& [area, name] : areas) {
            if (focused && (focused == area || area->isAncestorOf(focused)))
                return QString::fromLatin1(name);
        }
        return QStringLiteral("elsewhere");
    }
    // The areas visited by `count` presses of the key, repeated areas (the
    // toolbar's buttons) folded into one.
    QStringList walk(int key, Qt::KeyboardModifiers modifiers, int count)
    {
        // Six presses that land on toolbar, toolbar, list, entry, entry, sidebar give four names.
        // Only neighbours are folded, so an area entered again later shows up twice. The walk ends
        // early when no widget has the focus.
        QStringList areas;
        for (int i = 0; i < count; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (!focused)
                break;
            QTest::keyClick(focused, Qt::Key(key), modifiers);
            settle();
            const QString area = areaOfFocus();
            if (areas.isEmpty() || areas.last() != area)
                areas.append(area);
        }
        return areas;
    }
    void focusSidebar()
    {
        root->sideMenuViewController()->initialFirstResponder()->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_EQ(areaOfFocus(), QStringLiteral("sidebar"));
    }
    // The Tab stops inside an area.
    static int stopsIn(const QWidget* area)
    {
        // Counts visible, enabled descendants that take Tab, not the area widget itself. A widget
        // with a focus proxy hands its focus on, so counting it as well as its proxy would give
        // one stop too many.
        int stops = 0;
        for (QWidget* child : area->findChildren<QWidget*>()) {
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)
                && !child->focusProxy())
                ++stops;
        }
        return stops;
    }
    int toolbarStops() const { return stopsIn(window->toolbar()); }
    int entryStops() const { return stopsIn(root->detailController()->view()); }

    std::unique_ptr<MainWindowController> controller;
    QMXMainWindow* window = nullptr;
    // Hides the base class's owning `root`, which stays empty in these tests. The inherited
    // selection() reads that empty pointer, so the selection is reached through this one instead.
    JournalWindowRootViewController* root = nullptr;
};

TEST_F(KeyboardFocusChainTest, tab_and_shift_tab_walk_the_areas_in_order_and_wrap)
{
    focusSidebar();
    // Into the toolbar, through its other buttons, then list, through the
    // entry's controls and back.
    ASSERT_GT(entryStops(), 1) << "the entry's bars take Tab";
    // One press per toolbar and entry stop, one for the list and one to come back. With 5 toolbar
    // and 3 entry stops that is 10: presses 1 to 5 stay in the toolbar, 6 is the list, 7 to 9 the
    // entry and 10 the sidebar. An eleventh would add a second "toolbar".
    const int presses = toolbarStops() + entryStops() + 2;
    const QStringList forward = walk(Qt::Key_Tab, Qt::NoModifier, presses);
    EXPECT_EQ(forward, (QStringList { "toolbar", "list", "entry", "sidebar" }));
    focusSidebar();
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    const QStringList backward = walk(Qt::Key_Backtab, Qt::ShiftModifier, presses);
    EXPECT_EQ(backward, (QStringList { "entry", "list", "toolbar", "sidebar" }));
}

TEST_F(KeyboardFocusChainTest, f6_goes_area_by_area_both_ways)
{
    focusSidebar();
    // Four presses for four areas end in the sidebar again, which is where the backward walk on
    // the next line starts.
    EXPECT_EQ(walk(Qt::Key_F6, Qt::NoModifier, 4), (QStringList { "toolbar", "list", "entry", "sidebar" }));
    EXPECT_EQ(walk(Qt::Key_F6, Qt::ShiftModifier, 4), (QStringList { "entry", "list", "toolbar", "sidebar" }));
}

TEST_F(KeyboardFocusChainTest, tab_leaves_the_sidebar_without_changing_its_row_and_arrows_move_inside)
{
    focusSidebar();
    auto* table = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    ASSERT_NE(table, nullptr);
    const int row = table->currentIndex().row();
    QTest::keyClick(table, Qt::Key_Down);
    settle();
    EXPECT_EQ(areaOfFocus(), QStringLiteral("sidebar"));
    // Taken after the arrow key, so the last check compares Tab's effect with the moved row and
    // not with the starting one.
    const int moved = table->currentIndex().row();
    EXPECT_NE(moved, row) << "Down moves to another row";
    QTest::keyClick(table, Qt::Key_Tab);
    settle();
    EXPECT_EQ(areaOfFocus(), QStringLiteral("toolbar"));
    EXPECT_EQ(table->currentIndex().row(), moved) << "Tab left the row as it was";
}

} // namespace
