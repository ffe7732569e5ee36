#pragma once
// Where a new window of the application goes: beside a reference window
// (top edges aligned, 2 points to its right) or cascaded from it (28 points
// to the right, one toolbar height lower), at the size entry windows share,
// and with its left or right edge kept on the reference window's screen.
// Any window controller can place its own window with these.
//
// Frames are client-area geometries in Qt's screen coordinates (origin at
// the top left). Main thread only.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace platform {
class WindowController;
}

namespace QMXWindowPlacement {

inline constexpr int defaultEntryWindowWidth = 340;
inline constexpr int defaultEntryWindowHeight = 600;
inline constexpr int adjacentGap = 2;
inline constexpr int cascadeOffset = 28;

// The frame name every single-entry window stores its frame under.
const QString& singleEntryWindowFrameName();

// The stored single-entry frame's size (applied to the controller's window
// on the way), else 340 wide and as high as the reference window's content,
// else 340 x 600.
QSize preferredEntryWindowSize(platform::WindowController& controller, QWidget* reference);

// Right of the reference window, top edges aligned; without one, centred.
void adjustWindowFrameToBeAdjacentToWindow(platform::WindowController& controller, QWidget* reference);
// Cascaded from the reference window (beside it when it is a journal
// window); without one, centred. Nothing without a window.
void adjustWindowFrameToCascadeWithNextToWindow(platform::WindowController& controller, QWidget* reference);

// The proposed frame's origin with its left or right edge kept on the
// reference window's screen (its available geometry); the proposal as it is
// without a reference or screen.
QPoint originKeepingFrameOnScreen(const QWidget* reference, const QRect& proposed);
// The same against a given screen area. A frame that reaches over the left
// edge starts at it, one over the right edge ends at it; the vertical
// position stays. A frame that does not meet the screen at all is moved
// into it on both axes, so a window never opens out of sight.
QPoint originKeepingFrameOnScreen(const QRect& screen, const QRect& proposed);

} // namespace QMXWindowPlacement
