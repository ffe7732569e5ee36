#pragma once
// Which object a screen reader is told holds the focus: only the focus
// widget itself. Qt reports every widget whose focus proxy leads to the
// focus widget (a scroll area's viewport, a view that hands its focus to the
// text inside it) as focused too, so a reader meets several focused objects
// at once. Installed once, the plain widgets of the program (those Qt reads
// as a bare widget: our own QWidget subclasses, scroll areas' viewports)
// report the focus only when they are the focus widget.

#include "platform_ui_export.h"

class QWidget;

namespace platform::accessiblefocus {

// Whether `widget` is the one a reader should hear as focused.
PLATFORM_UI_EXPORT bool isFocusWidget(const QWidget* widget);

// Safe to call often.
PLATFORM_UI_EXPORT void install();

} // namespace platform::accessiblefocus
