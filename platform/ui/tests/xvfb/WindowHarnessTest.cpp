// End to end in a real window on an X server: real key presses and clicks
// (xdotool), the X clipboard (xclip), popovers and sheets as separate
// windows, and files dropped from another program.

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ProgressSheet.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/testsupport/TestHome.h"
#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::uitest;

namespace {

// Drives a real window on the X server with outside programs and checks what its panes saw. Each
// test builds a Harness, which loads and activates a window with an editor pane above a drop pane,
// plus a menu and a toolbar sending the same command. Input comes from xdotool, xclip or the drag
// program, so its effects arrive through the event loop some time later; the tests therefore poll
// with waitUntil on counters and fields the panes fill in. An effect that must not happen is
// checked after a later event has been seen to arrive. Screenshots are saved along the way under
// this area name.
const QString screenshotArea = QStringLiteral("platform-ui");

// A pane that takes the focus and handles "bold:", drawn so a screenshot
// shows it.
class EditorPane : public QTextEdit, public Responder {
public:
    EditorPane()
    {
        setPlainText(QStringLiteral("An entry with a few words in it.\nA second line."));
        // The name must match the one given to makeCommandAction for the menu and toolbar actions.
        // The drop pane registers no such action, which is what the validation test relies on when
        // the focus moves there.
        registerAction(QStringLiteral("bold:"), [this](const ActionSender&) { ++bolds; });
    }
    // Counts up over a whole test and is not reset: 1 after the shortcut, 2 after the toolbar
    // button, and still 2 once the focus has left.
    int bolds = 0;
};

// The drop area: takes files and lists them.
class DropPane : public QLabel, public DraggingDestination {
public:
    DropPane()
    {
        setText(QStringLiteral("Drop files here"));
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Box);
        // A label takes no focus by default. Without this policy a click here would leave the
        // focus in the editor, and the toolbar button would stay enabled.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(90);
        DropTarget::registerForDraggedTypes(this, this, { TypeIdentifier::FileURL });
    }
    Qt::DropAction draggingEntered(DraggingInfo&) override
    {
        ++entered;
        // The drag program offers a copy and nothing else, so the answer has to be a copy for the
        // two sides to agree.
        return Qt::CopyAction;
    }
    bool performDragOperation(DraggingInfo& info) override
    {
        dropped = info.draggingPasteboard().fileURLs();
        fromThisApplication = info.isFromThisApplication();
        QStringList names;
        for (const QUrl& url : dropped)
            names << url.fileName();
        setText(names.join(QStringLiteral("\n")));
        return true;
    }
    QList<QUrl> dropped;
    // Starts as true so that the drag test, which expects false, passes only if
    // performDragOperation has really written it.
    bool fromThisApplication = true;
    // Tells the drag test that the drag has arrived over the pane, so that it knows when to let go
    // of the mouse button.
    int entered = 0;
};

// Counts the releases of one key that reach the application, whichever
// widget takes them: once a key's release has come, whatever its press set
// off (a shortcut) has been delivered too.
class KeyReleases : public QObject {
public:
    explicit KeyReleases(int key)
        : m_key(key)
    {
        // A filter on the application sees events for the objects of its thread before they do. Qt
        // drops the filter when this object is destroyed, so a counter can live in a small scope
        // around one key press.
        qApp->installEventFilter(this);
    }
    // One release can pass the filter more than once, for instance on its way to the window and
    // then to the widget. Ask whether the count is above zero, not for an exact number.
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A held key that repeats also produces release events, marked as auto-repeat. They are
        // left out because the key is not really up yet.
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == m_key
            && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ++m_count;
        // False lets the event go on to its receiver, so counting changes nothing about how the
        // key is handled.
        return false;
    }

private:
    int m_key;
    int m_count = 0;
};

class HarnessContent : public ViewController {
public:
    // Both pointers are null until loadView has run, so they may be read only after the
    // controller's window has been loaded.
    EditorPane* editor = nullptr;
    DropPane* drop = nullptr;

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        editor = new EditorPane;
        drop = new DropPane;
        // The stretch of 1 gives the spare height to the editor; the drop pane, with a stretch of
        // 0, keeps at least its minimum of 90.
        layout->addWidget(editor, 1);
        layout->addWidget(drop);
        return view;
    }
};

class HarnessWindowController : public WindowController {
public:
    HarnessContent content;
    QAction* menuBold = nullptr;
    QAction* toolbarBold = nullptr;
    QMenu* editMenu = nullptr;

protected:
    Window* loadWindow() override
    {
        auto* window = new Window;
        window->setWindowTitle(QStringLiteral("Window harness"));
        window->setContentViewController(&content);
        editMenu = window->menuBar()->addMenu(QStringLiteral("&Edit"));
        // This action alone carries Ctrl+B. The toolbar action below has the same command but an
        // empty key sequence, since two enabled actions with one shortcut in a window are
        // ambiguous to Qt and neither would be triggered.
        menuBold = CommandRouter::makeCommandAction(
            QStringLiteral("bold:"), QStringLiteral("Bold"), QKeySequence(Qt::CTRL | Qt::Key_B), editMenu);
        editMenu->addAction(menuBold);
        // Neither pane registers this command, so it stands in the menu as an entry without a
        // handler among them.
        editMenu->addAction(CommandRouter::makeCommandAction(
            QStringLiteral("importJournal:"), QStringLiteral("Import Journal..."), {}, editMenu));
        CommandRouter::shared().attachMenu(editMenu);
        toolbarBold = CommandRouter::makeCommandAction(QStringLiteral("bold:"), QStringLiteral("Bold"), {}, window);
        window->toolbar()->addAction(toolbarBold);
        CommandRouter::shared().attachToolBar(window->toolbar());
        // Asks for an area that ends before x = 560, which leaves room on its right for the drag
        // program's window at x = 700.
        window->setGeometry(40, 40, 520, 420);
        return window;
    }
};

QPoint globalCentre(QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

// A click sent at once, for a window that must refuse it.
bool rawClickAt(const QPoint& point)
{
    // With --sync xdotool waits for the pointer to arrive before it clicks. Success means that the
    // tool ran, not that a widget has handled the click.
    return runTool(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()), QString::number(point.y()),
            QStringLiteral("click"), QStringLiteral("1") })
        .ok();
}

bool pressKeys(const QString& keys)
{
    // --clearmodifiers lifts modifier keys that are held down while the keys are sent, so that
    // they don't turn the shortcut into another one.
    return runTool(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys }).ok();
}

QWidget* toolButtonFor(QToolBar* bar, QAction* action)
{
    // Null when the action is not in this bar; the callers use the result without a check, so pass
    // an action that was added to it.
    return bar->widgetForAction(action);
}

// The screen around the window and whatever floats over it.
QImage screenAround(QWidget* window, int extraBelow = 0)
{
    // The margin of 10 is repeated as QPoint(10, 10) where the popover and sheet tests map screen
    // positions into this picture. Change them together.
    return grabScreenImage(window->frameGeometry().adjusted(-10, -10, 10, 10 + extraBelow));
}

struct Harness {
    HarnessWindowController controller;
    Window* window = nullptr;
    explicit Harness()
    {
        window = controller.window();
        // A fatal ASSERT can't be used in a constructor, as it returns from the function. A
        // failure here is recorded and the test body still runs.
        EXPECT_TRUE(showAndActivate(window));
        controller.content.editor->setFocus();
    }
};

} // namespace

TEST(WindowHarness, real_keys_and_clicks_go_through_the_router_and_validation_shows)
{
    QM_REQUIRE_XVFB();
    Harness harness;
    EditorPane* editor = harness.controller.content.editor;
    // The focus set by Harness takes effect once the window is active. A key sent earlier could
    // miss the editor.
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));

    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+b")));
    EXPECT_TRUE(waitUntil([&] { return editor->bolds == 1; })) << "the menu shortcut reached the editor";

    QWidget* button = toolButtonFor(harness.window->toolbar(), harness.controller.toolbarBold);
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    ASSERT_TRUE(clickCentreWhenReady(button));
    EXPECT_TRUE(waitUntil([&] { return editor->bolds == 2; })) << "the toolbar button reached the editor";

    // The focus moves to a pane that does not take "bold:": the toolbar
    // says so at once, and the shortcut no longer reaches anyone.
    ASSERT_TRUE(clickCentreWhenReady(harness.controller.content.drop));
    EXPECT_TRUE(waitUntil([&] { return !button->isEnabled(); }));
    const Screenshot disabled
        = saveScreenshot(screenAround(harness.window), screenshotArea, QStringLiteral("toolbar-validated"));
    EXPECT_TRUE(disabled.ok()) << disabled.problem.toStdString();
    {
        // Must exist before the key is sent, or the release could go by uncounted. The release
        // follows the press, so a bold set off by the press would already have raised the count
        // from 2 to 3.
        const KeyReleases releases(Qt::Key_B);
        pressKeys(QStringLiteral("ctrl+b"));
        EXPECT_TRUE(waitUntil([&] { return releases.count() > 0; }));
        EXPECT_EQ(editor->bolds, 2) << "a shortcut delivered wrongly would have come with the key";
    }

    // The menu, opened with the keyboard, shows the same answer.
    ASSERT_TRUE(pressKeys(QStringLiteral("alt+e")));
    ASSERT_TRUE(waitUntil([&] { return harness.controller.editMenu->isVisible(); }));
    EXPECT_FALSE(harness.controller.menuBold->isEnabled());
    const Screenshot menu
        = saveScreenshot(screenAround(harness.window), screenshotArea, QStringLiteral("menu-validated"));
    EXPECT_TRUE(menu.ok()) << menu.problem.toStdString();
    // An open menu takes the keyboard and the mouse, so it is closed before the last picture of
    // the window.
    pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !harness.controller.editMenu->isVisible(); }));

    const Screenshot window = screenshotOfWindow(harness.window, screenshotArea, QStringLiteral("window"));
    EXPECT_TRUE(window.ok()) << window.problem.toStdString();
}

TEST(WindowHarness, the_clipboard_round_trips_through_another_program)
{
    QM_REQUIRE_XVFB();
    Harness harness;
    const QString archivedType = QStringLiteral("com.quillmarkapp.archived-attributed-string");
    const QByteArray archive("bplist00\x01\x02 archived rich text bytes", 34);
    Pasteboard& general = Pasteboard::general();
    general.clearContents();
    PasteboardItem item;
    item.setString(QStringLiteral("Copied from the editor"), TypeIdentifier::UTF8PlainText);
    item.setData(archive, archivedType);
    // One item offers both forms. The two xclip runs below each ask for one of them by its MIME
    // type; the private type is asked for with "application/x-" in front of its name.
    general.writeItems({ item });

    // X stores no copy of a selection: the program that owns it answers each request. This process
    // must therefore keep handling events while xclip waits for the text.
    const ToolRun text = runTool(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
            QStringLiteral("text/plain") });
    ASSERT_TRUE(text.ok()) << text.errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(text.output), QStringLiteral("Copied from the editor"));
    const ToolRun bytes = runTool(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"), QStringLiteral("-t"),
            QStringLiteral("application/x-") + archivedType });
    ASSERT_TRUE(bytes.ok()) << bytes.errors.toStdString();
    EXPECT_EQ(bytes.output, archive) << "private types pass as the same bytes";

    // Another program copies HTML: our pasteboard reads it as its type.
    const ToolRun copy = runTool(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"), QStringLiteral("-t"),
            QStringLiteral("text/html") },
        QByteArray("<b>from xclip</b>"));
    ASSERT_TRUE(copy.ok()) << copy.errors.toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return general.stringForType(TypeIdentifier::HTML) == QStringLiteral("<b>from xclip</b>"); }));
    // A new owner replaces the whole clipboard, not one type of it, so the archive written earlier
    // must be gone as well.
    EXPECT_TRUE(general.dataForType(archivedType).isEmpty());
}

TEST(WindowHarness, a_popover_floats_over_the_window_and_a_click_elsewhere_closes_it)
{
    QM_REQUIRE_XVFB();
    Harness harness;
    class TagsContent : public ViewController {
    protected:
        QWidget* loadView() override
        {
            auto* view = new QWidget;
            auto* layout = new QVBoxLayout(view);
            for (const char* tag : { "#travel", "#family", "#work" })
                layout->addWidget(new QLabel(QString::fromLatin1(tag)));
            view->setStyleSheet(QStringLiteral("background: #fff8e0; font-size: 16px"));
            return view;
        }
    };
    // Declared before the popover, and so destroyed after it: the popover never outlives the
    // controller it was given.
    TagsContent tags;
    Popover popover;
    popover.setBehavior(Popover::Behavior::Transient);
    popover.setContentViewController(&tags);
    QWidget* anchor = toolButtonFor(harness.window->toolbar(), harness.controller.toolbarBold);
    popover.show({}, anchor, Popover::Edge::Bottom);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.popoverWindow()));
    // The popover really is on the screen over the window, once the server
    // has its painting.
    const QRect popoverArea
        = popover.popoverWindow()->geometry().translated(-harness.window->frameGeometry().topLeft() + QPoint(10, 10));
    QImage withPopover;
    // An exposed window may not be painted yet, so the screen is grabbed again until the popover's
    // part passes the check. The last grab stays in withPopover, and that same picture is saved.
    EXPECT_TRUE(waitUntil([&] {
        withPopover = screenAround(harness.window);
        return screenshotProblem(withPopover.copy(popoverArea)).isEmpty();
    }));
    const Screenshot shot = saveScreenshot(withPopover, screenshotArea, QStringLiteral("popover"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    ASSERT_TRUE(clickCentreWhenReady(harness.controller.content.editor));
    EXPECT_TRUE(waitUntil([&] { return !popover.isShown(); }));
}

TEST(WindowHarness, a_sheet_blocks_its_window_and_answers_its_cancel_button)
{
    QM_REQUIRE_XVFB();
    Harness harness;
    ProgressSheet sheet;
    sheet.setText(QStringLiteral("Waiting for the promised files..."));
    sheet.setFractionCompleted(0.4);
    // Empty until the sheet calls back, which keeps "not answered yet" apart from every real
    // answer.
    std::optional<ModalResponse> answer;
    ASSERT_TRUE(sheet.beginSheet(harness.window, [&](ModalResponse response) { answer = response; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const QRect sheetArea
        = sheet.frameGeometry().translated(-harness.window->frameGeometry().topLeft() + QPoint(10, 10));
    QImage withSheet;
    EXPECT_TRUE(waitUntil([&] {
        withSheet = screenAround(harness.window);
        return screenshotProblem(withSheet.copy(sheetArea)).isEmpty();
    })) << "the server shows the sheet";
    const Screenshot shot = saveScreenshot(withSheet, screenshotArea, QStringLiteral("sheet"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // The window under the sheet takes no clicks.
    const int before = harness.controller.content.editor->bolds;
    // The waiting click would be wrong here, as it holds back until the control can take it, and
    // the sheet prevents that.
    rawClickAt(globalCentre(toolButtonFor(harness.window->toolbar(), harness.controller.toolbarBold)));
    EXPECT_TRUE(sheet.isSheetOpen());

    // The server hands the clicks over in order: once the sheet has the
    // later one on its cancel button, the earlier one has been dealt with.
    ASSERT_TRUE(clickCentreWhenReady(sheet.cancelButton()));
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, ModalResponseCancel) << "the click on the window did not end the sheet";
    // Compared only now, after the cancel click has been answered. Right after the raw click the
    // count could have been unchanged merely because the click had not arrived.
    EXPECT_EQ(harness.controller.content.editor->bolds, before);
}

TEST(WindowHarness, files_dragged_from_another_program_are_dropped)
{
    QM_REQUIRE_XVFB();
    Harness harness;
    const QDir dir(testsupport::makeScratchDirectory(QStringLiteral("dragged")));
    QStringList files;
    for (const char* name : { "trip.jpg", "notes.pdf" }) {
        // Closed at the end of each round, so the content is on disk before the drag program
        // starts.
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        files << file.fileName();
    }
    const QPoint sourceAt(700, 100);
    QProcess source;
    // Keeps the program's standard output to its "ready" line; its report on how the drag ended
    // goes to standard error and is shown if the exit code is wrong.
    source.setProcessChannelMode(QProcess::SeparateChannels);
    source.start(QStringLiteral(QM_DRAG_FILES_PROGRAM),
        QStringList { QString::number(sourceAt.x()), QString::number(sourceAt.y()) } + files);
    ASSERT_TRUE(source.waitForStarted());
    // Also stops when the program has ended, so an early exit fails on the next line instead of
    // using up the 15 seconds.
    ASSERT_TRUE(waitUntil([&] { return source.canReadLine() || source.state() != QProcess::Running; }, 15000));
    ASSERT_EQ(source.readLine().trimmed(), QByteArray("ready"));

    DropPane* drop = harness.controller.content.drop;
    // The middle of the source window, which is 120 by 120: (700, 100) becomes (760, 160).
    const QPoint from = sourceAt + QPoint(60, 60);
    const QPoint to = globalCentre(drop);
    const auto xdotool
        = [](const QStringList& arguments) { return runTool(QStringLiteral("xdotool"), arguments).ok(); };
    ASSERT_TRUE(xdotool({ "mousemove", "--sync", QString::number(from.x()), QString::number(from.y()) }));
    ASSERT_TRUE(xdotool({ "mousedown", "1" }));
    // The drag follows the pointer in steps, as a hand would move it.
    for (int step = 1; step <= 12; ++step) {
        // Multiplied before dividing, so step 12 lands exactly on the target. From x = 760 to x =
        // 300, step 1 gives 760 - 38 = 722 and step 12 gives 300.
        const QPoint at = from + (to - from) * step / 12;
        xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()) });
        testsupport::letTimePass(std::chrono::milliseconds(40)); // a hand's pace, which the source's drag follows
    }
    // The button is released only after the pane has seen the drag; an earlier release could end
    // it before it got there.
    EXPECT_TRUE(waitUntil([&] { return drop->entered > 0; }, 15000)) << "the drag reached the drop pane";
    ASSERT_TRUE(xdotool({ "mouseup", "1" }));
    EXPECT_TRUE(waitUntil([&] { return drop->dropped.size() == 2; }, 15000));
    // Compares the order too: the files must arrive as they were named on the command line.
    EXPECT_EQ(drop->dropped, (QList<QUrl> { QUrl::fromLocalFile(files.at(0)), QUrl::fromLocalFile(files.at(1)) }));
    EXPECT_FALSE(drop->fromThisApplication);
    EXPECT_TRUE(source.waitForFinished(15000));
    EXPECT_EQ(source.exitCode(), 0) << "the source saw its files taken: "
                                    << source.readAllStandardError().toStdString();
    const Screenshot shot = screenshotOfWindow(harness.window, screenshotArea, QStringLiteral("dropped-files"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    // Reached with the program still running if the wait above timed out, since an EXPECT does not
    // end the test.
    if (source.state() != QProcess::NotRunning)
        source.kill();
}
