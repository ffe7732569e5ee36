// Small shared controls: the settings navigation row, the filling rounded button and their
// siblings.
#include "QMXKit/Controls/QMSharedControls.h"

#include "QMXKit/Controls/QMViewModifiers.h"

#include "core/foundation/Appearance/QMImageTint.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int navigationIconSide = 32;
constexpr int navigationIconTrailingPadding = 7;
constexpr int fillingPadding = 11;

QLabel* textLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The theme's icon, else our own glyph drawn in `color`.
QPixmap glyph(const QStringList& themeNames, int side, qreal ratio, const QColor& color,
    const std::function<void(QPainter&, QRectF)>& draw)
{
    for (const QString& name : themeNames) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
            return QPixmap::fromImage(tintedImage(pixmap.toImage(), color));
        }
    }
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, side, side));
    return pixmap;
}

// The face widgets of a button pass their clicks on to the button.
void letClicksThrough(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
}

QString accessibleTextOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return widget ? widget->accessibleName() : QString();
}

} // namespace

// ---- Navigation row ----

QMNavigationRow::QMNavigationRow(
    Action action, bool showChevron, const QIcon& icon, QWidget* label, QWidget* detail, QWidget* parent)
    : QPushButton(parent)
{
    build(std::move(action), showChevron, icon, label, detail);
}

QMNavigationRow::QMNavigationRow(
    Action action, bool showChevron, const QString& label, const QString& detail, QWidget* parent)
    : QPushButton(parent)
{
    build(std::move(action), showChevron, std::nullopt, textLabel(label), textLabel(detail));
}

QMNavigationRow::QMNavigationRow(
    Action action, bool showChevron, const QIcon& icon, const QString& label, QWidget* parent)
    : QPushButton(parent)
{
    build(std::move(action), showChevron, icon, textLabel(label), new QWidget);
}

QMNavigationRow::QMNavigationRow(Action action, bool showChevron, const QString& label, QWidget* parent)
    : QPushButton(parent)
{
    build(std::move(action), showChevron, std::nullopt, textLabel(label), new QWidget);
}

void QMNavigationRow::build(
    Action action, bool showChevron, const std::optional<QIcon>& icon, QWidget* label, QWidget* detail)
{
    setFlat(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(
        style()->pixelMetric(QStyle::PM_ButtonMargin), 4, style()->pixelMetric(QStyle::PM_ButtonMargin), 4);
    if (icon) {
        m_icon = new QLabel;
        m_icon->setFixedSize(navigationIconSide, navigationIconSide);
        const QImage drawn = icon->pixmap(QSize(navigationIconSide, navigationIconSide), devicePixelRatioF()).toImage();
        QPixmap tinted = QPixmap::fromImage(
            tintedImage(drawn.scaled(QSize(navigationIconSide, navigationIconSide) * devicePixelRatioF(),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                qmi_quillmarkBlue()));
        tinted.setDevicePixelRatio(devicePixelRatioF());
        m_icon->setPixmap(tinted);
        m_icon->setAlignment(Qt::AlignCenter);
        letClicksThrough(m_icon);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        row->addSpacing(navigationIconTrailingPadding);
    }
    m_label = label;
    letClicksThrough(m_label);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_detail = detail;
    letClicksThrough(m_detail);
    qm_setForegroundColor(m_detail, qm_grey6());
    row->addWidget(m_detail, 0, Qt::AlignVCenter);
    if (showChevron) {
        m_chevron = new QLabel;
        const int side = fontMetrics().height();
        m_chevron->setPixmap(glyph({ QStringLiteral("go-next-symbolic"), QStringLiteral("go-next") }, side,
            devicePixelRatioF(), qm_grey6(), [](QPainter& painter, QRectF box) {
                painter.setPen(QPen(qm_grey6(), box.width() / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(QPolygonF(
                    { QPointF(box.width() * 0.38, box.height() * 0.22), QPointF(box.width() * 0.66, box.height() * 0.5),
                        QPointF(box.width() * 0.38, box.height() * 0.78) }));
            }));
        m_chevron->setAccessibleName(QString());
        letClicksThrough(m_chevron);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
    setAccessibleName(accessibleTextOf(m_label));
    setAccessibleDescription(accessibleTextOf(m_detail));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize QMNavigationRow::sizeHint() const
{
    return layout() ? layout()->sizeHint().expandedTo(QSize(0, fontMetrics().height() + 12)) : QPushButton::sizeHint();
}

// ---- Filling rounded button ----

QMFillingRoundedButton::QMFillingRoundedButton(const QString& label, const QColor& labelColor,
    const QColor& backgroundColor, double cornerRadius, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_labelColor(labelColor)
    , m_backgroundColor(backgroundColor)
    , m_cornerRadius(cornerRadius)
{
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize QMFillingRoundedButton::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(text()) + 2 * fillingPadding, metrics.height() + 2 * fillingPadding);
}

QSize QMFillingRoundedButton::sizeHint() const
{
    return minimumSizeHint();
}

void QMFillingRoundedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath slab;
    slab.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    QColor fill = m_backgroundColor;
    if (isDown())
        fill = fill.darker(115);
    painter.fillPath(slab, fill);
    painter.setPen(m_labelColor);
    painter.drawText(
        rect().adjusted(fillingPadding, fillingPadding, -fillingPadding, -fillingPadding), Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(slab);
    }
}

// ---- Buttons with a face of any widget ----

QMQuillmarkButton::QMQuillmarkButton(std::function<void()> action, QWidget* label, QWidget* parent)
    : QPushButton(parent)
    , m_label(label)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(
        style()->pixelMetric(QStyle::PM_ButtonMargin), 2, style()->pixelMetric(QStyle::PM_ButtonMargin), 2);
    letClicksThrough(m_label);
    row->addWidget(m_label);
    setAccessibleName(accessibleTextOf(m_label));
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize QMQuillmarkButton::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QPushButton::sizeHint());
}

QMErrorReportingQuillmarkButton::QMErrorReportingQuillmarkButton(Action action, QWidget* label, QWidget* parent)
    : QPushButton(parent)
    , m_action(std::move(action))
    , m_label(label)
    , m_outcomeView(new QLabel)
    , m_self(std::make_shared<QPointer<QMErrorReportingQuillmarkButton>>(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(
        style()->pixelMetric(QStyle::PM_ButtonMargin), 2, style()->pixelMetric(QStyle::PM_ButtonMargin), 2);
    letClicksThrough(m_label);
    letClicksThrough(m_outcomeView);
    row->addWidget(m_label);
    row->addStretch(1);
    row->addWidget(m_outcomeView);
    m_outcomeView->hide();
    setAccessibleName(accessibleTextOf(m_label));
    connect(this, &QPushButton::clicked, this, &QMErrorReportingQuillmarkButton::run);
}

QMErrorReportingQuillmarkButton::~QMErrorReportingQuillmarkButton()
{
    *m_self = nullptr;
}

QSize QMErrorReportingQuillmarkButton::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QPushButton::sizeHint());
}

void QMErrorReportingQuillmarkButton::run()
{
    std::weak_ptr<QPointer<QMErrorReportingQuillmarkButton>> weak = m_self;
    platform::DispatchQueue::global().async([action = m_action, weak] {
        const QMStatus status = action ? action() : QMStatus();
        std::optional<QMError> error;
        if (!status) {
            error = status.error();
            QMLogError("%@", QStringLiteral("Error calling async action: ") + status.error().description());
        }
        platform::DispatchQueue::main().async([weak, error] {
            const auto self = weak.lock();
            if (!self || !*self)
                return;
            (*self)->setOutcome(error ? Outcome::Failure : Outcome::Success, error);
        });
    });
}

void QMErrorReportingQuillmarkButton::setOutcome(Outcome outcome, std::optional<QMError> error)
{
    m_outcome = outcome;
    m_lastError = std::move(error);
    const int side = fontMetrics().height();
    if (outcome == Outcome::Success) {
        const QColor green(Qt::green);
        m_outcomeView->setPixmap(glyph({}, side, devicePixelRatioF(), green, [green](QPainter& painter, QRectF box) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(green.darker(130));
            painter.drawRoundedRect(box.adjusted(1, box.height() * 0.15, -1, -box.height() * 0.15), 2, 2);
            painter.setPen(QPen(Qt::white, box.width() / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(QPolygonF({ QPointF(box.width() * 0.3, box.height() * 0.5),
                QPointF(box.width() * 0.45, box.height() * 0.65), QPointF(box.width() * 0.72, box.height() * 0.35) }));
        }));
        m_outcomeView->setAccessibleName(tr("Succeeded"));
    } else if (outcome == Outcome::Failure) {
        const QColor red(Qt::red);
        m_outcomeView->setPixmap(glyph({}, side, devicePixelRatioF(), red, [red](QPainter& painter, QRectF box) {
            painter.setPen(QPen(red, box.width() / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(QPolygonF({ QPointF(box.width() / 2, box.height() * 0.1),
                QPointF(box.width() * 0.92, box.height() * 0.88), QPointF(box.width() * 0.08, box.height() * 0.88) }));
            painter.drawLine(
                QPointF(box.width() / 2, box.height() * 0.38), QPointF(box.width() / 2, box.height() * 0.6));
            painter.drawPoint(QPointF(box.width() / 2, box.height() * 0.74));
        }));
        m_outcomeView->setAccessibleName(tr("Failed"));
    }
    m_outcomeView->setVisible(outcome != Outcome::None);
    emit outcomeChanged();
}

// ---- Activity indicator ----

QMActivityIndicator::QMActivityIndicator(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(tr("In progress"));
    hide();
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void QMActivityIndicator::setAnimating(bool animating)
{
    m_animating = animating;
    if (animating)
        m_timer.start();
    else
        m_timer.stop();
    setVisible(animating);
}

QSize QMActivityIndicator::sizeHint() const
{
    const int side = fontMetrics().height();
    return QSize(side, side);
}

void QMActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QColor ink = palette().color(QPalette::WindowText);
    for (int i = 0; i < 12; ++i) {
        ink.setAlphaF(0.15 + 0.85 * ((i + 12 - m_step) % 12) / 11.0);
        painter.setPen(QPen(ink, side / 10, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.rotate(-30);
    }
}
