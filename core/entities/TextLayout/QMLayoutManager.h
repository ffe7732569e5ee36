#pragma once
// The layout manager of the entry editor's text. It
//  - keeps the editor's horizontal geometry: `textMargin` inside the text
//    container on both sides of the text, `contentMargins` of the container
//    inside the text view (container coordinates + (left, top) of
//    contentMargins = text-view coordinates);
//  - keeps one live view (a moment handler) per embedded content over the
//    placeholder of that content, made by the installed factory, keyed by
//    the content's identifier while the content is in the text, and pooled
//    per moment type (first in, first out) when it leaves;
//  - answers the character and line at a point.
//
// Handler placement runs as one update pass after the storage's current
// edit: edits, container geometry changes and margin changes only queue a
// pass (through the storage's processing-done blocks, once per edit).
// Writing the text storage runs a pass at once. Only a QMTextStorage gets
// queued passes.
//
// Frame of the view of content C over the line fragment L of its
// placeholder glyph with attachment size A:
//   x = L.x + contentMargins.left + textMargin + embeddedContentMargin.left
//   y = L.y + contentMargins.top + embeddedContentMargin.top
//   width  = A.width  - embeddedContentMargin.left - embeddedContentMargin.right
//   height = A.height - embeddedContentMargin.top  - embeddedContentMargin.bottom
// then inset by the insets of C's style, when it has one.
//
// Every computation reads textMargin() and contentMargins() through their
// virtual accessors, so a subclass storing them elsewhere changes them all.
//
// Thread: the main thread (the thread of the text system and the views).

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"
#include "core/entities/TextLayout/QMBaseLayoutManager.h"
#include "core/entities/TextLayout/QMLayoutView.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMEditorContentAnalyzer;
class QMTextStorage;

class QMCOREENTITIES_EXPORT QMLayoutManager : public QMBaseLayoutManager {
public:
    // Makes the view for a moment type; may answer none.
    using HandlerFactory = std::function<QMEmbeddedContentHandlerRef(const QMEmbeddedURLType& type)>;

    struct LineRectAndRange {
        QRectF lineRect;
        platform::TextRange lineCharRage;
    };

    // The embeddedContentMargin of layout managers made from now on (top 10,
    // left 0, bottom 10, right 0 at start).
    static QMEdgeInsets defaultEmbeddedContentMargin();
    static void setDefaultEmbeddedContentMargin(const QMEdgeInsets& margin);

    // The moment type of a content: the urlType of its first embedded URL,
    // "image" when it has none.
    static QMEmbeddedURLType momentType(const QMTextEmbeddedContent& content);

    QMLayoutManager();
    ~QMLayoutManager() override;

    // ---- Geometry of the editor (a change queues an update pass) ----
    virtual double textMargin() const { return m_textMargin; }
    virtual void setTextMargin(double textMargin);
    virtual QMEdgeInsets contentMargins() const { return m_contentMargins; }
    virtual void setContentMargins(const QMEdgeInsets& margins);
    virtual QMEdgeInsets embeddedContentMargin() const { return m_embeddedContentMargin; }
    // A change also lays the text out again: the attachment boxes hold it.
    virtual void setEmbeddedContentMargin(const QMEdgeInsets& margin);
    // contentMargins().
    virtual QMEdgeInsets textContainerInsets() const;
    // contentMargins() with textMargin() added to left and right.
    virtual QMEdgeInsets textInsetsInViewCoordinates() const;
    // contentMargins().
    virtual QMEdgeInsets contentInsetsInViewCoordinates() const;
    // The first text container, or null.
    virtual platform::TextContainer* textContainer() const;

    // ---- Handlers ----
    // Installs or removes (an empty function) the factory; queues nothing.
    virtual const HandlerFactory& handlerForMomentType() const { return m_handlerForMomentType; }
    virtual void setHandlerForMomentType(HandlerFactory factory) { m_handlerForMomentType = std::move(factory); }
    // Removes every active and pooled view from its superview and forgets
    // them all; the next pass asks the factory again.
    virtual void invalidateMomentHandlers();
    // The active handler showing `url`; null when none.
    virtual QMEmbeddedContentHandlerRef embeddedContentHandler(const QUrl& url) const;
    // The active handler of the content's identifier; null when none.
    virtual QMEmbeddedContentHandlerRef embeddedContentHandler(const QMTextEmbeddedContent& content) const;
    // Active handlers whose content holds a URL of the type (of any of the types).
    virtual QList<QMEmbeddedContentHandlerRef> embeddedContentHandlers(const QMEmbeddedURLType& type) const;
    virtual QList<QMEmbeddedContentHandlerRef> embeddedContentHandlers(const QList<QMEmbeddedURLType>& types) const;

    const std::map<QString, QMEmbeddedContentHandlerRef>& activeMomentHandlers() const
    {
        return m_activeMomentHandlers;
    }
    // Pooled handlers per moment type, oldest first.
    const std::map<QMEmbeddedURLType, std::deque<QMEmbeddedContentHandlerRef>>& inactiveMomentHandlers() const
    {
        return m_inactiveMomentHandlers;
    }
    bool alreadyQueuedMomentHandlerUpdate() const { return m_alreadyQueuedMomentHandlerUpdate; }

    // Queues one update pass after the storage's current edit (at once when
    // it is not editing); nothing when one is queued already or the storage
    // is not a QMTextStorage.
    virtual void queueMomentHandlerUpdates();
    // The update pass: places a view over every embedded content and pools
    // the views whose content left the text.
    virtual void updateMomentHandlers();

    // ---- Text ----
    // The text storage's own analyzer when it is a QMTextStorage, else a new
    // one over the storage. Without a text storage: logged, and the process
    // exits with status 1.
    std::shared_ptr<QMEditorContentAnalyzer> analyzer() const;
    // The text storage as a QMTextStorage (null otherwise).
    QMTextStorage* coreStorage() const;

    // The character at `point` (container coordinates), at most the last
    // one; none without container or storage, or for an empty text.
    virtual std::optional<qsizetype> characterIndex(QPointF point);
    // The line fragment at `point` and its characters; the extra line
    // fragment and (0, 0) when there is no character there.
    virtual LineRectAndRange lineRectAndRange(QPointF point);
    virtual QRectF lineRect(QPointF point) { return lineRectAndRange(point).lineRect; }

    // ---- Platform overrides ----
    // The platform's write, then an update pass at once.
    void setTextStorage(platform::TextStorage* storage) override;
    void processEditing(platform::TextStorage& storage, unsigned editMask, platform::TextRange newCharRange,
        qsizetype delta, platform::TextRange invalidatedCharRange) override;
    void textContainerChangedGeometry(platform::TextContainer& container) override;

protected:
    // The pool's oldest handler of the content's moment type, taken out; null
    // when there is none.
    virtual QMEmbeddedContentHandlerRef dequeueMomentHandler(const QMTextEmbeddedContent& content);
    // A new handler from the factory (with the style hook installed); null
    // without factory or when it answers none.
    virtual QMEmbeddedContentHandlerRef makeMomentHandler(const QMTextEmbeddedContent& content);

private:
    double m_textMargin = 0;
    QMEdgeInsets m_contentMargins;
    QMEdgeInsets m_embeddedContentMargin;
    HandlerFactory m_handlerForMomentType;
    std::map<QString, QMEmbeddedContentHandlerRef> m_activeMomentHandlers;
    std::map<QMEmbeddedURLType, std::deque<QMEmbeddedContentHandlerRef>> m_inactiveMomentHandlers;
    bool m_alreadyQueuedMomentHandlerUpdate = false;
    // Lets queued blocks and style hooks find out that this object is gone.
    std::shared_ptr<QMLayoutManager*> m_self;

    void placeHandler(
        const std::shared_ptr<const QMTextEmbeddedContent>& content, qsizetype characterIndex, QSet<QString>& visited);
    // The style-update hook of a handler (step of its updateStyle()).
    static void updateStyleOfHandler(const std::weak_ptr<QMLayoutManager*>& layoutManager,
        const std::weak_ptr<QMEmbeddedContentHandler>& handler, const QMEmbeddedContentHandler::StyleEditor& editor);
    void beginEditingStorage();
    void endEditingStorage();
};
