// Window frames and controllers: frames kept on screen, named frames, centring, loading once,
// staying open, content rects and undo.
#include "platform/ui/ResponderChain.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowFrames.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/UndoManager.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// A controller whose behaviour on closing is set from outside and whose calls are counted, so a
// test can tell a refused close from a completed one and a repeated load from a single one.
class FramedController : public WindowController {
public:
    bool allowClose = true;
    int willClose = 0;
    int loads = 0;

protected:
    Window* loadWindow() override
    {
        ++loads;
        auto* window = new Window;
        // A size that a test can recognise: finding it unchanged shows that no stored frame was
        // applied.
        window->resize(855, 540);
        return window;
    }
    bool windowShouldClose() override { return allowClose; }
    void windowWillClose() override { ++willClose; }
};

// Leaves out panels and docks. The tests place their windows relative to this area, so they do not
// depend on where the screen starts.
QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// The size is cut down only where it exceeds the area; otherwise the frame just moves. With the
// area ending at x 1000, a frame from 900 to 1300 moves left by 300 to 600. With its bottom at 30
// + 700 = 730, a frame from 600 to 900 moves up by 170 to 430.
TEST(WindowFrames, a_frame_is_moved_and_shrunk_onto_the_available_geometry)
{
    // The area starts at y 30, so a frame at y 0 lies outside although its coordinates are not
    // negative.
    const QRect available(0, 30, 1000, 700);
    const struct {
        QRect frame;
        QRect expected;
    } cases[] = {
        { QRect(100, 100, 400, 300), QRect(100, 100, 400, 300) }, // already inside
        { QRect(900, 100, 400, 300), QRect(600, 100, 400, 300) }, // off the right edge
        { QRect(-300, 0, 400, 300), QRect(0, 30, 400, 300) }, // off the left, under the panel
        { QRect(100, 600, 400, 300), QRect(100, 430, 400, 300) }, // off the bottom
        { QRect(50, 50, 1600, 900), QRect(0, 30, 1000, 700) }, // larger than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFrames::constrainedToAvailableGeometry(c.frame, available), c.expected) << c.frame.x();
}

TEST(WindowFrames, a_named_frame_comes_back_on_the_screen_and_unreadable_ones_are_ignored)
{
    const QString name = QStringLiteral("QMXMainWindowFrameDefaultsName");
    QWidget window;
    window.setGeometry(availableArea().left() + 40, availableArea().top() + 50, 500, 350);
    WindowFrames::saveFrame(&window, name);
    QWidget restored;
    ASSERT_TRUE(WindowFrames::restoreFrame(&restored, name));
    EXPECT_EQ(restored.geometry(), window.geometry());

    // Stored while another, larger screen was attached: it comes back inside.
    UserDefaults::standard().setObjectForKey(
        QStringLiteral("-5000 -5000 400 300 -6000 -6000 3000 3000"), QStringLiteral("QMWindowFrame ") + name);
    ASSERT_TRUE(WindowFrames::restoreFrame(&restored, name));
    // Only the position had to change: 400 by 300 fits, so the size must come back as stored.
    EXPECT_TRUE(availableArea().contains(restored.geometry()));
    EXPECT_EQ(restored.size(), QSize(400, 300));

    // An empty text, a text that is no list of numbers, a frame with a width of 0, and one number
    // too few. All are refused, and the widget keeps the geometry it had.
    for (const char* stored : { "", "12 nonsense", "1 2 0 5", "1 2 3" }) {
        UserDefaults::standard().setObjectForKey(QString::fromLatin1(stored), QStringLiteral("QMWindowFrame ") + name);
        const QRect before = restored.geometry();
        EXPECT_FALSE(WindowFrames::restoreFrame(&restored, name)) << stored;
        EXPECT_EQ(restored.geometry(), before);
    }
    // Leaves nothing in the defaults for later runs, and shows that a missing frame reads as an
    // empty optional.
    WindowFrames::removeFrame(name);
    EXPECT_FALSE(WindowFrames::storedFrame(name).has_value());
}

// The switch holds for the whole process, not for one window. While it is off, saving under a
// known name must not overwrite and saving under a new name must not create anything.
TEST(WindowFrames, a_process_that_keeps_no_frames_leaves_the_stored_one_as_it_was)
{
    const QString name = QStringLiteral("FramesOfAScriptedRun");
    QWidget window;
    window.setGeometry(availableArea().left() + 20, availableArea().top() + 30, 420, 300);
    WindowFrames::saveFrame(&window, name);
    const std::optional<QRect> kept = WindowFrames::storedFrame(name);
    ASSERT_TRUE(kept.has_value());
    WindowFrames::setSavesFrames(false);
    window.setGeometry(availableArea().left(), availableArea().top(), 800, 540);
    WindowFrames::saveFrame(&window, name);
    WindowFrames::saveFrame(&window, QStringLiteral("FramesOfAScriptedRunNew"));
    // The state is noted and the switch turned back on before the checks, so nothing that fails
    // below can leave it off for the tests that follow.
    const bool savedWhileOff = WindowFrames::savesFrames();
    WindowFrames::setSavesFrames(true);
    EXPECT_FALSE(savedWhileOff);
    EXPECT_EQ(WindowFrames::storedFrame(name), kept) << "the user's frame was overwritten";
    EXPECT_FALSE(WindowFrames::storedFrame(QStringLiteral("FramesOfAScriptedRunNew")).has_value());
    // Kept again once the process keeps frames.
    WindowFrames::saveFrame(&window, name);
    EXPECT_EQ(WindowFrames::storedFrame(name), window.geometry());
    WindowFrames::removeFrame(name);
}

TEST(WindowFrames, centring_puts_the_window_in_the_middle_of_the_available_geometry)
{
    QWidget window;
    // Starts near the corner, so a call that did nothing would be noticed.
    window.setGeometry(availableArea().left() + 3, availableArea().top() + 5, 300, 200);
    WindowFrames::center(&window);
    // One pixel of tolerance, since an odd amount of spare room cannot be halved exactly.
    EXPECT_NEAR(window.geometry().center().x(), availableArea().center().x(), 1);
    EXPECT_NEAR(window.geometry().center().y(), availableArea().center().y(), 1);
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST(WindowController, loads_its_window_once_and_keeps_its_frame_under_its_name)
{
    const QString name = QStringLiteral("JournalWindowTestFrame");
    // A frame left by an earlier run would replace the 855 by 540 that is expected below.
    WindowFrames::removeFrame(name);
    QRect closedAt;
    {
        // The scope destroys the first controller before the second is made, so the frame can only
        // come from the store.
        FramedController controller;
        controller.setWindowFrameAutosaveName(name);
        Window* window = controller.window();
        EXPECT_EQ(controller.window(), window);
        EXPECT_EQ(controller.loads, 1);
        EXPECT_EQ(WindowController::forWindow(window), &controller);
        EXPECT_EQ(window->size(), QSize(855, 540)) << "nothing stored yet";
        controller.showWindow();
        window->setGeometry(availableArea().left() + 60, availableArea().top() + 70, 640, 420);
        // Read back from the window before it closes, and kept outside the scope for the
        // comparison with the second controller.
        closedAt = window->geometry();
        controller.close();
        EXPECT_EQ(controller.willClose, 1);
    }
    FramedController next;
    next.setWindowFrameAutosaveName(name);
    // This window is never shown: the stored frame is already in place when window() first returns
    // it.
    EXPECT_EQ(next.window()->geometry(), closedAt);
}

TEST(WindowController, a_window_that_should_not_close_stays_open)
{
    FramedController controller;
    controller.showWindow();
    controller.allowClose = false;
    controller.close();
    EXPECT_TRUE(controller.window()->isVisible());
    // The notice of closing must not be sent for a close that was refused.
    EXPECT_EQ(controller.willClose, 0);
    // The same controller is asked again, so a refusal must not stop a later close.
    controller.allowClose = true;
    controller.close();
    EXPECT_FALSE(controller.window()->isVisible());
}

// Follows one content view through its stay in the window: placed as central widget, asked for its
// field as first responder, and handed back when other content takes its place.
TEST(Window, hosts_its_content_controller_and_names_its_first_responder)
{
    class FieldController : public ViewController {
    public:
        // Null until loadView() has run, so the view must be loaded before the field is used.
        QLineEdit* field = nullptr;

    protected:
        QWidget* loadView() override
        {
            auto* view = new QWidget;
            auto* layout = new QVBoxLayout(view);
            field = new QLineEdit;
            layout->addWidget(field);
            return view;
        }
    };
    // Declared outside the inner scope, so that it outlives the window and can be checked after
    // the window is gone.
    FieldController content;
    {
        Window window;
        window.setContentViewController(&content);
        EXPECT_EQ(window.centralWidget(), content.view());
        window.show();
        // While nothing inside has been given the focus, the window itself is the first responder.
        // Passing null further down returns to this state.
        EXPECT_EQ(window.firstResponder(), &window);
        EXPECT_TRUE(window.makeFirstResponder(content.field));
        EXPECT_EQ(window.firstResponder(), content.field);
        QLineEdit stranger;
        EXPECT_FALSE(window.makeFirstResponder(&stranger)) << "a widget of another window";
        EXPECT_TRUE(window.makeFirstResponder(nullptr));
        EXPECT_EQ(window.firstResponder(), &window);

        // The height is 0 before the toolbar has anything in it, so content needs no special case
        // for a window without one.
        EXPECT_EQ(window.toolbarHeight(), 0);
        window.toolbar()->addAction(QStringLiteral("New"));
        EXPECT_GT(window.toolbarHeight(), 0);
        // Another content: the first view goes back to its controller.
        ViewController other;
        window.setContentViewController(&other);
        // Without a parent the view is no longer deleted along with the window's widgets.
        EXPECT_EQ(content.view()->parentWidget(), nullptr);
        // `other` was declared after the window and is destroyed before it, so it is taken out
        // first.
        window.setContentViewController(nullptr);
    }
    EXPECT_TRUE(content.isViewLoaded()) << "the window did not take the view with it";
}

// What a view under the toolbar must leave free: none of the content the
// window lays out below it, the part of the toolbar over a view placed
// across it, nothing of a hidden toolbar or of another window's widget.
TEST(Window, tells_how_much_of_its_toolbar_lies_over_a_widget)
{
    ViewController content;
    Window window;
    window.setContentViewController(&content);
    window.resize(600, 400);
    window.toolbar()->addAction(QStringLiteral("New"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets pending layout work finish, since the height and position read next are used for all
    // the rows.
    QCoreApplication::processEvents();
    const int height = window.toolbarHeight();
    // One row starts 10 pixels inside the toolbar and expects the rest of it, which must be more
    // than nothing.
    ASSERT_GT(height, 10);
    const int toolbarTop = window.toolbar()->y();
    // A direct child of the window that no layout moves, so the test can lay it across the
    // toolbar. It is never shown; its geometry alone decides.
    QWidget across(&window);
    QWidget stranger;
    const struct {
        const char* what;
        const QWidget* widget;
        // With a toolbar 40 high, a start of 10 leaves 30 of it over the view. A start of 45 lies
        // below it and gives 0, not -5.
        int top; // where `across` starts, from the toolbar's top
        int expected;
    } cases[] = {
        { "the window's content", content.view(), 0, 0 },
        { "a view from the toolbar's top", &across, 0, height },
        { "a view from inside the toolbar", &across, 10, height - 10 },
        { "a view from below the toolbar", &across, height + 5, 0 },
        { "another window's widget", &stranger, 0, 0 },
        { "no widget", nullptr, 0, 0 },
    };
    for (const auto& c : cases) {
        // Moved in every row, also in those that ask about another widget, where the position
        // plays no part.
        across.setGeometry(0, toolbarTop + c.top, 100, 50);
        EXPECT_EQ(window.toolbarHeightOver(c.widget), c.expected) << c.what;
    }
    // The same position that gave the full height above must now give 0.
    window.toolbar()->hide();
    across.setGeometry(0, toolbarTop, 100, 50);
    EXPECT_EQ(window.toolbarHeightOver(&across), 0) << "a hidden toolbar";
}

TEST(Window, reports_its_content_layout_rect_under_the_toolbar_as_it_changes)
{
    ViewController content;
    Window window;
    window.setContentViewController(&content);
    window.resize(600, 400);
    std::vector<QRect> reported;
    QObject::connect(&window, &Window::contentLayoutRectChanged, [&](const QRect& rect) { reported.push_back(rect); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    // Asserted, because back() must not be called on an empty vector.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), window.contentLayoutRect());
    // With no toolbar yet, the rect starts at the top and takes the full 400.
    EXPECT_EQ(reported.back().top(), 0);
    EXPECT_EQ(reported.back().height(), 400);

    window.toolbar()->addAction(QStringLiteral("New"));
    // Adding the action only posts layout work; it must be delivered before the rect is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.contentLayoutRect().top(), window.toolbarHeight());
    EXPECT_EQ(reported.back(), window.contentLayoutRect());

    // Counting the reports shows that the resize brought a new one and that back() is not left
    // over from the toolbar step.
    const size_t before = reported.size();
    window.resize(600, 500);
    QCoreApplication::processEvents();
    ASSERT_GT(reported.size(), before);
    // The toolbar keeps its height, so all the added room goes to the content.
    EXPECT_EQ(reported.back().height(), 500 - window.toolbarHeight());
    // An event that moves nothing reports nothing.
    const size_t settled = reported.size();
    // The event queue takes ownership of the event and deletes it. A layout request that leaves
    // the rect as it was must not be reported again.
    QCoreApplication::postEvent(&window, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::processEvents();
    EXPECT_EQ(reported.size(), settled);
}

// Responding and validating are separate answers: the controller responds to "undo:" from the
// start, but validates it only while its window has something to undo.
TEST(WindowControllerUndo, undo_and_redo_follow_the_windows_own_undo_manager)
{
    FramedController controller;
    EXPECT_TRUE(controller.respondsToAction(QStringLiteral("undo:")));
    EXPECT_FALSE(controller.validateAction(QStringLiteral("undo:"), nullptr)) << "no window yet";
    Window* window = controller.window();
    EXPECT_FALSE(controller.validateAction(QStringLiteral("undo:"), nullptr)) << "nothing to undo";
    int value = 1;
    // Registered with the window's manager directly, so the controller can only know of it by
    // asking that manager.
    window->undoManager().registerUndo([&] { value = 0; });
    EXPECT_TRUE(controller.validateAction(QStringLiteral("undo:"), nullptr));
    EXPECT_FALSE(controller.validateAction(QStringLiteral("redo:"), nullptr));
    EXPECT_TRUE(controller.performAction(QStringLiteral("undo:"), {}));
    // The value went from 1 to 0, so the action really ran the registered step and did not just
    // report success.
    EXPECT_EQ(value, 0);
    // The single step has been used up, so undo is unavailable again.
    EXPECT_FALSE(controller.validateAction(QStringLiteral("undo:"), nullptr));
    EXPECT_EQ(&window->undoManager(), &controller.window()->undoManager()) << "one per window";
}
