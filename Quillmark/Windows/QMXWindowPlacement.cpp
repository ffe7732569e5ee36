// New window frames: beside or cascaded from a reference window, at the shared entry size, kept on
// the reference window's screen.
#include "Quillmark/Windows/QMXWindowPlacement.h"

#include "Quillmark/Windows/QMXMainWindow.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/WindowFrames.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace QMXWindowPlacement {

namespace {

// Exclusive right and bottom edges, as frames are compared edge to edge.
int rightEdge(const QRect& rect)
{
    return rect.x() + rect.width();
}

// The far edge is applied first and the near edge last, so a length greater than the area gives
// the area's start and the overhang falls at the far end. With an area of 0 to 1920, a start of
// 1922 and a length of 340 give 1580.
int clampedStart(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

int toolbarHeightOf(const QWidget* window)
{
    const auto* platformWindow = qobject_cast<const platform::Window*>(window);
    return platformWindow ? platformWindow->toolbarHeight() : 0;
}

void setFrame(QWidget* window, const QPoint& origin, const QSize& size, bool centre)
{
    // The size is set before centring, so the window already has its final size when it is
    // centred.
    window->setGeometry(QRect(origin, size));
    if (centre)
        platform::WindowFrames::center(window);
    window->update();
}

} // namespace

const QString& singleEntryWindowFrameName()
{
    static const QString name = QStringLiteral("SingleEntryWindowName");
    return name;
}

QSize preferredEntryWindowSize(platform::WindowController& controller, QWidget* reference)
{
    const QSize fallback(defaultEntryWindowWidth, defaultEntryWindowHeight);
    platform::Window* window = controller.window();
    if (!window)
        return fallback;
    // A successful restore changes the window's geometry as well as answering the size. Both
    // placement functions therefore ask for the size first and set their own origin afterwards.
    if (platform::WindowFrames::restoreFrame(window, singleEntryWindowFrameName()))
        return window->size();
    if (auto* referenceWindow = qobject_cast<platform::Window*>(reference)) {
        if (platform::ViewController* content = referenceWindow->contentViewController())
            return QSize(defaultEntryWindowWidth, content->view()->height());
    }
    return fallback;
}

void adjustWindowFrameToBeAdjacentToWindow(platform::WindowController& controller, QWidget* reference)
{
    platform::Window* window = controller.window();
    const QSize size = preferredEntryWindowSize(controller, reference);
    QPoint origin;
    if (reference) {
        const QRect frame = reference->geometry();
        // A reference at x 100 and 800 wide puts the new window at 902, as the exclusive right
        // edge is 900 and the gap is 2.
        origin = QPoint(rightEdge(frame) + adjacentGap, frame.y());
    }
    // Without a reference the origin is still (0, 0) and comes back unchanged; setFrame then
    // centres the window.
    origin = originKeepingFrameOnScreen(reference, QRect(origin, size));
    if (window)
        setFrame(window, origin, size, !reference);
}

void adjustWindowFrameToCascadeWithNextToWindow(platform::WindowController& controller, QWidget* reference)
{
    platform::Window* window = controller.window();
    if (!window)
        return;
    if (qobject_cast<QMXMainWindow*>(reference)) {
        adjustWindowFrameToBeAdjacentToWindow(controller, reference);
        return;
    }
    const QSize size = preferredEntryWindowSize(controller, reference);
    QPoint origin;
    if (reference) {
        // The bottom-left corner goes one toolbar height below the
        // reference's and 28 points to its right.
        const QRect frame = reference->geometry();
        // The toolbar height is the new window's own. For a reference at y 100 and 600 high, with
        // a toolbar of 40, the bottom is 740; a new window 500 high then starts at y 240.
        const int bottom = frame.y() + frame.height() + toolbarHeightOf(window);
        origin = QPoint(frame.x() + cascadeOffset, bottom - size.height());
    }
    origin = originKeepingFrameOnScreen(reference, QRect(origin, size));
    setFrame(window, origin, size, !reference);
}

QPoint originKeepingFrameOnScreen(const QWidget* reference, const QRect& proposed)
{
    if (!reference || !reference->screen())
        return proposed.topLeft();
    return originKeepingFrameOnScreen(reference->screen()->availableGeometry(), proposed);
}

QPoint originKeepingFrameOnScreen(const QRect& screen, const QRect& proposed)
{
    if (screen.isEmpty())
        return proposed.topLeft();
    const QRect overlap = proposed.intersected(screen);
    if (overlap.isEmpty()) {
        return QPoint(clampedStart(proposed.x(), proposed.width(), screen.x(), screen.width()),
            clampedStart(proposed.y(), proposed.height(), screen.y(), screen.height()));
    }
    // The left edge is tested before the right, so a frame wider than the screen keeps its left
    // side visible. On a screen from 0 to 1920, x -50 becomes 0.
    if (overlap.x() == screen.x())
        return QPoint(screen.x(), proposed.y());
    // A frame 340 wide at x 1700 would end at 2040; its overlap ends at 1920, so it moves to 1580.
    if (rightEdge(overlap) == rightEdge(screen))
        return QPoint(rightEdge(screen) - proposed.width(), proposed.y());
    return proposed.topLeft();
}

} // namespace QMXWindowPlacement
