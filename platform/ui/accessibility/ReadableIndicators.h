#pragma once
// Check boxes that stand out from their window. Some styles draw an
// unchecked box as the palette's base with an edge of the window colour
// darkened; in dark palettes, where the base is darker than the window,
// that edge is the base itself and the box reads at about 1.2:1 (Fusion
// under Adwaita-dark). This style draws the box as its base style does and
// then, in a dark palette, an edge that reads at 3:1 on the window and the
// box.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QProxyStyle>

namespace platform {

class PLATFORM_UI_EXPORT ReadableIndicatorStyle final : public QProxyStyle {
public:
    // Over `base`, or over the application's style when none is given.
    explicit ReadableIndicatorStyle(QStyle* base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

    // The edge drawn around a check box of `palette`; invalid where the
    // base style's own edge is left alone (light palettes).
    static QColor edgeColour(const QPalette& palette);
};

// Once, after the QApplication is made: the application's style wrapped in
// a ReadableIndicatorStyle.
PLATFORM_UI_EXPORT void installReadableIndicators();

} // namespace platform
