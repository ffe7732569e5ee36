// Drawing attributed text into a rectangle: word-wrapped runs with their fonts and colours, a line
// limit, and "…" on the last line.
#include "Quillmark/Timeline/QMXAttributedTextPainter.h"

#include "platform/ui/Contrast.h"

#include "platform/text/TextValues.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// Lays out attributed text with QTextLayout and paints it line by line. Both entry points take the
// same path: layoutText() prepares the characters, formatsOf() turns the runs into format ranges,
// and layOut() places lines up to the style's limit. Measuring stops at the height, while drawing
// goes on to paint the lines and rebuilds the last one with "…" when text was left over.
QString layoutText(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        // Each character is replaced by exactly one other, so the text keeps its length and the
        // runs' ranges still fit. QTextLayout breaks a line at a line separator, not at a plain
        // newline.
        if (c == u'\n' || c == u'\r' || c == QChar(0x2029))
            c = QChar::LineSeparator;
        else if (c == platform::AttachmentCharacter || c == u'\t')
            c = u' ';
    }
    return result;
}

QList<QTextLayout::FormatRange> formatsOf(const platform::AttributedString& text, const QMXAttributedTextStyle& style)
{
    QList<QTextLayout::FormatRange> formats;
    for (const platform::AttributedString::Run& run : text.runs()) {
        QTextLayout::FormatRange format;
        format.start = int(run.range.location);
        format.length = int(run.range.length);
        const QVariant font = run.attributes.value(platform::AttributeName::font);
        // A missing attribute or one of another type fails the type check and falls back to the
        // style's font; colours are checked the same way.
        format.format.setFont(font.metaType() == QMetaType::fromType<QFont>() ? font.value<QFont>() : style.font);
        const QVariant color = run.attributes.value(platform::AttributeName::foregroundColor);
        // The override wins over everything, then comes the run's own colour, adjusted to the
        // ground if there is one, then the style's colour. A run's background is kept in all three
        // cases.
        if (style.overrideColor.isValid())
            format.format.setForeground(style.overrideColor);
        else if (color.metaType() == QMetaType::fromType<QColor>())
            format.format.setForeground(style.ground.isValid()
                    ? platform::readableOn(color.value<QColor>(), { style.ground })
                    : color.value<QColor>());
        else
            format.format.setForeground(style.color);
        const QVariant background = run.attributes.value(platform::AttributeName::backgroundColor);
        if (background.metaType() == QMetaType::fromType<QColor>())
            format.format.setBackground(background.value<QColor>());
        formats.append(format);
    }
    return formats;
}

// Lays the text out in `width`; answers the lines used and whether text
// was left over.
struct Laid {
    int lines = 0;
    bool truncated = false;
    double height = 0;
};

Laid layOut(QTextLayout& layout, double width, const QMXAttributedTextStyle& style)
{
    Laid laid;
    layout.beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The limit is checked after a line was created, since only a further valid line proves
        // that text is left. With a limit of 2 and text for three lines, the third sets truncated
        // and is neither counted nor placed.
        if (laid.lines == style.maximumLines) {
            laid.truncated = true;
            break;
        }
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += std::max(line.height(), style.minimumLineHeight);
        ++laid.lines;
    }
    layout.endLayout();
    laid.height = y;
    return laid;
}

} // namespace

double QMXAttributedTextHeight(
    const platform::AttributedString& text, double width, const QMXAttributedTextStyle& style)
{
    QTextLayout layout(layoutText(text.string()), style.font);
    layout.setFormats(formatsOf(text, style));
    return layOut(layout, width, style).height;
}

void QMXDrawAttributedText(
    QPainter& painter, const platform::AttributedString& text, const QRectF& rect, const QMXAttributedTextStyle& style)
{
    if (text.string().isEmpty() || rect.width() <= 0)
        return;
    QTextLayout layout(layoutText(text.string()), style.font);
    layout.setFormats(formatsOf(text, style));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const Laid laid = layOut(layout, rect.width(), style);
    // The clip and the pen set below last only until restore(), so the caller's painter comes back
    // as it was.
    painter.save();
    painter.setClipRect(rect);
    for (int i = 0; i < laid.lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        const bool last = i == laid.lines - 1;
        if (!last || !laid.truncated) {
            line.draw(&painter, rect.topLeft());
            continue;
        }
        // The last line drawn leaves room for "…".
        const QFont font = style.font;
        const QString ellipsis = QStringLiteral("…");
        // Room is kept for the "…" in the style's font, the font it is drawn with.
        const double room = rect.width() - QFontMetricsF(font).horizontalAdvance(ellipsis);
        const int cut = line.xToCursor(room, QTextLine::CursorOnCharacter);
        // The cut is a position in the whole text, not in the line, hence the subtraction. In a
        // very narrow rectangle it may leave no characters, and the "…" stands alone.
        QTextLayout tail(layout.text().mid(line.textStart(), std::max(0, cut - line.textStart())) + ellipsis, font);
        QList<QTextLayout::FormatRange> formats;
        for (QTextLayout::FormatRange format : layout.formats()) {
            // Ranges are clipped to the kept part and shifted to the new text's start. For a line
            // from 20 cut at 30, a range from 15 to 25 becomes start 0, length 5; one that begins
            // at 30 is dropped.
            const int start = std::max(format.start, line.textStart());
            const int end = std::min(format.start + format.length, cut);
            if (end <= start)
                continue;
            format.start = start - line.textStart();
            format.length = end - start;
            formats.append(format);
        }
        tail.setFormats(formats);
        tail.beginLayout();
        QTextLine only = tail.createLine();
        only.setLineWidth(rect.width());
        only.setPosition(line.position());
        tail.endLayout();
        // The "…" lies outside every copied range, so it takes its colour from the pen.
        painter.setPen(style.overrideColor.isValid() ? style.overrideColor : style.color);
        only.draw(&painter, rect.topLeft());
    }
    painter.restore();
}
