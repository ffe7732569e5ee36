#include "platform/textview/KeyBindings.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using platform::KeyBindings;

TEST(KeyBindings, keys_map_to_the_commands_of_text_editing)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList selectors;
    };
    const std::vector<Case> cases = {
        { Qt::Key_Up, Qt::NoModifier, { "moveUp:" } },
        { Qt::Key_Left, Qt::ShiftModifier, { "moveLeftAndModifySelection:" } },
        { Qt::Key_Left, Qt::AltModifier, { "moveWordLeft:" } },                          // Option
        { Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, { "moveWordRightAndModifySelection:" } },
        { Qt::Key_Left, Qt::ControlModifier, { "moveToLeftEndOfLine:" } },               // Command
        { Qt::Key_Down, Qt::ControlModifier, { "moveToEndOfDocument:" } },
        { Qt::Key_Up, Qt::AltModifier, { "moveBackward:", "moveToBeginningOfParagraph:" } },
        { Qt::Key_Home, Qt::NoModifier, { "moveToBeginningOfLine:" } },
        { Qt::Key_Backspace, Qt::AltModifier, { "deleteWordBackward:" } },
        { Qt::Key_Return, Qt::NoModifier, { "insertNewline:" } },
        { Qt::Key_Enter, Qt::KeypadModifier, { "insertNewline:" } },                     // keypad Enter is Return
        { Qt::Key_Backtab, Qt::ShiftModifier, { "insertBacktab:" } },                    // Shift+Tab
        { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, { "redo:" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectors.join(' ').toStdString());
        const platform::KeyBinding* binding = KeyBindings::standard().find(c.key, c.modifiers);
        ASSERT_NE(binding, nullptr);
        EXPECT_EQ(binding->selectors, c.selectors);
    }
}

TEST(KeyBindings, unbound_keys_and_extra_modifiers_find_nothing)
{
    EXPECT_EQ(KeyBindings::standard().find(Qt::Key_Return, Qt::ControlModifier), nullptr); // left to the responders
    EXPECT_EQ(KeyBindings::standard().find(Qt::Key_Up, Qt::MetaModifier), nullptr);
    EXPECT_EQ(KeyBindings::standard().find(Qt::Key_A, Qt::NoModifier), nullptr);
}

TEST(KeyBindings, a_find_key_carries_its_panel_action_and_an_event_is_looked_up_by_key_and_modifiers)
{
    const platform::KeyBinding* next = KeyBindings::standard().find(Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->selectors.value(0), QStringLiteral("performFindPanelAction:"));
    EXPECT_EQ(next->argument.toInt(), 2);
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier | Qt::KeypadModifier);
    const platform::KeyBinding* binding = KeyBindings::standard().find(event);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->selectors.value(0), QStringLiteral("moveRightAndModifySelection:"));
}

TEST(KeyBindings, a_table_of_ones_own_is_looked_up_the_same_way)
{
    const KeyBindings own({ { Qt::Key_K, Qt::ControlModifier, { QStringLiteral("deleteToEndOfParagraph:") }, {} } });
    ASSERT_NE(own.find(Qt::Key_K, Qt::ControlModifier), nullptr);
    EXPECT_EQ(own.find(Qt::Key_K, Qt::NoModifier), nullptr);
}
