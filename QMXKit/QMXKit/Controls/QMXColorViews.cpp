// Views that paint colour behind content: fill, border, corner radius and hover background.
#include "QMXKit/Controls/QMXColorViews.h"

#include "QMXKit/Layout/QMXLayoutExtensions.h"

#include "core/foundation/Appearance/QMPaletteColors.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The fill of a PlainColorView: a box without title, with its owner's
// colour, border and corners.
class PlainColorBox : public QWidget {
public:
    // Runs while the owner is still building its members, so it only stores the pointer; the
    // owner's colours, border and radius are first read in paintEvent.
    explicit PlainColorBox(PlainColorView* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // The box covers the area behind the owner's content; without this, mouse events there
        // would go to the box instead of the owner.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The values are read from the owner at every paint, so the box keeps no copies and a
        // setter only has to ask for a repaint.
        const std::optional<QColor> fill = m_owner->color();
        const std::optional<QColor> border = m_owner->borderColor();
        const double width = m_owner->borderWidth();
        // A border needs both a colour and a width above zero; a width alone draws nothing.
        if (!fill && !(border && width > 0))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = m_owner->cornerRadius();
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        if (fill)
            painter.fillPath(shape, *fill);
        if (border && width > 0) {
            // A pen is centred on its path, so half of the stroke falls outside. Doubling the
            // width and clipping to the shape keeps the inner half: a width of 3 strokes 6 and
            // leaves 3 visible inside the edge.
            painter.setClipPath(shape);
            painter.strokePath(shape, QPen(*border, 2 * width));
        }
    }

private:
    // The owner is also the box's parent widget, and setSubviews never detaches the box, so the
    // pointer stays valid.
    PlainColorView* m_owner;
};

} // namespace

PlainColorView::PlainColorView(QWidget* parent)
    : QWidget(parent)
    , m_drawingView(new PlainColorBox(this))
{
    m_drawingView->setGeometry(rect());
    m_drawingView->lower();
    platform::activateConstraints(QMXConstraintsForPinningToSuperview(m_drawingView, {}));
}

void PlainColorView::setColor(const std::optional<QColor>& color)
{
    m_color = color;
    m_drawingView->update();
}

void PlainColorView::setBorderColor(const std::optional<QColor>& color)
{
    m_borderColor = color;
    m_drawingView->update();
}

void PlainColorView::setBorderWidth(double width)
{
    m_borderWidth = width;
    m_drawingView->update();
}

void PlainColorView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    // The box rounds the fill and border, the view itself the hover background, so both need a
    // repaint.
    m_drawingView->update();
    update();
}

void PlainColorView::setHoverBackgroundColor(const std::optional<QColor>& color)
{
    m_hoverBackgroundColor = color;
    setAttribute(Qt::WA_Hover, color.has_value());
    // Without a colour, enterEvent no longer sets the flag, so a hover in progress is ended here.
    if (!color)
        m_hovered = false;
    update();
}

void PlainColorView::setIsHovered(bool hovered)
{
    m_hovered = hovered;
    update();
}

// Qt keeps child widgets in stacking order, which addSubview relies on. Child windows such as
// dialogs are left out because they are not stacked inside the view.
QList<QWidget*> PlainColorView::subviews() const
{
    QList<QWidget*> views;
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            views.append(widget);
    }
    return views;
}

void PlainColorView::setSubviews(QList<QWidget*> views)
{
    if (!views.contains(m_drawingView))
        views.prepend(m_drawingView);
    // subviews() returns a separate list, so detaching children does not disturb the loop.
    for (QWidget* old : subviews()) {
        if (!views.contains(old))
            old->setParent(nullptr);
    }
    for (QWidget* view : views) {
        if (view->parentWidget() != this) {
            // setParent hides a widget, hence the show() after it. Views that were already
            // children keep their visibility.
            view->setParent(this);
            view->show();
        }
        view->raise(); // in list order: the last is the front-most
    }
}

void PlainColorView::addSubview(QWidget* view, Place place, QWidget* reference)
{
    // Must come before the test for a missing reference further down, which would otherwise raise
    // the view to the front.
    if (place == Place::Below && !reference) {
        place = Place::Above;
        reference = m_drawingView;
    }
    // Reparenting comes first because stacking works only between siblings.
    if (view->parentWidget() != this) {
        view->setParent(this);
        view->show();
    }
    if (!reference) {
        view->raise();
        return;
    }
    if (place == Place::Above) {
        // Directly above the reference: in front of it, behind the next one.
        const QList<QWidget*> views = subviews();
        // The reference must be a child of this view. With box, A, B and a new V above A, the list
        // is box, A, B, V; B follows A, so V goes under B: box, A, V, B. If V already follows A,
        // nothing moves.
        const qsizetype index = views.indexOf(reference);
        if (index + 1 < views.size() && views.at(index + 1) != view)
            view->stackUnder(views.at(index + 1));
        else if (index + 1 >= views.size())
            view->raise();
    } else {
        view->stackUnder(reference);
    }
}

void PlainColorView::setVisibleWithColorNamed(const QString& name)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    show();
    // The name is looked up once; the view keeps only the resulting colour.
    setColor(qm_colorNamed(name));
}

void PlainColorView::paintEvent(QPaintEvent*)
{
    // Qt paints a parent before its children, so this background lies beneath the box.
    if (!m_hovered || !m_hoverBackgroundColor)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, *m_hoverBackgroundColor);
}

void PlainColorView::enterEvent(QEnterEvent* event)
{
    if (m_hoverBackgroundColor)
        setIsHovered(true);
    QWidget::enterEvent(event);
}

void PlainColorView::leaveEvent(QEvent* event)
{
    setIsHovered(false);
    QWidget::leaveEvent(event);
}

void PlainColorView::hideEvent(QHideEvent* event)
{
    // Moving out of a window ends a hover.
    if (m_hovered)
        setIsHovered(false);
    QWidget::hideEvent(event);
}

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

void BackgroundView::setNeedsDisplay()
{
    // The setters reach the repaint through this virtual method, so an override that still wants
    // one must call update() or the base version.
    update();
}

void BackgroundView::setFillColor(const std::optional<QColor>& color)
{
    // Two unset colours compare equal; an unset one differs from every colour, transparent
    // included.
    if (m_fillColor == color)
        return;
    m_fillColor = color;
    setNeedsDisplay();
}

void BackgroundView::setBorderColor(const std::optional<QColor>& color)
{
    if (m_borderColor == color)
        return;
    m_borderColor = color;
    setNeedsDisplay();
}

void BackgroundView::setBorderWidth(double width)
{
    if (m_borderWidth == width)
        return;
    m_borderWidth = width;
    setNeedsDisplay();
}

void BackgroundView::setDrawsTopBorder(bool draws)
{
    if (m_drawsTopBorder == draws)
        return;
    m_drawsTopBorder = draws;
    setNeedsDisplay();
}

void BackgroundView::setDrawsBottomBorder(bool draws)
{
    if (m_drawsBottomBorder == draws)
        return;
    m_drawsBottomBorder = draws;
    setNeedsDisplay();
}

void BackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF r = event->rect();
    if (m_fillColor)
        painter.fillRect(r, *m_fillColor);
    // The edges of the redrawn rectangle, measured as the view's own
    // upward coordinates do: its bottom is y = 0.
    if (m_drawsBottomBorder && m_borderColor)
        painter.fillRect(QRectF(0, height() - m_borderWidth, r.width(), m_borderWidth), *m_borderColor);
    if (m_drawsTopBorder && m_borderColor)
        painter.fillRect(QRectF(0, height() - r.height(), r.width(), m_borderWidth), *m_borderColor);
}

QMMSinglePixelHeightView::QMMSinglePixelHeightView(QWidget* parent)
    : QWidget(parent)
{
}

void QMMSinglePixelHeightView::setColor(const std::optional<QColor>& color)
{
    m_color = color;
    update();
}

void QMMSinglePixelHeightView::setDrawsAtBottom(bool atBottom)
{
    m_drawsAtBottom = atBottom;
    update();
}

QRectF QMMSinglePixelHeightView::lineRect(const QSizeF& size, double scale, bool atBottom)
{
    // One row of backing pixels, back in points.
    const double pixelRows = std::round(size.height() * scale);
    // Rows count from 0, so the last is the count less one. A height of 20 at scale 1.5 has 30
    // rows; row 29 starts at 19.33 points and is 0.67 high.
    const double row = atBottom ? pixelRows - 1 : 0;
    return QRectF(0, row / scale, size.width(), 1 / scale);
}

void QMMSinglePixelHeightView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The device painted on: the screen, or an image when rendered.
    const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    // An image can have another pixel ratio than the widget's screen, so the target's ratio wins
    // and the widget's is the fallback.
    const double scale = device ? device->devicePixelRatioF() : devicePixelRatioF();
    // Empty when the redrawn area misses the line, and then nothing is painted.
    const QRectF line = lineRect(size(), scale, m_drawsAtBottom).intersected(event->rect());
    painter.fillRect(line, m_color.value_or(QColor(Qt::transparent)));
}
