#pragma once
// Views that pick colours or sizes once (a restyled text, row heights, icons
// drawn in a palette colour) call back here to pick them again when the
// desktop's palette or font changes while they are shown: a view made before
// a switch to a dark theme would otherwise keep dark text on a dark base.
//
// The reaction runs once per switch, on the next turn of the event loop,
// when the widget has handled the change itself: its palette and font are
// the new ones and its size hints are measured again (Qt resolves them after
// event filters see the change). Reactions may still compare with what they
// picked last. Main thread only.

#include "platform_ui_export.h"
#include <functional>

class QWidget;

namespace platform {

enum class AppearanceChange { palette, font };

// The follower is a child of `widget` and goes with it.
PLATFORM_UI_EXPORT void followAppearance(QWidget* widget, std::function<void(AppearanceChange)> react);
// `apply` (which sets colours on `widget` or its children) now and again
// after each palette change.
PLATFORM_UI_EXPORT void followPalette(QWidget* widget, std::function<void()> apply);

// Keeps the application's secondary text readable: its palette's
// placeholder colour (withReadableSecondaryText, Contrast.h) now and after
// each palette change, a dark theme's included. Once per application, later
// calls do nothing; every window and popover calls it.
PLATFORM_UI_EXPORT void keepSecondaryTextReadable();

} // namespace platform
