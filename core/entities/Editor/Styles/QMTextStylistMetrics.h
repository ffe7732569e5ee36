#pragma once
// The size-dependent layout values of the editor: list indentation, marker
// offsets, checkbox size, code-block and level-6-header insets and header
// paragraph spacing. They scale linearly from the 18-point reference size
// and are rounded to whole points (halves away from zero) except where a
// field says otherwise. The stylist, the rich layout manager and the PDF
// renderer read them; layoutMetricsForFontSize() caches them per size.
//
// Thread: any; the cache has its own lock.

#include "qmcoreentities_export.h"
#include <QSizeF>

struct QMTextStylistMetrics {
    double indentPointsPerLevel = 0;
    // 0.4 × size, not rounded.
    double indentBaseOffset = 0;
    double checkboxWidth = 0;
    double checkboxHeight = 0;
    // Horizontal positions of the markers relative to the text (negative:
    // left of it).
    double bulletOffsetFromText = 0;
    double numberListOffsetFromText = 0;
    double quoteOffsetFromText = 0;
    double quoteBlockWidth = 0;
    // Horizontal and vertical inset of a code block (fixed 12 × 8).
    QSizeF codeBlockPadding;
    // Horizontal and vertical inset of the box behind a level-6 header.
    QSizeF headerSixPadding;
    double headerSixTextIndent = 0;
    // Rounded part plus an unrounded 4.2 × scale.
    double header6AdditionalParagraphSpacing = 0;
    double header6FirstLinePDFVerticalOffset = 0;
    double headerSixOffset = 0;
    double codeBlockButtonVerticalPadding = 0;
    double headerParagraphSpacing = 0;
    double headerParagraphSpacingBefore = 0;

    bool operator==(const QMTextStylistMetrics&) const = default;
};

// The size the metrics are designed at, also used when there is no base font.
inline constexpr double QMTextStylistReferenceFontSize = 18;

// The metrics computed for `fontSize` (no cache).
QMCOREENTITIES_EXPORT QMTextStylistMetrics computeTextStylistMetrics(double fontSize);

// The metrics for `fontSize`, from a process-wide cache keyed by the exact
// size; the lock is not held while a missing entry is computed.
QMCOREENTITIES_EXPORT QMTextStylistMetrics layoutMetricsForFontSize(double fontSize);
