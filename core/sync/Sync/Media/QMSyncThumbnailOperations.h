#pragma once
// The three operations that keep attachment thumbnails complete:
//
// - the thumbnail download scan: thumbnails without their image in synced,
//   visible journals become downloads of the server's thumbnail (whose
//   digest the remote moment names), unless a failed download is less than a
//   day old;
// - the thumbnail data update: one downloaded thumbnail file fills every
//   thumbnail that waits for its digest, and the thumbnail of the attachment
//   it was downloaded for whatever its digest;
// - the thumbnail re-upload scan: entries with an attachment whose thumbnail
//   the server lacks (audio aside) while this device has it get a new
//   change identifier, so their next upload carries it.
//
// Each runs its body synchronously on its context; none saves except the
// re-upload scan (the engine saves after a data update).

#include "qmcoresync_export.h"
#include "core/entities/Attachments/QMNSMediaDownloadClientRequest.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncEntryScanBurst.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QUrl>

#include <atomic>
#include <memory>
#include <optional>

struct QMCORESYNC_TESTING_EXPORT QMSyncThumbnailDownloadScanResult {
    enum class Kind { completed, didNotComplete };
    Kind kind = Kind::didNotComplete;
    // For `completed`, in fetch order.
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    QString description() const;
};

class QMCORESYNC_TESTING_EXPORT QMSyncThumbnailDownloadScan : public QMSyncOperation {
public:
    // `entryID`: only that entry's thumbnails. `clock` dates the back-off
    // of failed downloads.
    QMSyncThumbnailDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context,
        std::optional<QMSyncEntryIdentifier> entryID, std::shared_ptr<QMClock> clock = QMClock::system());

    // The thumbnails of the entries `burst` holds when the scan starts (none
    // when it holds none).
    QMSyncThumbnailDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context,
        std::shared_ptr<QMSyncEntryScanBurst> burst, std::shared_ptr<QMClock> clock = QMClock::system());

    const std::optional<QMSyncEntryIdentifier>& entryID() const { return m_entryID; }
    // A burst's scan: the entries it took as it started.
    bool scansBurst() const { return m_burst != nullptr; }
    const QList<QMSyncEntryIdentifier>& burstEntryIDs() const { return m_burstEntryIDs; }
    const QMSyncThumbnailDownloadScanResult& result() const { return m_result; }

    // How often this process has logged a thumbnail it cannot download.
    static int missingHashWarningCount();
    // The most such lines a process logs.
    static constexpr int maximumMissingHashWarnings = 10;

protected:
    void main() override;

private:
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> scan();

    const std::optional<QMSyncEntryIdentifier> m_entryID;
    const std::shared_ptr<QMSyncEntryScanBurst> m_burst;
    QList<QMSyncEntryIdentifier> m_burstEntryIDs;
    const std::shared_ptr<QMClock> m_clock;
    QMSyncThumbnailDownloadScanResult m_result;
};

struct QMCORESYNC_TESTING_EXPORT QMSyncUpdateThumbnailDataResult {
    enum class Kind { error, completed, didNotComplete };
    Kind kind = Kind::didNotComplete;
    // For `completed`: the thumbnails found, not those imported.
    int count = 0;
    std::optional<QMError> error;
    QString description() const;
};

class QMCORESYNC_TESTING_EXPORT QMSyncUpdateThumbnailDataOperation : public QMSyncOperation {
public:
    QMSyncUpdateThumbnailDataOperation(std::shared_ptr<platform::ManagedObjectContext> context, QString md5,
        QUrl dataURL, QList<QMSyncAttachmentIdentifier> additionalMomentIDs);

    const QString& md5() const { return m_md5; }
    const QUrl& dataURL() const { return m_dataURL; }
    const QList<QMSyncAttachmentIdentifier>& additionalMomentIDs() const { return m_additionalMomentIDs; }
    const QMSyncUpdateThumbnailDataResult& result() const { return m_result; }

protected:
    void main() override;

private:
    int update();

    const QString m_md5;
    const QUrl m_dataURL;
    const QList<QMSyncAttachmentIdentifier> m_additionalMomentIDs;
    QMSyncUpdateThumbnailDataResult m_result;
};

class QMCORESYNC_TESTING_EXPORT QMSyncThumbnailReUploadScan : public QMSyncOperation {
public:
    explicit QMSyncThumbnailReUploadScan(std::shared_ptr<platform::ManagedObjectContext> context);

protected:
    void main() override;

private:
    void scan();
};
