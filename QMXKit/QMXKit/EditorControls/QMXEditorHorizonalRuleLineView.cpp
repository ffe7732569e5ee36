#include "QMXKit/EditorControls/QMXEditorHorizonalRuleLineView.h"

#include "QMCore/Editor/QMTextEmbeddedContentStyle.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double horizontalRuleBoxHeight = 20;

} // namespace

QMXEditorHorizonalRuleLineView::QMXEditorHorizonalRuleLineView(const QRect& frame)
{
    setGeometry(frame);
    setMaximumHeight(700);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMXEditorHorizonalRuleLineView::addToContainerView()
{
    if (!m_containerView)
        return;
    setParent(m_containerView);
    show();
}

void QMXEditorHorizonalRuleLineView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
}

void QMXEditorHorizonalRuleLineView::setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content)
{
    m_content = std::move(content);
    m_needsUpdateStyle = true;
}

void QMXEditorHorizonalRuleLineView::setPreferredMaxLayoutWidth(double width)
{
    if (width == m_maxWidth)
        return;
    m_maxWidth = width;
    m_needsUpdateStyle = true;
}

void QMXEditorHorizonalRuleLineView::updateStyle()
{
    m_needsUpdateStyle = false;
    if (!m_styleHandler)
        return;
    // The whole width of the column (-1), one box high.
    m_styleHandler([](QMMutableTextEmbeddedContentStyle& style) {
        style.setSize(QSizeF(-1, horizontalRuleBoxHeight));
    });
}

void QMXEditorHorizonalRuleLineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor rule = palette().color(QPalette::Mid);
    const double y = std::floor(height() / 2.0) + 0.5;
    painter.setPen(QPen(rule, 1));
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}
