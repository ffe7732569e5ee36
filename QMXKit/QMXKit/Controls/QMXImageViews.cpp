// Two image views: the aspect-filling one with corners, border and click, and the aspect-preserving
// one.
#include "QMXKit/Controls/QMXImageViews.h"

#include "QMXKit/Controls/QMXImageDrawing.h"
#include "QMXKit/Layout/QMXLayoutExtensions.h"

#include "QMXKit/Controls/QMMViewDraggingSource.h"

#include "platform/ui/Dragging.h"
#include "platform/ui/Pasteboard.h"

#include <QMouseEvent>
#include <QWindow>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ScaleAspectFillImageView::ScaleAspectFillImageView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void ScaleAspectFillImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void ScaleAspectFillImageView::setRadius(double radius)
{
    m_radius = radius;
    // Rounded clipping leaves the corners unpainted, so whether the widget is opaque has to be
    // asked again, and only once the new radius is kept.
    setAttribute(Qt::WA_OpaquePaintEvent, isOpaque());
    update();
}

void ScaleAspectFillImageView::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

void ScaleAspectFillImageView::setBorderColor(const std::optional<QColor>& color)
{
    m_borderColor = color;
    update();
}

void ScaleAspectFillImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    if (!m_image.isNull()) {
        painter.save();
        if (m_radius > 0)
            painter.setClipPath(QMXRoundedRectPath(bounds, float(m_radius)));
        // Aspect fill, centred: the layer's resize-aspect-fill gravity.
        const QSizeF size = m_image.deviceIndependentSize();
        // The larger of the two ratios covers the whole view. A 200 × 100 image in a 100 × 100
        // view has ratios 0.5 and 1, so it is drawn at 200 × 100 and loses 50 on the left and on
        // the right.
        const double scale = std::max(bounds.width() / size.width(), bounds.height() / size.height());
        const QSizeF drawn = size * scale;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(bounds.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), m_image);
        painter.restore();
    }
    // The border comes after the image, outside its rounded clip, and so lies on top of it.
    if (m_borderColor && m_borderWidth > 0) {
        // A layer border lies inside the bounds.
        QPainterPath outer;
        outer.addRoundedRect(bounds, m_radius, m_radius);
        QPainterPath inner;
        const double inset = m_borderWidth;
        // The inner corners shrink by the border's width to keep it even round the bend: radius 8
        // with a width of 2 leaves 6. A border wider than the radius gets square inner corners.
        const double innerRadius = std::max(0.0, m_radius - inset);
        inner.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), innerRadius, innerRadius);
        painter.fillPath(outer.subtracted(inner), *m_borderColor);
    }
}

void ScaleAspectFillImageView::mousePressEvent(QMouseEvent* event)
{
    // Without a file to drag the view leaves all mouse handling to the base class, so `action`
    // does not run either.
    if (!m_draggableFileURL) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_mouseDownLocation = event->position();
    m_pressed = true;
    event->accept();
}

void ScaleAspectFillImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_draggableFileURL || !m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Cleared before the drag begins, so one press starts at most one drag and a release after it
    // is not taken for a click.
    m_pressed = false;
    // The receiver gets a private copy, never the stored file itself.
    QMMViewDraggingSource source;
    source.setDraggableFileURL(m_draggableFileURL);
    source.setDraggedFileName(m_draggedFileName);
    source.setDraggableImageThumbnail(m_image);
    source.startDragFromView(this, event->position().toPoint());
}

void ScaleAspectFillImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_draggableFileURL) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The flag is read before it is cleared, because the test below needs to know whether this
    // press has already become a drag.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    const QPointF d = event->position() - m_mouseDownLocation;
    // A click may drift up to 3 units in a straight line: (2, 2) is about 2.8 and counts, (3, 1)
    // is about 3.2 and does not.
    if (wasPressed && std::hypot(d.x(), d.y()) <= 3 && action)
        action(this);
}

AspectPreservingImageView::AspectPreservingImageView(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only of widgets whose size policy announces it.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AspectPreservingImageView::setImage(const QImage& image)
{
    m_image = image;
    // The order matters: the constraints are built from the ratio, so it must belong to the new
    // image first. updateGeometry() then tells the layout that the size hint has changed.
    configureAspectRatio();
    updateAspectRatioConstraints();
    updateGeometry();
    update();
}

void AspectPreservingImageView::setBaseWidthOnHeight(bool base)
{
    m_baseWidthOnHeight = base;
    configureAspectRatio();
}

void AspectPreservingImageView::configureAspectRatio()
{
    // Without an image the ratio is 1, which also avoids dividing by an empty size.
    if (m_image.isNull()) {
        m_aspectRatio = 1;
        return;
    }
    const QSizeF size = m_image.deviceIndependentSize();
    m_aspectRatio = m_baseWidthOnHeight ? size.width() / size.height() : size.height() / size.width();
}

void AspectPreservingImageView::updateAspectRatioConstraints()
{
    if (m_aspectRatio == 0)
        configureAspectRatio();
    // The old limits are released before the new ones are built, so two different maximum heights
    // never hold at once.
    platform::deactivateConstraints(m_aspectRatioConstraints);
    // The limit is cut to a whole number: a ratio of 0.5 at a width of 301 gives 150.
    const double limit = std::trunc(m_aspectRatio * width());
    m_aspectRatioConstraints = QMXConstraintsForMaximumSize(this, QSizeF(-1, limit), 800);
    platform::activateConstraints(m_aspectRatioConstraints);
}

// The height follows the width but stops at the image's own. For a 400 × 200 image (ratio 0.5), a
// width of 300 gives 150, while 1000 would give 500 and is held at 200. Without an image only the
// ratio limits it.
int AspectPreservingImageView::heightForWidth(int width) const
{
    const double ratio = m_aspectRatio == 0 ? 1 : m_aspectRatio;
    const int limit = int(std::trunc(ratio * width));
    return m_image.isNull() ? limit : std::min(limit, int(m_image.deviceIndependentSize().height()));
}

QSize AspectPreservingImageView::sizeHint() const
{
    if (m_image.isNull())
        return QSize(0, 0);
    return m_image.deviceIndependentSize().toSize();
}

void AspectPreservingImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    // Scaled down to fit, never up: the image view's proportional scaling.
    const QSizeF size = m_image.deviceIndependentSize();
    const QRectF bounds = rect();
    // Both sides must fit for the image to keep its own size; if either is too long, the image is
    // scaled with its aspect kept.
    if (size.width() <= bounds.width() && size.height() <= bounds.height())
        QMXDrawImageInRect(painter, m_image, bounds, QMXContentMode::center);
    else
        QMXDrawImageInRect(painter, m_image, bounds, QMXContentMode::aspectFit);
}

void AspectPreservingImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!updateConstraintsIfBaseInFrameChanges)
        return;
    // Only the base side counts. With the width as base, a change of height alone, such as one the
    // height limit brings about, does not build the constraints again.
    const bool baseChanged = m_baseWidthOnHeight ? event->size().height() != event->oldSize().height()
                                                 : event->size().width() != event->oldSize().width();
    if (baseChanged)
        updateAspectRatioConstraints();
}

WindowDraggableImageView::WindowDraggableImageView(QWidget* parent)
    : QLabel(parent)
{
}

void WindowDraggableImageView::mousePressEvent(QMouseEvent* event)
{
    // A window has no handle until its native window exists; the press then goes to the label as
    // usual.
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    // startSystemMove() hands the drag to the window system and returns false where that is not
    // supported. The press is accepted only once the move has really begun.
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}
