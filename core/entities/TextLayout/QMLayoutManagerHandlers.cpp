// QMLayoutManager: the update pass that keeps one view over each embedded
// content, the pool of views per moment type, and the style-update hook.

#include "core/entities/TextLayout/QMLayoutManager.h"

#include "core/entities/Editor/Content/QMEditorContentAnalyzer.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Storage/QMTextStorage.h"

#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <utility>
#include <vector>

namespace {

using ContentAndRange = std::pair<std::shared_ptr<const QMTextEmbeddedContent>, platform::TextRange>;

// Collected before anything is placed: placing may restyle a content,
// which changes the text's attributes.
std::vector<ContentAndRange> layoutManagerContents(const QMEditorContentAnalyzer& analyzer)
{
    // Each entry holds its own reference to the content, so the list stays usable after the
    // analyzer is gone or the text's attributes have been replaced.
    std::vector<ContentAndRange> contents;
    analyzer.enumerateEmbeddedContent(
        [&](const std::shared_ptr<const QMTextEmbeddedContent>& content, platform::TextRange range, qsizetype, bool&) {
            // Null contents are dropped here, which is why the pass and the style hook dereference
            // the entries without a check.
            if (content)
                contents.emplace_back(content, range);
        });
    return contents;
}

} // namespace

void QMLayoutManager::queueMomentHandlerUpdates()
{
    QMTextStorage* storage = coreStorage();
    if (!storage || m_alreadyQueuedMomentHandlerUpdate)
        return;
    // Set before the block is handed over, because the storage may run it at once. Set afterwards,
    // the flag would stay true with no pass pending and block every later request.
    m_alreadyQueuedMomentHandlerUpdate = true;
    // The block can outlive this object, so it holds a weak pointer to m_self and does nothing
    // once that has expired.
    std::weak_ptr<QMLayoutManager*> self = m_self;
    storage->executeNowOrAddProcessingDoneBlock([self](QMTextStorage&) {
        const auto alive = self.lock();
        if (!alive)
            return;
        QMLayoutManager* layoutManager = *alive;
        // Cleared before the pass starts, so that a change made during the pass, such as a
        // restyle, can queue a following one.
        layoutManager->m_alreadyQueuedMomentHandlerUpdate = false;
        layoutManager->updateMomentHandlers();
    });
}

void QMLayoutManager::updateMomentHandlers()
{
    platform::TextStorage* storage = textStorage();
    // An empty text still needs a pass while views are active, since that pass is what takes them
    // off the screen. This test also has to come before analyzer(), which ends the process without
    // a storage.
    if (!storage || (storage->length() == 0 && m_activeMomentHandlers.empty()))
        return;
    QSet<QString> visited;
    for (const auto& [content, range] : layoutManagerContents(*analyzer()))
        placeHandler(content, range.location, visited);

    // Identifiers are gathered first because erasing from the map inside its own loop would
    // invalidate the iterator. With active views a, b, c and a text holding a and c, visited is
    // {a, c} and only b is stale.
    std::vector<QString> stale;
    for (const auto& [identifier, handler] : m_activeMomentHandlers) {
        if (!visited.contains(identifier))
            stale.push_back(identifier);
    }
    for (const QString& identifier : stale) {
        const auto found = m_activeMomentHandlers.find(identifier);
        if (found == m_activeMomentHandlers.end())
            continue;
        // This copy keeps the view alive after its map entry is erased.
        QMEmbeddedContentHandlerRef handler = found->second;
        handler->removeFromSuperview();
        m_activeMomentHandlers.erase(found);
        // The pool is chosen by the content the view last showed, so that dequeueMomentHandler()
        // finds it under the same moment type.
        if (const auto content = handler->embeddedContent())
            m_inactiveMomentHandlers[momentType(*content)].push_back(std::move(handler));
        // A handler without content is released here.
    }
}

void QMLayoutManager::placeHandler(
    const std::shared_ptr<const QMTextEmbeddedContent>& content, qsizetype characterIndex, QSet<QString>& visited)
{
    const QString identifier = content->identifier();
    // Marked before any early return: a content that is in the text but cannot be placed now must
    // not have its active view pooled as stale.
    visited.insert(identifier);
    QMEmbeddedContentHandlerRef handler;
    if (const auto found = m_activeMomentHandlers.find(identifier); found != m_activeMomentHandlers.end())
        handler = found->second;
    if (!handler) {
        // Pooled views are reused before the factory is asked for a new one.
        handler = dequeueMomentHandler(*content);
        if (!handler)
            handler = makeMomentHandler(*content);
        // Nothing is recorded for a content without a view, so the next pass tries again.
        if (!handler)
            return;
        handler->setEmbeddedContentIdentifier(identifier);
        m_activeMomentHandlers[identifier] = handler;
    }
    // A pooled view still carries its former content, so it fails this comparison and gets the new
    // one. An equal content is not set again.
    const auto shown = handler->embeddedContent();
    if (!shown || !shown->isEqual(*content)) {
        handler->setEmbeddedContentIdentifier(identifier);
        handler->setEmbeddedContent(content);
    }

    // Text positions count characters and layout positions count glyphs, and the two can differ,
    // so the placeholder is converted first.
    const qsizetype glyph = glyphRangeForCharacterRange(platform::TextRange(characterIndex, 1)).location;
    platform::TextContainer* container = textContainerForGlyphAtIndex(glyph);
    if (!container)
        return; // keeps its previous frame
    // The text margin lies on both sides: a container 320 wide with a margin of 5 leaves 310.
    const double width = container->size().width() - 2 * textMargin();
    if (handler->preferredMaxLayoutWidth() != width)
        handler->setPreferredMaxLayoutWidth(width);
    const auto current = handler->embeddedContent();
    // Read again after the content may have been replaced. A content without style has not been
    // measured by its view yet.
    if (!current || !current->style() || handler->needsUpdateStyle()) {
        // updateStyle() may come back through updateStyleOfHandler() and write the attribute. The
        // write falls inside this edit, which is closed before the layout is read below.
        beginEditingStorage();
        handler->updateStyle();
        endEditingStorage();
    }

    ensureLayoutForGlyphRange(platform::TextRange(0, glyph));
    const QRectF line = lineFragmentRectForGlyphAtIndex(glyph);
    const QSizeF attachment = attachmentSizeForGlyphAtIndex(glyph);
    const QMEdgeInsets margins = contentMargins();
    const double text = textMargin();
    const QMEdgeInsets around = embeddedContentMargin();
    // For a line at (0, 40), content margins left 16 and top 8, text margin 5, embedded margins 10
    // above and below, and an attachment of 300 by 120, the frame is (21, 58, 300, 100). Style
    // insets of 2 on each side make it (23, 60, 296, 96).
    double x = line.x() + margins.left + text + around.left;
    double y = line.y() + margins.top + around.top;
    double w = attachment.width() - (around.left + around.right);
    double h = attachment.height() - (around.top + around.bottom);
    if (const auto& style = content->style()) {
        const QMEdgeInsets& insets = style->insets();
        x += insets.left;
        y += insets.top;
        w -= insets.left + insets.right;
        h -= insets.top + insets.bottom;
    }
    // The frame is set before the view is attached, so a reused view does not appear at its former
    // place.
    handler->setFrame(QRectF(x, y, w, h));
    if (!handler->isCurrentlyAttachedToContainer())
        handler->addToContainerView();
}

QMEmbeddedContentHandlerRef QMLayoutManager::dequeueMomentHandler(const QMTextEmbeddedContent& content)
{
    // A queue that has run empty keeps its map entry, hence the second test.
    const auto found = m_inactiveMomentHandlers.find(momentType(content));
    if (found == m_inactiveMomentHandlers.end() || found->second.empty())
        return nullptr;
    QMEmbeddedContentHandlerRef handler = std::move(found->second.front());
    found->second.pop_front();
    return handler;
}

QMEmbeddedContentHandlerRef QMLayoutManager::makeMomentHandler(const QMTextEmbeddedContent& content)
{
    if (!m_handlerForMomentType)
        return nullptr;
    QMEmbeddedContentHandlerRef handler = m_handlerForMomentType(momentType(content));
    if (!handler)
        return nullptr;
    std::weak_ptr<QMLayoutManager*> self = m_self;
    // The hook is stored in the view itself; a strong reference here would form a cycle and the
    // view would never be released.
    std::weak_ptr<QMEmbeddedContentHandler> weakHandler = handler;
    handler->setUpdateStyleHandler([self, weakHandler](const QMEmbeddedContentHandler::StyleEditor& editor) {
        updateStyleOfHandler(self, weakHandler, editor);
    });
    return handler;
}

void QMLayoutManager::updateStyleOfHandler(const std::weak_ptr<QMLayoutManager*>& layoutManager,
    const std::weak_ptr<QMEmbeddedContentHandler>& weakHandler, const QMEmbeddedContentHandler::StyleEditor& editor)
{
    const QMEmbeddedContentHandlerRef handler = weakHandler.lock();
    if (!handler)
        return;
    const std::optional<QString> identifier = handler->embeddedContentIdentifier();
    const auto alive = layoutManager.lock();
    if (!identifier || !alive)
        return;
    QMLayoutManager* self = *alive;
    if (!self->textStorage())
        return; // no analyzer to find the content with
    // The content is looked up afresh by identifier, because its range may have moved since the
    // view was placed.
    for (const auto& [content, range] : layoutManagerContents(*self->analyzer())) {
        if (content->identifier() != *identifier)
            continue;
        auto style = std::make_shared<QMMutableTextEmbeddedContentStyle>();
        // The editor starts from the present size and insets, so it needs to touch only what it
        // wants to change.
        if (const auto& old = content->style()) {
            style->setSize(old->size());
            style->setInsets(old->insets());
        }
        if (editor)
            editor(*style);
        // Two comparisons are needed: this one is against what the view shows, the one below
        // against what the text holds.
        const auto shown = handler->embeddedContent();
        const bool unchanged = shown && shown->style() && style->isEqual(shown->style().get());
        // The text already holds this style: writing an equal value would
        // only start another pass (which, for a second content sharing the
        // identifier, would come back here without end).
        const bool stored = content->style() && style->isEqual(content->style().get());
        if (!unchanged) {
            // Contents are shared and const, so a new one is built. It keeps the identifier, and
            // with it the view's key in the active map.
            auto restyled = QMMutableTextEmbeddedContent::create(content->embeddedURLs(), content->identifier());
            restyled->setStyle(style);
            handler->setEmbeddedContent(restyled);
            const QVariant value = platform::attributeValue(restyled);
            // The measured size is the layout's, not an edit of the entry:
            // an entry merely shown keeps its stored body.
            self->setEditsLayoutOnly(true);
            if (stored) {
                // Nothing to write.
            } else if (QMTextStorage* storage = self->coreStorage()) {
                // The view decides whether the write is reported as a content change.
                storage->performBlockNotifyingOfChanges(handler->shouldNotifyOnContentDidChange(),
                    [&] { storage->addAttribute(QMTextAttributes::embeddedContent(), value, range); });
            } else if (platform::TextStorage* plain = self->textStorage()) {
                plain->addAttribute(QMTextAttributes::embeddedContent(), value, range);
            }
            self->setEditsLayoutOnly(false);
        }
        // Cleared for an unchanged style too; otherwise each pass would ask the view again.
        handler->setNeedsUpdateStyle(false);
        break;
    }
}

void QMLayoutManager::invalidateMomentHandlers()
{
    for (const auto& [identifier, handler] : m_activeMomentHandlers)
        handler->removeFromSuperview();
    for (const auto& [type, pool] : m_inactiveMomentHandlers) {
        for (const auto& handler : pool)
            handler->removeFromSuperview();
    }
    // A pass that is already queued stays queued and will fill the maps anew.
    m_activeMomentHandlers.clear();
    m_inactiveMomentHandlers.clear();
}

// QMTextStorage hides the platform's editing calls with its own
// bookkeeping; use them when the storage is one.
void QMLayoutManager::beginEditingStorage()
{
    // Both helpers choose the storage in the same order, so a begin and its end reach the same
    // object.
    if (QMTextStorage* storage = coreStorage())
        storage->beginEditing();
    else if (platform::TextStorage* storage = textStorage())
        storage->beginEditing();
}

void QMLayoutManager::endEditingStorage()
{
    if (QMTextStorage* storage = coreStorage())
        storage->endEditing();
    else if (platform::TextStorage* storage = textStorage())
        storage->endEditing();
}
