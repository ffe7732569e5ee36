// The card lists' section headers: a bold title strip, and the on-this-day strip with its year.
#include "Quillmark/MultipleEntries/QMXMultiEntryHeaderViews.h"

#include "Quillmark/MultipleEntries/QMXMultiEntryColors.h"

#include "QMXKit/Controls/QMXColorViews.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Appearance/QMFont.h"
#include "platform/ui/AppearanceFollower.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

QFont boldSystemFontOfSize(double size)
{
    QFont font = QMXScaledSystemFont(size);
    font.setBold(true);
    return font;
}

PlainColorView* makeBackground(QWidget* parent)
{
    auto* background = new PlainColorView(parent);
    platform::followPalette(background,
        [background] { background->setColor(QMXMultiEntryColorNamed(QStringLiteral("MultiEntryBackgroundColor"))); });
    return background;
}

} // namespace

QMXMultipleEntryHeaderView::QMXMultipleEntryHeaderView(QWidget* parent)
    : QWidget(parent)
    , m_backgroundView(makeBackground(this))
    , m_label(new QLabel(this))
{
    m_label->setFont(boldSystemFontOfSize(15));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void QMXMultipleEntryHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    const int height = m_label->sizeHint().height();
    m_label->setGeometry(sideInset, (this->height() - height) / 2, std::max(0, width() - 2 * sideInset), height);
}

QMXOnThisDayHeaderView::QMXOnThisDayHeaderView(QWidget* parent)
    : QWidget(parent)
    , m_backgroundView(makeBackground(this))
    , m_label(new QLabel(this))
    , m_yearLabel(new QLabel(this))
    , m_circleView(new QLabel(this))
{
    m_circleView->setGeometry(0, 0, dotSize, dotSize);
    m_yearLabel->setFont(QMXScaledSystemFont(14));
    m_label->setFont(boldSystemFontOfSize(15));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_yearLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

bool QMXOnThisDayHeaderView::event(QEvent* event)
{
    // A label whose text changed asks its parent to lay out again.
    if (event->type() == QEvent::LayoutRequest)
        layoutParts();
    return QWidget::event(event);
}

void QMXOnThisDayHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void QMXOnThisDayHeaderView::layoutParts()
{
    m_backgroundView->setGeometry(rect());
    const int dotX = width() - sideInset - dotSize;
    m_circleView->setGeometry(dotX, (height() - dotSize) / 2, dotSize, dotSize);
    // The year keeps its full width; the title takes what is left and is cut.
    const QSize year = m_yearLabel->sizeHint();
    const int yearX = dotX - sideInset - year.width();
    m_yearLabel->setGeometry(yearX, (height() - year.height()) / 2, year.width(), year.height());
    const int titleHeight = m_label->sizeHint().height();
    m_label->setGeometry(
        sideInset, (height() - titleHeight) / 2, std::max(0, yearX - sideInset - sideInset), titleHeight);
}

std::optional<QPixmap> QMXOnThisDayHeaderView::journalColorDot(
    const std::optional<QColor>& color, qreal devicePixelRatio)
{
    if (!color)
        return std::nullopt;
    QPixmap pixmap(QSize(dotSize, dotSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (!painter.isActive())
        return std::nullopt;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF oval(1, 1, 12, 12);
    // A soft one-point shadow around the disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(oval.adjusted(-1, -1, 1, 1));
    painter.setBrush(*color);
    painter.drawEllipse(oval);
    // Stroked with a 4-point line clipped to the disc: a 2-point white ring inside it.
    QPainterPath path;
    path.addEllipse(oval);
    painter.setClipPath(path);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(oval);
    return pixmap;
}
