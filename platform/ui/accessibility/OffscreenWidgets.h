#pragma once
// Top-level widgets laid out and drawn as if shown but never put on a screen
// (Qt::WA_DontShowOnScreen), as a list keeps the controls it paints into its
// rows: Qt still counts each among the program's windows and reads it as
// showing, at the screen's corner, so a reader (and its mouse review) finds
// controls there that no one sees or can click. Kept off screen here, such a
// widget reads as a window that does not show.
//
// Main thread only.

#include "platform_ui_export.h"

class QWidget;

namespace platform::offscreenwidgets {

// Makes the top-level `widget` one that is laid out and drawn but never put
// on a screen, and read so; before it is first shown.
PLATFORM_UI_EXPORT void keepOffScreen(QWidget* widget);

} // namespace platform::offscreenwidgets
