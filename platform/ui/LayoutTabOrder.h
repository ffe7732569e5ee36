#pragma once
// Tab order that follows a view's layout: rows from top to bottom, each
// from its leading to its trailing side, the way the eye reads the view,
// whatever order its widgets were made in (a control added to a row after
// the rows below it comes in its row, not at the end). Hidden widgets get
// their place too, so one shown later needs no new ordering.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QList>

class QWidget;

namespace platform {

// The widgets under `root` that Tab stops at (and containers with a focus
// proxy), in the order of root's layouts; widgets no layout holds are left
// out.
PLATFORM_UI_EXPORT QList<QWidget*> tabStopsAlongLayout(QWidget* root);

// Chains those widgets in that order after the first, which keeps its place
// in the window's chain; widgets outside any layout keep theirs. The view
// needs a stop of Tab before it in its window (a pane under its bar): Qt
// counts a chain that only wraps round the window as in order already.
PLATFORM_UI_EXPORT void orderTabsAlongLayout(QWidget* root);

} // namespace platform
