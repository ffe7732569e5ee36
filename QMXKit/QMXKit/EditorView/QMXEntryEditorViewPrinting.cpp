// QMXEntryEditorView as the PDF renderer's entry view: laid out at the
// frame's width without being shown, and painted band by band.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"

#include "QMCore/Editor/Storage/QMRichTextStorage.h"
#include "QMCore/TextLayout/QMRichLayoutManager.h"
#include "QMCore/TextLayout/QMRichTextContainer.h"

#include <QLayout>
#include <QPainter>

void QMXEntryEditorView::setFrame(const QRectF& frame)
{
    setGeometry(frame.toRect());
    // Unshown, the text view gets no resize event: its column follows the
    // frame here.
    if (QLayout* own = layout())
        own->activate();
    layoutEditor();
    const QMEdgeInsets insets = m_layoutManager->textContainerInsets();
    m_textContainer->setSize(
        QSizeF(std::max(1.0, frame.width() - insets.left - insets.right), platform::TextContainer::LargestSize));
}

double QMXEntryEditorView::contentHeight()
{
    forceLayout();
    const QRectF used = m_layoutManager->usedRectForTextContainer(*m_textContainer);
    return used.y() + used.height() + m_textView->textContainerInset().height() * 2;
}

void QMXEntryEditorView::drawBand(QPainter& painter, double viewY, double height, const QPointF& topLeft)
{
    forceLayout();
    const QPointF containerOrigin = m_textView->textContainerOrigin();
    const QPointF origin(topLeft.x() + containerOrigin.x(), topLeft.y() - viewY + containerOrigin.y());
    painter.save();
    painter.setClipRect(QRectF(topLeft, QSizeF(width(), height)), Qt::IntersectClip);
    qsizetype first = -1;
    qsizetype end = 0;
    const double bandTop = viewY - containerOrigin.y();
    m_layoutManager->enumerateLineFragmentsForGlyphRange(platform::TextRange(0, m_textStorage->length()),
        [&](QRectF rect, QRectF, platform::TextContainer&, platform::TextRange lineRange, bool&) {
            if (rect.bottom() > bandTop && rect.top() < bandTop + height) {
                if (first < 0)
                    first = lineRange.location;
                end = lineRange.location + lineRange.length;
            }
        });
    if (first >= 0) {
        const platform::TextRange band(first, end - first);
        m_layoutManager->drawBackgroundForGlyphRange(painter, band, origin);
        m_layoutManager->drawGlyphsForGlyphRange(painter, band, origin);
    }
    // The views over the text (media, controls), drawn where they stand.
    const QRectF bandInDocument(0, viewY, width(), height);
    for (QWidget* child : m_textView->documentSubviews()) {
        const QRectF frame = m_textView->documentFrameOfSubview(child);
        if (frame.isNull() || !frame.intersects(bandInDocument))
            continue;
        painter.save();
        painter.translate(topLeft + frame.topLeft() - QPointF(0, viewY));
        child->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
    }
    painter.restore();
}
