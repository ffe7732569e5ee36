// Cover text attributes and the standard engine that measures and draws them for a 72-dots-per-inch
// page.
#include "core/services/Books/QMPDFCoverText.h"

#include "core/services/PDFContext/QMDiscardingPaintDevice.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

constexpr double kCoverLineHeightMultiple = 0.85;
constexpr double kCoverLineSpacing = 1;
// Wide enough that a line without wrapping never breaks.
constexpr double kCoverOneLineWidth = 1e7;
// How far above and below its rectangle a clipped line may still draw.
constexpr double kCoverClipSlack = 1000;

// Lines one after another from the top; returns the block's size. Wrapping
// lines step by their height times the multiple plus the spacing, and sit
// that much higher so the first line's top is the block's top.
QSizeF layOutCoverText(QTextLayout& layout, const QMPDFCoverTextAttributes& attributes, double widthLimit)
{
    const bool wrapping = attributes.paragraph == QMPDFCoverParagraph::wrapping;
    QTextOption option;
    option.setWrapMode(wrapping ? QTextOption::WordWrap : QTextOption::ManualWrap);
    // Centring is done when drawing: one line is as wide as its text here.
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double width = 0;
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrapping ? std::max(0.0, widthLimit) : kCoverOneLineWidth);
        const double height = line.height();
        const double step = wrapping ? height * kCoverLineHeightMultiple : height;
        // Lines that close up move up by what they give away, from the top.
        line.setPosition(QPointF(0, y - (height - step)));
        y += step + (wrapping ? kCoverLineSpacing : 0);
        width = std::max(width, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    if (wrapping && lines > 0)
        y -= kCoverLineSpacing;
    return lines == 0 ? QSizeF() : QSizeF(width, y);
}

class StandardCoverTextEngine final : public QMPDFCoverTextEngine {
public:
    QSizeF naturalSize(const QString& text, const QMPDFCoverTextAttributes& attributes) const override
    {
        if (text.isEmpty())
            return {};
        double width = 0;
        double height = 0;
        QMPDFCoverTextAttributes oneLine = attributes;
        oneLine.paragraph = QMPDFCoverParagraph::clipping;
        for (const QString& part : text.split(QLatin1Char('\n'))) {
            QTextLayout layout(part.isEmpty() ? QStringLiteral(" ") : part, attributes.font, &m_device);
            const QSizeF size = layOutCoverText(layout, oneLine, 0);
            width = std::max(width, part.isEmpty() ? 0.0 : size.width());
            height += size.height();
        }
        return { width, height };
    }

    QSizeF wrappedSize(
        const QString& text, const QMPDFCoverTextAttributes& attributes, double widthLimit) const override
    {
        if (text.isEmpty())
            return {};
        QMPDFCoverTextAttributes wrapped = attributes;
        wrapped.paragraph = QMPDFCoverParagraph::wrapping;
        QTextLayout layout(text, attributes.font, &m_device);
        return layOutCoverText(layout, wrapped, widthLimit);
    }

    void draw(QPainter& painter, const QString& text, const QMPDFCoverTextAttributes& attributes,
        const QRectF& rect) const override
    {
        if (text.isEmpty())
            return;
        QTextLayout layout(text, attributes.font, &m_device);
        // A little slack: the rectangle is often the measured width itself.
        layOutCoverText(layout, attributes, rect.width() + 0.5);
        painter.save();
        painter.setPen(attributes.color);
        // Clipped at the line's end only: a descender below a rectangle
        // measured in another face still shows.
        if (attributes.paragraph != QMPDFCoverParagraph::wrapping)
            painter.setClipRect(
                QRectF(rect.left(), rect.top() - kCoverClipSlack, rect.width(), rect.height() + 2 * kCoverClipSlack),
                Qt::IntersectClip);
        double offset = 0;
        if (attributes.paragraph == QMPDFCoverParagraph::centredClipping && layout.lineCount() > 0)
            offset = (rect.width() - layout.lineAt(0).naturalTextWidth()) / 2;
        layout.draw(&painter, rect.topLeft() + QPointF(offset, 0));
        painter.restore();
    }

private:
    // Page metrics at 72 dots per inch: a point is a unit.
    mutable QMDiscardingPaintDevice m_device { QSizeF(612, 792) };
};

} // namespace

std::shared_ptr<const QMPDFCoverTextEngine> QMPDFCoverTextEngine::standard()
{
    static const std::shared_ptr<const QMPDFCoverTextEngine> engine = std::make_shared<StandardCoverTextEngine>();
    return engine;
}
