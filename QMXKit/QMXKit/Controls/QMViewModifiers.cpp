// Widget shorthands: colours, paddings, rounded borders, sizing, masks, two-way bindings and scaled
// pixmaps.
#include "QMXKit/Controls/QMViewModifiers.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Keeps itself over its parent, at the parent's size, and draws the border.
class RoundedBorderOverlay : public QWidget {
public:
    // Draws over `parent`, which must not be null and which owns it. The explicit show() is needed
    // because a child added to a widget already on screen stays hidden until it is shown.
    RoundedBorderOverlay(QWidget* parent, double radius, QColor color, double width)
        : QWidget(parent)
        , m_radius(radius)
        , m_color(color)
        , m_width(width)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A resize changes the edge to follow, and a child added later would be stacked above the
        // border, so both restore the size and bring it back to the top.
        if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        // False lets the parent go on to handle its own event.
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(m_color, m_width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The stroke is centred on the widget's edge, as an overlay of its size.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // Painting is clipped to the widget, so along the straight edges just the inner half of
        // the stroke shows: a width of 4 leaves 2 visible.
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.drawPath(path);
    }

private:
    double m_radius;
    QColor m_color;
    double m_width;
};

// Adding `widget` to the layout moves it out of its former parent and into the holder. The holder
// has no parent yet, so the caller must place it and thereby give it an owner.
QWidget* wrapped(QWidget* widget, QMargins margins)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(widget);
    // Copied once; a policy set on the widget afterwards does not reach the holder.
    holder->setSizePolicy(widget->sizePolicy());
    return holder;
}

} // namespace

void qm_setForegroundColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // Sets the colour for the disabled and inactive groups too, so the text does not grey out when
    // the widget is disabled.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(role, color);
    widget->setPalette(palette);
}

void qm_setBackgroundColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    // A child widget does not normally paint its Window colour, so without this the palette change
    // would not show.
    widget->setAutoFillBackground(true);
}

void qm_setColors(QWidget* widget, const QColor& foreground, const QColor& background)
{
    qm_setForegroundColor(widget, foreground);
    qm_setBackgroundColor(widget, background);
}

QWidget* qm_padded(QWidget* widget, int top, int trailing, int bottom, int leading)
{
    const bool rightToLeft = widget->layoutDirection() == Qt::RightToLeft;
    // QMargins takes left, top, right, bottom. Leading 8 and trailing 4 give left 8, right 4, and
    // the reverse in a right-to-left layout. The direction is read once, here.
    return wrapped(widget, QMargins(rightToLeft ? trailing : leading, top, rightToLeft ? leading : trailing, bottom));
}

QWidget* qm_padded(QWidget* widget, int horizontal, int vertical)
{
    return wrapped(widget, QMargins(horizontal, vertical, horizontal, vertical));
}

QWidget* qm_verticalStackPadded(QWidget* widget, std::optional<int> horizontal, std::optional<int> bottom)
{
    QStyle* style = widget->style();
    // A given 0 counts as a length and means no margin; the style's value is used just for an
    // absent one.
    const int left = horizontal.value_or(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, widget));
    const int right = horizontal.value_or(style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, widget));
    const int under = bottom.value_or(style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, widget));
    return wrapped(widget, QMargins(left, 0, right, under));
}

QWidget* qm_addRoundedBorder(QWidget* widget, double borderRadius, const QColor& borderColor, double borderWidth)
{
    // The widget owns the overlay. A second call adds another border; delete the returned widget
    // to remove one.
    return new RoundedBorderOverlay(widget, borderRadius, borderColor, borderWidth);
}

void qm_setFullWidth(QWidget* widget, int height)
{
    widget->setFixedHeight(height);
    // Lifts width limits left by an earlier fixed width, which would otherwise override the
    // expanding policy.
    widget->setMinimumWidth(0);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void qm_setFixedHorizontalSize(QWidget* widget)
{
    widget->setSizePolicy(QSizePolicy::Fixed, widget->sizePolicy().verticalPolicy());
}

void qm_setFixedVerticalSize(QWidget* widget)
{
    widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

void qm_setFixedSize(QWidget* widget, std::optional<int> width, std::optional<int> height)
{
    // Changes are gathered in a copy, so a direction without a length keeps its policy: width 120
    // alone fixes the width and leaves the vertical policy as it was.
    QSizePolicy policy = widget->sizePolicy();
    if (width) {
        widget->setFixedWidth(*width);
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
    }
    if (height) {
        widget->setFixedHeight(*height);
        policy.setVerticalPolicy(QSizePolicy::Fixed);
    }
    widget->setSizePolicy(policy);
}

void qm_setReverseMask(QWidget* widget, const QImage& mask, Qt::Alignment alignment)
{
    if (mask.isNull()) {
        widget->clearMask();
        return;
    }
    // Uses the widget's present size, so call again after a resize. A 20 × 20 mask centred in a
    // 100 × 40 widget lands at (40, 10).
    const QRect placed = QStyle::alignedRect(widget->layoutDirection(), alignment, mask.size(), widget->rect());
    // Opaque pixels of the mask become the region cut away.
    const QImage alpha
        = mask.convertToFormat(QImage::Format_ARGB32).createAlphaMask(Qt::MonoOnly | Qt::ThresholdDither);
    QRegion cut(QBitmap::fromImage(alpha));
    cut.translate(placed.topLeft());
    // setMask() takes the region that stays visible, hence the whole rectangle minus the cut.
    widget->setMask(QRegion(widget->rect()).subtracted(cut));
}

QMBinding<QString> qm_mappingNilToEmptyString(QMBinding<std::optional<QString>> binding)
{
    // Both lambdas keep their own copy of `binding`, so the result may outlive the argument.
    return QMBinding<QString> {
        [binding] { return binding.get().value_or(QString()); },
        [binding](const QString& text) { binding.set(text.isEmpty() ? std::nullopt : std::optional<QString>(text)); },
    };
}

QPixmap qm_imageWithBitmap(const QImage& bitmap)
{
    QPixmap pixmap = QPixmap::fromImage(bitmap);
    // With a ratio of 2 kept from the image, 200 × 100 pixels would be laid out as 100 × 50.
    pixmap.setDevicePixelRatio(1);
    return pixmap;
}
