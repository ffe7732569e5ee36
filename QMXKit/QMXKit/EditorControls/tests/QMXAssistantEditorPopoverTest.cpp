// The format popover: its delayed show, the keyboard staying with the
// editor, what each button does to the range, and when the editor view
// shows and closes it.

#include "QMXKit/EditorControls/QMXAssistantEditorController.h"
#include "QMXKit/EditorControls/QMXAssistantEditorPopover.h"
#include "QMXKit/EditorView/tests/EditorViewTestSupport.h"

#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"

#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/FakeUiClock.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

using editortest::EditorWindow;

namespace {

using namespace std::chrono_literals;

// A bare window with a text field that holds the focus and a plain widget to anchor to, so the
// popover can be driven without an editor. The window owns both children through Qt's parent link.
// Members are destroyed in reverse order, so the popover goes before the clock it was given.
struct PopoverHost {
    PopoverHost()
    {
        window.resize(400, 300);
        field = new QLineEdit(&window);
        anchor = new QWidget(&window);
        anchor->setGeometry(20, 60, 300, 100);
        window.show();
        // The window has to be up and active before a child can really hold the keyboard, hence
        // this order. EXPECT is used because gtest's fatal assertions can't stand in a
        // constructor; a failure is recorded and setup goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        QApplication::processEvents();
        // From here the show delay runs on the fake clock, so a test decides with advance() when a
        // request falls due and no real waiting is involved.
        popover.setClock(&clock);
    }
    QWidget window;
    QLineEdit* field;
    QWidget* anchor;
    platform::uitest::FakeUiClock clock;
    QMXAssistantEditorPopover popover;
};

// A mutator that records what it was asked to do.
class RecordingMutator : public QMEditorRichContentMutator {
public:
    using QMEditorRichContentMutator::QMEditorRichContentMutator;
    // The overrides write down a word and the range's location and don't call the base class, so
    // the text storage stays as it was. A range of (3, 4) is recorded as "bold 3"; the length is
    // not part of the record.
    void toggleBold(Range range) override { calls << QStringLiteral("bold %1").arg(range.location); }
    void toggleItalic(Range range) override { calls << QStringLiteral("italic %1").arg(range.location); }
    void setHeaderLevel(qint64 level, Range range) override
    {
        // Chained arg() calls fill the lowest numbered marker first, so level 3 at location 3
        // turns "header%1 %2" into "header3 3".
        calls << QStringLiteral("header%1 %2").arg(level).arg(range.location);
    }
    int toggleQuotes(Range range) override
    {
        calls << QStringLiteral("quote %1").arg(range.location);
        return 0;
    }
    int applyList(Range range) override
    {
        calls << QStringLiteral("list %1").arg(range.location);
        return 0;
    }
    int applyTask(Range range) override
    {
        calls << QStringLiteral("task %1").arg(range.location);
        return 0;
    }
    void removeAllStyling(Range range) override { calls << QStringLiteral("plain %1").arg(range.location); }
    // Grows with each call in the order made; a test that checks one click has to clear it first.
    QStringList calls;
};

} // namespace

TEST(QMXAssistantEditorPopover, a_second_request_within_the_delay_replaces_the_first)
{
    PopoverHost host;
    // This request would fall due at 100 ms. The second comes at 60 ms and falls due at 160 ms, so
    // the check at 120 ms lies between the two: a surviving first request would already have shown
    // the popover.
    host.popover.delayShow(100ms, QRect(0, 0, 40, 10), host.anchor, platform::Popover::Edge::Top);
    host.clock.advance(60ms);
    host.popover.delayShow(100ms, QRect(200, 50, 40, 10), host.anchor, platform::Popover::Edge::Top);
    host.clock.advance(60ms);
    EXPECT_FALSE(host.popover.isShown()) << "the first request was dropped";
    int shown = 0;
    // Connected while the second request is still pending, so the count covers what happens at 180
    // ms. A count of 2 would mean that both requests had fired.
    QObject::connect(&host.popover, &platform::Popover::didShow, [&] { ++shown; });
    host.clock.advance(60ms);
    QApplication::processEvents();
    ASSERT_TRUE(host.popover.isShown());
    EXPECT_EQ(shown, 1);
    QWidget* floating = host.popover.popoverWindow();
    ASSERT_NE(floating, nullptr);
    const QPoint anchorAt = host.anchor->mapToGlobal(QPoint(200, 50));
    // The rect is 40 wide, so its centre lies 20 to the right of its left edge, at 220 in the
    // anchor. The first rect's centre is at 20, which is 200 pixels off and far outside the
    // tolerance of 40, so the two can't be confused.
    EXPECT_NEAR(floating->geometry().center().x(), anchorAt.x() + 20, 40) << "at the second request's rect";
    // A request counts as pending until it has been carried out or cancelled; once shown, nothing
    // may be left to fire a second time.
    EXPECT_FALSE(host.popover.hasPendingShow());
}

TEST(QMXAssistantEditorPopover, no_show_for_a_view_that_left_its_window_or_after_close)
{
    {
        PopoverHost host;
        host.popover.delayShow(100ms, QRect(), host.anchor, platform::Popover::Edge::Top);
        // Taking the anchor out of its window while the request is pending leaves the popover with
        // no window to attach to when the delay runs out. The request then has to lapse quietly.
        host.anchor->setParent(nullptr);
        host.clock.advance(200ms);
        EXPECT_FALSE(host.popover.isShown());
        // The window no longer owns the anchor after setParent(nullptr), so the test has to delete
        // it.
        delete host.anchor;
    }
    {
        PopoverHost host;
        host.popover.delayShow(100ms, QRect(), host.anchor, platform::Popover::Edge::Top);
        // close() is called on a popover that was not shown yet, so here it has to cancel the
        // waiting request. That is checked before the clock moves, and again 100 ms after the
        // request would have fallen due.
        host.popover.close();
        EXPECT_FALSE(host.popover.hasPendingShow());
        host.clock.advance(200ms);
        EXPECT_FALSE(host.popover.isShown());
    }
}

TEST(QMXAssistantEditorPopover, the_keyboard_stays_where_it_was_once_shown)
{
    PopoverHost host;
    host.popover.delayShow(100ms, QRect(0, 0, 40, 10), host.anchor, platform::Popover::Edge::Top);
    host.clock.advance(150ms);
    QApplication::processEvents();
    ASSERT_TRUE(host.popover.isShown());
    EXPECT_FALSE(host.popover.acceptsFirstResponder());
    // This is the check that tells where the keyboard is: QTest::keyClicks delivers its keys to
    // the widget it is given. The typing after it shows that the field still takes text with the
    // popover open.
    EXPECT_TRUE(host.field->hasFocus());
    QTest::keyClicks(host.field, QStringLiteral("abc"));
    EXPECT_EQ(host.field->text(), QStringLiteral("abc"));
}

TEST(QMXAssistantEditorPopover, each_button_formats_the_stored_range_and_all_but_plain_tell_the_editor_first)
{
    EditorWindow w;
    // The mutator is shared between the test, which reads its record, and the popover made from
    // it. The editor window is declared first, so the storage handed over here outlives both.
    auto mutator = std::make_shared<RecordingMutator>(w.editor->textStorage(), nullptr);
    std::unique_ptr<QMXAssistantEditorPopover> popover = QMXAssistantEditorPopover::popoverWithMutator(mutator);
    QMXAssistantEditorController* controller = popover->controller();
    ASSERT_NE(controller, nullptr);
    // Controller and popover refer to each other: the popover hands out the controller, and the
    // controller leads back to the same popover object.
    EXPECT_EQ(controller->popover(), popover.get());
    // The view is asked for before any button is read, since the table below fetches the button
    // pointers as it is built. The test with a controller of its own keeps the same order.
    controller->view();
    // Set once and kept for all the clicks, so every expected call ends in 3: the buttons work on
    // this stored range and not on the editor's live selection.
    controller->setTextRange(platform::TextRange(3, 4));
    QStringList order;
    // The callback writes to a list of its own, so each row can tell whether the click announced a
    // style change. Removing all styling is the one row that expects no announcement.
    controller->setApplyingStyleChange([&](QMXAssistantEditorController&) { order << QStringLiteral("told"); });
    const struct {
        QToolButton* button;
        QString call;
        bool tells;
    } cases[] = {
        { controller->boldButton(), QStringLiteral("bold 3"), true },
        { controller->italicButton(), QStringLiteral("italic 3"), true },
        { controller->headerButton(1), QStringLiteral("header1 3"), true },
        { controller->headerButton(3), QStringLiteral("header3 3"), true },
        { controller->quoteButton(), QStringLiteral("quote 3"), true },
        { controller->bulletedListButton(), QStringLiteral("list 3"), true },
        { controller->checkButton(), QStringLiteral("task 3"), true },
        { controller->plainButton(), QStringLiteral("plain 3"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.toStdString());
        ASSERT_NE(c.button, nullptr);
        // A button that took the focus on a click would pull the keyboard out of the text.
        EXPECT_EQ(c.button->focusPolicy(), Qt::NoFocus);
        // Both records are emptied for each row. The comparison below is against a whole list, so
        // a click that called the mutator twice, or called a second method as well, fails its row.
        mutator->calls.clear();
        order.clear();
        c.button->click();
        EXPECT_EQ(mutator->calls, QStringList { c.call });
        EXPECT_EQ(order, c.tells ? QStringList { QStringLiteral("told") } : QStringList());
    }
    // A level without a button gives a null pointer, so callers have to check the result before
    // they use it.
    EXPECT_EQ(controller->headerButton(4), nullptr);
}

TEST(QMXAssistantEditorPopover, the_editor_shows_it_over_a_selection_and_closes_it_when_the_selection_collapses)
{
    EditorWindow w;
    platform::uitest::FakeUiClock clock;
    // The clock has to be in place before the first selection, because the selection starts the
    // delay.
    w.editor->setClock(&clock);
    w.editor->setString(QStringLiteral("Walked along the river"));
    EditorWindow::settle();
    // The preference object is shared by the whole process, not held by this editor, so each test
    // here that relies on the popover sets it first.
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);

    w.editor->setSelectedRange(platform::TextRange(7, 5));
    // The popover object exists as soon as there is a selection, though it is not on screen yet.
    // Having a popover and showing one are therefore checked separately.
    ASSERT_NE(w.editor->currentAssistantPopover(), nullptr);
    EXPECT_FALSE(w.editor->currentAssistantPopover()->isShown()) << "not before the delay";
    clock.advance(std::chrono::milliseconds(150));
    QApplication::processEvents();
    QMXAssistantEditorPopover* popover = w.editor->currentAssistantPopover();
    ASSERT_TRUE(popover->isShown());
    // Characters 7 to 11 are "along". The controller has to carry the editor's selection, since
    // that range is what its buttons format.
    EXPECT_EQ(popover->controller()->textRange(), platform::TextRange(7, 5));
    EXPECT_TRUE(w.textView().hasFocus()) << "typing goes on in the editor";

    w.editor->setSelectedRange(platform::TextRange(3, 0));
    // The clock is not advanced before this check: showing is delayed, but closing on an empty
    // selection takes effect at once.
    EXPECT_FALSE(popover->isShown());

    // A popover the user made stay outlives a collapsed selection.
    w.editor->setSelectedRange(platform::TextRange(0, 6));
    clock.advance(std::chrono::milliseconds(150));
    // The pointer from the first selection is used again, so a later selection has to bring back
    // the same popover object and not a new one.
    ASSERT_TRUE(popover->isShown());
    // Transient is how the test stands in for the user making the popover stay. The behavior is
    // read when the selection collapses, so it can be changed while the popover is open.
    popover->setBehavior(platform::Popover::Behavior::Transient);
    w.editor->setSelectedRange(platform::TextRange(2, 0));
    EXPECT_TRUE(popover->isShown());
    // Closed by hand, because the collapsed selection above left it open.
    popover->close();

    // Turning the preference off drops it, once the change has reached the
    // editor on the main queue.
    QMXPrefs::sharedPrefs().setShowTextToolbar(false);
    // The wait runs the event loop, which delivers the preference change. The popover pointer is
    // not read again after this, as the editor has let go of the object.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.editor->currentAssistantPopover() == nullptr; }))
        << "the popover outlived the preference";
    w.editor->setSelectedRange(platform::TextRange(7, 5));
    clock.advance(std::chrono::milliseconds(150));
    // With the preference off a selection doesn't even make a popover object, unlike the state
    // before the delay, where one exists unshown.
    EXPECT_EQ(w.editor->currentAssistantPopover(), nullptr);
    // Put back because the shared preference outlives this test and would otherwise carry over
    // into the next one.
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);
}

TEST(QMXAssistantEditorPopover, read_only_text_and_open_menus_get_no_popover)
{
    EditorWindow w;
    platform::uitest::FakeUiClock clock;
    w.editor->setClock(&clock);
    w.editor->setString(QStringLiteral("Walked along the river"));
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);
    w.editor->setReadOnly(true);
    w.editor->setSelectedRange(platform::TextRange(7, 5));
    clock.advance(std::chrono::milliseconds(150));
    // Either outcome will do for read-only text: no popover object at all, or one that stays
    // hidden.
    EXPECT_TRUE(!w.editor->currentAssistantPopover() || !w.editor->currentAssistantPopover()->isShown());

    // The same editor is made writable again and does show the popover, which proves that the
    // read-only state held it back and not some gap in the setup.
    w.editor->setReadOnly(false);
    w.editor->setSelectedRange(platform::TextRange(0, 6));
    clock.advance(std::chrono::milliseconds(150));
    ASSERT_NE(w.editor->currentAssistantPopover(), nullptr);
    ASSERT_TRUE(w.editor->currentAssistantPopover()->isShown());
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    // Processing events gives the editor the chance to notice it.
    menu.popup(w.window.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    EXPECT_TRUE(w.editor->aMenuIsOpen());
    EXPECT_FALSE(w.editor->currentAssistantPopover()->isShown()) << "opening a menu closes it";
    // A new selection made under the open menu would normally start a show. The clock runs past
    // the delay to prove that none comes.
    w.editor->setSelectedRange(platform::TextRange(7, 5));
    clock.advance(std::chrono::milliseconds(150));
    EXPECT_FALSE(w.editor->currentAssistantPopover()->isShown());
    menu.close();
    QApplication::processEvents();
    // The flag follows the menu and has to drop again when it closes, or the popover would stay
    // blocked.
    EXPECT_FALSE(w.editor->aMenuIsOpen());
}

// A popover shown over one entry's selection closes when the editor turns
// read-only or shows another entry: left open, its buttons formatted the
// characters at its old range in whatever text the editor then showed, a
// read-only one too.
TEST(QMXAssistantEditorPopover, a_shown_popover_closes_when_the_editor_turns_read_only_or_shows_another_entry)
{
    // The last two cases do the same two steps in opposite orders: an entry loaded and then
    // locked, and an entry loaded into an editor that is already locked.
    enum class Then { readOnly, another, anotherReadOnly, readOnlyThenAnother };
    const struct {
        const char* name;
        Then then;
        bool madeToStay; // the user made the popover stay
    } cases[] = {
        { "turned read-only", Then::readOnly, false },
        { "turned read-only with a popover made to stay", Then::readOnly, true },
        { "another entry", Then::another, false },
        { "another entry with a popover made to stay", Then::another, true },
        { "another entry shown read-only", Then::anotherReadOnly, false },
        { "read-only, then another entry", Then::readOnlyThenAnother, true },
    };
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store, entries and editor, so a popover made to stay in one case
        // can't affect the next. The store is declared before the window and so outlives the
        // editor showing its entries.
        QMTestStore store;
        QMEntry* first = editortest::makeEntry(store, QStringLiteral("Title\nWalked along the river"));
        QMEntry* second = editortest::makeEntry(store, QStringLiteral("Other\nA list of many small things"));
        EditorWindow w;
        platform::uitest::FakeUiClock clock;
        w.editor->setClock(&clock);
        w.editor->loadEntry(first);
        EditorWindow::settle();
        // "Title" and its line break take 6 characters, and "along" starts 7 into the second line,
        // so the word is at 13 with length 5.
        w.editor->setSelectedRange(platform::TextRange(13, 5));
        clock.advance(150ms);
        // Kept across the change of entry, so the later checks look at the very popover that was
        // shown and not at whichever one the editor holds by then.
        QMXAssistantEditorPopover* popover = w.editor->currentAssistantPopover();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->isShown());
        if (c.madeToStay)
            popover->setBehavior(platform::Popover::Behavior::Transient);

        switch (c.then) {
        case Then::readOnly:
            w.editor->setReadOnly(true);
            break;
        case Then::another:
            w.editor->loadEntry(second);
            break;
        case Then::anotherReadOnly:
            w.editor->loadEntry(second);
            w.editor->setReadOnly(true);
            break;
        case Then::readOnlyThenAnother:
            w.editor->setReadOnly(true);
            w.editor->loadEntry(second);
            break;
        }
        EditorWindow::settle();
        // Time is moved on past the delay as well, so a popover that closed and was scheduled
        // again by the change would be caught here.
        clock.advance(150ms);
        EXPECT_FALSE(popover->isShown());
        // Nothing the reader does then brings it back over read-only text.
        if (w.editor->readOnly()) {
            // The range is not empty in either entry: (8, 4) is "list" in the second and "lked" in
            // the first, so this is a real selection that would open the popover in a writable
            // editor.
            w.editor->setSelectedRange(platform::TextRange(8, 4));
            clock.advance(150ms);
            EXPECT_FALSE(popover->isShown());
        }
    }
}

TEST(QMXAssistantEditorPopover, a_style_change_with_sync_on_leaves_the_caret_after_the_words_and_closes_the_popover)
{
    // With sync on the selection collapses to its right end, 13 + 5 = 18, and the empty selection
    // closes the popover. With it off both the selection and the popover stay.
    const struct {
        bool sync;
        platform::TextRange after;
        bool open;
    } cases[] = {
        { true, platform::TextRange(18, 0), false },
        { false, platform::TextRange(13, 5), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sync);
        EditorWindow w;
        platform::uitest::FakeUiClock clock;
        w.editor->setClock(&clock);
        // The first line is the entry's title (bold already); the words are on the second.
        w.editor->setString(QStringLiteral("Title\nWalked along the river"));
        QMXPrefs::sharedPrefs().setShowTextToolbar(true);
        // Has to be set before the click, because it decides what becomes of the selection once
        // the style is applied.
        w.editor->setSyncSelectionStyleChangeToRightSide(c.sync);
        w.editor->setSelectedRange(platform::TextRange(13, 5));
        clock.advance(std::chrono::milliseconds(150));
        QMXAssistantEditorPopover* popover = w.editor->currentAssistantPopover();
        ASSERT_TRUE(popover && popover->isShown());
        popover->controller()->boldButton()->click();
        // The asterisks appear in string() but shift no range: the caret is expected at 18 and not
        // at 20 or 22, so selection positions count the text without its markers.
        EXPECT_TRUE(w.editor->string().contains(QStringLiteral("**along**"))) << w.editor->string().toStdString();
        EXPECT_EQ(w.editor->selectedRange(), c.after);
        EXPECT_EQ(popover->isShown(), c.open);
    }
}

TEST(QMXAssistantEditorPopover, line_break_and_emoji_go_in_right_after_the_range_with_the_caret_after_them)
{
    // This emoji lies outside the basic plane, so a QString holds it as two UTF-16 units. The
    // caret arithmetic below relies on size() being 2 here.
    const QString smile = QStringLiteral("\U0001F600");
    const struct {
        const char* name;
        QString inserted;
    } cases[] = {
        { "line break", QString(QChar(0x2028)) },
        { "emoji", smile },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorWindow w;
        platform::uitest::FakeUiClock clock;
        w.editor->setClock(&clock);
        w.editor->setString(QStringLiteral("Title\nWalked along the river"));
        EditorWindow::settle();
        QMXPrefs::sharedPrefs().setShowTextToolbar(true);
        // "along" selected.
        w.editor->setSelectedRange(platform::TextRange(13, 5));
        clock.advance(std::chrono::milliseconds(150));
        QMXAssistantEditorPopover* popover = w.editor->currentAssistantPopover();
        ASSERT_TRUE(popover && popover->isShown());
        QMXAssistantEditorController* controller = popover->controller();
        QStringList told;
        // Records any announcement of a style change. Inserting text is not one, so the list has
        // to stay empty, in contrast to the format buttons.
        controller->setApplyingStyleChange([&](QMXAssistantEditorController&) { told << QStringLiteral("told"); });
        ASSERT_NE(controller->lineBreakButton(), nullptr);
        ASSERT_NE(controller->emojiButton(), nullptr);
        EXPECT_EQ(controller->lineBreakButton()->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(controller->lineBreakButton()->toolTip().isEmpty());
        if (c.inserted == smile) {
            // The picker is created by the first click on its button, so code that reads
            // emojiPicker() before that gets null.
            EXPECT_EQ(controller->emojiPicker(), nullptr) << "made on first use";
            controller->emojiButton()->click();
            QMXEmojiPicker* picker = controller->emojiPicker();
            ASSERT_NE(picker, nullptr);
            EXPECT_TRUE(picker->isVisible());
            EXPECT_EQ(w.text(), QStringLiteral("Title\nWalked along the river"))
                << "opening the picker changes nothing";
            QToolButton* choice = picker->buttonForEmoji(smile);
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->focusPolicy(), Qt::NoFocus);
            choice->click();
            EXPECT_FALSE(picker->isVisible()) << "a choice closes the picker";
        } else {
            controller->lineBreakButton()->click();
        }
        EXPECT_EQ(w.text(), QStringLiteral("Title\nWalked along") + c.inserted + QStringLiteral(" the river"));
        // The caret lands behind the inserted text: 18 + 1 = 19 for the line break and 18 + 2 = 20
        // for the emoji.
        EXPECT_EQ(w.editor->selectedRange(), platform::TextRange(18 + c.inserted.size(), 0));
        EXPECT_TRUE(told.isEmpty()) << "no style changed";
        // Pending work is given a chance to run before the popover is checked.
        EditorWindow::settle();
        EXPECT_FALSE(popover->isShown()) << "the selection collapsed";
    }
}

TEST(QMXAssistantEditorPopover, the_picker_offers_whole_emoji_in_rows_and_nothing_twice)
{
    QMXEmojiPicker picker;
    const QStringList offered = QMXEmojiPicker::offeredEmoji();
    ASSERT_GE(offered.size(), 24);
    EXPECT_EQ(offered.size() % 8, 0) << "full rows";
    // A set drops duplicates, so equal sizes mean that no emoji is listed twice. Lookup by emoji
    // depends on that, as two equal entries would compete for one key.
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.end()).size(), offered.size());
    for (const QString& emoji : offered) {
        SCOPED_TRACE(emoji.toStdString());
        // One grapheme each: a half surrogate pair would corrupt the text.
        EXPECT_FALSE(emoji.front().isLowSurrogate());
        // A pair is stored high half first. For U+1F600 the first unit is a high surrogate and the
        // last a low one, so a low one in front or a high one at the back means the string was cut
        // inside a character.
        EXPECT_FALSE(emoji.back().isHighSurrogate());
        ASSERT_NE(picker.buttonForEmoji(emoji), nullptr);
    }
    EXPECT_EQ(picker.buttonForEmoji(QStringLiteral("x")), nullptr);
    QStringList chosen;
    QObject::connect(&picker, &QMXEmojiPicker::emojiChosen, [&](const QString& emoji) { chosen << emoji; });
    picker.show();
    // With 8 to a row, index 9 is the second button of the second row. A picker that reported the
    // first emoji, or the first of the row, would fail here.
    picker.buttonForEmoji(offered[9])->click();
    EXPECT_EQ(chosen, QStringList { offered[9] });
    EXPECT_FALSE(picker.isVisible());
}

// The emoji are drawn larger than the desktop's font, and their buttons grow
// with it: at a large font every emoji is whole inside its button.
TEST(QMXAssistantEditorPopover, at_a_large_font_each_emoji_fits_its_button)
{
    // Held for the whole test and set up before the picker, so that the buttons are built and
    // measured under the large font.
    const platform::uitest::DesktopLookScope largeFont(platform::uitest::otherLooks[2]);
    QMXEmojiPicker picker;
    picker.show();
    for (const QString& emoji : QMXEmojiPicker::offeredEmoji()) {
        const QToolButton* button = picker.buttonForEmoji(emoji);
        ASSERT_NE(button, nullptr);
        // Measured with the button's own font, since the emoji are drawn larger than the desktop's
        // and the application font would give too small a size.
        const QFontMetrics metrics(button->font());
        EXPECT_LE(metrics.horizontalAdvance(emoji), button->width()) << emoji.toStdString();
        EXPECT_LE(metrics.height(), button->height()) << emoji.toStdString();
    }
}

TEST(QMXAssistantEditorPopover, the_image_button_closes_the_popover_and_hands_the_range_to_the_editor)
{
    EditorWindow w;
    platform::uitest::FakeUiClock clock;
    w.editor->setClock(&clock);
    w.editor->setString(QStringLiteral("Title\nWalked along the river"));
    EditorWindow::settle();
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);
    QList<platform::TextRange> asked;
    // Stands in for the file dialog, which would block the test. The empty list means that nothing
    // was chosen, so the text has to come out unchanged.
    w.editor->setImageFileChooser([&](QWidget* parent) {
        EXPECT_EQ(parent, &w.window);
        asked << w.editor->selectedRange();
        return QStringList();
    });
    w.editor->setSelectedRange(platform::TextRange(13, 5));
    clock.advance(std::chrono::milliseconds(150));
    QMXAssistantEditorPopover* popover = w.editor->currentAssistantPopover();
    ASSERT_TRUE(popover && popover->isShown());
    ASSERT_NE(popover->controller()->insertImageButton(), nullptr);
    popover->controller()->insertImageButton()->click();
    // The list was filled during click() itself; no event processing is needed between the click
    // and this check.
    EXPECT_EQ(asked.size(), 1) << "the editor asked for files once";
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(w.text(), QStringLiteral("Title\nWalked along the river")) << "no file chosen, nothing changed";

    // Without an editor to ask, the button only closes the popover.
    QMXAssistantEditorController controller;
    controller.view();
    controller.insertImageButton()->click();
    EXPECT_EQ(asked.size(), 1);
}

TEST(QMXAssistantEditorPopover, it_never_takes_the_keyboard)
{
    QMXAssistantEditorPopover popover;
    // Asked of a popover that was not shown, so the answer doesn't depend on its being open;
    // another test asks the same of a shown one.
    EXPECT_FALSE(popover.acceptsFirstResponder());
}

TEST(QMXAssistantEditorPopover, escape_in_the_text_closes_the_shown_popover_and_otherwise_goes_on)
{
    EditorWindow w;
    platform::uitest::FakeUiClock clock;
    w.editor->setClock(&clock);
    w.editor->setString(QStringLiteral("Walked along the river"));
    EditorWindow::settle();
    QMXPrefs::sharedPrefs().setShowTextToolbar(true);
    const QString escape = QStringLiteral("cancelOperation:");
    // The editor claims the action just while a popover is open. Claiming it at other times would
    // keep Escape from whatever else in the window wants it.
    EXPECT_FALSE(w.editor->respondsToAction(escape)) << "no popover yet";

    w.editor->setSelectedRange(platform::TextRange(7, 5));
    clock.advance(std::chrono::milliseconds(150));
    QMXAssistantEditorPopover* popover = w.editor->currentAssistantPopover();
    ASSERT_TRUE(popover && popover->isShown());
    EXPECT_TRUE(w.editor->respondsToAction(escape));
    // Sent to the text view, which is where the keyboard stays while the popover is open; the
    // popover itself doesn't receive the key.
    QTest::keyClick(&w.textView(), Qt::Key_Escape);
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(w.editor->selectedRange(), platform::TextRange(7, 5)) << "the selection stays";
    EXPECT_FALSE(w.editor->respondsToAction(escape)) << "with the popover closed Escape is the host's";
    // performAction has to report false here, so that a caller can tell the action was not handled
    // and pass it on.
    EXPECT_FALSE(w.editor->performAction(escape, platform::ActionSender()));
}
