// A media grid cell's small views: the information strip with icon and duration, and the date
// badge.
#include "Quillmark/Media/QMXMediaInfoViews.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/services/Import/QMLocalizedDateFormatter.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The kinds' icons, drawn: a film frame with a play triangle, a waveform.
QPixmap mediaTimelineIcon(const QString& name)
{
    static QHash<QString, QPixmap> icons;
    if (const auto found = icons.constFind(name); found != icons.constEnd())
        return *found;
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (name == QLatin1String("media-timeline-video")) {
        QPainterPath body;
        body.addRoundedRect(QRectF(1, 4, 10, 8), 2, 2);
        painter.drawPath(body);
        QPainterPath lens;
        lens.moveTo(11.5, 8);
        lens.lineTo(15, 5);
        lens.lineTo(15, 11);
        lens.closeSubpath();
        painter.drawPath(lens);
    } else {
        const qreal heights[] = { 4, 9, 13, 7, 11, 5 };
        for (int bar = 0; bar < 6; ++bar)
            painter.drawRoundedRect(QRectF(1.5 + bar * 2.3, 8 - heights[bar] / 2, 1.5, heights[bar]), 0.75, 0.75);
    }
    painter.end();
    icons.insert(name, pixmap);
    return pixmap;
}

QLabel* stripLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSizeF(10 * QMXFontScale());
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

QMLocalizedDateFormatter& templateFormatter(const QString& fieldTemplate)
{
    static QHash<QString, QMLocalizedDateFormatter> formatters;
    auto found = formatters.find(fieldTemplate);
    if (found == formatters.end()) {
        QMLocalizedDateFormatter formatter;
        formatter.setLocalizedDateFormatFromTemplate(fieldTemplate);
        found = formatters.insert(fieldTemplate, formatter);
    }
    return *found;
}

} // namespace

QMXMediaInfoView::QMXMediaInfoView(QWidget* parent)
    : QWidget(parent)
    , m_mediaInfoStackView(new QWidget(this))
    , m_mediaTypeImageView(new QLabel(m_mediaInfoStackView))
    , m_mediaDurationLabel(stripLabel(m_mediaInfoStackView))
    , m_audioTimeLabel(stripLabel(m_mediaInfoStackView))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_mediaInfoStackView);
    outer->addStretch();
    m_mediaInfoStackView->setObjectName(QStringLiteral("mediaInfoStackView"));
    // A dark pill keeps the white text readable on light pictures.
    m_mediaInfoStackView->setAttribute(Qt::WA_StyledBackground);
    m_mediaInfoStackView->setStyleSheet(
        QStringLiteral("#mediaInfoStackView { background: rgba(0, 0, 0, 130); border-radius: 8px; }"));
    // Icon and duration on the first line, a recording's clock times under
    // them: a narrow cell still shows them whole.
    auto* stack = new QGridLayout(m_mediaInfoStackView);
    stack->setContentsMargins(6, 2, 8, 2);
    stack->setHorizontalSpacing(5);
    stack->setVerticalSpacing(0);
    // As large as the pictures it shows.
    m_mediaTypeImageView->setFixedSize(
        mediaTimelineIcon(QStringLiteral("media-timeline-audio")).deviceIndependentSize().toSize());
    stack->addWidget(m_mediaTypeImageView, 0, 0);
    stack->addWidget(m_mediaDurationLabel, 0, 1);
    stack->addWidget(m_audioTimeLabel, 1, 0, 1, 2);
    QFont times = m_audioTimeLabel->font();
    times.setPointSizeF(8.5 * QMXFontScale());
    times.setWeight(QFont::Medium);
    m_audioTimeLabel->setFont(times);
}

QMXMediaInfoView* QMXMediaInfoView::loadFromXib(QWidget* parent)
{
    return new QMXMediaInfoView(parent);
}

QString QMXMediaInfoView::formattedDuration(double seconds)
{
    const qint64 total = qint64(std::llround(std::max(seconds, 0.0)));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString QMXMediaInfoView::audioClockTimes(const QDateTime& start, double seconds, const QTimeZone& zone)
{
    QMLocalizedDateFormatter& startFormat = templateFormatter(QStringLiteral("j:mm a"));
    QMLocalizedDateFormatter& endFormat = templateFormatter(QStringLiteral("j:mm a z"));
    startFormat.setTimeZone(zone);
    endFormat.setTimeZone(zone);
    const QDateTime end = start.addMSecs(qint64(std::llround(seconds * 1000)));
    // The two placeholders in order; a translation may move the hyphen.
    QString text
        = QMMainLocalizedString(QStringLiteral("%@-%@"), QStringLiteral("Start and end time of an audio recording"));
    const QStringList times = { startFormat.stringFromDate(start), endFormat.stringFromDate(end) };
    qsizetype from = 0;
    for (const QString& time : times) {
        const qsizetype at = text.indexOf(QStringLiteral("%@"), from);
        if (at < 0)
            break;
        text.replace(at, 2, time);
        from = at + time.size();
    }
    return text;
}

void QMXMediaInfoView::setAttachment(QMAttachment* attachment)
{
    setHidden(false);
    m_mediaDurationLabel->setHidden(false);
    if (!attachment)
        return;
    const QMAttachmentType kind = attachment->attachmentType();
    if (kind == QMAttachmentType::image || kind == QMAttachmentType::pdfAttachment) {
        setHidden(true);
        return;
    }
    const double duration = attachment->durationValue();
    const auto showDuration = [&] {
        m_mediaDurationLabel->setHidden(duration == 0);
        if (duration != 0)
            m_mediaDurationLabel->setText(formattedDuration(duration));
    };
    if (kind == QMAttachmentType::audio) {
        m_audioTimeLabel->setHidden(false);
        m_mediaTypeImageView->setPixmap(mediaTimelineIcon(QStringLiteral("media-timeline-audio")));
        showDuration();
        const QDateTime date = attachment->date();
        m_audioTimeLabel->setHidden(!date.isValid());
        if (date.isValid())
            m_audioTimeLabel->setText(audioClockTimes(date, duration, QTimeZone::systemTimeZone()));
    } else if (kind == QMAttachmentType::video) {
        m_audioTimeLabel->setHidden(true);
        m_mediaTypeImageView->setPixmap(mediaTimelineIcon(QStringLiteral("media-timeline-video")));
        showDuration();
    }
}

QMXMediaDateView::QMXMediaDateView(QWidget* parent)
    : QWidget(parent)
    , m_dateNumberField(new QLabel(this))
    , m_monthYearField(new QLabel(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 3, 7, 4);
    column->setSpacing(0);
    QFont day = font();
    day.setPointSizeF(17 * QMXFontScale());
    day.setWeight(QFont::Bold);
    m_dateNumberField->setFont(day);
    QFont month = font();
    month.setPointSizeF(8 * QMXFontScale());
    month.setWeight(QFont::DemiBold);
    m_monthYearField->setFont(month);
    for (QLabel* field : { m_dateNumberField, m_monthYearField }) {
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(field);
    }
    m_defaultColor = QColor(Qt::white);
}

QMXMediaDateView* QMXMediaDateView::loadFromXib(QWidget* parent)
{
    auto* view = new QMXMediaDateView(parent);
    view->setHighlighted(false);
    view->setHighlightColor(view->m_defaultColor);
    return view;
}

void QMXMediaDateView::setHighlightColor(const QColor& color)
{
    m_highlightColor = color;
    m_highlightColor.setAlphaF(m_defaultColor.alphaF());
}

void QMXMediaDateView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    const QString style
        = QStringLiteral("color: %1; background: transparent;").arg(m_defaultColor.name(QColor::HexArgb));
    m_dateNumberField->setStyleSheet(style);
    m_monthYearField->setStyleSheet(style);
}

void QMXMediaDateView::setDateValue(const QDateTime& date, const QTimeZone& zone)
{
    QMLocalizedDateFormatter& dayFormat = templateFormatter(QStringLiteral("dd"));
    QMLocalizedDateFormatter& monthFormat = templateFormatter(QStringLiteral("MMM yyyy"));
    dayFormat.setTimeZone(zone);
    monthFormat.setTimeZone(zone);
    m_dateNumberField->setText(dayFormat.stringFromDate(date));
    m_monthYearField->setText(QLocale().toUpper(monthFormat.stringFromDate(date)));
    adjustSize();
}

void QMXMediaDateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}
