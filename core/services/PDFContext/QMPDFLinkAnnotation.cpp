// Link annotations over a rectangle of the PDF page being drawn.
#include "core/services/PDFContext/QMPDFLinkAnnotation.h"

#include "core/foundation/Types/QMLinkSchemes.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

// Turns a URL into plain ASCII target text and carries it into the PDF on a one-character text
// layout whose format holds that target as an anchor. drawLinkAnnotation() first turns away
// rectangles, links and devices it does not serve, then takes the target from pdfLinkTarget(),
// measures the laid-out line and scales the painter to fit it to the rectangle.
QString pdfLinkTarget(const QUrl& url)
{
    const QByteArray encoded = url.toEncoded(QUrl::FullyEncoded);
    QString result;
    result.reserve(encoded.size());
    for (const char c : encoded) {
        const auto byte = static_cast<unsigned char>(c);
        // "(" becomes %28 and "\" becomes %5C. A percent sign passes through as it is, so escapes
        // made by toEncoded() are not encoded a second time.
        if (byte < 0x21 || byte > 0x7e || c == '(' || c == ')' || c == '\\')
            result += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        else
            result += QLatin1Char(c);
    }
    return result;
}

void drawLinkAnnotation(QPainter& painter, const QRectF& rect, const QUrl& url)
{
    if (rect.width() <= 0 || rect.height() <= 0 || !isAllowedLinkURL(url))
        return;
    if (!painter.isActive() || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Pdf)
        return;
    QFont font;
    font.setPixelSize(12);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(pdfLinkTarget(url));
    QTextLayout layout(QStringLiteral(" "), font, painter.device());
    layout.setFormats({ QTextLayout::FormatRange { 0, 1, format } });
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    // The writer's area spans the item's advance and, upwards from the
    // baseline, its ascent less its descent.
    const double width = line.naturalTextWidth();
    const double height = line.ascent() - line.descent();
    if (width <= 0 || height <= 0)
        return;
    painter.save();
    painter.translate(rect.bottomLeft());
    painter.scale(rect.width() / width, rect.height() / height);
    painter.setPen(QColor(0, 0, 0, 0));
    layout.draw(&painter, QPointF(0, -line.ascent()));
    painter.restore();
}
