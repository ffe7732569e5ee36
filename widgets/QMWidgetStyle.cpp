// How the widgets draw: font-scaled sizes, fonts, brand backgrounds, white text, the logo, shadows,
// and the fitting label.
#include "widgets/QMWidgetStyle.h"

#include "widgets/QMWidgetBundle.h"

#include "core/foundation/Appearance/QMFont.h"
#include "core/foundation/Appearance/QMPaletteColors.h"
#include "core/foundation/Appearance/QMSystemAppearance.h"

#include <QApplication>
#include <QFontInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The logo's natural size, in points.
constexpr double kLogoPoints = 22;

} // namespace

// Ties the widgets' measures to the application font: point values for sizes, fonts, logo and
// shadows are multiplied by this factor. QFontInfo gives a pixel size even for a font set in
// points, where QFont itself would answer -1. A 13-pixel font gives 1.0 and a 26-pixel one 2.0; an
// 8-pixel font would give 0.62 and is held at 0.75.
double QMWidgetPointScale()
{
    const double pixels = QFontInfo(QApplication::font()).pixelSize();
    return std::max(0.75, pixels / 13.0);
}

int QMWidgetPoints(double points)
{
    // Rounded to the nearest pixel: 170 points with a 14-pixel font are 183.08, so 183.
    return int(std::lround(points * QMWidgetPointScale()));
}

QSize QMWidgetFamilySize(QMWidgetFamily family)
{
    const QSizeF size = QMWidgetFamilyDisplaySize(family);
    return QSize(QMWidgetPoints(size.width()), QMWidgetPoints(size.height()));
}

QFont QMWidgetFont(double points, QFont::Weight weight, QMWidgetFontDesign design)
{
    QFont font = QApplication::font();
    if (design == QMWidgetFontDesign::serif) {
        // Without a serif family the application font's own family stays, and only size and weight
        // change.
        if (const std::optional<QString> family = serifFontFamily(font)) {
            font.setFamilies({ *family });
            font.setStyleHint(QFont::Serif);
        }
    }
    // QFont refuses a pixel size of zero or less, so tiny values end at 1.
    font.setPixelSize(std::max(1, QMWidgetPoints(points)));
    font.setWeight(weight);
    return font;
}

bool QMWidgetUsesDarkAppearance(const QWidget* widget)
{
    return qm_paletteIsDark(widget ? widget->palette() : QApplication::palette());
}

QColor QMWidgetBackgroundColor(bool dark)
{
    return dark ? qmi_darkGrey() : qmi_quillmarkBlue();
}

QColor QMWidgetWhite(double opacity)
{
    QColor white(Qt::white);
    white.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return white;
}

QPixmap QMWidgetLogoWhite(double opacity, qreal devicePixelRatio)
{
    const int side = QMWidgetPoints(kLogoPoints);
    // The pixmap is allocated in device pixels and then given its ratio, so the painting below
    // uses logical units. At scale 1 and ratio 2, 44 × 44 pixels show as 22 × 22.
    QPixmap logo(QSize(side, side) * devicePixelRatio);
    logo.setDevicePixelRatio(devicePixelRatio);
    logo.fill(Qt::transparent);
    const QImage source(QMWidgetResourcePath(QStringLiteral("widget-logo-white"), QStringLiteral("png")));
    // A missing image leaves a transparent pixmap of the full size, so the layout does not shift.
    if (source.isNull())
        return logo;
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    painter.drawImage(QRectF(0, 0, side, side), source);
    return logo;
}

QLabel* QMWidgetLogoLabel(double opacity, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QMWidgetLogoWhite(opacity, parent ? parent->devicePixelRatioF() : qApp->devicePixelRatio()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAccessibleName(QStringLiteral("Quillmark"));
    label->setFixedSize(label->pixmap().deviceIndependentSize().toSize());
    return label;
}

// Keeps the full text and the wanted font apart from what QLabel shows. fit() starts from these
// two each time, so a label that grows again gets back its size and its whole text.
QMWidgetFittingLabel::QMWidgetFittingLabel(const QString& text, const QFont& font, QWidget* parent)
    : QLabel(text, parent)
    , m_text(text)
    , m_font(font)
{
    setFont(font);
}

QSize QMWidgetFittingLabel::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    const QMargins margins = contentsMargins();
    // Measured from the kept text and font, not the shown ones, so the changes fit() makes do not
    // alter the hint and set off further layouts.
    return QSize(metrics.horizontalAdvance(m_text) + margins.left() + margins.right() + 1,
        metrics.height() + margins.top() + margins.bottom());
}

QSize QMWidgetFittingLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label below its text, which is what gives fit()
    // something to do.
    return QSize(0, sizeHint().height());
}

void QMWidgetFittingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void QMWidgetFittingLabel::fit()
{
    const int room = contentsRect().width();
    QFont font = m_font;
    const int full = QFontMetrics(m_font).horizontalAdvance(m_text);
    // Shrinks first and elides after. Text 200 wide in a room of 170 scales by 0.85, so 20 pixels
    // become 17. In a room of 100 the scale stops at 0.75, giving 15 pixels, and the rest is
    // elided. The tests for zero skip a label without room or text.
    if (full > room && room > 0 && full > 0) {
        const double scale = std::max(0.75, double(room) / full);
        // pixelSize() is -1 for a font set in points, which is then scaled in points.
        if (m_font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::floor(m_font.pixelSize() * scale))));
        else
            font.setPointSizeF(m_font.pointSizeF() * scale);
    }
    setFont(font);
    setText(QFontMetrics(font).elidedText(m_text, Qt::ElideRight, std::max(room, 0)));
}

QLabel* QMWidgetText(const QString& text, const QFont& font, const QColor& color, QWidget* parent, int lines)
{
    // One line gives a label that shrinks and elides. More lines wrap under a height limit, and 0
    // wraps without any limit.
    QLabel* label = lines == 1 ? new QMWidgetFittingLabel(text, font, parent) : new QLabel(text, parent);
    label->setFont(font);
    // Keeps text that looks like markup, such as "<b>", from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(lines != 1);
    // Three lines with a spacing of 18 pixels allow 54; text beyond that is cut off.
    if (lines > 1)
        label->setMaximumHeight(QFontMetrics(font).lineSpacing() * lines);
    return label;
}

void QMSetWidgetShadow(QWidget* widget, double radius, const QColor& color)
{
    // A fully transparent color removes the shadow, and setGraphicsEffect deletes the effect that
    // was installed.
    if (color.alpha() == 0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    // A blur's radius covers the whole soft edge; the shadow's reaches
    // half as far.
    shadow->setBlurRadius(2 * radius * QMWidgetPointScale());
    shadow->setOffset(0, 0);
    shadow->setColor(color);
    // The widget takes ownership and deletes any earlier effect, so repeated calls replace the
    // shadow rather than stack it.
    widget->setGraphicsEffect(shadow);
}

QPixmap QMAspectFilled(const QPixmap& image, const QSize& size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const qreal ratio = image.devicePixelRatio();
    const QSize target = size * ratio;
    // Scaled until both sides cover the target, then cut around the middle. For 400 × 300 into 100
    // × 100 at ratio 1, the scaled image is 133 × 100 and the cut starts at x = 16.
    const QPixmap scaled = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap cut = scaled.copy((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2,
        target.width(), target.height());
    // With the source's ratio set, the result measures `size` in logical units.
    cut.setDevicePixelRatio(ratio);
    return cut;
}
