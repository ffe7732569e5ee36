#include "platform/ui/KeyBindings.h"
#include "platform/ui/Responder.h"

#include <QKeyEvent>
#include <QObject>

#include <gtest/gtest.h>

using namespace platform;

TEST(KeyBindings, keys_stand_for_commands_with_command_as_ctrl_and_option_as_alt)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList selectors;
    } cases[] = {
        { Qt::Key_Up, Qt::NoModifier, { "moveUp:" } },
        { Qt::Key_Down, Qt::NoModifier, { "moveDown:" } },
        { Qt::Key_Left, Qt::NoModifier, { "moveLeft:" } },
        { Qt::Key_Right, Qt::NoModifier, { "moveRight:" } },
        { Qt::Key_Right, Qt::ShiftModifier, { "moveRightAndModifySelection:" } },
        { Qt::Key_Left, Qt::AltModifier, { "moveWordLeft:" } },
        { Qt::Key_Left, Qt::ControlModifier, { "moveToLeftEndOfLine:" } },
        { Qt::Key_Up, Qt::ControlModifier, { "moveToBeginningOfDocument:" } },
        { Qt::Key_Up, Qt::AltModifier, { "moveBackward:", "moveToBeginningOfParagraph:" } },
        { Qt::Key_Backspace, Qt::NoModifier, { "deleteBackward:" } },
        { Qt::Key_Backspace, Qt::AltModifier, { "deleteWordBackward:" } },
        { Qt::Key_Delete, Qt::NoModifier, { "deleteForward:" } },
        { Qt::Key_Return, Qt::NoModifier, { "insertNewline:" } },
        { Qt::Key_Enter, Qt::KeypadModifier, { "insertNewline:" } }, // the keypad flag does not count
        { Qt::Key_Tab, Qt::NoModifier, { "insertTab:" } },
        { Qt::Key_Backtab, Qt::ShiftModifier, { "insertBacktab:" } },
        { Qt::Key_Escape, Qt::NoModifier, { "cancelOperation:" } },
        { Qt::Key_PageDown, Qt::NoModifier, { "scrollPageDown:" } },
        { Qt::Key_Home, Qt::NoModifier, { "scrollToBeginningOfDocument:" } },
        // Unbound: text, menu shortcuts, modifier combinations without meaning.
        { Qt::Key_A, Qt::NoModifier, {} },
        { Qt::Key_C, Qt::ControlModifier, {} },
        { Qt::Key_Up, Qt::MetaModifier, {} },
        { Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keyBindingSelectors(c.key, c.modifiers), c.selectors) << c.key << " " << c.modifiers.toInt();
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(keyBindingSelectors(event), c.selectors) << c.key;
    }
}

TEST(KeyBindings, interpreting_a_key_runs_each_bound_command_or_inserts_its_text)
{
    class KeyRecorder : public QObject, public Responder {
    public:
        QStringList commands;
        QStringList texts;
        bool doCommandBySelector(const QString& selector) override
        {
            commands.append(selector);
            return true;
        }
        void insertText(const QString& text) override { texts.append(text); }
    };
    KeyRecorder recorder;
    recorder.interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier));
    recorder.interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    recorder.interpretKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02")));
    EXPECT_EQ(recorder.commands, (QStringList { "moveForward:", "moveToEndOfParagraph:" }));
    EXPECT_EQ(recorder.texts, QStringList { "b" }) << "a control character is no text";
}
