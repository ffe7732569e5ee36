// One media grid item: its content view configured for an attachment and its selection border.
#include "Quillmark/Media/QMXMediaCollectionViewCell.h"

#include "Quillmark/Media/QMXMediaContentView.h"
#include "Quillmark/Media/QMXMediaInfoViews.h"
#include "Quillmark/Media/QMXMediaTimelineVideoPlayerView.h"

#include "QMXKit/DataModel/QMXImageCacheDatasource.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Entries/Concealment/QMConcealedJournalsManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

class QMXMediaCollectionViewCell::DataHandler : public QMAttachmentDataChangeHandler {
public:
    explicit DataHandler(QMXMediaCollectionViewCell* cell)
        : m_cell(cell)
    {
    }
    void entryAttachmentDataLoaded(QMEntry* entry, QMAttachment* attachment) override
    {
        if (m_cell)
            m_cell->entryAttachmentDataLoaded(entry, attachment);
    }

private:
    QPointer<QMXMediaCollectionViewCell> m_cell;
};

QMXMediaCollectionViewCell::QMXMediaCollectionViewCell(QWidget* parentView, QObject* parent)
    : QObject(parent)
    , m_mediaContentView(new QMXMediaContentView(parentView))
    , m_dateView(m_mediaContentView->dateView())
    , m_infoView(m_mediaContentView->infoView())
    , m_videoPlayerView(m_mediaContentView->videoPlayerView())
    , m_dataHandler(std::make_shared<DataHandler>(this))
{
    // The grid takes the pointer: clicks, double clicks and hovering.
    m_mediaContentView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QMXMediaCollectionViewCell::~QMXMediaCollectionViewCell()
{
    m_dataObserver.reset();
    delete m_mediaContentView;
}

void QMXMediaCollectionViewCell::setHighlightColor(const QColor& color)
{
    m_highlightColor = color;
    m_mediaContentView->setBorderColor(color);
    m_mediaContentView->update();
}

void QMXMediaCollectionViewCell::configureForAttachment(QMAttachment* attachment)
{
    m_attachment = attachment;
    if (!attachment) {
        prepareForReuse();
        return;
    }
    m_dataObserver = QMAttachmentDataObserver::make({ attachment }, m_dataHandler);
    m_photoID = attachment->objectID();
    QMEntry* entry = attachment->entry();

    if (auto* photo = dynamic_cast<QMPhoto*>(attachment);
        photo && attachment->type() == QLatin1String("gif") && attachment->hasDataValue()) {
        m_mediaContentView->setBackgroundImage(QImage::fromData(photo->photoData()));
    } else if (attachment->attachmentType() == QMAttachmentType::audio) {
        QImage fill(m_mediaContentView->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        QMJournal* journal = entry ? entry->journal() : nullptr;
        fill.fill(journal ? journal->color() : QColor(0x33, 0x9b, 0xcb));
        m_mediaContentView->setBackgroundImage(fill);
    } else if (const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache()) {
        m_mediaContentView->setBackgroundImage({});
        const platform::ManagedObjectID captured = m_photoID;
        const QPointer<QMXMediaCollectionViewCell> cell(this);
        cache->fetchImageForAttachment(
            attachment, QMCacheImageTypePhotosThumbnail, [cell, captured](const QImage& image, bool, bool) {
                if (cell && cell->m_photoID == captured && !image.isNull())
                    cell->m_mediaContentView->setBackgroundImage(image);
            });
    } else {
        m_mediaContentView->setBackgroundImage({});
    }

    m_videoPlayerView->setVideoAttachment(dynamic_cast<QMVideo*>(attachment));
    if (entry) {
        const QTimeZone zone = entry->timeZone().isValid() ? entry->timeZone() : QTimeZone::systemTimeZone();
        m_dateView->setDateValue(entry->creationDate(), zone);
    }
    m_infoView->setAttachment(attachment);
    updateConcealView();
    m_mediaContentView->layOutSubviews();
}

void QMXMediaCollectionViewCell::entryAttachmentDataLoaded(QMEntry*, QMAttachment* attachment)
{
    if (attachment && attachment == m_attachment)
        configureForAttachment(attachment);
}

void QMXMediaCollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    m_mediaContentView->setShowsBorder(selected);
}

void QMXMediaCollectionViewCell::prepareForReuse()
{
    m_attachment = nullptr;
    m_photoID = {};
    m_dataObserver.reset();
    setSelected(false);
    m_mediaContentView->setBackgroundImage({});
    m_videoPlayerView->setVideoAttachment(nullptr);
    m_mediaContentView->concealView()->setHidden(true);
}

void QMXMediaCollectionViewCell::updateConcealView()
{
    QMEntry* entry = m_attachment ? m_attachment->entry() : nullptr;
    if (entry)
        m_mediaContentView->concealView()->setHidden(QMConcealedJournalsManager::shared().shouldRevealEntry(entry));
}

void QMXMediaCollectionViewCell::viewDoubleClickRecog()
{
    if (cellDelegate && m_attachment)
        cellDelegate->didDoubleClickMediaCellWithAttachment(m_attachment);
}
