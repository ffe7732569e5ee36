#pragma once
// Text on a book's cover: the attributes a cover text is measured and drawn
// with, and the engine that measures and draws it. Covers measure and draw
// through an engine so that a layout is the same on a PDF page, an image or
// a window: the standard engine lays text out for a 72-dots-per-inch page,
// whatever device it then draws on. Tests give covers an engine of their
// own, so their layouts do not rest on the metrics of installed fonts.

#include "qmcoreservices_export.h"
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

enum class QMPDFCoverParagraph {
    // Word wrapping, lines at 0.85 of the font's line height plus 1 point.
    wrapping,
    // One line from the left, clipped at the rectangle's right edge.
    clipping,
    // One line, centred, clipped at the rectangle's end.
    centredClipping,
};

struct QMPDFCoverTextAttributes {
    QFont font;
    QColor color = Qt::white;
    QMPDFCoverParagraph paragraph = QMPDFCoverParagraph::clipping;
};

// A text with the attributes it is drawn in.
struct QMPDFCoverAttributedText {
    QString text;
    QMPDFCoverTextAttributes attributes;
};

class QMCORESERVICES_EXPORT QMPDFCoverTextEngine {
public:
    virtual ~QMPDFCoverTextEngine() = default;

    // The size of the text without a width limit; lines break only at line
    // breaks. The empty text has no size.
    virtual QSizeF naturalSize(const QString& text, const QMPDFCoverTextAttributes& attributes) const = 0;
    // The bounding size of the text wrapped within `widthLimit`: the widest
    // line and the height of all lines, with the paragraph's line spacing.
    virtual QSizeF wrappedSize(
        const QString& text, const QMPDFCoverTextAttributes& attributes, double widthLimit) const = 0;
    // Draws the text into `rect` (its top-left corner at the rectangle's):
    // wrapped within the rectangle's width, or on one line clipped at its
    // end, as the paragraph says.
    virtual void draw(QPainter& painter, const QString& text, const QMPDFCoverTextAttributes& attributes,
        const QRectF& rect) const = 0;

    // Lays text out with the installed fonts at 72 dots per inch. One for the
    // process; usable from any thread that may use fonts.
    static std::shared_ptr<const QMPDFCoverTextEngine> standard();
};
