#pragma once
// The view of a horizontal rule in the editor's text: a thin line across
// the column, in the middle of the rule's box. It keeps the embedded content
// it stands for and the style the layout gives it.
//
// Main thread only.

#include "QMCore/TextLayout/QMLayoutView.h"

#include <QPointer>
#include <QWidget>

class QMXEditorHorizonalRuleLineView : public QWidget, public QMEmbeddedContentHandler {
    Q_OBJECT
public:
    explicit QMXEditorHorizonalRuleLineView(const QRect& frame = QRect(0, 0, 20, 20));

    // The view it goes into (the editor's document surface).
    QWidget* containerView() const { return m_containerView.data(); }
    void setContainerView(QWidget* view) { m_containerView = view; }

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
    // The rule takes the width it is offered and a box 20 points high.
    void updateStyle() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_containerView;
    std::shared_ptr<const QMTextEmbeddedContent> m_content;
    std::optional<QString> m_identifier;
    UpdateStyleHandler m_styleHandler;
    double m_maxWidth = 700;
    bool m_needsUpdateStyle = true;
};
