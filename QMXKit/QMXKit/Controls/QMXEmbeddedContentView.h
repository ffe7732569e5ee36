#pragma once
// The base of every view the editor lays over embedded content (a rule, a
// link or code text, a gallery, an audio recording, a PDF): what the layout
// manager asks of any of them — the frame, going into and out of the
// container view, the content shown with its identifier, the style handler,
// the width offered and whether the style must be computed again. Each view
// adds only its own job: what a new content or width means to it, and the
// style it asks for (updateStyle).
//
// Main thread only.

#include "qmxkit_export.h"
#include "core/entities/TextLayout/QMLayoutView.h"

#include <QPointer>
#include <QWidget>

class QMXKIT_TESTING_EXPORT QMXEmbeddedContentView : public QWidget, public QMEmbeddedContentHandler {
    Q_OBJECT
public:
    // The view it goes into (the editor's document surface).
    QWidget* containerView() const { return m_containerView.data(); }
    void setContainerView(QWidget* view) { m_containerView = view; }

    // ---- QMLayoutView ----
    QRectF frame() const override { return QRectF(geometry()); }
    void setFrame(const QRectF& frame) override { setGeometry(frame.toAlignedRect()); }
    bool isCurrentlyAttachedToContainer() const override { return parentWidget() != nullptr; }
    // Into the container view and shown; nothing without one.
    void addToContainerView() override;
    void removeFromSuperview() override;

    // ---- QMEmbeddedContentHandler ----
    std::shared_ptr<const QMTextEmbeddedContent> embeddedContent() const override { return m_content; }
    // Keeps it, then embeddedContentDidChange().
    void setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content) override;
    std::optional<QString> embeddedContentIdentifier() const override { return m_identifier; }
    void setEmbeddedContentIdentifier(const std::optional<QString>& identifier) override { m_identifier = identifier; }
    UpdateStyleHandler updateStyleHandler() const override { return m_styleHandler; }
    void setUpdateStyleHandler(UpdateStyleHandler handler) override { m_styleHandler = std::move(handler); }
    double preferredMaxLayoutWidth() const override { return m_maxWidth; }
    // A new width (NaN always counts as new) is kept, then
    // preferredMaxLayoutWidthDidChange(); the same width does nothing.
    void setPreferredMaxLayoutWidth(double width) override;
    bool shouldNotifyOnContentDidChange() const override { return m_notifiesContentChanges; }
    bool needsUpdateStyle() const override { return m_needsUpdateStyle; }
    void setNeedsUpdateStyle(bool needs) override { m_needsUpdateStyle = needs; }

    // What screen readers call the object in the text ("Photo", "3 photos
    // and videos", "Audio recording"...); the view takes it with its content.
    static QString accessibleNameForContent(const QMTextEmbeddedContent& content);

protected:
    // `maxWidth`: the width before the layout offers one; `notifiesContentChanges`:
    // whether a restyle counts as a change of the text; `needsUpdateStyle`:
    // whether the first placement computes the style.
    QMXEmbeddedContentView(
        double maxWidth, bool notifiesContentChanges, bool needsUpdateStyle, QWidget* parent = nullptr);

    // What a new content means to the view; `previous` is the one it replaced.
    virtual void embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>& previous);
    // What a new width means to the view: by default the style is due again.
    virtual void preferredMaxLayoutWidthDidChange();
    // Hands `editor` to the layout's style handler; false without one.
    bool applyStyle(const StyleEditor& editor) const;

private:
    QPointer<QWidget> m_containerView;
    std::shared_ptr<const QMTextEmbeddedContent> m_content;
    std::optional<QString> m_identifier;
    UpdateStyleHandler m_styleHandler;
    double m_maxWidth;
    bool m_notifiesContentChanges;
    bool m_needsUpdateStyle;
};
