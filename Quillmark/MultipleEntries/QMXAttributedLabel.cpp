// A one-line label painting attributed text, cut with "…" where it does not fit.
#include "Quillmark/MultipleEntries/QMXAttributedLabel.h"

#include "Quillmark/Timeline/QMXAttributedTextPainter.h"

#include <QPainter>

QMXAttributedLabel::QMXAttributedLabel(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void QMXAttributedLabel::setAttributedStringValue(const platform::AttributedString& text)
{
    m_text = text;
    update();
}

void QMXAttributedLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QMXAttributedTextStyle style;
    style.font = font();
    style.color = palette().color(QPalette::WindowText);
    QMXDrawAttributedText(painter, m_text, QRectF(rect()), style);
}
