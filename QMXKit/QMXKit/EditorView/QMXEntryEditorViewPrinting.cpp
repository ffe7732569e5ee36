// QMXEntryEditorView as the PDF renderer's entry view: laid out at the
// frame's width without being shown, and painted band by band.

#include "QMXKit/EditorView/QMXEntryEditorView.h"

#include "QMXKit/EditorText/QMXEditorTextView.h"
#include "QMXKit/MediaViews/QMXVisualMediaGroupView.h"

#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>

namespace {

// Qt keeps an unshown widget's resize events until it is shown, and the
// text view wraps its text at its viewport's width, which follows only
// those events: without them the column stays as wide as the viewport
// was made (a hundred pixels), or a later one narrows it mid-print. Each
// widget gets its event before its children, as a show would send them,
// so that the scroll area has placed its viewport when the viewport's
// event comes.
void sendHeldResizeEvents(QWidget& widget)
{
    if (widget.testAttribute(Qt::WA_PendingResizeEvent)) {
        widget.setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget.size(), QSize());
        QCoreApplication::sendEvent(&widget, &event);
    }
    for (QObject* child : widget.children()) {
        if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow())
            sendHeldResizeEvents(*childWidget);
    }
}

} // namespace

void QMXEntryEditorView::setFrame(const QRectF& frame)
{
    setGeometry(frame.toRect());
    // Unshown, the text view gets no resize event: its column follows the
    // frame here.
    if (QLayout* own = layout())
        own->activate();
    if (!isVisible())
        sendHeldResizeEvents(*this);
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
    // The views over the text, drawn where they stand: the controls the
    // text view places, and the media views on its document surface (whose
    // coordinates are the document's).
    const QRectF bandInDocument(0, viewY, width(), height);
    QList<std::pair<QWidget*, QRectF>> views;
    for (QWidget* child : m_textView->documentSubviews())
        views.append({ child, m_textView->documentFrameOfSubview(child) });
    if (QWidget* surface = m_textView->documentSurface()) {
        for (QObject* object : surface->children()) {
            if (auto* child = qobject_cast<QWidget*>(object); child && !child->isHidden())
                views.append({ child, QRectF(child->geometry()) });
        }
    }
    for (const auto& [child, frame] : views) {
        if (frame.isNull() || !frame.intersects(bandInDocument))
            continue;
        // A gallery builds its items and loads their pictures when it is
        // shown, which an unshown view never is: it does so now, while the
        // printing context is current, so the pictures come at once.
        if (auto* gallery = dynamic_cast<QMXVisualMediaGroupView*>(child))
            gallery->layoutIfNeeded();
        painter.save();
        painter.translate(topLeft + frame.topLeft() - QPointF(0, viewY));
        child->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
    }
    painter.restore();
}
