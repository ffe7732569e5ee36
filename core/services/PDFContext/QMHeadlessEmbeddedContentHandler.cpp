// The headless views over embedded content: their box in the text, width, height and style.
#include "core/services/PDFContext/QMHeadlessEmbeddedContentHandler.h"

#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

namespace {

// Gives embedded content a height in the text: a fixed one by kind, or that of the justified
// layout for images and videos. New content or a new width drops the cached layout and raises the
// update flag. updateStyle then computes the height, laying the group out if needed, and passes it
// to the style handler.
bool isVisualMedia(const QMEmbeddedURLType& type)
{
    return type == QMEmbeddedURLTypeImage || type == QMEmbeddedURLTypeVideo;
}

} // namespace

// `type` is moved from first, so the group test reads m_type, which is declared, and so
// initialised, before m_isMediaGroup.
QMHeadlessEmbeddedContentHandler::QMHeadlessEmbeddedContentHandler(QMEmbeddedURLType type, MediaSizeProvider sizes)
    : m_type(std::move(type))
    , m_isMediaGroup(isVisualMedia(m_type))
    , m_sizes(std::move(sizes))
{
}

void QMHeadlessEmbeddedContentHandler::setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content)
{
    // A restyled copy of the same group keeps its layout; another group
    // needs a new one.
    const bool sameURLs = m_content && content && m_content->momentsAreEqual(content.get());
    m_content = std::move(content);
    if (!sameURLs) {
        m_mediaLayout.layoutInfo.reset();
        m_needsUpdateStyle = true;
    }
}

void QMHeadlessEmbeddedContentHandler::setPreferredMaxLayoutWidth(double width)
{
    m_maxWidth = width;
    // Also discards the per-item height overrides, which are kept only in layoutInfo.
    m_mediaLayout.layoutInfo.reset();
    m_needsUpdateStyle = true;
}

double QMHeadlessEmbeddedContentHandler::contentHeight()
{
    if (!m_isMediaGroup) {
        if (m_type == QMEmbeddedURLTypeAudio)
            return audioHeight;
        if (m_type == QMEmbeddedURLTypePDFAttachment)
            return pdfAttachmentHeight;
        return otherContentHeight;
    }
    // A present layout marked invalid is used as it stands. Otherwise the group is laid out again,
    // carrying over the overrides of the layout it replaces.
    if (!m_mediaLayout.layoutInfo || !m_mediaLayout.isInvalid()) {
        std::vector<QSizeF> sizes;
        QMEditorMediaGroupLayout::MaxHeights overrides;
        if (m_mediaLayout.layoutInfo)
            overrides = m_mediaLayout.layoutInfo->perItemIdentifierMaxHeightOverrides;
        if (m_content)
            for (const QMEmbeddedURLRef& url : m_content->embeddedURLs())
                sizes.push_back(m_sizes ? m_sizes(*url) : QSizeF());
        // m_maxWidth is -1 until a width is set, hence the floor of 0.
        QMEditorMediaGroupLayout layout = QMEditorMediaGroupLayout::make(sizes, std::max(0.0, m_maxWidth));
        if (!overrides.empty())
            layout = layout.layoutWithOverrides(overrides, false);
        m_mediaLayout.layoutInfo = std::move(layout);
    }
    m_mediaLayout.validated();
    return m_mediaLayout.layoutInfo->contentSize().height();
}

void QMHeadlessEmbeddedContentHandler::updateStyle()
{
    // Cleared first, so a request raised while the handler runs is not lost.
    m_needsUpdateStyle = false;
    const double height = contentHeight();
    if (m_styleHandler)
        m_styleHandler([height](QMMutableTextEmbeddedContentStyle& style) { style.setSize(QSizeF(-1, height)); });
}

// Null for a handler of another class as well as for a headless one that is not a media group.
QMVisualMediaCollectionViewLayout* mediaCollectionViewLayout(QMEmbeddedContentHandler& handler)
{
    auto* headless = dynamic_cast<QMHeadlessEmbeddedContentHandler*>(&handler);
    return headless ? headless->mediaCollectionViewLayout() : nullptr;
}
