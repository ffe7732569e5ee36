// The interaction list and the notifying text field on the offscreen
// platform: Up on the first ordinary row hands the focus back, Return
// reports only a selected row, Home and End pick selectable rows, clicks are
// reported with their row, the top-most selected visible row counts rows
// half in view, and only real focus changes are announced.

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Controls/NotifyingTextField.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Synthetic keys, clicks and focus changes drive the two controls, and the tests compare what
// comes back. RecordingDelegate writes each callback into one list as a word such as "enter 1", so
// a comparison covers the rows, the order and the absence of extra calls. The fixture's show()
// builds the model, attaches the delegate and gives the table the focus; it has to run before
// select(), which takes its index from that model. The text field test needs no fixture and
// listens through the notification centre instead.
class RecordingDelegate : public InteractionTableViewDelegate {
public:
    bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView&, int row) override
    {
        calls << QStringLiteral("enter %1").arg(row);
        return true;
    }
    bool interactionTableViewDidClickRowAtIndex(InteractionTableView&, int row) override
    {
        calls << QStringLiteral("click %1").arg(row);
        return true;
    }
    bool interactionTableViewDidDoubleClickRowAtIndex(InteractionTableView&, int row) override
    {
        calls << QStringLiteral("double %1").arg(row);
        return true;
    }
    bool interactionTableViewWantsMoveUpFromFirstRow(InteractionTableView&) override
    {
        calls << QStringLiteral("up");
        return true;
    }
    QStringList calls;
};

// Rows "g" are group rows, "x" rows that may not be selected, others plain.
std::unique_ptr<QStandardItemModel> rowsOf(const QStringList& kinds)
{
    auto model = std::make_unique<QStandardItemModel>();
    for (const QString& kind : kinds) {
        auto* item = new QStandardItem(kind);
        // The fixed height makes positions predictable: row n spans 40n to 40n + 40. The scrolling
        // and click tests count on it.
        item->setSizeHint(QSize(100, 40));
        if (kind == QLatin1String("g"))
            item->setData(true, InteractionTableView::GroupRowRole);
        // Leaving out ItemIsSelectable is what bars selection; the row stays enabled. Group rows
        // are barred too, and differ from "x" rows by the role set above.
        if (kind == QLatin1String("g") || kind == QLatin1String("x"))
            item->setFlags(Qt::ItemIsEnabled);
        model->appendRow(item);
    }
    return model;
}

class InteractionTableViewTest : public testing::Test {
protected:
    void show(const QStringList& kinds)
    {
        model = rowsOf(kinds);
        table.setModel(model.get());
        table.setInteractionDelegate(&delegate);
        table.resize(200, 200);
        table.show();
        table.setFocus();
    }
    void select(int row)
    {
        // Moves the current row and the selection together, and drops any earlier selection, so
        // exactly this row is selected afterwards.
        table.selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

    // Declared before the table because members are destroyed in reverse order: the view does not
    // own its model, and goes first while the model still exists.
    std::unique_ptr<QStandardItemModel> model;
    InteractionTableView table;
    RecordingDelegate delegate;
};

TEST_F(InteractionTableViewTest, up_on_an_empty_list_hands_the_focus_back)
{
    show({});
    QTest::keyClick(&table, Qt::Key_Up);
    EXPECT_EQ(delegate.calls, QStringList { "up" });
}

TEST_F(InteractionTableViewTest, up_on_the_first_ordinary_row_below_group_rows_hands_the_focus_back)
{
    show({ "g", "g", "a", "b" });
    EXPECT_EQ(table.firstOrdinaryRow(), 2);
    select(2);
    QTest::keyClick(&table, Qt::Key_Up);
    EXPECT_EQ(delegate.calls, QStringList { "up" });
    select(3);
    QTest::keyClick(&table, Qt::Key_Up);
    // The list still holds just the entry from the first press, which shows that Up from row 3
    // made no second callback.
    EXPECT_EQ(delegate.calls, QStringList { "up" }) << "the second ordinary row moves up as usual";
    EXPECT_EQ(table.currentIndex().row(), 2);
}

TEST_F(InteractionTableViewTest, return_reports_only_a_selected_row)
{
    show({ "a", "b" });
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_TRUE(delegate.calls.isEmpty());
    select(1);
    QTest::keyClick(&table, Qt::Key_Return);
    EXPECT_EQ(delegate.calls, QStringList { "enter 1" });
}

// NoUpdate makes row 2 current without selecting it, hence the -1. A Down that started from the
// current row would land on 3; the expected row is 1, the first one after the group row.
TEST_F(InteractionTableViewTest, down_with_nothing_selected_selects_the_first_selectable_row)
{
    show({ "g", "a", "b", "c" });
    // A current row nobody sees (the list's default) must not make Down skip the first.
    table.selectionModel()->setCurrentIndex(model->index(2, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(table.selectedRow(), -1);
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.selectedRow(), 1);
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.selectedRow(), 2) << "from a selected row Down moves on as usual";
}

TEST_F(InteractionTableViewTest, home_and_end_select_the_first_and_last_selectable_rows)
{
    show({ "x", "a", "b", "x" });
    QTest::keyClick(&table, Qt::Key_Home);
    EXPECT_EQ(table.selectedRow(), 1);
    QTest::keyClick(&table, Qt::Key_End);
    EXPECT_EQ(table.selectedRow(), 2);
}

TEST_F(InteractionTableViewTest, clicks_report_their_row_and_nothing_outside_the_rows)
{
    show({ "a", "b" });
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model->index(1, 0)).center());
    // Two rows of 40 end at 80, so a click at 190 hits the viewport below them, where there is no
    // row to report.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(50, 190));
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model->index(0, 0)).center());
    // The list is not compared whole, because a double click also sends ordinary presses and
    // releases that may add entries of their own.
    EXPECT_EQ(delegate.calls.first(), QStringLiteral("click 1"));
    EXPECT_TRUE(delegate.calls.contains("double 0"));
    EXPECT_FALSE(delegate.calls.contains("click -1"));
}

TEST_F(InteractionTableViewTest, a_row_half_in_view_is_the_top_most_selected_visible_row)
{
    QStringList kinds;
    for (int i = 0; i < 20; ++i)
        kinds << QStringLiteral("r");
    show(kinds);
    // Select adds to the selection without clearing it, so rows 3 and 5 are both selected, which
    // select() above could not do.
    table.selectionModel()->select(model->index(3, 0), QItemSelectionModel::Select);
    table.selectionModel()->select(model->index(5, 0), QItemSelectionModel::Select);
    // From 0 the view reaches about 200, so row 5, which starts there, is not yet in view.
    EXPECT_EQ(table.topMostSelectedVisibleRow(), 3);
    // Row 3 spans 120..160: at 130 three quarters show, at 150 a quarter.
    table.scrollToClipviewOriginY(130);
    EXPECT_EQ(table.topMostSelectedVisibleRow(), 3);
    table.scrollToClipviewOriginY(150);
    // Only 10 of row 3's 40 are left, less than half, so the answer passes to row 5 at 200..240,
    // which is now fully in view.
    EXPECT_EQ(table.topMostSelectedVisibleRow(), 5);
    table.clearSelection();
    EXPECT_EQ(table.topMostSelectedVisibleRow(), -1);
}

TEST_F(InteractionTableViewTest, animated_scrolling_ends_where_plain_scrolling_jumps)
{
    QStringList kinds;
    for (int i = 0; i < 20; ++i)
        kinds << QStringLiteral("r");
    show(kinds);
    // Twenty rows make 800 of content in a view of about 200, so both 200 and 40 lie within the
    // scroll range and neither is clamped.
    table.scrollToClipviewOriginY(200);
    EXPECT_EQ(table.verticalScrollBar()->value(), 200);
    table.setAnimateScrolling(true);
    table.scrollToClipviewOriginY(40);
    // The destination is checked rather than the scroll bar, which may still be on its way while
    // the animation runs.
    EXPECT_EQ(table.scrollDestination(), 40);
}

TEST(NotifyingTextField, announces_focus_it_takes_and_gives_up_and_nothing_when_refused)
{
    QWidget window;
    auto* field = new NotifyingTextField(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    QStringList heard;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto become = center.addObserver(
        NotifyingTextFieldWillBecomeActive, field, {}, [&](const platform::Notification&) { heard << "become"; });
    auto resign = center.addObserver(
        NotifyingTextFieldWillResignActive, field, {}, [&](const platform::Notification&) { heard << "resign"; });
    window.show();
    // Qt sends focus events only within the active window; without this, setFocus() would merely
    // be remembered and nothing would be announced.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    other->setFocus();
    // No event loop runs between the setFocus() calls and this check, so both announcements must
    // be delivered synchronously.
    EXPECT_EQ(heard, (QStringList { "become", "resign" }));
    field->setFocusPolicy(Qt::NoFocus);
    // The other field holds the focus by now. Emptying the list means that anything heard after
    // this comes from the click.
    heard.clear();
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(heard.isEmpty()) << "a field that refuses the focus says nothing";
}

} // namespace
