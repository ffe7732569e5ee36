// A horizontal rule in the editor: a 2-point bar across the column, centred in its box.
#include "QMXKit/EditorControls/QMXEditorHorizonalRuleLineView.h"

#include "core/entities/Editor/Styles/QMTextEmbeddedContentStyle.h"

#include <QPainter>

#include <cmath>

namespace {

// The rule's box: the text column's width, this high; the layout keeps its
// margin above and below it.
constexpr double horizontalRuleBoxHeight = 5;
constexpr double horizontalRuleThickness = 2;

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
    // The width offered is the text column's; the container's whole width
    // would run past the text by its margin. The layout's style hook clears
    // needsUpdateStyle once the style is written.
    const double width = preferredMaxLayoutWidth();
    applyStyle(
        [width](QMMutableTextEmbeddedContentStyle& style) { style.setSize(QSizeF(width, horizontalRuleBoxHeight)); });
}

void QMXEditorHorizonalRuleLineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor rule = palette().color(QPalette::Mid);
    painter.fillRect(QRectF(0, std::floor(height() * 0.5), width(), horizontalRuleThickness), rule);
}
