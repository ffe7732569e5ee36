// Key bindings: Linux navigation with Shift, editing keys and shortcuts, find keys, one binding per
// key, own tables, interpreting keys.
#include "platform/ui/KeyBindings.h"
#include "platform/ui/Responder.h"

#include <QKeyEvent>
#include <QObject>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Holds the standard key table to explicit lists of key, modifiers and the selectors they should
// yield, in order. The long tables go through expectBindings, which asks the free functions and
// the table itself, so the ways of looking up a key cannot drift apart. Further tests cover the
// argument a binding carries, duplicate entries, and a table built by the caller. The last one
// follows a key event through Responder to the commands or the text it ends in.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    QStringList selectors;
};

// Looks each case up three ways: by key and modifiers, by a key event, and directly in the
// standard table. An empty selector list in a case means that the key is unbound, so a null
// binding is read as an empty list.
void expectBindings(const std::vector<KeyCase>& cases)
{
    for (const KeyCase& c : cases) {
        // Key and modifiers are printed in hexadecimal, as Qt's headers write them, so that a
        // failing row can be found in the table.
        SCOPED_TRACE(
            QStringLiteral("key %1 modifiers %2").arg(c.key, 0, 16).arg(c.modifiers.toInt(), 0, 16).toStdString());
        EXPECT_EQ(keyBindingSelectors(c.key, c.modifiers), c.selectors);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(keyBindingSelectors(event), c.selectors);
        const KeyBinding* binding = KeyBindings::standard().find(event);
        EXPECT_EQ(binding ? binding->selectors : QStringList(), c.selectors);
    }
}

} // namespace

// Most rows pair a plain key with its Shift form, whose selector ends in AndModifySelection.
// Ctrl+Up and Ctrl+Down give two selectors, and their order matters: the caret first steps one
// place, then goes to the paragraph's edge. Without the step, a caret already at the edge would
// stay there on a second press. With Shift a single selector does the whole move.
TEST(KeyBindings, navigation_follows_a_linux_keyboard_and_shift_extends_the_selection)
{
    expectBindings({
        { Qt::Key_Up, Qt::NoModifier, { "moveUp:" } },
        { Qt::Key_Down, Qt::NoModifier, { "moveDown:" } },
        { Qt::Key_Left, Qt::NoModifier, { "moveLeft:" } },
        { Qt::Key_Right, Qt::NoModifier, { "moveRight:" } },
        { Qt::Key_Left, Qt::ShiftModifier, { "moveLeftAndModifySelection:" } },
        { Qt::Key_Down, Qt::ShiftModifier, { "moveDownAndModifySelection:" } },
        // Ctrl+Left/Right: words.
        { Qt::Key_Left, Qt::ControlModifier, { "moveWordLeft:" } },
        { Qt::Key_Right, Qt::ControlModifier, { "moveWordRight:" } },
        { Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, { "moveWordLeftAndModifySelection:" } },
        { Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, { "moveWordRightAndModifySelection:" } },
        // Ctrl+Up/Down: paragraphs.
        { Qt::Key_Up, Qt::ControlModifier, { "moveBackward:", "moveToBeginningOfParagraph:" } },
        { Qt::Key_Down, Qt::ControlModifier, { "moveForward:", "moveToEndOfParagraph:" } },
        { Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, { "moveParagraphBackwardAndModifySelection:" } },
        { Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, { "moveParagraphForwardAndModifySelection:" } },
        // Home/End: the line; Ctrl+Home/End: the document.
        { Qt::Key_Home, Qt::NoModifier, { "moveToBeginningOfLine:" } },
        { Qt::Key_End, Qt::NoModifier, { "moveToEndOfLine:" } },
        { Qt::Key_Home, Qt::ShiftModifier, { "moveToBeginningOfLineAndModifySelection:" } },
        { Qt::Key_End, Qt::ShiftModifier, { "moveToEndOfLineAndModifySelection:" } },
        { Qt::Key_Home, Qt::ControlModifier, { "moveToBeginningOfDocument:" } },
        { Qt::Key_End, Qt::ControlModifier, { "moveToEndOfDocument:" } },
        { Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, { "moveToBeginningOfDocumentAndModifySelection:" } },
        { Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, { "moveToEndOfDocumentAndModifySelection:" } },
        // Page keys move the caret.
        { Qt::Key_PageUp, Qt::NoModifier, { "pageUp:" } },
        { Qt::Key_PageDown, Qt::ShiftModifier, { "pageDownAndModifySelection:" } },
        // Alt keeps the Option meanings.
        { Qt::Key_Left, Qt::AltModifier, { "moveWordLeft:" } },
        { Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, { "moveWordRightAndModifySelection:" } },
        { Qt::Key_Up, Qt::AltModifier, { "moveBackward:", "moveToBeginningOfParagraph:" } },
        { Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier, { "moveParagraphForwardAndModifySelection:" } },
        // The keypad flag does not count.
        { Qt::Key_Right, Qt::ShiftModifier | Qt::KeypadModifier, { "moveRightAndModifySelection:" } },
        { Qt::Key_Home, Qt::KeypadModifier, { "moveToBeginningOfLine:" } },
    });
}

// Modifiers other than the keypad flag must match as a whole: Up is bound with Ctrl and with Alt,
// but not with both. Shift is not ignored in general either; Shift+Backspace and Shift+Return work
// like the plain keys because they are expected to have that meaning, while Ctrl+Shift+Backspace
// deletes to the line's beginning. Qt reports Shift+Tab as Key_Backtab, so the backward rows use
// that key.
TEST(KeyBindings, editing_keys_and_command_shortcuts_run_their_commands)
{
    expectBindings({
        { Qt::Key_Backspace, Qt::NoModifier, { "deleteBackward:" } },
        { Qt::Key_Backspace, Qt::ShiftModifier, { "deleteBackward:" } },
        { Qt::Key_Backspace, Qt::ControlModifier, { "deleteWordBackward:" } },
        { Qt::Key_Backspace, Qt::AltModifier, { "deleteWordBackward:" } },
        { Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, { "deleteToBeginningOfLine:" } },
        { Qt::Key_Delete, Qt::NoModifier, { "deleteForward:" } },
        { Qt::Key_Delete, Qt::ControlModifier, { "deleteWordForward:" } },
        { Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, { "deleteToEndOfLine:" } },
        { Qt::Key_Return, Qt::NoModifier, { "insertNewline:" } },
        { Qt::Key_Return, Qt::ShiftModifier, { "insertNewline:" } },
        { Qt::Key_Enter, Qt::KeypadModifier, { "insertNewline:" } }, // keypad Enter is Return
        { Qt::Key_Return, Qt::AltModifier, { "insertNewlineIgnoringFieldEditor:" } },
        { Qt::Key_Tab, Qt::NoModifier, { "insertTab:" } },
        { Qt::Key_Backtab, Qt::ShiftModifier, { "insertBacktab:" } }, // Shift+Tab
        { Qt::Key_Backtab, Qt::NoModifier, { "insertBacktab:" } },
        { Qt::Key_Tab, Qt::ControlModifier, { "selectNextKeyView:" } },
        { Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, { "selectPreviousKeyView:" } }, // Ctrl+Shift+Tab
        { Qt::Key_Escape, Qt::NoModifier, { "cancelOperation:" } },
        { Qt::Key_Period, Qt::ControlModifier, { "cancelOperation:" } },
        { Qt::Key_Escape, Qt::AltModifier, { "complete:" } },
        // Command shortcuts: Command is Ctrl.
        { Qt::Key_A, Qt::ControlModifier, { "selectAll:" } },
        { Qt::Key_C, Qt::ControlModifier, { "copy:" } },
        { Qt::Key_X, Qt::ControlModifier, { "cut:" } },
        { Qt::Key_V, Qt::ControlModifier, { "paste:" } },
        { Qt::Key_Z, Qt::ControlModifier, { "undo:" } },
        { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, { "redo:" } },
        { Qt::Key_F, Qt::ControlModifier, { "performFindPanelAction:" } },
        // Unbound: text, the menus' own shortcuts, combinations without meaning.
        { Qt::Key_A, Qt::NoModifier, {} },
        { Qt::Key_B, Qt::ControlModifier, {} },
        { Qt::Key_Return, Qt::ControlModifier, {} },
        { Qt::Key_Up, Qt::MetaModifier, {} },
        { Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, {} },
        { Qt::Key_Left, Qt::ControlModifier | Qt::MetaModifier, {} },
    });
}

// These keys share one selector, so the command alone cannot tell them apart. The number in the
// binding's argument does: Ctrl+G carries 2 and Ctrl+Shift+G carries 3.
TEST(KeyBindings, find_keys_carry_their_panel_action)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int action;
    } cases[] = {
        { Qt::Key_F, Qt::ControlModifier, 1 },
        { Qt::Key_G, Qt::ControlModifier, 2 },
        { Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, 3 },
    };
    for (const auto& c : cases) {
        const KeyBinding* binding = KeyBindings::standard().find(c.key, c.modifiers);
        // An assertion and not an expectation, because the lines below read through the pointer.
        ASSERT_NE(binding, nullptr) << c.key;
        EXPECT_EQ(binding->selectors, QStringList { "performFindPanelAction:" });
        EXPECT_EQ(binding->argument.toInt(), c.action) << c.key;
    }
    // A binding that needs no argument leaves it unset, which differs from carrying a zero.
    EXPECT_FALSE(KeyBindings::standard().find(Qt::Key_Left, Qt::NoModifier)->argument.isValid());
    // Ctrl+E must stay out of this table, so that the key is left to the menu.
    EXPECT_EQ(KeyBindings::standard().find(Qt::Key_E, Qt::ControlModifier), nullptr) << "the menu's Code Span key";
}

TEST(KeyBindings, every_key_of_the_standard_table_is_bound_once)
{
    // A second binding of the same key would never be found.
    const std::vector<KeyBinding>& bindings = KeyBindings::standard().bindings();
    // Compares each pair once by starting `j` behind `i`. Both key and modifiers have to agree for
    // a clash, so Left and Ctrl+Left may stand side by side.
    for (size_t i = 0; i < bindings.size(); ++i) {
        // An entry without selectors would look just like an unbound key to expectBindings.
        EXPECT_FALSE(bindings[i].selectors.isEmpty()) << i;
        for (size_t j = i + 1; j < bindings.size(); ++j)
            EXPECT_FALSE(bindings[i].key == bindings[j].key && bindings[i].modifiers == bindings[j].modifiers)
                << bindings[i].selectors.join(' ').toStdString() << " and "
                << bindings[j].selectors.join(' ').toStdString();
    }
}

TEST(KeyBindings, a_table_of_ones_own_is_looked_up_the_same_way)
{
    // The entry is written with the keypad flag and must be found without it, so the flag is
    // disregarded in the table's own entries too and not just in the key that is looked up.
    const KeyBindings own(
        { { Qt::Key_K, Qt::ControlModifier | Qt::KeypadModifier, { QStringLiteral("deleteToEndOfParagraph:") }, {} } });
    ASSERT_NE(own.find(Qt::Key_K, Qt::ControlModifier), nullptr);
    // Ctrl is part of the entry, so K alone finds nothing.
    EXPECT_EQ(own.find(Qt::Key_K, Qt::NoModifier), nullptr);
    EXPECT_EQ(own.find(Qt::Key_Left, Qt::NoModifier), nullptr) << "the standard table is not consulted";
}

TEST(KeyBindings, interpreting_a_key_runs_each_bound_command_or_inserts_its_text)
{
    // Stands in for a view: it only notes which of the two ways interpretKeyEvent takes, a command
    // by selector or text to insert.
    class KeyRecorder : public QObject, public Responder {
    public:
        QStringList commands;
        QStringList texts;
        bool doCommandBySelector(const QString& selector) override
        {
            commands.append(selector);
            // Reports every command as handled, whatever its selector.
            return true;
        }
        void insertText(const QString& text) override { texts.append(text); }
    };
    KeyRecorder recorder;
    // One key press, two commands: both selectors of Ctrl+Down are run, in the table's order.
    recorder.interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier));
    // B without modifiers has no binding, so the event's own text is inserted.
    recorder.interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    // Ctrl+B is unbound as well, but its text is the control character 0x02. Falling back to text
    // without looking at it would put that character into the document.
    recorder.interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02")));
    EXPECT_EQ(recorder.commands, (QStringList { "moveForward:", "moveToEndOfParagraph:" }));
    // Holds a single "b", which shows both that the control character was left out and that the
    // bound key before it inserted nothing.
    EXPECT_EQ(recorder.texts, QStringList { "b" }) << "a control character is no text";
}
