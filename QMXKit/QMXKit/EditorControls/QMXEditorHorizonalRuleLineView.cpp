#include "QMXKit/EditorControls/QMXEditorHorizonalRuleLineView.h"

#include "QMCore/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double horizontalRuleBoxHeight = 20;

} // namespace

QMXEditorHorizonalRuleLineView::QMXEditorHorizonalRuleLineView(const QRect& frame)
    : QMXEmbeddedContentView(700, false, true)
{
    setGeometry(frame);
    setMaximumHeight(700);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QMXEditorHorizonalRuleLineView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&)
{
    setNeedsUpdateStyle(true);
}

void QMXEditorHorizonalRuleLineView::updateStyle()
{
    setNeedsUpdateStyle(false);
    // The whole width of the column (-1), one box high.
    applyStyle([](QMMutableTextEmbeddedContentStyle& style) { style.setSize(QSizeF(-1, horizontalRuleBoxHeight)); });
}

void QMXEditorHorizonalRuleLineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor rule = palette().color(QPalette::Mid);
    const double y = std::floor(height() / 2.0) + 0.5;
    painter.setPen(QPen(rule, 1));
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}
