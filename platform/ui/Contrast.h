#pragma once
// Contrast of text against its background, for colours the program picks
// itself (named colours, journal colours under white text): the ratio of
// two colours' relative luminance, and a colour moved lighter or darker
// until it reads on every given background.

#include "platform_ui_export.h"
#include <QColor>
#include <QList>
#include <QPalette>

namespace platform {

// The opaque colour a translucent `colour` shows as on `ground` (itself
// when opaque): the palette's placeholder text is often half-transparent.
PLATFORM_UI_EXPORT QColor shownOn(const QColor& colour, const QColor& ground);

// 1 (same luminance) ... 21 (black on white).
PLATFORM_UI_EXPORT double contrastRatio(const QColor& a, const QColor& b);

// `wanted` itself when it reaches `minimum` on every background; else the
// same hue made darker (on light backgrounds) or lighter (on dark ones)
// step by step until it does or cannot go further. A translucent `wanted`
// is measured as it shows on the first background, and comes back opaque
// when it has to move.
PLATFORM_UI_EXPORT QColor readableOn(const QColor& wanted, const QList<QColor>& backgrounds, double minimum = 4.5);

// A fill that `text` reads on: `fill` darkened (or lightened for dark text)
// until the pair reaches `minimum`; keeps the fill's hue, so a journal's
// colour stays recognisable.
PLATFORM_UI_EXPORT QColor fillUnder(const QColor& fill, const QColor& text, double minimum = 4.5);

// `palette` with its secondary text (the placeholder colour that notes,
// counts and dates are drawn in) moved, keeping its hue, until it reads at
// 4.5:1 on the palette's window and base colours, in the active and
// inactive groups; the disabled group stays dim.
PLATFORM_UI_EXPORT QPalette withReadableSecondaryText(const QPalette& palette);

} // namespace platform
