#include "QMXKit/Controls/QMXEmbeddedContentView.h"

#include <cmath>

QMXEmbeddedContentView::QMXEmbeddedContentView(
    double maxWidth, bool notifiesContentChanges, bool needsUpdateStyle, QWidget* parent)
    : QWidget(parent)
    , m_maxWidth(maxWidth)
    , m_notifiesContentChanges(notifiesContentChanges)
    , m_needsUpdateStyle(needsUpdateStyle)
{
}

void QMXEmbeddedContentView::addToContainerView()
{
    if (!m_containerView)
        return;
    setParent(m_containerView);
    show();
}

void QMXEmbeddedContentView::removeFromSuperview()
{
    hide();
    setParent(nullptr);
}

void QMXEmbeddedContentView::setEmbeddedContent(std::shared_ptr<const QMTextEmbeddedContent> content)
{
    std::shared_ptr<const QMTextEmbeddedContent> previous = std::exchange(m_content, std::move(content));
    embeddedContentDidChange(previous);
}

void QMXEmbeddedContentView::embeddedContentDidChange(const std::shared_ptr<const QMTextEmbeddedContent>&) { }

void QMXEmbeddedContentView::setPreferredMaxLayoutWidth(double width)
{
    if (width == m_maxWidth && !std::isnan(width))
        return;
    m_maxWidth = width;
    preferredMaxLayoutWidthDidChange();
}

void QMXEmbeddedContentView::preferredMaxLayoutWidthDidChange()
{
    m_needsUpdateStyle = true;
}

bool QMXEmbeddedContentView::applyStyle(const StyleEditor& editor) const
{
    if (!m_styleHandler)
        return false;
    m_styleHandler(editor);
    return true;
}
