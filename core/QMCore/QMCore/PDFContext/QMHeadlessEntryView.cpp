/*
 * Ties a storage, a layout manager and one text container into a text stack that paints without a
 * window. Text comes in through loadEntry and the wrapping width through setFrame; measuring and
 * painting both force layout first, so callers need no separate layout step. View coordinates
 * start at the top of the container, and drawBand maps a slice of them onto the painter.
 */
#include "QMCore/PDFContext/QMHeadlessEntryView.h"

#include "QMCore/Body/QMRichTextFromDocument.h"
#include "QMCore/Body/QMRichTextJSONDocument.h"
#include "QMCore/Editor/QMRichTextStorage.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/TextLayout/QMRichLayoutManager.h"
#include "QMCore/TextLayout/QMRichTextContainer.h"

#include <QPainter>

// The container starts with no width, so setFrame has to supply one before heights or bands mean
// anything.
QMHeadlessEntryView::QMHeadlessEntryView()
    : m_storage(std::make_unique<QMRichTextStorage>()), m_layoutManager(std::make_unique<QMRichLayoutManager>()),
      m_container(std::make_shared<QMRichTextContainer>(QSizeF(0, platform::TextContainer::LargestSize)))
{
    m_container->setLineFragmentPadding(0);
    m_layoutManager->addTextContainer(m_container);
    m_storage->addLayoutManager(m_layoutManager.get());
}

// The storage was given a raw pointer to the layout manager. Members are destroyed in reverse
// order, the manager before the storage, so the link is cut here while both still exist.
QMHeadlessEntryView::~QMHeadlessEntryView() { m_storage->removeLayoutManager(m_layoutManager.get()); }

// Only the width reaches the container; its height stays at the largest size, so text is never cut
// off by the frame's height.
void QMHeadlessEntryView::setFrame(const QRectF& frame)
{
    m_frame = frame;
    m_container->setSize(QSizeF(frame.width(), platform::TextContainer::LargestSize));
}

void QMHeadlessEntryView::loadEntry(QMEntry& entry)
{
    const QString json = entry.richTextJSON();
    if (!json.isEmpty()) {
        if (const std::optional<QMRichTextJSONDocument> document = QMRichTextJSONDocument::document(json)) {
            const std::shared_ptr<QMRichTextStorage> built = QMRichTextFromDocument::buildTextStorage(*document);
            m_storage->loadPrevalidatedStorageString(*built);
            return;
        }
    }
    // Reached when the JSON is empty or does not parse.
    m_storage->loadPrevalidatedStorageString(platform::AttributedString(entry.markdownText()));
}

void QMHeadlessEntryView::forceLayout() { m_layoutManager->ensureLayoutForTextContainer(*m_container); }

double QMHeadlessEntryView::contentHeight()
{
    forceLayout();
    const QRectF used = m_layoutManager->usedRectForTextContainer(*m_container);
    return used.y() + used.height();
}

void QMHeadlessEntryView::drawBand(QPainter& painter, double viewY, double height, const QPointF& topLeft)
{
    forceLayout();
    // With viewY 100 and topLeft.y 72 the origin is at -28, so a line at view position 100 is
    // painted at 72.
    const QPointF origin(topLeft.x(), topLeft.y() - viewY);
    painter.save();
    painter.setClipRect(QRectF(topLeft, QSizeF(m_frame.width(), height)), Qt::IntersectClip);
    // Only the lines that reach into the band.
    qsizetype first = -1;
    qsizetype end = 0;
    const qsizetype length = m_storage->length();
    m_layoutManager->enumerateLineFragmentsForGlyphRange(platform::TextRange(0, length),
        [&](QRectF rect, QRectF, platform::TextContainer&, platform::TextRange lineRange, bool&) {
            // For a band from 100 to 150, a line from 90 to 110 is taken, but one that ends
            // exactly at 100 is not. Lines cut by an edge are drawn whole and trimmed by the clip.
            if (rect.bottom() > viewY && rect.top() < viewY + height) {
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
    painter.restore();
}
