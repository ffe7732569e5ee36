// A media grid cell's view: picture, hover video, veil, date badge and information strip.
#include "Quillmark/Media/QMXMediaContentView.h"

#include "Quillmark/Media/QMXMediaInfoViews.h"
#include "Quillmark/Media/QMXMediaTimelineVideoPlayerView.h"

#include "core/foundation/Appearance/QMPaletteColors.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Smooth drawing inside the cell's rounded corners.
void clipToCellCorners(QPainter& painter, const QRect& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), QMXMediaContentView::cornerRadius, QMXMediaContentView::cornerRadius);
    // The clip lasts as long as the painter, so it has to be set before anything is drawn.
    painter.setClipPath(clip);
}

// The picture, scaled to fit, on the cell's dark ground.
class MediaPictureView : public QWidget {
public:
    explicit MediaPictureView(QMXMediaContentView* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // Mouse events pass through to the content view underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        clipToCellCorners(painter, rect());
        painter.fillRect(rect(), QColor(0x2b, 0x2b, 0x2b));
        // The picture is read from the owner at each paint, so a new one needs only an update of
        // this view.
        const QImage image = m_owner->backgroundImage();
        if (image.isNull())
            return;
        // A 400 × 300 picture in a 200 × 200 cell becomes 200 × 150 and is drawn 25 points down,
        // with the dark ground above and below.
        const QSizeF fitted = QSizeF(image.size()).scaled(size(), Qt::KeepAspectRatio);
        painter.drawImage(
            QRectF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height()),
            image);
    }

private:
    QMXMediaContentView* m_owner;
};

// The veil: the picture blurred past recognition under a grey wash.
class MediaConcealView : public QWidget {
public:
    explicit MediaConcealView(QMXMediaContentView* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        clipToCellCorners(painter, rect());
        const QImage image = m_owner->backgroundImage();
        // Shrinking to 6 × 6 leaves just 36 averaged colours, which are then stretched over the
        // whole cell regardless of the picture's proportions.
        if (!image.isNull())
            painter.drawImage(QRectF(rect()), image.scaled(6, 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.fillRect(rect(), QColor(120, 120, 120, 170));
    }

private:
    QMXMediaContentView* m_owner;
};

// The border, above everything else.
class MediaBorderView : public QWidget {
public:
    explicit MediaBorderView(QMXMediaContentView* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal width = m_owner->drawnBorderWidth();
        if (width <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_owner->drawnBorderColor(), width));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so without the inset half the stroke would fall outside
        // the widget. At width 3 in an 80 × 80 cell the path runs from 1.5 to 78.5.
        const qreal inset = width / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
            QMXMediaContentView::cornerRadius, QMXMediaContentView::cornerRadius);
    }

private:
    QMXMediaContentView* m_owner;
};

} // namespace

// Creation order is stacking order, since a later sibling lies above an earlier one. Members are
// initialised in the order the class declares them, whatever this list says, so moving a field in
// the header can restack the cell. The badge and strip lie above the veil and stay readable while
// it shows.
QMXMediaContentView::QMXMediaContentView(QWidget* parent)
    : QWidget(parent)
    , m_backgroundImageView(new MediaPictureView(this))
    , m_videoPlayerView(new QMXMediaTimelineVideoPlayerView(this))
    , m_concealView(new MediaConcealView(this))
    , m_dateView(QMXMediaDateView::loadFromXib(this))
    , m_infoView(QMXMediaInfoView::loadFromXib(this))
    , m_borderView(new MediaBorderView(this))
{
    // Hidden explicitly, or the veil would appear together with its parent.
    m_concealView->setHidden(true);
    resize(80, 80);
}

void QMXMediaContentView::setShowsBorder(bool shows)
{
    if (shows == m_showsBorder)
        return;
    m_showsBorder = shows;
    m_borderView->update();
}

void QMXMediaContentView::setBorderColor(const QColor& color)
{
    if (color == m_borderColor)
        return;
    m_borderColor = color;
    m_borderView->update();
}

void QMXMediaContentView::setBackgroundImage(const QImage& image)
{
    m_backgroundImage = image;
    // The picture and the veil both paint from this image, so both must be redrawn.
    m_backgroundImageView->update();
    m_concealView->update();
}

// The highlight is kept apart from the selection flag, so closing the menu brings back whatever
// border the cell had before.
void QMXMediaContentView::willOpenMenu()
{
    m_highlighted = true;
    m_borderView->update();
}

void QMXMediaContentView::didCloseMenu()
{
    m_highlighted = false;
    m_borderView->update();
}

qreal QMXMediaContentView::drawnBorderWidth() const
{
    return m_showsBorder || m_highlighted ? selectedBorderWidth : 0;
}

QColor QMXMediaContentView::drawnBorderColor() const
{
    // The open menu wins over the selection colour. An invalid colour, which is also the initial
    // value, falls back to charcoal.
    if (m_highlighted)
        return qmi_midnightColor();
    // A selected cell wears its journal's colour, so the grid says whose photo it is.
    return m_borderColor.isValid() ? m_borderColor : charcoalTextColor();
}

QColor QMXMediaContentView::charcoalTextColor()
{
    return QColor(0x3a, 0x3d, 0x42);
}

void QMXMediaContentView::resizeEvent(QResizeEvent*)
{
    layOutSubviews();
}

void QMXMediaContentView::showEvent(QShowEvent*)
{
    // Laid out again on showing, because the badge and strip take their sizes from hints that can
    // change without a resize.
    layOutSubviews();
    update();
}

void QMXMediaContentView::layOutSubviews()
{
    const QRect bounds = rect();
    m_backgroundImageView->setGeometry(bounds);
    m_videoPlayerView->setGeometry(bounds);
    m_concealView->setGeometry(bounds);
    m_borderView->setGeometry(bounds);
    const QSize badge = m_dateView->sizeHint();
    // The badge is anchored by its far corner: a 60 × 20 badge in a 200 × 200 cell sits at (132,
    // 172). A longer text therefore needs a new layout to grow leftwards.
    m_dateView->setGeometry(bounds.width() - padding - badge.width(), bounds.height() - padding - badge.height(),
        badge.width(), badge.height());
    const int stripHeight = m_infoView->sizeHint().height();
    // A cell narrower than the two paddings, 16 points, gives the strip width 0 instead of a
    // negative one.
    m_infoView->setGeometry(padding, padding, std::max(0, bounds.width() - 2 * padding), stripHeight);
}
