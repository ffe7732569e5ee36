// The windowless entry view: loading an entry, laying it out at the frame's width and painting it
// band by band.
#include "core/services/PDFContext/QMHeadlessEntryView.h"

#include "core/entities/Body/QMRichTextFromDocument.h"
#include "core/entities/Body/QMRichTextJSONDocument.h"
#include "core/entities/Editor/Content/QMEditorContentBuilder.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/PDFContext/QMHeadlessCheckbox.h"
#include "core/services/PDFContext/QMHeadlessEmbeddedContentHandler.h"
#include "core/services/PDFContext/QMPDFMediaImages.h"
#include "core/entities/TextLayout/QMRichLayoutManager.h"
#include "core/entities/TextLayout/QMRichTextContainer.h"

#include <QPainter>

// Keeps one entry's text in a storage, laid out by one layout manager in one container, and paints
// horizontal bands of it. A caller sets the frame, loads an entry, asks for the height and then
// draws bands; measuring and drawing each bring the layout up to date first. Drawing works in
// container coordinates, with y from the top of the text, and a single origin offset maps them to
// the painter. Text, embedded content and checkboxes are drawn by separate passes that share the
// band and that origin. The object context taken from the loaded entry serves both for sizing
// media during layout and for fetching pictures while painting.
QMHeadlessEntryView::QMHeadlessEntryView()
    : m_storage(std::make_unique<QMRichTextStorage>())
    , m_layoutManager(std::make_unique<QMRichLayoutManager>())
    , m_checkboxFactory(std::make_shared<QMHeadlessCheckboxFactory>())
    , m_container(std::make_shared<QMRichTextContainer>(QSizeF(0, platform::TextContainer::LargestSize)))
{
    m_container->setLineFragmentPadding(0);
    m_layoutManager->addTextContainer(m_container);
    m_storage->addLayoutManager(m_layoutManager.get());
    m_layoutManager->setRichLayoutDelegate(m_checkboxFactory);
    m_layoutManager->setHandlerForMomentType([this](const QMEmbeddedURLType& type) -> QMEmbeddedContentHandlerRef {
        // The inner lambda reads m_objectContext when a size is asked for, not when the handler is
        // made, so it follows the entry loaded last. Capturing this is possible because the view
        // can be neither copied nor moved.
        return std::make_shared<QMHeadlessEmbeddedContentHandler>(
            type, [this](const QMEmbeddedURL& url) { return QMPDFMediaImages::mediaSize(url, m_objectContext); });
    });
}

QMHeadlessEntryView::~QMHeadlessEntryView()
{
    // The storage was given a raw pointer, and members are destroyed in reverse order of
    // declaration, so the layout manager goes before the storage. Detaching it here keeps the
    // storage from holding a dangling pointer in between.
    m_storage->removeLayoutManager(m_layoutManager.get());
}

void QMHeadlessEntryView::setFrame(const QRectF& frame)
{
    m_frame = frame;
    // Only the width limits the layout. The container stays as tall as possible, so an entry
    // longer than the frame is still laid out whole and can be cut into bands.
    m_container->setSize(QSizeF(frame.width(), platform::TextContainer::LargestSize));
}

void QMHeadlessEntryView::loadEntry(QMEntry& entry)
{
    // Set before any text is loaded, because the media size lookup installed in the constructor
    // goes through this context.
    m_objectContext = entry.managedObjectContext();
    const QString json = entry.richTextJSON();
    std::optional<QMRichTextJSONDocument> document;
    if (!json.isEmpty())
        document = QMRichTextJSONDocument::document(json);
    // Empty JSON and JSON that does not parse both leave the document unset and take the markdown
    // path.
    if (document) {
        m_storage->loadPrevalidatedStorageString(*QMRichTextFromDocument::buildTextStorage(*document));
    } else {
        // An entry written elsewhere (the command line, an import) has only
        // markdown: it reads as the editor shows it, media as media, never
        // as its markup.
        QMEditorContentBuilder builder;
        const std::shared_ptr<platform::MutableAttributedString> text = builder.textStorageStringFromEntryMarkdownText(
            QMEditorContentBuilder::trimExtraLineSeparatorsBetweenAdjacentImages(entry.markdownText()));
        // The builder may return null; an empty string is loaded then, so the entry counts as
        // blank.
        m_storage->loadPrevalidatedStorageString(
            text ? platform::AttributedString(*text) : platform::AttributedString());
    }
    // Loading skips the storage's own styling: style once, as the editor
    // shows it (list indents, clickable links, the print colours).
    if (QMTextStylist* stylist = m_storage->stylist())
        stylist->style(*m_storage);
}

void QMHeadlessEntryView::forceLayout()
{
    m_layoutManager->ensureLayoutForTextContainer(*m_container);
    // Handler views size their content's boxes, which moves the text below.
    m_layoutManager->updateMomentHandlers();
    // The first pass gives the handlers their places; once they have resized their boxes, the
    // lines have to be laid out again. Controls are synced last, so that they follow the final
    // lines.
    m_layoutManager->ensureLayoutForTextContainer(*m_container);
    m_layoutManager->syncTextControls();
}

double QMHeadlessEntryView::contentHeight()
{
    forceLayout();
    const QRectF used = m_layoutManager->usedRectForTextContainer(*m_container);
    // The used rectangle need not start at 0, so the space above it counts too: y 10 and height
    // 200 give 210.
    return used.y() + used.height();
}

void QMHeadlessEntryView::drawBand(QPainter& painter, double viewY, double height, const QPointF& topLeft)
{
    forceLayout();
    // Maps container y to painter y. With viewY 300 and topLeft.y 40 the origin is at -260, so a
    // line at container y 310 is painted at 50, ten points below the top of the band.
    const QPointF origin(topLeft.x(), topLeft.y() - viewY);
    painter.save();
    painter.setClipRect(QRectF(topLeft, QSizeF(m_frame.width(), height)), Qt::IntersectClip);
    // Only the lines that reach into the band.
    qsizetype first = -1;
    qsizetype end = 0;
    const qsizetype length = m_storage->length();
    m_layoutManager->enumerateLineFragmentsForGlyphRange(platform::TextRange(0, length),
        [&](QRectF rect, QRectF, platform::TextContainer&, platform::TextRange lineRange, bool&) {
            // Strict comparisons leave out lines that only touch an edge: for a band from 300 to
            // 500, a line ending at 300 or starting at 500 is skipped. A line from 490 to 510
            // belongs to this band and the next, and the clip shows only its part in each.
            if (rect.bottom() > viewY && rect.top() < viewY + height) {
                if (first < 0)
                    first = lineRange.location;
                end = lineRange.location + lineRange.length;
            }
        });
    if (first >= 0) {
        // Joins the lines found into one range: lines at 120 (length 30) and 150 (length 20) give
        // location 120 and length 50.
        const platform::TextRange band(first, end - first);
        m_layoutManager->drawBackgroundForGlyphRange(painter, band, origin);
        m_layoutManager->drawGlyphsForGlyphRange(painter, band, origin);
    }
    // Runs even when no line was found, and after the glyphs, so pictures and checkboxes lie on
    // top of the text.
    drawEmbeddedContent(painter, QRectF(0, viewY, m_frame.width(), height), origin);
    drawCheckboxes(painter, QRectF(0, viewY, m_frame.width(), height), origin);
    painter.restore();
}

void QMHeadlessEntryView::drawEmbeddedContent(QPainter& painter, const QRectF& band, const QPointF& origin)
{
    for (const auto& [identifier, handler] : m_layoutManager->activeMomentHandlers()) {
        const QRectF frame = handler->frame();
        const std::shared_ptr<const QMTextEmbeddedContent> content = handler->embeddedContent();
        if (!content || !frame.intersects(band))
            continue;
        if (QMVisualMediaCollectionViewLayout* layout = mediaCollectionViewLayout(*handler);
            layout && layout->layoutInfo) {
            for (const auto& [path, itemFrame] : layout->layoutInfo->layoutFrames) {
                // Item frames are relative to their group. An item at y 100 in a group at y 250,
                // with the origin at -260, is painted at y 90; the band test below leaves the
                // origin out because the band is in container coordinates.
                const QRectF target = itemFrame.translated(frame.topLeft() + origin);
                // The layout's index is checked against the content before it is used. Items
                // outside the band are skipped before their picture is requested, so a long group
                // loads only what the band shows.
                if (path.item >= content->embeddedURLs().size()
                    || !itemFrame.translated(frame.topLeft()).intersects(band))
                    continue;
                const QImage image
                    = QMPDFMediaImages::imageForEmbeddedURL(*content->embeddedURLs().at(path.item), m_objectContext);
                if (!image.isNull())
                    painter.drawImage(target, image);
                else
                    drawMissingMediaPlaceholder(painter, target);
            }
            // A group with a layout never gets the frame drawn below, even if none of its items
            // fell into the band.
            continue;
        }
        painter.save();
        painter.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 0.5));
        painter.drawRoundedRect(frame.translated(origin), 4, 4);
        painter.restore();
    }
}

void QMHeadlessEntryView::drawMissingMediaPlaceholder(QPainter& painter, const QRectF& target)
{
    // A photo whose file is not here yet (still waiting to be imported, or
    // not downloaded) keeps its place as a grey box, as the editor shows it.
    painter.save();
    painter.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 0.5));
    painter.setBrush(QColor(0xee, 0xee, 0xee));
    // The half-point inset keeps the 0.5 wide stroke, which reaches 0.25 to either side of the
    // path, inside the target.
    painter.drawRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

void QMHeadlessEntryView::drawCheckboxes(QPainter& painter, const QRectF& band, const QPointF& origin)
{
    // Control frames are in view coordinates, the band in the container's.
    const QMEdgeInsets margins = m_layoutManager->contentMargins();
    for (const auto& [identifier, control] : m_layoutManager->textControls()) {
        const auto* checkbox = dynamic_cast<const QMHeadlessCheckbox*>(control.get());
        if (!checkbox || !checkbox->isCurrentlyAttachedToContainer())
            continue;
        // Subtracting the margins brings the control into the band's coordinates: with a left
        // margin of 10, a control at x 30 is at 20.
        const QRectF frame = checkbox->frame().translated(-margins.left, -margins.top);
        if (frame.isEmpty() || !frame.intersects(band))
            continue;
        checkbox->draw(painter, frame.translated(origin));
    }
}
