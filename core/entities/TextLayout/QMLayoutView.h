#pragma once
// The views that the editor's layout manager lays over its text, as the
// layout manager sees them. The user-interface kit implements them (one
// view class per moment type); the core only positions them.
//
// Frames are in text-view coordinates. A view is either in its container
// (the editor's text view) or in no superview.

#include "qmcoreentities_export.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMCOREENTITIES_EXPORT QMLayoutView {
public:
    virtual ~QMLayoutView() = default;

    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    virtual bool isCurrentlyAttachedToContainer() const = 0;
    // Puts the view into its container view.
    virtual void addToContainerView() = 0;
    virtual void removeFromSuperview() = 0;
};

// The view of one embedded content (a photo gallery, an audio player, a
// link preview, a horizontal rule...).
class QMCOREENTITIES_EXPORT QMEmbeddedContentHandler : public QMLayoutView {
public:
    // Edits the style the view wants for its content.
    using StyleEditor = std::function<void(QMMutableTextEmbeddedContentStyle& style)>;
    // Installed by the layout manager; the view calls it from updateStyle()
    // with a StyleEditor.
    using UpdateStyleHandler = std::function<void(const StyleEditor& editor)>;

    // The content shown (held strongly); the layout manager replaces it by
    // a restyled copy when the view's style changes.
    virtual std::shared_ptr<const QMTextEmbeddedContent> embeddedContent() const = 0;
    virtual void setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content) = 0;
    virtual std::optional<QString> embeddedContentIdentifier() const = 0;
    virtual void setEmbeddedContentIdentifier(const std::optional<QString>& identifier) = 0;
    virtual UpdateStyleHandler updateStyleHandler() const = 0;
    virtual void setUpdateStyleHandler(UpdateStyleHandler handler) = 0;
    // The width available to embedded content.
    virtual double preferredMaxLayoutWidth() const = 0;
    virtual void setPreferredMaxLayoutWidth(double width) = 0;
    // Whether a restyle of the content is reported as a content change.
    virtual bool shouldNotifyOnContentDidChange() const = 0;
    // True makes the next placement call updateStyle().
    virtual bool needsUpdateStyle() const = 0;
    virtual void setNeedsUpdateStyle(bool needsUpdateStyle) = 0;
    // Recomputes the view's style; answered by calling updateStyleHandler().
    virtual void updateStyle() = 0;
};

using QMEmbeddedContentHandlerRef = std::shared_ptr<QMEmbeddedContentHandler>;
