// A one-line label that shortens its text with a trailing ellipsis, keeping the whole text for
// tooltip and screen readers.
#include "QMXKit/Controls/QMXElidingLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

QMXElidingLabel::QMXElidingLabel(QWidget* parent)
    : QLabel(parent)
{
    // Elision measures and cuts the text character by character, so markup has to count as plain
    // characters; rich text would be measured with its tags.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

// QLabel::setText() is not virtual: a call through a QLabel pointer changes the text but skips the
// accessible name and the tooltip.
void QMXElidingLabel::setText(const QString& text)
{
    QLabel::setText(text);
    setAccessibleName(text);
    updateToolTip();
}

QString QMXElidingLabel::shownText() const
{
    // The margin comes off on both sides, as in paintEvent(): a contents width of 100 with a
    // margin of 4 leaves 92 for the text.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin());
}

QSize QMXElidingLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    if (text().isEmpty())
        return whole;
    const QMargins margins = contentsMargins();
    const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("…"));
    // The smaller of the two wins, so a text narrower than an ellipsis does not ask for more than
    // itself.
    return QSize(std::min(whole.width(), ellipsis + margins.left() + margins.right() + 2 * margin()), whole.height());
}

void QMXElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
        isEnabled(), shownText(), foregroundRole());
}

void QMXElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void QMXElidingLabel::updateToolTip()
{
    // The whole text where the label shows less of it.
    setToolTip(shownText() == text() ? QString() : text());
}
