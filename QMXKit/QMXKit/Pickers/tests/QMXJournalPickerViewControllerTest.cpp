// The journal picker on the offscreen platform: "All Entries" against the
// journals, selection reports, closing on clicks and keys, the size asked
// for, pop-out buttons and the cells' colours and counts.

#include "QMXKit/Pickers/QMXJournalPickerCellView.h"
#include "QMXKit/Pickers/QMXJournalPickerListModel.h"
#include "QMXKit/Pickers/QMXJournalPickerPopover.h"
#include "QMXKit/Pickers/QMXJournalPickerViewController.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace journal_picker_view_test {

// Drives the journal picker with real clicks and keys and checks what it selects, reports and
// draws. The options are made by hand without a store, and the fixture opens a popover over a
// small anchor widget whose delegate writes each reported selection into a list. Other tests use a
// bare controller, cell or row view with no popover. The controller works on copies of the
// options, so results are read through its view model and not from the fixture's own list. Bare
// controllers have view() called before their rows or buttons are used.
QMXJournalPickerOptionPtr makeOption(const QString& name, bool journal, QColor color = QColor(Qt::darkCyan))
{
    auto option = QMXJournalPickerOption::create();
    option->setName(name);
    option->setColor(color);
    option->setShowCount(journal);
    // The cell tests rely on 12 as the starting count of a journal. The 30 of the other kind must
    // not appear on screen, since its showCount is false.
    option->setCount(journal ? 12 : 30);
    option->setChecked(journal);
    // Only a row's having a journal matters here; the pointer is never read.
    if (journal)
        option->setRepresentedObject(reinterpret_cast<QMJournal*>(quintptr(0x10 + name.size())));
    return option;
}

// The fixture keeps the options, the anchor and the log of reports together, so the delegate can
// write to the log through the captured fixture pointer for as long as the popover lives.
class QMXJournalPickerViewControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Tests address rows by these positions: 0 is "All Entries", 1 Work, 2 Travel and 3
        // Family. Adding or moving an option shifts the row numbers and the expected heights.
        options = { makeOption(QStringLiteral("All Entries"), false), makeOption(QStringLiteral("Work"), true),
            makeOption(QStringLiteral("Travel"), true), makeOption(QStringLiteral("Family"), true) };
        anchor.resize(300, 40);
        anchor.show();
    }

    // The popover is already shown when it is returned. With reportSelection false the delegate's
    // selection callback stays empty, a case the picker treats differently from one that is set.
    QMXJournalPickerPopover* showPicker(
        const QList<QMXJournalPickerOptionPtr>& selected, bool multiple, bool reportSelection = true)
    {
        QMXJournalPickerViewControllerDelegate delegate;
        if (reportSelection) {
            delegate.didChangeSelectedOptions
                = [this](QMXJournalPickerViewController&, const QList<QMXJournalPickerOptionPtr>& chosen) {
                      QStringList names;
                      for (const QMXJournalPickerOptionPtr& option : chosen)
                          names.append(option->name());
                      // One string is logged per report, so the length of the log counts the
                      // reports and a two-row selection reads "Travel+Family".
                      reports.append(names.join(QLatin1Char('+')));
                  };
        }
        auto* popover = QMXJournalPickerPopover::popoverWithViewModel(
            QMXJournalPickerViewModel::viewModelWithOptions(options, selected), std::move(delegate), &anchor);
        // Set before showing, so the table already has the right selection mode when the first
        // click arrives.
        popover->pickerController()->setAllowsMultipleSelection(multiple);
        popover->show(QRect(), &anchor, platform::Popover::Edge::Bottom);
        return popover;
    }
    static void clickRow(QMXJournalPickerViewController* picker, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QMXJournalPickerRowView* rowView = picker->rowViewForRow(row);
        // A failed ASSERT here leaves this helper only; the calling test goes on, and its next
        // expectations fail too.
        ASSERT_NE(rowView, nullptr);
        // The point is a third of the way across and halfway down, so a row 300 wide and 40 high
        // is clicked at (100, 20). It moves with the row's size and stays inside it.
        QTest::mouseClick(rowView, Qt::LeftButton, modifiers, QPoint(rowView->width() / 3, rowView->height() / 2));
    }
    // Reads the controller's view model and not the highlighted rows, because the two can differ:
    // a selection change the model does not take over is seen in the table alone.
    static QStringList selectedNames(const QMXJournalPickerViewController* picker)
    {
        QStringList names;
        for (const QMXJournalPickerOptionPtr& option : picker->viewModel().selectedOptions())
            names.append(option->name());
        return names;
    }

    QList<QMXJournalPickerOptionPtr> options;
    QWidget anchor;
    QStringList reports;
};

} // namespace journal_picker_view_test

using namespace journal_picker_view_test;

TEST_F(QMXJournalPickerViewControllerTest, all_entries_and_journals_exclude_each_other)
{
    QMXJournalPickerPopover* popover = showPicker({ options.at(0) }, true);
    QMXJournalPickerViewController* picker = popover->pickerController();
    ASSERT_TRUE(picker->rowViewForRow(0)->isSelected());

    // A plain table would now hold rows 0 and 2. The picker takes row 0 out again and still sends
    // a single report, so the log holds "Travel" and no step in between.
    clickRow(picker, 2, Qt::ControlModifier);
    ASSERT_EQ(reports, QStringList({ "Travel" })) << "adding a journal drops All Entries";
    clickRow(picker, 3, Qt::ControlModifier);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), QStringLiteral("Travel+Family"));
    EXPECT_TRUE(popover->isShown()) << "Ctrl-clicks keep a multiple-choice picker open";
    clickRow(picker, 0, Qt::ControlModifier);
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last(), QStringLiteral("All Entries")) << "adding All Entries drops every journal";
    EXPECT_EQ(selectedNames(picker), QStringList({ "All Entries" }));
    EXPECT_TRUE(picker->rowViewForRow(0)->isSelected());
    // The rows have to be redrawn to match the model, so a journal that was dropped also loses its
    // selected look.
    EXPECT_FALSE(picker->rowViewForRow(2)->isSelected());

    // Emptying the selection reports nothing; the last report stands.
    const qsizetype before = reports.size();
    // Row 0 is the one selected row, so this Ctrl-click takes it out and leaves the table with
    // nothing. The model then keeps "All Entries" and the log does not grow.
    clickRow(picker, 0, Qt::ControlModifier);
    EXPECT_EQ(reports.size(), before);
    EXPECT_EQ(selectedNames(picker), QStringList({ "All Entries" }));
}

TEST_F(QMXJournalPickerViewControllerTest, a_plain_click_chooses_and_closes)
{
    QMXJournalPickerPopover* popover = showPicker({ options.at(1) }, false);
    // Without a modifier the click replaces Work by Family, sends the report and closes the
    // popover, so the report has to go out although the picker is about to disappear.
    clickRow(popover->pickerController(), 3);
    EXPECT_EQ(reports, QStringList({ "Family" }));
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(options.at(1)->name(), QStringLiteral("Work")) << "the caller's options are not touched";
}

TEST_F(QMXJournalPickerViewControllerTest, return_and_escape_close_the_picker)
{
    // Each key gets its own popover, since the first one is closed by the time the second key is
    // tried.
    for (int key : { int(Qt::Key_Return), int(Qt::Key_Escape) }) {
        QMXJournalPickerPopover* popover = showPicker({ options.at(1) }, false);
        InteractionTableView* table = popover->pickerController()->tableView();
        // The keys are handled by the table, so it takes the focus before they are sent.
        table->setFocus();
        QTest::keyClick(table, Qt::Key(key));
        EXPECT_FALSE(popover->isShown()) << key;
    }
}

TEST_F(QMXJournalPickerViewControllerTest, without_a_selection_callback_the_model_keeps_its_selection)
{
    QMXJournalPickerPopover* popover = showPicker({ options.at(1) }, true, false);
    QMXJournalPickerViewController* picker = popover->pickerController();
    clickRow(picker, 2, Qt::ControlModifier);
    // The view model changes its selection as part of reporting it. With no callback to report to,
    // the click on Travel leaves Work chosen.
    EXPECT_EQ(selectedNames(picker), QStringList({ "Work" }));
}

TEST_F(QMXJournalPickerViewControllerTest, the_size_asked_for_is_the_rows_and_the_bar)
{
    QMXJournalPickerPopover* popover = showPicker({}, false);
    QMXJournalPickerViewController* picker = popover->pickerController();
    // Four rows of 40 make 160. The bar with the gear and plus buttons adds 45, which gives 205.
    EXPECT_EQ(picker->preferredContentSize().height(), 4 * 40);
    picker->setShowGearAndPlusButtons(true);
    EXPECT_EQ(picker->preferredContentSize().height(), 4 * 40 + 45);
    // Asks whether the bar would show if the picker's view did, so the result does not depend on
    // the window's own state.
    EXPECT_TRUE(picker->bottomView()->isVisibleTo(picker->view()));
    // With no options the rows take 0, and the 45 left are the bar's alone.
    picker->setViewModel(QMXJournalPickerViewModel());
    EXPECT_EQ(picker->preferredContentSize().height(), 45);
}

TEST_F(QMXJournalPickerViewControllerTest, pop_out_buttons_only_for_a_delegate_that_takes_them)
{
    QMXJournalPickerViewController picker;
    // The wish for pop-out buttons is stored apart from whether they can be shown. It reads as
    // false while the delegate has no pop-out operation and takes effect once one is set, without
    // being asked for again.
    picker.setShowPopoutButton(true);
    picker.setViewModel(QMXJournalPickerViewModel::viewModelWithOptions(options, {}));
    picker.setDelegate({});
    EXPECT_FALSE(picker.showPopoutButton());
    picker.view();
    EXPECT_FALSE(picker.rowViewForRow(1)->cellView()->showPopoutButton());

    QStringList popped;
    QMXJournalPickerViewControllerDelegate delegate;
    delegate.didSelectPopoutForOption
        = [&popped](QMXJournalPickerViewController&, QMXJournalPickerOption& option) { popped.append(option.name()); };
    picker.setDelegate(delegate);
    // Fetched after the delegate was set, because the earlier cell may not be the one now in the
    // row. Row 2 is Travel, which is the name the callback must receive.
    QMXJournalPickerCellView* cell = picker.rowViewForRow(2)->cellView();
    ASSERT_TRUE(cell->showPopoutButton());
    cell->popoutButton()->click();
    EXPECT_EQ(popped, QStringList({ "Travel" }));
}

TEST_F(QMXJournalPickerViewControllerTest, a_rows_context_menu_comes_from_the_delegate_for_its_option)
{
    QMXJournalPickerViewController picker;
    picker.setViewModel(QMXJournalPickerViewModel::viewModelWithOptions(options, {}));
    picker.view();
    QMXJournalPickerCellView* cell = picker.rowViewForRow(3)->cellView();
    // The provider is installed whether or not the delegate offers a menu. Code that uses it must
    // therefore accept a null menu, not just test that the provider is there.
    ASSERT_TRUE(cell->contextMenuProvider);
    EXPECT_EQ(cell->contextMenuProvider(*cell), nullptr) << "no menu without the delegate's operation";

    QMenu menu;
    QStringList askedFor;
    QMXJournalPickerViewControllerDelegate delegate;
    // Captures the menu and the list by reference. The menu lives on the stack and stays the
    // test's own, so whoever receives the pointer must not delete it.
    delegate.contextMenuForOption = [&](QMXJournalPickerViewController&, QMXJournalPickerOption& option) {
        askedFor.append(option.name());
        return &menu;
    };
    picker.setDelegate(delegate);
    cell = picker.rowViewForRow(3)->cellView();
    EXPECT_EQ(cell->contextMenuProvider(*cell), &menu);
    EXPECT_EQ(askedFor, QStringList({ "Family" }));
    ASSERT_NE(picker.optionForCellView(cell), nullptr);
    EXPECT_EQ(picker.optionForCellView(cell)->name(), QStringLiteral("Family"));
    // The name matches but the object does not. Changing the fixture's option afterwards would not
    // reach the cell.
    EXPECT_NE(picker.optionForCellView(cell), options.at(3).get()) << "the controller works on its own copy";
}

TEST_F(QMXJournalPickerViewControllerTest, gear_and_plus_go_to_the_delegate)
{
    QStringList pressed;
    QMXJournalPickerViewControllerDelegate delegate;
    delegate.didSelectGearButton = [&pressed](QMXJournalPickerViewController&, QObject*) { pressed.append("gear"); };
    delegate.didSelectPlusButton = [&pressed](QMXJournalPickerViewController&, QObject*) { pressed.append("plus"); };
    QMXJournalPickerViewController picker;
    picker.setDelegate(delegate);
    picker.setShowGearAndPlusButtons(true);
    picker.view();
    // Plus is clicked before gear, so the expected order also shows that neither button is wired
    // to the other's operation.
    picker.plusButton()->click();
    picker.gearButton()->click();
    EXPECT_EQ(pressed, QStringList({ "plus", "gear" }));
}

TEST(QMXJournalPickerCellView, colours_counts_and_flags_of_a_cell)
{
    QMXJournalPickerCellView cell;
    // A default-constructed QColor is invalid, which is how a journal without a colour is given to
    // the cell.
    const QMXJournalPickerOptionPtr plain = makeOption(QStringLiteral("Plain"), true, QColor());
    plain->setEncrypted(true);
    plain->setCount(1234);
    cell.setOption(*plain);
    EXPECT_EQ(cell.textColor(), QApplication::palette().color(QPalette::WindowText))
        << "a journal without a colour uses the label colour";
    EXPECT_EQ(cell.journalNameTextField()->palette().color(QPalette::WindowText), cell.textColor());
    // The visible count follows the locale, so it may read "1,234", while the accessible name
    // keeps the plain digits "1234 entries".
    EXPECT_EQ(cell.countTextField()->text(), QLocale().toString(1234));
    EXPECT_FALSE(cell.countTextField()->isHidden());
    EXPECT_EQ(cell.countTextField()->accessibleName(), QStringLiteral("1234 entries"));
    EXPECT_FALSE(cell.encryptedIcon()->isHidden());
    EXPECT_TRUE(cell.journalChecked());
    EXPECT_EQ(cell.countTextField()->palette().color(QPalette::WindowText), QMXJournalPickerCellView::countColor());

    // Emphasis overrides both colours: the name no longer uses the journal's or the label's
    // colour, and the count no longer uses countColor(). White keeps both readable on a filled
    // row.
    cell.setEmphasized(true);
    EXPECT_EQ(cell.journalNameTextField()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(cell.countTextField()->palette().color(QPalette::WindowText), QColor(Qt::white));

    QMXJournalPickerCellView allCell;
    allCell.setOption(*makeOption(QStringLiteral("All Entries"), false));
    // The option's count is 30, but its showCount is false, so the text, the label and the
    // accessible name all stay empty. A screen reader hears no number that is not drawn.
    EXPECT_TRUE(allCell.countTextField()->text().isEmpty());
    EXPECT_TRUE(allCell.countTextField()->isHidden());
    EXPECT_TRUE(allCell.countTextField()->accessibleName().isEmpty());
    EXPECT_TRUE(allCell.encryptedIcon()->isHidden());
}

TEST(QMXJournalPickerCellView, the_cell_follows_its_own_copys_count)
{
    QMXJournalPickerCellView cell;
    // The option passed in is a temporary that is gone after this line, so the cell must keep a
    // copy of its own.
    cell.setOption(*makeOption(QStringLiteral("Work"), true));
    // Changes the cell's copy. The label still reads 12 until the event loop runs, because the
    // count block is scheduled and not called in the setter.
    cell.option()->setCount(77);
    EXPECT_EQ(cell.countTextField()->text(), QStringLiteral("12")) << "redrawn later, on the main queue";
    QCoreApplication::processEvents();
    EXPECT_EQ(cell.countTextField()->text(), QStringLiteral("77"));
}

TEST(QMXJournalPickerRowView, hover_and_selection_emphasise_the_cell)
{
    QMXJournalPickerRowView row;
    row.applyOption(*makeOption(QStringLiteral("Work"), true, QColor(Qt::red)));
    EXPECT_EQ(row.selectionAndHighlightColor(), QColor(Qt::red));
    EXPECT_FALSE(row.cellView()->isEmphasized());
    // Either hover or selection is enough for emphasis. The pointer leaves again before the row is
    // selected, so each cause is tested alone.
    row.setMouseInside(true);
    EXPECT_TRUE(row.cellView()->isEmphasized());
    row.setMouseInside(false);
    row.setSelected(true);
    EXPECT_TRUE(row.cellView()->isEmphasized());
    // The row is still selected here; what changes is that selection no longer counts towards
    // emphasis.
    row.setHighlightsSelection(false);
    EXPECT_FALSE(row.cellView()->isEmphasized()) << "a list without highlight shows no selection fill";
}
