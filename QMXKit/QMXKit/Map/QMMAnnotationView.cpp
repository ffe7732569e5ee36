// The view of one annotation or cluster, a child of the map centred on its point.
#include "QMXKit/Map/QMMAnnotationView.h"

#include <QPainter>

QMMAnnotationView::QMMAnnotationView(
    const QMMAnnotationRef& annotation, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent)
    , m_annotation(annotation)
    , m_reuseIdentifier(reuseIdentifier)
{
    // The map hit-tests its views itself, so presses, drags and hovering
    // over a pin reach the map as over empty map.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(16, 16);
}

QMMAnnotationView::~QMMAnnotationView() = default;

void QMMAnnotationView::setAnnotation(const QMMAnnotationRef& annotation)
{
    m_annotation = annotation;
    update();
}

void QMMAnnotationView::setImage(const QImage& image)
{
    m_image = image;
    if (!image.isNull())
        resize((image.size().toSizeF() / image.devicePixelRatio()).toSize());
    update();
}

void QMMAnnotationView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_image);
}
