// An image loaded from a web address through the shared cache, a placeholder until it decodes.
#include "QMXKit/MediaViews/QMAsyncImageView.h"

#include <QPainter>

QMAsyncImageView::QMAsyncImageView(const std::optional<QUrl>& url, QImage placeholder, QWidget* parent)
    : QMAsyncImageView(url ? std::optional<QMHTTPRequest>(QMAsyncImageLoader::requestForURL(*url)) : std::nullopt,
        std::move(placeholder), parent)
{
}

QMAsyncImageView::QMAsyncImageView(std::optional<QMHTTPRequest> request, QImage placeholder, QWidget* parent)
    : QWidget(parent)
    , m_request(std::move(request))
    , m_placeholder(std::move(placeholder))
{
}

QMAsyncImageView::~QMAsyncImageView()
{
    cancelLoading();
}

void QMAsyncImageView::setLoader(std::shared_ptr<QMAsyncImageLoader> loader)
{
    m_loader = std::move(loader);
}

void QMAsyncImageView::setRequest(std::optional<QMHTTPRequest> request)
{
    cancelLoading();
    m_request = std::move(request);
    m_loadedCurrentRequest = false;
    if (isVisible())
        startLoading();
}

QImage QMAsyncImageView::displayedImage() const
{
    if (m_imageData) {
        const QImage decoded = QImage::fromData(*m_imageData);
        if (!decoded.isNull())
            return decoded;
    }
    return m_placeholder;
}

void QMAsyncImageView::paintEvent(QPaintEvent*)
{
    const QImage image = displayedImage();
    if (image.isNull())
        return;
    // Fill, not fit: the image covers the whole frame, centred.
    const QSize scaled = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

void QMAsyncImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadedCurrentRequest)
        startLoading();
}

void QMAsyncImageView::startLoading()
{
    if (!m_request || m_loading)
        return;
    if (!m_loader)
        m_loader = std::make_shared<QMAsyncImageLoader>();
    m_loading = m_loader->load(*m_request, [this](std::optional<QByteArray> bytes) {
        // Delivered on the main queue only while this load is current: the
        // view cancels it before it changes its request or goes away.
        m_loading.reset();
        m_loadedCurrentRequest = true;
        if (bytes) {
            m_imageData = std::move(bytes);
            update();
        }
    });
}

void QMAsyncImageView::cancelLoading()
{
    if (m_loading)
        m_loading->store(true);
    m_loading.reset();
}
