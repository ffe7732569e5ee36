// The key command handler: unbound keys as application commands, bound ones to responders, and
// space for preview.
#include "QMXKit/KeyCommands/QMXCharacterCode.h"
#include "QMXKit/KeyCommands/QMXContentLayoutRectObserver.h"
#include "QMXKit/KeyCommands/QMXKeyCommandHandler.h"

#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using platform::ActionSender;

namespace {

// A widget that records the commands it is sent; it takes the ones it is
// told to.
class RecordingPane : public QWidget, public platform::Responder {
public:
    // Only the listed actions are registered; any other command finds no taker here, which is how
    // the tests make a key go unhandled.
    explicit RecordingPane(QStringList actions)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Each closure keeps its own copy of the action name, since the loop variable is gone by
        // the time a command arrives.
        for (const QString& action : actions)
            registerAction(action, [this, action](const ActionSender&) { received << action; });
    }
    QStringList received;
};

// A control that could perform "moveDown:" itself, so a count of 0 shows that it was passed by and
// not merely unable.
class RespondingButton : public QPushButton, public platform::Responder {
public:
    RespondingButton()
    {
        setFocusPolicy(Qt::StrongFocus);
        registerAction(QStringLiteral("moveDown:"), [this](const ActionSender&) { ++moves; });
    }
    int moves = 0;
};

// The commands that handleKeyDownEvent makes itself. "quickLookPreviewItems:" is left out so that
// space falls back to paging in tests that use this list alone.
const QStringList entryActions { QStringLiteral("commandEnter:"), QStringLiteral("insertLineBreak:"),
    QStringLiteral("pressedEnter:"), QStringLiteral("moveToPreviousEntry:"), QStringLiteral("moveToNextEntry:"),
    QStringLiteral("pageUp:"), QStringLiteral("pageDown:"), QStringLiteral("handleDeleteSelectedEntries:") };

// A window whose content pane (behind the focused widget) takes the
// application's commands.
struct KeyWindow {
    platform::Window window;
    RecordingPane* back;
    QWidget* focused = nullptr;

    explicit KeyWindow(QStringList backActions, QWidget* front = nullptr)
    {
        // The pane is the parent of the front widget, so commands that the front widget does not
        // take can reach it along the responder chain.
        back = new RecordingPane(std::move(backActions));
        auto* layout = new QVBoxLayout(back);
        if (front)
            layout->addWidget(front);
        window.setCentralWidget(back);
        window.resize(300, 200);
        window.show();
        // Without a front widget the pane is itself the first responder.
        focused = front ? front : back;
        window.activateWindow();
        // The handler starts from the window's first responder, so focus has to be set before a
        // key is pressed.
        focused->setFocus();
    }
    // Calls the handler directly instead of posting the event, so the widgets' own key handling
    // plays no part and the result is the handler's alone.
    bool press(int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return QMXKeyCommandHandler::sharedHandler().handleKeyDownEvent(event, focused);
    }
};

} // namespace

TEST(QMXKeyCommandHandler, keys_without_a_bound_command_become_the_application_commands)
{
    // Some of these keys do have a binding, such as Shift+Up, but the pane does not take the bound
    // command, so they reach the application mapping. The rows with null cover each way to end
    // without an action: Backspace without Ctrl, an arrow without Shift, a letter, and a modifier
    // alone, whose code is 0.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        const char* expected; // null: no action, not handled
    } cases[] = {
        { Qt::Key_Return, Qt::ControlModifier, "\r", "commandEnter:" },
        { Qt::Key_Return, Qt::ShiftModifier, "\r", "insertLineBreak:" },
        { Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, "\r", "commandEnter:" },
        { Qt::Key_Return, Qt::AltModifier, "\r", "pressedEnter:" },
        { Qt::Key_Enter, Qt::KeypadModifier, "\r", "pressedEnter:" },
        { Qt::Key_Up, Qt::ShiftModifier, "", "moveToPreviousEntry:" },
        { Qt::Key_Down, Qt::ShiftModifier, "", "moveToNextEntry:" },
        { Qt::Key_Space, Qt::ShiftModifier, " ", "pageUp:" },
        { Qt::Key_Backspace, Qt::ControlModifier, "", "handleDeleteSelectedEntries:" },
        { Qt::Key_Backspace, Qt::NoModifier, "", nullptr },
        { Qt::Key_Up, Qt::ControlModifier, "", nullptr },
        { Qt::Key_A, Qt::NoModifier, "a", nullptr },
        { Qt::Key_Shift, Qt::ShiftModifier, "", nullptr },
    };
    for (const auto& c : cases) {
        // A new window for each case, so that received holds only what this one key sent.
        KeyWindow window(entryActions);
        const bool handled = window.press(c.key, c.modifiers, QString::fromUtf8(c.text));
        // Set before the expectations so that a failure names the command of its row.
        SCOPED_TRACE(c.expected ? c.expected : "none");
        if (c.expected) {
            EXPECT_TRUE(handled);
            // Comparing the whole list also catches a command that is sent twice or followed by
            // another.
            EXPECT_EQ(window.back->received, QStringList { QString::fromLatin1(c.expected) });
        } else {
            EXPECT_FALSE(handled);
            EXPECT_TRUE(window.back->received.isEmpty());
        }
    }
}

TEST(QMXKeyCommandHandler, a_bound_command_goes_to_the_first_responder_that_performs_it)
{
    // Shift+Up is bound to a selection command: a responder that takes it
    // wins over the entry navigation.
    KeyWindow window(entryActions + QStringList { QStringLiteral("moveUpAndModifySelection:") });
    EXPECT_TRUE(window.press(Qt::Key_Up, Qt::ShiftModifier));
    // The pane also takes "moveToPreviousEntry:", so its absence here shows that the mapping stops
    // once the bound command is performed.
    EXPECT_EQ(window.back->received, QStringList { QStringLiteral("moveUpAndModifySelection:") });
    EXPECT_EQ(QMXKeyCommandHandler::sharedHandler().associatedCommand(), QStringLiteral("moveUpAndModifySelection:"));
}

TEST(QMXKeyCommandHandler, space_offers_the_preview_first_and_pages_down_without_it)
{
    {
        KeyWindow window(entryActions + QStringList { QStringLiteral("quickLookPreviewItems:") });
        EXPECT_TRUE(window.press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        // "pageDown:" is registered too but must not follow once the preview has been performed.
        EXPECT_EQ(window.back->received, QStringList { QStringLiteral("quickLookPreviewItems:") });
    }
    {
        // The same key without a taker for the preview: the refused attempt leaves no trace and
        // paging is the only command received.
        KeyWindow window(entryActions);
        EXPECT_TRUE(window.press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        EXPECT_EQ(window.back->received, QStringList { QStringLiteral("pageDown:") });
    }
}

TEST(QMXKeyCommandHandler, arrow_commands_pass_by_controls_but_not_out_of_a_table)
{
    {
        auto* button = new RespondingButton;
        KeyWindow window({ QStringLiteral("moveDown:") }, button);
        // The walk starts at the focused widget; if the button had no focus, the test would pass
        // without any control being skipped.
        ASSERT_EQ(window.window.focusWidget(), button);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // Only the binding part is called, so the application mapping cannot affect the result.
        EXPECT_TRUE(QMXKeyCommandHandler::sharedHandler().handleSystemCommandForKeyDownEvent(down, button));
        EXPECT_EQ(button->moves, 0);
        EXPECT_EQ(window.back->received, QStringList { QStringLiteral("moveDown:") });
    }
    {
        auto* table = new QTableView;
        KeyWindow window({ QStringLiteral("moveDown:") }, table);
        ASSERT_EQ(window.window.focusWidget(), table);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        // The pane behind could perform the command, so false here comes from the early return for
        // item views.
        EXPECT_FALSE(QMXKeyCommandHandler::sharedHandler().handleSystemCommandForKeyDownEvent(down, table));
        EXPECT_TRUE(window.back->received.isEmpty());
    }
}

TEST(QMXKeyCommandHandler, noop_leaves_no_command_and_other_selectors_are_kept)
{
    // A local handler, because the shared one still holds the command of whichever key an earlier
    // test pressed.
    QMXKeyCommandHandler handler;
    EXPECT_FALSE(handler.associatedCommand().has_value());
    handler.doCommandBySelector(QStringLiteral("noop:"));
    EXPECT_FALSE(handler.associatedCommand().has_value());
    handler.doCommandBySelector(QStringLiteral("moveUp:"));
    EXPECT_EQ(handler.associatedCommand(), QStringLiteral("moveUp:"));
    // "noop:" does not clear an earlier command; only a new system-command run does.
    handler.doCommandBySelector(QStringLiteral("noop:"));
    EXPECT_EQ(handler.associatedCommand(), QStringLiteral("moveUp:"));
    EXPECT_EQ(handler.specialSelectorsSkippingControlsAndWebviews().size(), 4);
}

TEST(QMXKeyCommandHandler, the_first_character_code_is_the_first_utf16_unit)
{
    EXPECT_EQ(firstCharacterCode(QString()), 0);
    EXPECT_EQ(firstCharacterCode(QStringLiteral("a")), 97);
    EXPECT_EQ(firstCharacterCode(QStringLiteral("ab")), 97);
    // One character outside the basic plane takes two UTF-16 units, and only the first is
    // answered.
    EXPECT_EQ(firstCharacterCode(QString::fromUtf8("\xF0\x9F\x98\x80")), 0xD83D); // leading surrogate
}

TEST(QMXContentLayoutRectObserver, calls_its_handler_once_per_change_until_the_window_closes)
{
    platform::Window window;
    window.setCentralWidget(new QWidget);
    window.resize(400, 300);
    window.show();
    // Lets the changes caused by showing the window pass before the observer exists, so they are
    // not counted.
    QCoreApplication::processEvents();
    int calls = 0;
    // Declared after the window and the counter, so it is destroyed before both.
    QMXContentLayoutRectObserver observer(&window, [&] { ++calls; });

    window.resize(400, 360);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    // The toolbar's new height shrinks the content area without any resize of the window, which
    // must count as one more change.
    window.toolbar()->addAction(QStringLiteral("New"));
    // Layout requests are posted events, so they have to be delivered before the count is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(observer.isObserving());

    window.close();
    EXPECT_FALSE(observer.isObserving());
    // The window object survives its close and can change again; the count must stay at 2 because
    // the connection was dropped.
    window.show();
    window.resize(500, 420);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
}
