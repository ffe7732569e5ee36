// On an X server with a window manager: a journal window drawing its own
// decoration has no title bar and its own close, minimise and maximise
// buttons at the toolbar's leading end; real clicks maximise and restore
// it, a drag on the toolbar's empty room moves it through the window
// manager, and the close button closes it. With the title bar's own
// buttons (the X default) the view stays hidden. Screenshot in
// docs/screenshots/journal-window/.

#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"
#include "Quillmark/Windows/QMXWindowTrafficLightsView.h"
#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/testsupport/LetTimePass.h"
#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace window_buttons_window_test {

using journalwindowtest::SharedStore;

bool dragFromTo(const QPoint& from, const QPoint& to)
{
    using journalwindowtest::xdotool;
    if (!xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
            QString::number(from.y()) })
        || !xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") }))
        return false;
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + (to - from) * step / 6;
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
            QString::number(at.y()) });
        // At a hand's pace: the window follows each step.
        testsupport::letTimePass(std::chrono::milliseconds(50));
    }
    return xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
}

TEST(WindowButtonsWindow, a_window_drawing_its_own_decoration_answers_its_own_buttons)
{
    QM_REQUIRE_XVFB();
    SharedStore store;
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    {
        // The X default: the title bar keeps its buttons.
        MainWindowController plain(nullptr);
        plain.setSaveDefaultsOnClose(false);
        plain.showWindow();
        ASSERT_TRUE(showAndActivate(plain.window()));
        auto* lights = plain.window()->findChild<QMXWindowTrafficLightsView*>();
        ASSERT_TRUE(lights);
        EXPECT_FALSE(lights->isVisible());
        EXPECT_FALSE(plain.window()->windowFlags() & Qt::FramelessWindowHint);
        plain.close();
    }

    QMXWindowTrafficLightsView::setClientSideDecorations(true);
    MainWindowController controller(nullptr);
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    window->resize(QMXScaled(QMXMainWindowDefaultWidth), QMXScaled(QMXMainWindowDefaultHeight));
    window->move(60, 60);
    ASSERT_TRUE(showAndActivate(window));
    EXPECT_TRUE(journalwindowtest::screenSettles(window->frameGeometry())) << "the window keeps changing";
    auto* lights = window->findChild<QMXWindowTrafficLightsView*>();
    ASSERT_TRUE(lights);
    ASSERT_TRUE(lights->isVisible()) << "no window buttons in the layout";
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    QToolBar* bar = static_cast<QMXMainWindow*>(window)->toolbar();
    EXPECT_LT(lights->mapTo(window, QPoint(0, 0)).x(), QMXScaled(20)) << "the buttons lead the toolbar";
    const Screenshot shot
        = screenshotOfWindow(window, QStringLiteral("journal-window"), QStringLiteral("window-buttons"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    // Maximise and back.
    const QRect normal = window->frameGeometry();
    ASSERT_TRUE(journalwindowtest::clickOn(lights->zoomButton()));
    ASSERT_TRUE(waitUntil([&] { return window->isMaximized(); })) << "the maximise button did not maximise";
    ASSERT_TRUE(waitUntil([&] { return lights->zoomButton()->accessibleName() == QStringLiteral("Restore"); }));
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    ASSERT_TRUE(journalwindowtest::clickOn(lights->zoomButton()));
    ASSERT_TRUE(waitUntil([&] { return !window->isMaximized(); })) << "the button did not restore the window";
    ASSERT_TRUE(waitUntil([&] { return window->frameGeometry().size() == normal.size(); }));

    // A drag on the toolbar's empty room moves the window.
    EXPECT_TRUE(journalwindowtest::screenSettles()) << "the window keeps changing";
    const QPoint before = window->frameGeometry().topLeft();
    QPoint room;
    for (int x = bar->width() / 2; x < bar->width() - 10 && room.isNull(); x += 4) {
        QWidget* under = bar->childAt(x, bar->height() / 2);
        if (!under || !qobject_cast<QAbstractButton*>(under))
            room = bar->mapToGlobal(QPoint(x, bar->height() / 2));
    }
    ASSERT_FALSE(room.isNull()) << "no empty room in the toolbar";
    ASSERT_TRUE(dragFromTo(room, room + QPoint(70, 50)));
    EXPECT_TRUE(waitUntil([&] { return (window->frameGeometry().topLeft() - before).manhattanLength() > 40; }))
        << "the drag did not move the window";

    // Close.
    ASSERT_TRUE(journalwindowtest::clickOn(lights->closeButton()));
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); })) << "the close button left the window open";
    QMXWindowTrafficLightsView::setClientSideDecorations(std::nullopt);
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

} // namespace window_buttons_window_test
