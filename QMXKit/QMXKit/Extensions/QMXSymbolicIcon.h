#pragma once
// Icons of one colour that take the text colour of the palette they are
// drawn in, as desktops draw symbolic icons. A theme's "-symbolic" icons
// come in one dark grey that the desktop is meant to recolour; Qt draws
// them as they come, so on a dark toolbar they read at 1.1:1. Here the
// icon's shape (its alpha) is painted in the application palette's button
// text at the moment it is drawn (the disabled colour for a disabled
// control), so it follows a switch to a dark theme by itself.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QIcon>

// `shape` drawn in the palette's button text.
QMXKIT_EXPORT QIcon QMXSymbolicIcon(const QIcon& shape);
// `icon` as a symbolic icon when the theme gave it under a "-symbolic"
// name; any other icon as it is.
QMXKIT_EXPORT QIcon QMXFollowingTextWhenSymbolic(const QIcon& icon);
