// The responder chain: its order, the target, performing once, passed key commands, Qt editors and
// item views, and the menu bar.
#include "platform/ui/ResponderChain.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A responder that records what it performed.
class RecordingResponder : public QWidget, public Responder {
public:
    // The handler captures the action by value, because the loop's reference is gone when the
    // action is performed later. It also captures this, so it must not run after the responder is
    // destroyed.
    explicit RecordingResponder(const QStringList& actions, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        for (const QString& action : actions)
            registerAction(action, [this, action](const ActionSender& sender) {
                performed.append(action);
                senders.append(sender.object());
            });
    }
    QStringList performed;
    // Filled in step with performed, so the sender at an index belongs to the action at the same
    // index. The pointers are not owned.
    QList<QObject*> senders;
};

// Records action names like RecordingResponder but drops the sender. Each link of the chain has
// its own log, so a test can tell which link performed an action.
class ChainViewController : public ViewController {
public:
    explicit ChainViewController(const QStringList& actions)
    {
        for (const QString& action : actions)
            registerAction(action, [this, action](const ActionSender&) { performed.append(action); });
    }
    QStringList performed;
};

class ChainWindowController : public WindowController {
public:
    explicit ChainWindowController(const QStringList& actions)
    {
        for (const QString& action : actions)
            registerAction(action, [this, action](const ActionSender&) { performed.append(action); });
    }
    QStringList performed;
};

// Neither a widget nor a controller, just a QObject with a Responder: it has no place in the
// widget tree and joins the chain solely through setApplicationDelegate().
class ChainDelegate : public QObject, public Responder {
public:
    explicit ChainDelegate(const QStringList& actions)
    {
        for (const QString& action : actions)
            registerAction(action, [this, action](const ActionSender&) { performed.append(action); });
    }
    QStringList performed;
};

// A window with a controller, a content view controller and, inside its
// view, a container holding the focus widget.
struct ChainFixture {
    // "shared:" is registered by the delegate, both controllers and the container, but not by the
    // focus widget, so the target found for it reveals the search order. The delegate is declared
    // first and therefore destroyed last, after both controllers.
    ChainDelegate delegate { { "newEntry:", "shared:" } };
    ChainWindowController windowController { { "importJournal:", "shared:" } };
    ChainViewController content { { "changeWorkPaneToTimeline:", "shared:" } };
    // Both widgets are owned by the view's widget tree, so these are plain pointers that the
    // fixture does not delete.
    RecordingResponder* container = nullptr;
    RecordingResponder* focus = nullptr;

    ChainFixture()
    {
        // This is application-wide state, so two fixtures must not be alive at once: the later one
        // would replace the delegate, and whichever ended first would clear it for the other.
        ResponderChain::setApplicationDelegate(&delegate);
        auto* view = new QWidget;
        content.setView(view);
        auto* layout = new QVBoxLayout(view);
        container = new RecordingResponder({ "copy:", "shared:" });
        layout->addWidget(container);
        auto* inner = new QVBoxLayout(container);
        focus = new RecordingResponder({ "moveUp:" });
        inner->addWidget(focus);
        windowController.setContentViewController(&content);
        // Comes last, when the widget already sits inside the window. The fixture does not show or
        // activate that window, so the tests ask the window for its first responder instead of
        // relying on the application's focus widget.
        focus->setFocus();
    }
    // A destructor's body runs before the members are destroyed, so the global pointer is cleared
    // while the delegate still exists.
    ~ChainFixture() { ResponderChain::setApplicationDelegate(nullptr); }
};

} // namespace

TEST(ResponderChain, runs_from_the_focus_widget_through_view_controller_and_window_controller_to_the_delegate)
{
    ChainFixture fixture;
    Window* window = fixture.windowController.window();
    ASSERT_EQ(ResponderChain::firstResponder(window), fixture.focus);

    const QList<QObject*> chain = ResponderChain::chainFrom(ResponderChain::firstResponder(window));
    // Widgets come from the inside out, and each controller follows directly after what it
    // controls: the view, then its view controller; the window, then its window controller. The
    // delegate closes the chain.
    const QList<QObject*> expected = { fixture.focus, fixture.container, fixture.content.view(), &fixture.content,
        window, &fixture.windowController, &fixture.delegate };
    EXPECT_EQ(chain, expected);
    EXPECT_TRUE(ResponderChain::chainContains(fixture.focus, window));
    EXPECT_FALSE(ResponderChain::chainContains(fixture.container, fixture.focus)) << "the chain only runs outward";
}

TEST(ResponderChain, the_first_responder_that_responds_is_the_target)
{
    ChainFixture fixture;
    // Every lookup starts at the focus widget. For "shared:" it has no handler, so the search
    // moves one step out and stops at the container, though three later links would respond too.
    // An action without a handler gives null.
    const struct {
        const char* action;
        QObject* expected;
    } cases[] = {
        { "moveUp:", fixture.focus },
        { "copy:", fixture.container },
        { "shared:", fixture.container }, // the innermost of several
        { "changeWorkPaneToTimeline:", &fixture.content },
        { "importJournal:", &fixture.windowController },
        { "newEntry:", &fixture.delegate },
        { "nobodyHandlesThis:", nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResponderChain::targetForAction(fixture.focus, QString::fromLatin1(c.action)), c.expected)
            << c.action;
    // Starting further out skips what lies inside.
    EXPECT_EQ(ResponderChain::targetForAction(&fixture.content, QStringLiteral("shared:")), &fixture.content);
}

TEST(ResponderChain, try_to_perform_runs_the_target_once_with_the_sender)
{
    ChainFixture fixture;
    QObject sender;
    EXPECT_TRUE(ResponderChain::tryToPerform(fixture.focus, QStringLiteral("copy:"), ActionSender(&sender)));
    // Comparing the whole list also checks the count: a second run would leave two entries and
    // fail.
    EXPECT_EQ(fixture.container->performed, QStringList { "copy:" });
    EXPECT_EQ(fixture.container->senders, QList<QObject*> { &sender });
    EXPECT_TRUE(fixture.focus->performed.isEmpty());

    EXPECT_TRUE(ResponderChain::tryToPerform(fixture.focus, QStringLiteral("newEntry:"), {}));
    EXPECT_EQ(fixture.delegate.performed, QStringList { "newEntry:" });
    // False means that the search reached the end of the chain without finding a handler.
    EXPECT_FALSE(ResponderChain::tryToPerform(fixture.focus, QStringLiteral("nobodyHandlesThis:"), {}));
}

TEST(ResponderChain, a_responder_passes_an_unhandled_key_command_along_its_own_chain)
{
    ChainFixture fixture;
    // The focus widget handles moveUp: itself; copy: reaches its ancestor.
    EXPECT_TRUE(fixture.focus->doCommandBySelector(QStringLiteral("moveUp:")));
    // The focus widget registers only "moveUp:", yet the answer is true because a link further out
    // performed the command. The two logs below show who did it: the focus widget's has no "copy:"
    // in it.
    EXPECT_TRUE(fixture.focus->doCommandBySelector(QStringLiteral("copy:")));
    EXPECT_FALSE(fixture.focus->doCommandBySelector(QStringLiteral("nobodyHandlesThis:")));
    EXPECT_EQ(fixture.focus->performed, QStringList { "moveUp:" });
    EXPECT_EQ(fixture.container->performed, QStringList { "copy:" });
}

TEST(ResponderChain, qt_editors_take_the_standard_editing_commands)
{
    // The clipboard is shared by the whole application, so text left by another test would make
    // "paste:" valid below.
    QApplication::clipboard()->clear();
    QLineEdit line;
    line.setText(QStringLiteral("hello world"));
    Responder* responder = ResponderChain::responderFor(&line);
    ASSERT_NE(responder, nullptr);
    EXPECT_FALSE(responder->validateAction(QStringLiteral("copy:"), nullptr)) << "nothing selected";
    EXPECT_FALSE(responder->validateAction(QStringLiteral("paste:"), nullptr)) << "empty clipboard";
    EXPECT_TRUE(responder->validateAction(QStringLiteral("selectAll:"), nullptr));

    // setText() selects nothing, so this step is what makes "copy:" valid. The selection and the
    // copied text are both reused by the read-only checks further down.
    EXPECT_TRUE(responder->performAction(QStringLiteral("selectAll:"), {}));
    EXPECT_TRUE(responder->validateAction(QStringLiteral("copy:"), nullptr));
    EXPECT_TRUE(responder->performAction(QStringLiteral("copy:"), {}));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello world"));
    EXPECT_TRUE(responder->validateAction(QStringLiteral("paste:"), nullptr));

    // The text is still selected and the clipboard is filled, so the refusals come from the
    // read-only state alone. Cutting and pasting would change the text; copying just reads it.
    line.setReadOnly(true);
    EXPECT_FALSE(responder->validateAction(QStringLiteral("cut:"), nullptr));
    EXPECT_FALSE(responder->validateAction(QStringLiteral("paste:"), nullptr));
    EXPECT_TRUE(responder->validateAction(QStringLiteral("copy:"), nullptr));

    // Lifted again so that the password mode is the one thing that can forbid copying.
    line.setReadOnly(false);
    line.setEchoMode(QLineEdit::Password);
    EXPECT_FALSE(responder->validateAction(QStringLiteral("copy:"), nullptr)) << "secrets are not copied";
    // Compares pointers: asking again for the same editor returns the same object, which the
    // caller does not delete.
    EXPECT_EQ(ResponderChain::responderFor(&line), responder) << "one editing responder per editor";
    QWidget plain;
    // A plain widget has no editing commands to offer, so callers must be ready for null.
    EXPECT_EQ(ResponderChain::responderFor(&plain), nullptr);
}

TEST(ResponderChain, qt_item_views_take_select_all_and_copy)
{
    struct Case {
        QAbstractItemView::SelectionMode mode;
        int items;
        bool selectAll;
        bool copy;
    };
    // Single selection refuses "selectAll:" even with three rows, while its one current row can be
    // copied. The empty list has nothing for either command.
    const Case cases[] = {
        { QAbstractItemView::ExtendedSelection, 3, true, true },
        { QAbstractItemView::MultiSelection, 2, true, true },
        { QAbstractItemView::SingleSelection, 3, false, true },
        { QAbstractItemView::ExtendedSelection, 0, false, false },
    };
    for (const Case& c : cases) {
        // The cases run through the same checks, so a failure needs the mode and row count to show
        // which case it came from.
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " items " << c.items);
        QApplication::clipboard()->clear();
        QListWidget list;
        list.setSelectionMode(c.mode);
        for (int i = 0; i < c.items; ++i)
            list.addItem(QStringLiteral("row %1").arg(i));
        // Rows count from zero, so this is the second one, which also exists in the two-item case.
        // An empty list has no row to make current.
        if (c.items > 0)
            list.setCurrentRow(1);
        Responder* responder = ResponderChain::responderFor(&list);
        ASSERT_NE(responder, nullptr);
        // Responding does not depend on the state: it is true for the empty list as well.
        // validateAction() below is what tells whether the command can run now.
        EXPECT_TRUE(responder->respondsToAction(QStringLiteral("selectAll:")));
        EXPECT_FALSE(responder->respondsToAction(QStringLiteral("paste:"))) << "a list takes no text";
        EXPECT_EQ(responder->validateAction(QStringLiteral("selectAll:"), nullptr), c.selectAll);
        EXPECT_EQ(responder->validateAction(QStringLiteral("copy:"), nullptr), c.copy);
        // Runs before the copy on purpose. In the multi-row cases all rows are then selected, and
        // the clipboard must still hold just "row 1", so the copy follows the current row and not
        // the whole selection.
        if (c.selectAll) {
            EXPECT_TRUE(responder->performAction(QStringLiteral("selectAll:"), {}));
            EXPECT_EQ(list.selectedItems().size(), c.items);
        }
        if (c.copy) {
            EXPECT_TRUE(responder->performAction(QStringLiteral("copy:"), {}));
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("row 1"));
        }
    }
}

TEST(ResponderChain, while_the_menu_bar_has_the_keyboard_commands_go_to_what_had_it_before)
{
    // The result is dropped: the call is here to have the shared router in place before any focus
    // moves.
    CommandRouter::shared();
    Window window;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* editor = new RecordingResponder({ QStringLiteral("copy:") });
    layout->addWidget(editor);
    window.setCentralWidget(content);
    QMenuBar* bar = window.menuBar();
    bar->addMenu(QStringLiteral("&Edit"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives the editor the focus before the menu bar takes it, so that there is an earlier holder
    // to go back to. hasFocus() would be false in an inactive window, hence the wait above.
    editor->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(editor->hasFocus());
    ASSERT_EQ(ResponderChain::firstResponder(&window), editor);
    // Alt puts the menu bar into keyboard mode, which takes the focus.
    bar->setFocus(Qt::MenuBarFocusReason);
    // Qt itself now names the bar as the focus widget, so the first responder below cannot come
    // from focusWidget() alone.
    ASSERT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(ResponderChain::firstResponder(&window), editor);
    // The editor is what registers "copy:" here, so a true answer shows that the router looks past
    // the bar too.
    EXPECT_TRUE(CommandRouter::shared().validate(QStringLiteral("copy:")));
    editor->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(ResponderChain::firstResponder(&window), editor);
    // A menu bar that never took the focus from anything leads to the window.
    Window other;
    other.menuBar()->addMenu(QStringLiteral("&File"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.menuBar()->setFocus(Qt::MenuBarFocusReason);
    // The editor remembered for the first window must not turn up here: with no earlier focus of
    // its own, this window is its own first responder.
    EXPECT_EQ(ResponderChain::firstResponder(&other), &other);
}
