// QMLayoutManager: margins, geometry questions, handler lookups, analyzer
// and the platform overrides. The update pass is in
// QMLayoutManagerHandlers.cpp.

#include "core/entities/TextLayout/QMLayoutManager.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The value is created at the first call, so it does not depend on the order in which files are
// initialised. Returning a reference lets the setter below change the one shared copy.
QMEdgeInsets& layoutManagerDefaultMargin()
{
    static QMEdgeInsets margin { 10, 0, 10, 0 };
    return margin;
}

} // namespace

QMEdgeInsets QMLayoutManager::defaultEmbeddedContentMargin()
{
    return layoutManagerDefaultMargin();
}

// Managers that already exist keep the margin they copied when they were constructed; only those
// made later start with the new one.
void QMLayoutManager::setDefaultEmbeddedContentMargin(const QMEdgeInsets& margin)
{
    layoutManagerDefaultMargin() = margin;
}

// The first URL decides the type for the whole content; content without a URL counts as an image.
QMEmbeddedURLType QMLayoutManager::momentType(const QMTextEmbeddedContent& content)
{
    const QMEmbeddedURLRef first = content.embeddedURL();
    return first ? first->urlType() : QMEmbeddedURLTypeImage;
}

// m_self keeps this object's address in shared storage, so a weak pointer to it can tell whether
// the manager still exists.
QMLayoutManager::QMLayoutManager()
    : m_embeddedContentMargin(defaultEmbeddedContentMargin())
    , m_self(std::make_shared<QMLayoutManager*>(this))
{
}

QMLayoutManager::~QMLayoutManager() = default;

// ---- Geometry of the editor ----

void QMLayoutManager::setTextMargin(double textMargin)
{
    // Setting the value it already has returns early and queues no handler update.
    if (textMargin == m_textMargin)
        return;
    m_textMargin = textMargin;
    queueMomentHandlerUpdates();
}

void QMLayoutManager::setContentMargins(const QMEdgeInsets& margins)
{
    if (margins == m_contentMargins)
        return;
    m_contentMargins = margins;
    queueMomentHandlerUpdates();
}

void QMLayoutManager::setEmbeddedContentMargin(const QMEdgeInsets& margin)
{
    if (margin == m_embeddedContentMargin)
        return;
    m_embeddedContentMargin = margin;
    // Attachment boxes include the margin: measure them again.
    if (textStorage())
        invalidateLayoutForCharacterRange(platform::TextRange(0, textStorage()->length()));
    queueMomentHandlerUpdates();
}

QMEdgeInsets QMLayoutManager::textContainerInsets() const
{
    return contentMargins();
}

// The text margin is added at the sides only: a left content margin of 20 and a text margin of 5
// give 25, while top and bottom stay as they are.
QMEdgeInsets QMLayoutManager::textInsetsInViewCoordinates() const
{
    QMEdgeInsets insets = contentMargins();
    insets.left += textMargin();
    insets.right += textMargin();
    return insets;
}

QMEdgeInsets QMLayoutManager::contentInsetsInViewCoordinates() const
{
    return contentMargins();
}

// Geometry questions go to the first container; the result is null while there is none.
platform::TextContainer* QMLayoutManager::textContainer() const
{
    return textContainers().empty() ? nullptr : textContainers().front().get();
}

// ---- Handler lookups (active handlers only) ----

QMEmbeddedContentHandlerRef QMLayoutManager::embeddedContentHandler(const QUrl& url) const
{
    // Every URL of each content is compared, not just its first, and handlers without content are
    // skipped.
    for (const auto& [identifier, handler] : m_activeMomentHandlers) {
        const auto content = handler->embeddedContent();
        if (!content)
            continue;
        for (const QMEmbeddedURLRef& embedded : content->embeddedURLs()) {
            if (embedded && embedded->url() == url)
                return handler;
        }
    }
    return nullptr;
}

// The match is by identifier, so another object for the same content finds the same handler.
QMEmbeddedContentHandlerRef QMLayoutManager::embeddedContentHandler(const QMTextEmbeddedContent& content) const
{
    const auto found = m_activeMomentHandlers.find(content.identifier());
    return found == m_activeMomentHandlers.end() ? nullptr : found->second;
}

QList<QMEmbeddedContentHandlerRef> QMLayoutManager::embeddedContentHandlers(const QMEmbeddedURLType& type) const
{
    return embeddedContentHandlers(QList<QMEmbeddedURLType> { type });
}

QList<QMEmbeddedContentHandlerRef> QMLayoutManager::embeddedContentHandlers(const QList<QMEmbeddedURLType>& types) const
{
    QList<QMEmbeddedContentHandlerRef> result;
    for (const auto& [identifier, handler] : m_activeMomentHandlers) {
        const auto content = handler->embeddedContent();
        if (!content)
            continue;
        const QSet<QMEmbeddedURLType> held = content->types();
        // A handler is added once even if its content holds several of the wanted types. An empty
        // list of types matches nothing.
        if (std::any_of(types.begin(), types.end(), [&](const QMEmbeddedURLType& type) { return held.contains(type); }))
            result.append(handler);
    }
    return result;
}

// ---- Text ----

std::shared_ptr<QMEditorContentAnalyzer> QMLayoutManager::analyzer() const
{
    // This shared pointer owns nothing: the analyzer belongs to the storage, so the result must
    // not be kept longer than the storage lives.
    if (QMTextStorage* storage = coreStorage())
        return std::shared_ptr<QMEditorContentAnalyzer>(std::shared_ptr<void>(), &storage->analyzer());
    // With any other kind of storage a new analyzer is made at each call, and the caller owns it.
    if (platform::TextStorage* storage = textStorage())
        return std::make_shared<QMEditorContentAnalyzer>(*storage);
    QMLogError("Tried to get an analyzer in %@ analyzer.",
        QStringLiteral("%1:%2").arg(QStringLiteral(__FILE__)).arg(__LINE__));
    // Without a storage the process ends here, so one must be set before asking for the analyzer.
    std::exit(1);
}

QMTextStorage* QMLayoutManager::coreStorage() const
{
    return dynamic_cast<QMTextStorage*>(textStorage());
}

// Gives nothing when there is no container, no storage or no text. Otherwise the result is a valid
// index: in a text of 5 characters an index of 5 becomes 4, and a negative one becomes 0.
std::optional<qsizetype> QMLayoutManager::characterIndex(QPointF point)
{
    platform::TextContainer* container = textContainer();
    platform::TextStorage* storage = textStorage();
    if (!container || !storage || storage->length() == 0)
        return std::nullopt;
    const qsizetype index = characterIndexForPoint(point, *container);
    const qsizetype length = storage->length();
    return index < length ? std::max<qsizetype>(index, 0) : std::max<qsizetype>(length - 1, 0);
}

// Finds the line through its glyphs, then turns the glyph range back into characters. If there is
// no character to find, as in an empty text, the answer is the extra line fragment with an empty
// range at 0.
QMLayoutManager::LineRectAndRange QMLayoutManager::lineRectAndRange(QPointF point)
{
    if (platform::TextStorage* storage = textStorage()) {
        if (const std::optional<qsizetype> found = characterIndex(point)) {
            const qsizetype index = std::clamp<qsizetype>(*found, 0, std::max<qsizetype>(storage->length() - 1, 0));
            platform::TextRange lineGlyphs;
            const QRectF rect = lineFragmentRectForGlyphAtIndex(glyphIndexForCharacterAtIndex(index), &lineGlyphs);
            return { rect, characterRangeForGlyphRange(lineGlyphs) };
        }
    }
    // The extra line fragment is known once the whole text is laid out.
    if (platform::TextContainer* container = textContainer())
        ensureLayoutForTextContainer(*container);
    return { extraLineFragmentRect(), platform::TextRange(0, 0) };
}

// ---- Platform overrides ----

void QMLayoutManager::setTextStorage(platform::TextStorage* storage)
{
    // The base class must take the new storage first, because the handler update that follows
    // works on the current one. The update is called directly here, where the other overrides
    // queue it.
    QMBaseLayoutManager::setTextStorage(storage);
    updateMomentHandlers();
}

void QMLayoutManager::processEditing(platform::TextStorage& storage, unsigned editMask,
    platform::TextRange newCharRange, qsizetype delta, platform::TextRange invalidatedCharRange)
{
    QMBaseLayoutManager::processEditing(storage, editMask, newCharRange, delta, invalidatedCharRange);
    queueMomentHandlerUpdates();
}

void QMLayoutManager::textContainerChangedGeometry(platform::TextContainer& container)
{
    QMBaseLayoutManager::textContainerChangedGeometry(container);
    // Embedded content can take its width from the container, so a change of the container can
    // change its box even though the text is the same.
    queueMomentHandlerUpdates();
}
