/*
 * Stands in for the parts of the layout manager's surroundings that would need a screen or fonts.
 * The factory's function is handed to the layout manager, which calls it when it needs a view; the
 * resulting fakes store what they are told and count the calls, and the factory keeps them for the
 * test to inspect. The scripted manager overrides the geometry queries and forwards its two
 * recording overrides to the real code, so placement, pooling and queueing under test are the real
 * ones.
 */
#pragma once
// Fakes for the layout manager tests, which run without a font system:
// a handler view that records what the layout manager does with it, a
// factory that makes them, and a layout manager whose text geometry is
// scripted (line fragment of glyph g at y = 10 g, 20 high; attachment boxes
// from the attachment objects; the glyph at a point is y / 10).

#include "core/entities/TextLayout/QMLayoutManager.h"

#include "platform/text/TextAttachmentObject.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"
#include "platform/text/TextValues.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <vector>

namespace layouttest {

class FakeHandler : public QMEmbeddedContentHandler {
public:
    explicit FakeHandler(QMEmbeddedURLType type)
        : type(std::move(type))
    {
    }

    QMEmbeddedURLType type;
    QRectF currentFrame;
    bool attached = false;
    int addCount = 0;
    int removeCount = 0;
    int updateStyleCount = 0;
    // Public, so a test can also take the content away without the layout manager taking part.
    std::shared_ptr<const QMTextEmbeddedContent> content;
    std::optional<QString> identifier;
    UpdateStyleHandler styleHandler;
    // Negative until the layout manager sets a width.
    double maxWidth = -1;
    bool notify = true;
    // Raised by tests and changed otherwise just through setNeedsUpdateStyle(), so a lowered flag
    // is the layout manager's doing.
    bool styleNeeded = false;
    // What updateStyle() asks for (nothing: keeps the style).
    StyleEditor wantedStyle = [](QMMutableTextEmbeddedContentStyle&) {};

    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF& frame) override { currentFrame = frame; }
    bool isCurrentlyAttachedToContainer() const override { return attached; }
    void addToContainerView() override
    {
        // The flag holds the current state, while the counter reveals a second, needless call.
        attached = true;
        ++addCount;
    }
    void removeFromSuperview() override
    {
        attached = false;
        ++removeCount;
    }
    std::shared_ptr<const QMTextEmbeddedContent> embeddedContent() const override { return content; }
    void setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> newContent) override
    {
        content = std::move(newContent);
    }
    std::optional<QString> embeddedContentIdentifier() const override { return identifier; }
    void setEmbeddedContentIdentifier(const std::optional<QString>& newIdentifier) override
    {
        identifier = newIdentifier;
    }
    UpdateStyleHandler updateStyleHandler() const override { return styleHandler; }
    void setUpdateStyleHandler(UpdateStyleHandler handler) override { styleHandler = std::move(handler); }
    double preferredMaxLayoutWidth() const override { return maxWidth; }
    void setPreferredMaxLayoutWidth(double width) override { maxWidth = width; }
    bool shouldNotifyOnContentDidChange() const override { return notify; }
    bool needsUpdateStyle() const override { return styleNeeded; }
    void setNeedsUpdateStyle(bool needed) override { styleNeeded = needed; }
    void updateStyle() override
    {
        // Counted even when no handler is installed, and the call then has no other effect.
        ++updateStyleCount;
        if (styleHandler)
            styleHandler(wantedStyle);
    }
};

// Makes FakeHandlers and remembers them and the types asked for.
struct Factory {
    QList<QMEmbeddedURLType> askedTypes;
    std::vector<std::shared_ptr<FakeHandler>> made;

    // The returned function refers to this object, so the factory must stay in place as long as
    // the function may be called.
    QMLayoutManager::HandlerFactory function()
    {
        return [this](const QMEmbeddedURLType& type) -> QMEmbeddedContentHandlerRef {
            askedTypes.append(type);
            auto handler = std::make_shared<FakeHandler>(type);
            // Shared ownership keeps a view inspectable after the layout manager has released it.
            made.push_back(handler);
            return handler;
        };
    }
};

class ScriptedLayoutManager : public QMLayoutManager {
public:
    // Counts passes that were run, not ones that were requested.
    int passes = 0;
    bool glyphsHaveContainer = true;
    std::vector<platform::TextRange> layoutInvalidations;

    void invalidateLayoutForCharacterRange(platform::TextRange range, platform::TextRange* actual) override
    {
        // Recorded as requested, before the base class can widen the range.
        layoutInvalidations.push_back(range);
        QMLayoutManager::invalidateLayoutForCharacterRange(range, actual);
    }

    void updateMomentHandlers() override
    {
        // Counted before the real pass, so passes started from within it are counted too.
        ++passes;
        QMLayoutManager::updateMomentHandlers();
    }
    platform::TextContainer* textContainerForGlyphAtIndex(qsizetype glyph, platform::TextRange* effective) override
    {
        // The out parameter is optional and may be null.
        if (effective)
            *effective = platform::TextRange(0, numberOfGlyphs());
        return glyphsHaveContainer && isValidGlyphIndex(glyph) ? textContainer() : nullptr;
    }
    QRectF lineFragmentRectForGlyphAtIndex(qsizetype glyph, platform::TextRange* effective) override
    {
        if (effective)
            *effective = platform::TextRange(glyph, 1);
        // Glyph 6 gives y 60. The width is the container's, or 0 without one.
        return QRectF(0, 10.0 * double(glyph), textContainer() ? textContainer()->size().width() : 0, 20);
    }
    QSizeF attachmentSizeForGlyphAtIndex(qsizetype glyph) override
    {
        // (-1, -1) stands for no attachment and is also the answer for an invalid glyph.
        if (!textStorage() || !isValidGlyphIndex(glyph))
            return QSizeF(-1, -1);
        // The glyph index is used directly as a character index: the script treats the two as
        // equal.
        const auto attachment = platform::attributeObject<platform::TextAttachmentObject>(
            textStorage()->attribute(platform::AttributeName::attachment, glyph));
        return attachment ? attachment->attachmentBounds(textContainer(), QRectF(), QPointF(), glyph).size()
                          : QSizeF(-1, -1);
    }
    qsizetype glyphIndexForPoint(QPointF point, const platform::TextContainer&, double*) override
    {
        // The upper bound is one past the last glyph, so with six glyphs a y of 5000 gives 6.
        // Callers have to cope with that index.
        return std::clamp<qsizetype>(qsizetype(point.y() / 10), 0, numberOfGlyphs());
    }
};

} // namespace layouttest
