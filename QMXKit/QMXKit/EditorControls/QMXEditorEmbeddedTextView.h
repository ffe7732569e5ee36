#pragma once
// Stand-in until the link-preview, web-content and external-video views
// exist: embedded content of those kinds (a link preview, an external video
// or audio, a rendered code block) shows as its link or code text in a
// framed box, so the entry's text around it stays readable and the content
// is not lost from view.
//
// Main thread only.

#include "QMCore/TextLayout/QMLayoutView.h"

#include <QPointer>
#include <QWidget>

class QMXLinkTextView;

class QMXEditorEmbeddedTextView : public QWidget, public QMEmbeddedContentHandler {
    Q_OBJECT
public:
    explicit QMXEditorEmbeddedTextView(const QRect& frame = QRect(0, 0, 200, 40));

    QWidget* containerView() const { return m_containerView.data(); }
    void setContainerView(QWidget* view) { m_containerView = view; }
    // What the box shows now.
    QString shownText() const;

    // ---- QMLayoutView ----
    QRectF frame() const override { return QRectF(geometry()); }
    void setFrame(const QRectF& frame) override { setGeometry(frame.toAlignedRect()); }
    bool isCurrentlyAttachedToContainer() const override { return parentWidget() != nullptr; }
    void addToContainerView() override;
    void removeFromSuperview() override;

    // ---- QMEmbeddedContentHandler ----
    std::shared_ptr<const QMTextEmbeddedContent> embeddedContent() const override { return m_content; }
    void setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content) override;
    std::optional<QString> embeddedContentIdentifier() const override { return m_identifier; }
    void setEmbeddedContentIdentifier(const std::optional<QString>& identifier) override { m_identifier = identifier; }
    UpdateStyleHandler updateStyleHandler() const override { return m_styleHandler; }
    void setUpdateStyleHandler(UpdateStyleHandler handler) override { m_styleHandler = std::move(handler); }
    double preferredMaxLayoutWidth() const override { return m_maxWidth; }
    void setPreferredMaxLayoutWidth(double width) override;
    bool shouldNotifyOnContentDidChange() const override { return false; }
    bool needsUpdateStyle() const override { return m_needsUpdateStyle; }
    void setNeedsUpdateStyle(bool needs) override { m_needsUpdateStyle = needs; }
    // The box is as high as the text needs, at most 700.
    void updateStyle() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showContent();

    QPointer<QWidget> m_containerView;
    QMXLinkTextView* m_text;
    std::shared_ptr<const QMTextEmbeddedContent> m_content;
    std::optional<QString> m_identifier;
    UpdateStyleHandler m_styleHandler;
    double m_maxWidth = 700;
    bool m_needsUpdateStyle = true;
};
