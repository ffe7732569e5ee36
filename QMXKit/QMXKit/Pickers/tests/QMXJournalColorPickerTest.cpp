// The journal colour picker: the grid's swatch rectangles and hit tests,
// the border colour, choosing with a press, a drag and a release (and with
// the keyboard), the window that closes on a choice or a key and only then
// writes the colour, and the button that shows the choice.
#include "QMXKit/Pickers/QMXJournalColorOptionsView.h"
#include "QMXKit/Pickers/QMXJournalColorPickerButton.h"
#include "QMXKit/Pickers/QMXJournalColorPickerWindowController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs main-queue blocks, posted Qt events and the event loop in turn. One round can queue work
// for the next, so it makes four; a longer chain would still be pending on return. The tests call
// it before asking whether a picker is gone.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

TEST(QMXJournalColorOptionsView, swatches_lie_in_rows_of_three_on_a_30_point_pitch)
{
    QMXJournalColorOptionsView grid;
    ASSERT_EQ(grid.colors().size(), 18) << "the journals' palette";
    // Three columns need 5 + 2 * 30 + 28 + 5 = 98 points, and six rows need 5 + 5 * 30 + 28 + 5 =
    // 188.
    EXPECT_EQ(grid.sizeHint(), QSize(98, 188));
    // A swatch's column is index % 3 and its row index / 3, each multiplied by 30 and offset by
    // the margin of 5. Index 17 is column 2, row 5, so it starts at (65, 155). An index outside 0
    // to 17 gives a null rectangle.
    const struct {
        int index;
        QRect frame;
    } cases[] = {
        { 0, QRect(5, 5, 28, 28) },
        { 2, QRect(65, 5, 28, 28) },
        { 4, QRect(35, 35, 28, 28) },
        { 17, QRect(65, 155, 28, 28) },
        { 18, QRect() },
        { -1, QRect() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.frameForColorCellAtIndex(c.index), c.frame) << c.index;
}

TEST(QMXJournalColorOptionsView, hits_only_inside_a_swatch)
{
    QMXJournalColorOptionsView grid;
    // The first swatch covers 5 to 32 on each axis and the next starts at 35. Dividing by the
    // pitch is not enough for a hit: x = 34 gives (34 - 5) / 30 = 0, and x = 2 also truncates to
    // column 0, yet both must miss. At y = 186 the division gives row 6, which would be index 18,
    // one past the palette.
    const struct {
        const char* name;
        QPoint point;
        int index;
    } cases[] = {
        { "first swatch", { 6, 6 }, 0 },
        { "middle of the fifth", { 49, 49 }, 4 },
        { "the gap between two swatches", { 34, 10 }, -1 },
        { "the gap between two rows", { 10, 34 }, -1 },
        { "the top margin", { 10, 2 }, -1 },
        { "the left margin", { 2, 10 }, -1 },
        { "last swatch", { 70, 160 }, 17 },
        { "the strip below the last row", { 10, 186 }, -1 },
        { "below the grid", { 10, 400 }, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.cellIndexForPoint(c.point), c.index) << c.name;
}

TEST(QMXJournalColorOptionsView, the_border_is_the_colour_at_85_percent_brightness)
{
    const QColor white = QMXJournalColorOptionsView::borderColor(Qt::white);
    EXPECT_NEAR(white.redF(), 0.85, 0.005);
    EXPECT_NEAR(white.greenF(), 0.85, 0.005);
    EXPECT_NEAR(white.blueF(), 0.85, 0.005);
    // The input's alpha of 100 must not carry over to the border. The brightness goes from 203 /
    // 255, about 0.796, to about 0.677 while the hue stays the same.
    const QColor blue = QMXJournalColorOptionsView::borderColor(QColor(0x33, 0x9B, 0xCB, 100));
    EXPECT_EQ(blue.alpha(), 255) << "opaque";
    EXPECT_NEAR(blue.hsvHueF(), QColor(0x33, 0x9B, 0xCB).hsvHueF(), 0.005);
    EXPECT_NEAR(blue.valueF(), QColor(0x33, 0x9B, 0xCB).valueF() * 0.85, 0.005);
}

TEST(QMXJournalColorOptionsView, the_release_chooses_the_swatch_under_it_and_a_gap_chooses_nothing)
{
    QMXJournalColorOptionsView grid;
    // At its hinted size the widget is 188 high, so the later click at y = 186 still lands inside
    // it, below the last swatch row that ends at 182.
    grid.resize(grid.sizeHint());
    grid.show();
    QSignalSpy activated(&grid, &QMXJournalColorOptionsView::activated);

    // Pressed on one swatch, dragged to another, released there.
    QTest::mousePress(&grid, Qt::LeftButton, {}, grid.frameForColorCellAtIndex(0).center());
    EXPECT_EQ(grid.highlightedIndex(), 0);
    // A move event names no button as its cause and reports the held one separately, so the event
    // is built by hand to state that the left button is still down.
    QMouseEvent drag(QEvent::MouseMove, QPointF(grid.frameForColorCellAtIndex(4).center()),
        grid.mapToGlobal(QPointF(grid.frameForColorCellAtIndex(4).center())), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&grid, &drag);
    EXPECT_EQ(grid.highlightedIndex(), 4) << "the highlight follows the drag";
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, grid.frameForColorCellAtIndex(4).center());
    EXPECT_EQ(activated.count(), 1);
    ASSERT_TRUE(grid.selectedColor());
    EXPECT_EQ(*grid.selectedColor(), grid.colors().at(4));
    // The highlight lasts only as long as the press; the chosen colour outlives it.
    EXPECT_EQ(grid.highlightedIndex(), -1);

    // Clears the choice from the drag, so that a colour found after the next click could only come
    // from that click.
    grid.setSelectedColor(std::nullopt);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(34, 10));
    EXPECT_EQ(activated.count(), 1) << "a release over a gap sends nothing";
    EXPECT_FALSE(grid.selectedColor());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(10, 186));
    EXPECT_EQ(activated.count(), 1) << "nor one below the last row";
}

TEST(QMXJournalColorOptionsView, arrows_move_and_return_chooses)
{
    QMXJournalColorOptionsView grid;
    grid.show();
    grid.setFocus();
    QSignalSpy activated(&grid, &QMXJournalColorOptionsView::activated);
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.highlightedIndex(), 0) << "the first arrow lands on the first swatch";
    QTest::keyClick(&grid, Qt::Key_Right);
    // Down adds a row of three, from 1 to 4. The first Up returns to 1, and the second would reach
    // -2, so the highlight stays where it is.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.highlightedIndex(), 4);
    QTest::keyClick(&grid, Qt::Key_Up);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.highlightedIndex(), 1) << "the top row stops the highlight";
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(grid.selectedColor(), std::optional<QColor>(grid.colors().at(1)));
}

class QMXJournalColorPickerWindowTest : public ::testing::Test {
protected:
    // The journal starts with palette colour 0 and is saved at once, so the context has no changes
    // when a test begins. The tests that look at hasChanges() depend on that.
    void SetUp() override
    {
        journal = QMJournal::insertInManagedObjectContext(&store.mainContext());
        journal->setName(QStringLiteral("Garden"));
        journal->setColor(QMJournal::colorOptions().at(0));
        QMTestStore::save(store.mainContext());
        parent.resize(300, 300);
        parent.show();
    }
    // A picker over the parent window reporting into `answers`.
    QPointer<QMXJournalColorPickerWindowController> open(QMJournal* of, bool autoSave)
    {
        // The result is handed back as a QPointer, which turns null when the picker is destroyed;
        // that is how the tests see that it has gone.
        auto* picker = new QMXJournalColorPickerWindowController(&parent);
        picker->setJournal(of);
        picker->setAutoSaveContextOnClose(autoSave);
        picker->setPickedColorHandler([this](const std::optional<QColor>& color) { answers.append(color); });
        picker->showColorOptionsAtScreenOrigin(parent.mapToGlobal(QPoint(20, 30)), &parent);
        settle();
        return picker;
    }
    // The click can close and destroy the picker while settle() runs, so the reference must not be
    // used after this returns. Callers check their own QPointer or ask the button again.
    static void choose(QMXJournalColorPickerWindowController& picker, int index)
    {
        QTest::mouseClick(
            picker.optionsView(), Qt::LeftButton, {}, picker.optionsView()->frameForColorCellAtIndex(index).center());
        settle();
    }

    QMTestStore store;
    QMJournal* journal = nullptr;
    QWidget parent;
    // One element for each call of the handler; nullopt stands for a picker closed without a
    // choice.
    QList<std::optional<QColor>> answers;
};

TEST_F(QMXJournalColorPickerWindowTest, opens_with_its_top_left_at_the_point_and_no_choice)
{
    QPointer<QMXJournalColorPickerWindowController> picker = open(journal, true);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->windowVisible());
    EXPECT_EQ(picker->geometry().topLeft(), parent.mapToGlobal(QPoint(20, 30)));
    EXPECT_EQ(picker->parentWindow(), &parent);
    // The journal already has a colour, but the grid does not open with it selected.
    EXPECT_FALSE(picker->optionsView()->selectedColor());
    picker->close();
    settle();
    EXPECT_FALSE(picker) << "a closed picker goes";
}

TEST_F(QMXJournalColorPickerWindowTest, a_chosen_swatch_closes_it_and_writes_the_colour_then_saves_when_asked)
{
    // Both passes share one journal and store. They choose different swatches, 5 and then 7, so
    // the second colour check cannot pass on what the first pass wrote.
    for (const bool autoSave : { false, true }) {
        SCOPED_TRACE(autoSave ? "saving" : "not saving");
        answers.clear();
        const QColor chosen = QMJournal::colorOptions().at(autoSave ? 7 : 5);
        QPointer<QMXJournalColorPickerWindowController> picker = open(journal, autoSave);
        choose(*picker, autoSave ? 7 : 5);
        EXPECT_FALSE(picker) << "the choice closes the picker";
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first(), std::optional<QColor>(chosen));
        EXPECT_EQ(journal->color(), chosen);
        // Without auto-save the new colour stays in the context as an unsaved change; with it the
        // context is already saved.
        EXPECT_EQ(store.mainContext().hasChanges(), !autoSave);
        // Saves what the first pass left behind, so the second starts without pending changes.
        QMTestStore::save(store.mainContext());
    }
}

TEST_F(QMXJournalColorPickerWindowTest, a_key_closes_it_without_a_choice_and_leaves_the_journal)
{
    const QColor before = journal->color();
    QPointer<QMXJournalColorPickerWindowController> picker = open(journal, true);
    QTest::keyClick(picker->optionsView(), Qt::Key_A);
    settle();
    EXPECT_FALSE(picker);
    // Comparing the whole list checks both that the handler ran exactly once and that it got no
    // colour.
    EXPECT_EQ(answers, (QList<std::optional<QColor>> { std::nullopt }));
    // With auto-save on, a context without changes could also mean that a colour was written and
    // saved, so the colour itself is compared too.
    EXPECT_EQ(journal->color(), before);
    EXPECT_FALSE(store.mainContext().hasChanges());

    answers.clear();
    picker = open(journal, true);
    QTest::keyClick(picker->optionsView(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker);
    EXPECT_EQ(answers, (QList<std::optional<QColor>> { std::nullopt }));
}

TEST_F(QMXJournalColorPickerWindowTest, without_a_journal_the_handler_still_gets_the_colour)
{
    QPointer<QMXJournalColorPickerWindowController> picker = open(nullptr, true);
    choose(*picker, 2);
    EXPECT_EQ(answers, (QList<std::optional<QColor>> { QMJournal::colorOptions().at(2) }));
    // The fixture's journal was not given to this picker, so it keeps its starting colour.
    EXPECT_EQ(journal->color(), QMJournal::colorOptions().at(0));
}

TEST_F(QMXJournalColorPickerWindowTest, the_button_shows_the_chosen_colour_and_reports_it_once)
{
    // As a local, the button is destroyed before the fixture's parent window and removes itself
    // from the parent's children, so it is not deleted twice.
    QMXJournalColorPickerButton button(&parent);
    EXPECT_EQ(button.color(), QColor(0x33, 0x9B, 0xCB)) << "the default plate";
    EXPECT_EQ(button.chevronHeight(), 6);
    EXPECT_EQ(button.chevronRightOffset(), 20);
    button.show();
    QSignalSpy picked(&button, &QMXJournalColorPickerButton::colorPicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    settle();
    ASSERT_NE(button.colorPicker(), nullptr) << "a click opens the grid";
    // In the button's own coordinates y = height() is the first line under it, so the grid may
    // touch the button but not cover it.
    EXPECT_GE(button.colorPicker()->geometry().top(), button.mapToGlobal(QPoint(0, button.height())).y())
        << "below the button";
    choose(*button.colorPicker(), 10);
    EXPECT_EQ(button.colorPicker(), nullptr);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.first().first().value<QColor>(), QMJournal::colorOptions().at(10));
    EXPECT_EQ(button.color(), QMJournal::colorOptions().at(10));

    button.showColorOptions();
    settle();
    QTest::keyClick(button.colorPicker()->optionsView(), Qt::Key_Escape);
    settle();
    // The spy still holds the signal from the first choice, so an unchanged count of 1 means
    // Escape added none.
    EXPECT_EQ(picked.count(), 1) << "closing without a choice reports nothing";
    EXPECT_EQ(button.color(), QMJournal::colorOptions().at(10));
}

} // namespace
