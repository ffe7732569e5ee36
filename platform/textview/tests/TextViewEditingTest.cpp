// Text view editing: typing, Tab, the delegate, undo runs, word deletion, read-only views,
// clipboard, commands, bold and user edits.
#include "TextViewTestSupport.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QMimeData>

#include <gtest/gtest.h>
#include <functional>

using platform::TextRange;
using platform::TextView;
using namespace textviewtest;

TEST(TextViewEditing, typed_keys_insert_text_in_the_typing_attributes_and_move_the_caret)
{
    auto view = makeView(QStringLiteral("ac"));
    // The caret goes first: moving it resets the typing attributes to those of the character
    // before it, which would undo the bold set below.
    view->setSelectedRange(TextRange(1, 0));
    QFont bold = testFont(20);
    bold.setBold(true);
    view->setTypingAttributes({ { platform::AttributeName::font, bold } });
    QTest::keyClicks(view.get(), QStringLiteral("bb"));
    EXPECT_EQ(view->string(), QStringLiteral("abbc"));
    EXPECT_EQ(view->selectedRange(), TextRange(3, 0));
    // Index 1 is the first typed "b". The "a" at 0, checked below, must keep its own font.
    const QVariant font = view->textStorage()->attribute(platform::AttributeName::font, 1);
    EXPECT_TRUE(font.value<QFont>().bold());
    EXPECT_FALSE(view->textStorage()->attribute(platform::AttributeName::font, 0).value<QFont>().bold());

    // Moving the caret takes the attributes of the character before it.
    view->setSelectedRange(TextRange(1, 0));
    EXPECT_FALSE(view->typingAttributes().value(platform::AttributeName::font).value<QFont>().bold());
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(view->string(), QStringLiteral("a\n\tbbc"));
    // Control keys and Command combinations type nothing.
    QTest::keyClick(view.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(view->string(), QStringLiteral("a\n\tbbc"));
}

// Tab is text inside the view, so Ctrl has to be held to move the focus. The line edit before and
// the button after give the focus somewhere to go in both directions.
TEST(TextViewEditing, tab_is_typed_and_ctrl_tab_leads_out_to_the_next_or_previous_control)
{
    QWidget window;
    // Qt's focus chain follows the order in which the children are created, so these three must be
    // made as before, view, after.
    auto* before = new QLineEdit(&window);
    auto* view = new TextView(&window);
    auto* after = new QPushButton(QStringLiteral("Save"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    view->setTypingAttributes(testAttributes());
    window.show();
    window.activateWindow();
    // A widget only gets the keyboard focus in an active window, so the hasFocus checks below
    // would fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        int key;
        QWidget* focused;
    } cases[] = {
        { "Ctrl+Tab", Qt::ControlModifier, Qt::Key_Tab, after },
        { "Ctrl+Shift+Tab", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab, before },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh: the one before it left a tab in the text and the focus on
        // another control.
        view->setString(QStringLiteral("ab"));
        view->setSelectedRange(TextRange(1, 0));
        view->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Tab);
        EXPECT_EQ(view->string(), QStringLiteral("a\tb")) << "Tab is typed";
        EXPECT_TRUE(view->hasFocus());
        // As the X server hands them over: Shift+Tab comes as Backtab.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(view, &press);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.focused);
        EXPECT_EQ(view->string(), QStringLiteral("a\tb")) << "nothing more is typed";
    }
}

TEST(TextViewEditing, the_delegate_is_asked_first_and_told_after)
{
    auto view = makeView(QStringLiteral("hello"));
    // Declared after the view and so destroyed before it, which is why the test sets the delegate
    // back to null at its end.
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    int notifications = 0;
    // Observes this view alone, so the count shows that the notification comes once for each
    // change, just as the delegate's own callback does.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::TextDidChangeNotification, view.get(), {}, [&](const platform::Notification&) { ++notifications; });
    view->setSelectedRange(TextRange(5, 0));
    QTest::keyClick(view.get(), Qt::Key_X);
    ASSERT_EQ(delegate.asked.size(), 1u);
    // An insertion is asked about as an empty range at the caret plus the new text.
    EXPECT_EQ(delegate.asked[0].range, TextRange(5, 0));
    EXPECT_EQ(delegate.asked[0].replacement, QStringLiteral("x"));
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(notifications, 1);

    // Both keys are still put to the delegate, which makes three questions with the "x", but a
    // refused change leaves the text, the change count and the notification count alone.
    delegate.refuse = true;
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Y);
    EXPECT_EQ(view->string(), QStringLiteral("hellox"));
    ASSERT_EQ(delegate.asked.size(), 3u);
    EXPECT_EQ(delegate.asked[1].range, TextRange(5, 1)); // the backspace asked about the x
    EXPECT_EQ(delegate.changes, 1);
    EXPECT_EQ(notifications, 1);
    view->setDelegate(nullptr);
}

// A delegate that makes the change itself and answers no, as an editor's does.
class ReplacingDelegate : public platform::TextViewDelegate {
public:
    bool textViewShouldChangeTextInRange(
        TextView& view, TextRange range, const std::optional<QString>& replacement) override
    {
        // The replacement may be absent. An empty optional never equals a string, so such a change
        // falls through to the plain yes below.
        if (replacement == QStringLiteral("\n")) {
            view.textStorage()->replaceCharacters(range, QStringLiteral("\n- "));
            // The inserted "\n- " is three characters long, so the caret goes just behind it,
            // ready for the item's text.
            view.setSelectedRange(TextRange(range.location + 3, 0));
            // The change is already in the storage. Answering yes would let the view insert its
            // own newline as well.
            return false;
        }
        return true;
    }
};

TEST(TextViewEditing, a_delegate_that_makes_the_change_itself_leaves_the_view_following_it)
{
    auto view = makeView(QStringLiteral("- item"));
    ReplacingDelegate delegate;
    view->setDelegate(&delegate);
    view->setSelectedRange(TextRange(6, 0));
    // Return at 6 gives "- item\n- " with the caret at 9, so "two" goes in there and ends at 12. A
    // view that kept its old caret would type into the wrong place.
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClicks(view.get(), QStringLiteral("two"));
    EXPECT_EQ(view->string(), QStringLiteral("- item\n- two"));
    EXPECT_EQ(view->selectedRange(), TextRange(12, 0));
    view->setDelegate(nullptr);
}

// Two runs are built: "hello", then " world" less two characters plus "LD". Each must undo as a
// whole, whatever mix of typing and deleting made it.
TEST(TextViewEditing, typing_runs_undo_as_one_step_each_and_redo_again)
{
    auto view = makeView();
    QTest::keyClicks(view.get(), QStringLiteral("hello"));
    QTest::keyClick(view.get(), Qt::Key_Left); // the caret moves: a new run begins
    // The caret is back at 5 where it was, but having moved is enough to end the first run.
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClicks(view.get(), QStringLiteral(" world"));
    QTest::keyClick(view.get(), Qt::Key_Backspace); // deleting at the caret joins the run
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClicks(view.get(), QStringLiteral("LD"));
    EXPECT_EQ(view->string(), QStringLiteral("hello worLD"));

    const auto undo = [&] { QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [&] { QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };
    EXPECT_EQ(view->undoManager()->undoActionName(), QStringLiteral("Typing"));
    // Removes " worLD" in one go, without passing through " world" or " wor" on the way.
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("hello"));
    undo();
    EXPECT_EQ(view->string(), QString());
    // Nothing is left after the two runs, so setting up the view added no step of its own.
    EXPECT_FALSE(view->undoManager()->canUndo());
    redo();
    EXPECT_EQ(view->string(), QStringLiteral("hello"));
    redo();
    EXPECT_EQ(view->string(), QStringLiteral("hello worLD"));
    undo();
    EXPECT_EQ(view->string(), QStringLiteral("hello"));
    // The caret returns to the end of the remaining text, where the undone run had begun.
    EXPECT_EQ(view->selectedRange(), TextRange(5, 0));
}

// What is typed after an undo or a redo goes after the text that came
// back, and never replaces it.
TEST(TextViewEditing, typing_after_undo_or_redo_keeps_the_text_that_came_back)
{
    const auto undo = [](TextView* view) { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); };
    const auto redo = [](TextView* view) { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); };
    const struct {
        const char* name;
        // Brings the view to "one two" with an undo or redo as the last action. The shared check
        // then types " three" with no caret move in between, so the selection left by that action
        // decides the result.
        std::function<void(TextView*)> steps;
        QString expected;
    } cases[] = {
        { "redo of typing",
            [&](TextView* view) {
                QTest::keyClicks(view, QStringLiteral("one two"));
                undo(view);
                redo(view);
            },
            QStringLiteral("one two three") },
        { "undo of a deletion",
            [&](TextView* view) {
                QTest::keyClicks(view, QStringLiteral("one two"));
                // Three Shift+Left select "two", which Delete removes and undo brings back. Were
                // it to come back selected, " three" would replace it and leave "one  three".
                QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
                QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
                QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
                QTest::keyClick(view, Qt::Key_Delete);
                undo(view);
            },
            QStringLiteral("one two three") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView();
        c.steps(view.get());
        QTest::keyClicks(view.get(), QStringLiteral(" three"));
        EXPECT_EQ(view->string(), c.expected);
    }
}

// Both Ctrl forms stop at a word edge and both Ctrl+Shift forms at the end of the line. In "one
// two three" position 3 is behind "one", 4 before "two" and 7 behind "two".
TEST(TextViewEditing, ctrl_with_backspace_and_delete_removes_words_and_with_shift_the_line_part)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int caret;
        const char* result;
    } cases[] = {
        { Qt::Key_Backspace, ctrl, 7, "one  three" },
        { Qt::Key_Delete, ctrl, 3, "one three" },
        { Qt::Key_Backspace, ctrlShift, 7, " three" },
        { Qt::Key_Delete, ctrlShift, 4, "one " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        auto view = makeView(QStringLiteral("one two three"));
        view->setSelectedRange(TextRange(c.caret, 0));
        QTest::keyClick(view.get(), Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(view->string(), QString::fromLatin1(c.result));
    }
}

// A run's undo step must also remember older text that its backspaces reached, not just drop what
// was typed.
TEST(TextViewEditing, backspacing_past_a_run_into_older_text_undoes_to_that_text)
{
    auto view = makeView(QStringLiteral("abc"));
    view->setSelectedRange(TextRange(3, 0));
    QTest::keyClicks(view.get(), QStringLiteral("de"));
    // From "abcde" the first two backspaces take back the typed "de" and the other two remove "c"
    // and "b" of the loaded text, leaving "a".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClicks(view.get(), QStringLiteral("Z"));
    EXPECT_EQ(view->string(), QStringLiteral("aZ"));
    view->doCommandBySelector(QStringLiteral("undo:"));
    // One undo removes "Z" and puts "bc" back, which shows that typing, deleting and typing again
    // stayed a single step.
    EXPECT_EQ(view->string(), QStringLiteral("abc"));
    EXPECT_FALSE(view->undoManager()->canUndo());
}

TEST(TextViewEditing, other_commands_are_undo_steps_of_their_own_and_an_outside_edit_ends_the_run)
{
    auto view = makeView(QStringLiteral("one two three"));
    view->setSelectedRange(TextRange(13, 0));
    // Deletes "three" and leaves eight characters with the caret at 8. The "x" moves it to 9, and
    // the outside insertion at 0 pushes it to 10.
    QTest::keyClick(view.get(), Qt::Key_Backspace, Qt::AltModifier); // deleteWordBackward:
    EXPECT_EQ(view->string(), QStringLiteral("one two "));
    QTest::keyClicks(view.get(), QStringLiteral("x"));
    view->textStorage()->replaceCharacters(TextRange(0, 0), QStringLiteral(">")); // someone else
    EXPECT_EQ(view->selectedRange(), TextRange(10, 0)); // the caret follows
    QTest::keyClicks(view.get(), QStringLiteral("y"));
    EXPECT_EQ(view->string(), QStringLiteral(">one two xy"));
    // Takes back "y" alone. Had the outside edit not ended the run, "x" would have gone with it.
    view->doCommandBySelector(QStringLiteral("undo:"));
    EXPECT_EQ(view->string(), QStringLiteral(">one two x"));
}

TEST(TextViewEditing, a_view_that_is_not_editable_changes_nothing_but_still_selects)
{
    auto view = makeView(QStringLiteral("fixed text"));
    view->setEditable(false);
    QTest::keyClicks(view.get(), QStringLiteral("zz"));
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    // The double click selects the word under character 1, "fixed", so the selection still works
    // while typing and deleting do nothing.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centreOfCharacter(*view, 1));
    EXPECT_EQ(view->string(), QStringLiteral("fixed text"));
    EXPECT_EQ(view->selectedRange(), TextRange(0, 5));
    // Cut would change the text and is refused, while copy only reads it and stays available.
    EXPECT_FALSE(view->validateUserInterfaceItem(QStringLiteral("cut:")));
    EXPECT_TRUE(view->validateUserInterfaceItem(QStringLiteral("copy:")));

    // Giving up selection gives up editing too. The old selection (0, 5) collapses to (0, 0), and
    // the click on character 7 does not move it.
    view->setSelectable(false);
    EXPECT_FALSE(view->isEditable());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOfCharacter(*view, 7));
    EXPECT_EQ(view->selectedRange(), TextRange(0, 0));
}

TEST(TextViewEditing, a_view_made_read_only_after_typing_is_not_changed_by_undo_or_redo)
{
    auto view = makeView(QStringLiteral("kept"));
    view->setSelectedRange(TextRange(4, 0));
    QTest::keyClicks(view.get(), QStringLiteral(" typed"));
    ASSERT_EQ(view->string(), QStringLiteral("kept typed"));
    // The typed step is already on the undo stack at this point. A refused undo must leave it
    // there, since the end of the test still needs it.
    view->setEditable(false);
    for (const char* command : { "undo:", "redo:" }) {
        SCOPED_TRACE(command);
        view->doCommandBySelector(QString::fromLatin1(command));
        EXPECT_EQ(view->string(), QStringLiteral("kept typed"));
    }
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->string(), QStringLiteral("kept typed")) << "nor by its key";
    // Editing allowed again, the same step is undone and takes " typed" with it.
    view->setEditable(true);
    view->doCommandBySelector(QStringLiteral("undo:"));
    EXPECT_EQ(view->string(), QStringLiteral("kept")) << "the step is still there once it may edit again";
}

TEST(TextViewEditing, copy_cut_and_paste_use_plain_text)
{
    // Six UTF-16 units: U+FFFC stands in text for an embedded object and U+2028 is a line
    // separator. Neither goes to the clipboard as it is: the first is dropped and the second
    // becomes "\n".
    auto view = makeView(QString::fromUtf16(u"ab\uFFFCc\u2028d"));
    view->setSelectedRange(TextRange(0, 6));
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc\nd"));
    view->setSelectedRange(TextRange(0, 2));
    QTest::keyClick(view.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
    // Cutting changes only the selected part. The special characters that remain in the view are
    // not converted.
    EXPECT_EQ(view->string(), QString::fromUtf16(u"\uFFFCc\u2028d"));
    // The Windows line ending must arrive as one "\n", not as two line breaks or with a stray
    // "\r".
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
    view->setSelectedRange(TextRange(view->string().size(), 0));
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->string(), QString::fromUtf16(u"\uFFFCc\u2028dx\ny"));
    view->doCommandBySelector(QStringLiteral("undo:"));
    // The paste is a step apart from the cut before it, so one undo removes "x\ny" and does not
    // bring "ab" back.
    EXPECT_EQ(view->string(), QString::fromUtf16(u"\uFFFCc\u2028d"));
}

// A view whose clipboard carries its own type too.
class RichClipboardView : public TextView {
public:
    // Counts only the pastes served from the view's own type. Those passed on to the base class
    // leave it alone.
    int pastes = 0;
    QMimeData* mimeDataForRange(TextRange range) const override
    {
        // Starts from the base class's data, so the plain text stays on offer to others beside the
        // richer type.
        QMimeData* data = TextView::mimeDataForRange(range);
        // Upper case makes the two types tell themselves apart: pasted capitals can only have come
        // from this one.
        data->setData(QStringLiteral("application/x-test-rich"), data->text().toUtf8().toUpper());
        return data;
    }
    bool insertFromMimeData(const QMimeData& data, TextRange range) override
    {
        // Data from elsewhere lacks the type, and the base class handles it as an ordinary paste.
        if (!data.hasFormat(QStringLiteral("application/x-test-rich")))
            return TextView::insertFromMimeData(data, range);
        ++pastes;
        return replaceRangeWithUndo(range,
            platform::AttributedString(QString::fromUtf8(data.data(QStringLiteral("application/x-test-rich")))),
            QStringLiteral("Paste"));
    }
};

TEST(TextViewEditing, the_clipboard_hooks_carry_richer_types_through_copy_and_paste)
{
    RichClipboardView view;
    view.resize(300, 200);
    view.show();
    view.setString(QStringLiteral("rich"));
    view.setSelectedRange(TextRange(0, 4));
    view.doCommandBySelector(QStringLiteral("copy:"));
    // An empty range at the end makes the paste append. With the word still selected it would be
    // replaced, and the result would be "RICH" alone.
    view.setSelectedRange(TextRange(4, 0));
    view.doCommandBySelector(QStringLiteral("paste:"));
    EXPECT_EQ(view.pastes, 1);
    EXPECT_EQ(view.string(), QStringLiteral("richRICH"));
}

TEST(TextViewEditing, commands_go_to_the_delegate_then_the_view_then_the_responders_behind_it)
{
    auto view = makeView(QStringLiteral("abc"));
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    std::vector<QString> forwarded;
    // Stands for the responders behind the view. It notes each command that gets this far and
    // claims only "noop:" as handled.
    view->setCommandHandler([&](const QString& selector, const QVariant&) {
        forwarded.push_back(selector);
        return selector == QLatin1String("noop:");
    });
    view->setSelectedRange(TextRange(3, 0));
    // The view carries out "moveLeft:" itself. So it shows up among the delegate's commands but
    // not among the forwarded ones.
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->selectedRange(), TextRange(2, 0));
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier); // unbound: "noop:" to the responders
    view->doCommandBySelector(QStringLiteral("doBold:"));
    EXPECT_EQ(forwarded, (std::vector<QString> { "noop:", "doBold:" }));
    EXPECT_EQ(delegate.commands, (std::vector<QString> { "moveLeft:", "noop:", "doBold:" }));

    // A delegate that takes the command ends its way there, so the caret stays at 2 and the view
    // does not move it.
    delegate.takeCommands = true;
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->selectedRange(), TextRange(2, 0)); // the delegate ran it instead

    delegate.takeCommands = false;
    int ownRuns = 0;
    // With an action of its own the view now answers "doBold:" before the responders do. The
    // forwarded list therefore stays at two entries, and only the view's counter goes up.
    view->setAction(QStringLiteral("doBold:"), [&](const QVariant&) { ++ownRuns; });
    EXPECT_TRUE(view->respondsToSelector(QStringLiteral("doBold:")));
    view->doCommandBySelector(QStringLiteral("doBold:"));
    EXPECT_EQ(ownRuns, 1);
    EXPECT_EQ(forwarded.size(), 2u);
    view->setDelegate(nullptr);
}

TEST(TextViewEditing, bold_from_the_font_menu_toggles_the_selection_as_one_undo_step)
{
    auto view = makeView(QStringLiteral("make bold"));
    // Covers "bold", characters 5 to 8. The checks below look at both ends and at the space at 4,
    // which must stay plain.
    view->setSelectedRange(TextRange(5, 4));
    view->doCommandBySelector(QStringLiteral("addFontTrait:"), QStringLiteral("bold"));
    const auto boldAt = [&](qsizetype i) {
        return view->textStorage()->attribute(platform::AttributeName::font, i).value<QFont>().bold();
    };
    EXPECT_TRUE(boldAt(5));
    EXPECT_TRUE(boldAt(8));
    EXPECT_FALSE(boldAt(4));
    // One undo takes the bold off the whole selection. The text check then shows that the
    // characters were not touched.
    view->doCommandBySelector(QStringLiteral("undo:"));
    EXPECT_FALSE(boldAt(5));
    EXPECT_EQ(view->string(), QStringLiteral("make bold"));
}

TEST(TextViewEditing, the_users_changes_reach_the_storage_through_the_user_edit_hook_and_undo_does_not)
{
    class HookedView : public platform::TextView {
    public:
        QStringList userEdits;
        void replaceCharactersForUserEdit(
            platform::TextStorage& storage, platform::TextRange range, const platform::AttributedString& text) override
        {
            // Notes the text and then passes the edit on. The base call is what puts it into the
            // storage, so an override without it would lose the user's typing.
            userEdits << text.string();
            platform::TextView::replaceCharactersForUserEdit(storage, range, text);
        }
    };
    HookedView view;
    view.setTypingAttributes(testAttributes());
    view.resize(300, 200);
    view.show();
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("ab"));
    EXPECT_EQ(view.string(), QStringLiteral("ab"));
    // The hook runs once for each key, although both keys belong to one undo step.
    EXPECT_EQ(view.userEdits, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    view.undoManager()->undo();
    EXPECT_EQ(view.string(), QString());
    EXPECT_EQ(view.userEdits.size(), 2) << "undo replays the old text as it was";
}
