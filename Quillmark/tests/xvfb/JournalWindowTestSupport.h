#pragma once
// What the journal window's tests on an X server share: real clicks and
// typing through xdotool, the shared store the window opens, and the
// window opened on it.

#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/tests/KitDataModelTestSupport.h"

#include "core/services/DataModel/QMDataModel.h"

#include "platform/ui/testing/RealClicks.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace journalwindowtest {

inline bool xdotool(const QStringList& arguments)
{
    return platform::uitest::runTool(QStringLiteral("xdotool"), arguments).ok();
}

// A left click at the screen point, with a modifier key ("ctrl") held when
// given, once the widget of this program there takes it.
inline bool clickAt(const QPoint& global, const QString& modifier = {})
{
    return platform::uitest::clickAtWhenReady(global, modifier);
}

// The mouse wheel turned down `clicks` times at the screen point.
inline bool wheelDown(const QPoint& global, int clicks)
{
    return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
        QStringLiteral("5") });
}

// Whether the screen in `area` (all of it when empty) stops changing: the
// same over several looks in a row, with the events run between them. A
// window then shows what it was asked to, ready for a screenshot or a
// click; an animation or a late layout goes on changing it.
inline bool screenSettles(const QRect& area = {})
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect looked = area.isEmpty() && screen ? screen->geometry() : area;
    QImage last;
    int alike = 0;
    return platform::uitest::waitUntil([&] {
        QCoreApplication::processEvents();
        const QImage now = platform::uitest::grabScreenImage(looked);
        alike = !last.isNull() && now == last ? alike + 1 : 0;
        last = now;
        return alike >= 4;
    });
}

// A left click on the widget's centre, or at the point `local()` gives in
// its coordinates (read again while the window settles), once it takes it.
inline bool clickOn(QWidget* widget)
{
    return platform::uitest::clickCentreWhenReady(widget);
}

inline bool clickOn(QWidget* widget, const std::function<QPoint()>& local)
{
    return platform::uitest::clickWhenReady(widget, local);
}

inline bool typeText(const QString& text, int delayMs = 30)
{
    return platform::uitest::runTool(QStringLiteral("xdotool"),
        { QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), QStringLiteral("--"), text })
        .ok();
}

// A key combination as xdotool names it ("ctrl+End"), held modifiers let go.
inline bool pressKeys(const QString& keys)
{
    return platform::uitest::runTool(
        QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys })
        .ok();
}

// The process's shared store, made for the test and let go after it.
struct SharedStore {
    SharedStore()
    {
        kittest::skipKitDataModelBackgroundWork();
        const QMStatus prepared = QMXDataModel::prepDataModelWithCreateIfNeeded(true);
        EXPECT_TRUE(prepared.ok());
    }
    ~SharedStore() { kittest::releaseKitDataModel(); }
    QMManagedObjectContext& context() { return QMDataModel::sharedDataModel()->mainContext(); }
};

// The journal window's default size, grown with the desktop's font as the
// program opens it; `width` for another width.
inline QSize scaledWindowSize(int width = QMXMainWindowDefaultWidth)
{
    return QSize(QMXScaled(width), QMXScaled(QMXMainWindowDefaultHeight));
}

// Shows `controller`'s window with the program's defaults, `size` large,
// keeping no window defaults when it closes; false when it never becomes
// the active window.
inline bool openJournalWindow(MainWindowController& controller, const QSize& size)
{
    controller.applyDefaults();
    controller.setSaveDefaultsOnClose(false);
    QWidget* window = controller.window();
    controller.showWindow();
    window->resize(size);
    return platform::uitest::showAndActivate(window);
}

} // namespace journalwindowtest
