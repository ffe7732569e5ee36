#pragma once
// One item of the media grid: configures its content view for an
// attachment (picture, hover video, date badge, information strip, veil),
// follows the attachment's file data, and shows the selection border.
// Pictures come from the shared image cache at thumbnail size; an image
// that arrives for an attachment the reused cell no longer shows is
// dropped.
//
// Main thread only.

#include "core/entities/Entries/Media/QMAttachmentDataObserver.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

class QMAttachment;
class QMXMediaCollectionViewCell;
class QMXMediaContentView;
class QMXMediaDateView;
class QMXMediaInfoView;
class QMXMediaTimelineVideoPlayerView;

class QMXMediaCollectionViewCellDelegate {
public:
    virtual ~QMXMediaCollectionViewCellDelegate() = default;
    virtual void didDoubleClickMediaCellWithAttachment(QMAttachment* attachment) = 0;
};

class QMXMediaCollectionViewCell : public QObject {
    Q_OBJECT
public:
    explicit QMXMediaCollectionViewCell(QWidget* parentView, QObject* parent = nullptr);
    ~QMXMediaCollectionViewCell() override;

    QMXMediaContentView* mediaContentView() const { return m_mediaContentView; }
    QMXMediaDateView* dateView() const { return m_dateView; }
    QMXMediaInfoView* infoView() const { return m_infoView; }
    QMXMediaTimelineVideoPlayerView* videoPlayerView() const { return m_videoPlayerView; }

    QMAttachment* attachment() const { return m_attachment; }
    const platform::ManagedObjectID& photoID() const { return m_photoID; }
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor& color);
    // Not owned: the data source.
    QMXMediaCollectionViewCellDelegate* cellDelegate = nullptr;

    void configureForAttachment(QMAttachment* attachment);
    // The attachment's file data arrived or changed: configure again.
    void entryAttachmentDataLoaded(QMEntry* entry, QMAttachment* attachment);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Lets go of the attachment, the border, the picture and the video.
    void prepareForReuse();
    // The veil shows unless the attachment's entry may be revealed.
    void updateConcealView();
    // A double click on the cell.
    void viewDoubleClickRecog();

private:
    class DataHandler;

    QMXMediaContentView* m_mediaContentView;
    QMXMediaDateView* m_dateView;
    QMXMediaInfoView* m_infoView;
    QMXMediaTimelineVideoPlayerView* m_videoPlayerView;
    QMAttachment* m_attachment = nullptr;
    platform::ManagedObjectID m_photoID;
    QColor m_highlightColor;
    bool m_selected = false;
    std::shared_ptr<DataHandler> m_dataHandler;
    std::unique_ptr<QMAttachmentDataObserver> m_dataObserver;
};
