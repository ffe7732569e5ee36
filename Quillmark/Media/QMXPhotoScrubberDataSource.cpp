// The photo strip's data source made over the media pane's filter, its "photo" items drawn from the image cache.
#include "Quillmark/Media/QMXPhotoScrubberDataSource.h"

#include "Quillmark/Media/QMXMediaViewController.h"

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"

#include <QPainter>

QMXPhotoScrubberItemView::QMXPhotoScrubberItemView(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(tr("Photo"));
}

void QMXPhotoScrubberItemView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void QMXPhotoScrubberItemView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Filled and centred, cropped rather than squeezed.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A 400 by 300 picture in a 100 by 100 item is scaled to about 133 by 100 and drawn from x
    // -16.7, so equal strips fall outside on the left and right.
    painter.drawImage(
        QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), m_image);
}

QMXPhotoScrubberDataSource::QMXPhotoScrubberDataSource(QWidget* scrubber, QMXMediaViewController* photoController)
    : m_scrubber(scrubber)
    , m_photoController(photoController)
{
    m_itemViews.insert(
        itemIdentifier, [](QWidget* parent) -> QWidget* { return new QMXPhotoScrubberItemView(parent); });
    m_photoResults = QMMediaResultsController::create(photoController ? photoController->filter() : nullptr);
    m_imageCache = QMImageCache::sharedImageCache();
    // Once made: the media list's changes reach this source.
    m_photoResults->setDelegate(this);
}

// The results are held by a shared pointer and may outlive this source, so they must stop
// reporting to it.
QMXPhotoScrubberDataSource::~QMXPhotoScrubberDataSource()
{
    m_photoResults->setDelegate(nullptr);
}

QWidget* QMXPhotoScrubberDataSource::makeItemForIdentifier(const QString& identifier, QWidget* parent) const
{
    // An unknown identifier yields an empty function, which becomes a null item.
    const auto maker = m_itemViews.value(identifier);
    return maker ? maker(parent) : nullptr;
}

qsizetype QMXPhotoScrubberDataSource::numberOfItems() const
{
    return m_photoResults->numberOfAttachments();
}

// The cast relies on the maker registered for itemIdentifier creating exactly this type. Without
// an attachment at the index, or without a cache, the item is returned blank.
QMXPhotoScrubberItemView* QMXPhotoScrubberDataSource::viewForItemAtIndex(qsizetype index, QWidget* parent) const
{
    auto* item = static_cast<QMXPhotoScrubberItemView*>(makeItemForIdentifier(itemIdentifier, parent));
    QMAttachment* attachment = m_photoResults->attachmentAtIndex(index);
    if (!item || !attachment || !m_imageCache)
        return item;
    // The picture may arrive after the strip has deleted the item, so the callback holds it
    // weakly.
    const QPointer<QMXPhotoScrubberItemView> target(item);
    m_imageCache->fetchImageForAttachment(
        attachment, QMCacheImageTypeTimelineThumbnail, [target](const QImage& image, bool placeholder, bool) {
            // A placeholder only fills an item that is still empty; one arriving late never
            // replaces a real picture, while a real picture replaces whatever is there.
            if (target && !image.isNull() && (!placeholder || target->image().isNull()))
                target->setImage(image);
        });
    return item;
}

void QMXPhotoScrubberDataSource::mediaDataSourceDidChange(QMMediaResultsController&)
{
    // Calling an empty function would throw, and the callback is optional.
    if (mediaChanged)
        mediaChanged();
}
