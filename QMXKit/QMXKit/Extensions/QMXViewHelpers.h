#pragma once
// Helpers many views share: the darkened cover shown while an image is
// dropped, a two-colour linear gradient and the selection's, putting a child behind or in front
// of its siblings, and a printout of a view's ancestry for debugging.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QColor>
#include <QPointF>
#include <QRect>
#include <QString>

class PlainColorView;
class QPainter;
class QWidget;

// A black cover at opacity 0.75 with corners of radius 5 and the "image-drop"
// picture (110 × 110, from the application's resources) centred in it; drops
// and clicks go through it to the view below.
QMXKIT_EXPORT PlainColorView* QMXDropImageCoverView(const QRect& frame, QWidget* parent = nullptr);
// The linear gradient from the start colour at `start` to the end colour at
// `end`, not extended beyond either end.
QMXKIT_EXPORT void QMXDrawGradient(
    QPainter& painter, const QPointF& start, const QColor& startColor, const QPointF& end, const QColor& endColor);
// A selected row's blue gradient, #0180CB at `start` to #4095CF at `end`,
// each end darkened (keeping its blue) as far as `text` needs to read on it
// at 4.5:1.
QMXKIT_EXPORT void QMXDrawSelectionGradient(
    QPainter& painter, const QPointF& start, const QPointF& end, const QColor& text);

// Adds the view as a child drawn behind all the others.
QMXKIT_EXPORT void QMXAddSubviewToBack(QWidget* parent, QWidget* view);
// Draws the child in front of all the others; a view that is no child of
// `parent` changes nothing.
QMXKIT_EXPORT void QMXMoveSubviewToFront(QWidget* parent, QWidget* view);
// The order of two children against `context`: −1, 1 or 0.
QMXKIT_EXPORT int QMXSortSubviewToBack(const QWidget* first, const QWidget* second, const QWidget* context);
QMXKIT_EXPORT int QMXSortSubviewToFront(const QWidget* first, const QWidget* second, const QWidget* context);

// One line per view, the outermost first: identifier, description, frame and
// "(hidden)" for hidden ones (widgets are always flipped; none has a layer).
QMXKIT_EXPORT QString QMXViewAncestry(const QWidget* view);
// Prints QMXViewAncestry to standard output.
QMXKIT_EXPORT void QMXPrintViewAncestry(const QWidget* view);
