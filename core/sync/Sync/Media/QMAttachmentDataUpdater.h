#pragma once
// Makes one downloaded media file the data of every attachment waiting for
// it: the attachments with its digest that have no data yet (a flag never
// set counts as none), plus those named explicitly (by sync identifier or by
// bare identifier), whatever their data. Each attachment's kind imports the
// file; the imports run side by side and every one reports its own result,
// so one failure never stops the others.
//
// An attachment's previous file is removed before the import only when no
// other attachment with data keeps its bytes in it: files are shared by
// digest, and a failed import must not take another attachment's file.
// Nothing here copies, moves or deletes the downloaded file itself.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMCORESYNC_TESTING_EXPORT QMAttachmentDataUpdater : public std::enable_shared_from_this<QMAttachmentDataUpdater> {
public:
    enum ErrorCode : int { missingMomentID = 0 };

    struct AttachmentDataUpdatedResult {
        // The attachment's identifier; "null" when it has none.
        QString momentID;
        // None on success.
        std::optional<QMError> error;
        bool succeeded() const { return !error; }
    };
    using Completion = std::function<void(QList<AttachmentDataUpdatedResult>)>;

    QMAttachmentDataUpdater(QList<QMSyncAttachmentIdentifier> additionalAttachmentIDs,
        QStringList additionalBareMomentIDs, std::shared_ptr<platform::ManagedObjectContext> context);

    // `completion` gets one result per attachment, in the order the imports
    // finished (none when no attachment waits), on the thread the last
    // import finished on.
    void updateAttachments(const QString& md5, const QUrl& dataURL, Completion completion);
    // The same, waiting; never on the context's queue.
    QList<AttachmentDataUpdatedResult> updateAttachmentsAndWait(const QString& md5, const QUrl& dataURL);

    // For a file that came down in the clear: attachments of journals whose
    // content must travel encrypted are left out, so plain bytes from the
    // server never become their data. Set before updating.
    void setFileArrivedUnencrypted(bool unencrypted) { m_fileArrivedUnencrypted = unencrypted; }

private:
    // On the context's queue.
    QList<class QMAttachment*> attachmentsToFill(const QString& md5);
    void removePreviousFileIfUnshared(class QMAttachment* attachment);

    const QList<QMSyncAttachmentIdentifier> m_additionalAttachmentIDs;
    const QStringList m_additionalBareMomentIDs;
    const std::shared_ptr<platform::ManagedObjectContext> m_context;
    bool m_fileArrivedUnencrypted = false;
};

inline const QMErrorDomainOf<QMAttachmentDataUpdater::ErrorCode> QMAttachmentDataUpdaterErrorDomain
    = QStringLiteral("QMAttachmentDataUpdater.AttachmentDataUpdatedResultError");

// The engine's operation around one updater, for one downloaded file; it
// finishes once every import has reported.
class QMCORESYNC_TESTING_EXPORT QMSyncUpdateAttachmentDataOperation : public QMAsynchronousSyncOperation {
public:
    QMSyncUpdateAttachmentDataOperation(
        std::shared_ptr<platform::ManagedObjectContext> context, QString md5, QUrl dataURL);

    const QString& md5() const { return m_md5; }
    const QUrl& dataURL() const { return m_dataURL; }
    // Set before the operation is queued.
    QList<QMSyncAttachmentIdentifier> additionalAttachmentIDs;
    QStringList additionalBareMomentIDs;
    // Read once the operation has finished; empty when it was cancelled
    // before it started.
    QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> results() const;

    const char* typeName() const override { return "QMSyncUpdateAttachmentDataOperation"; }

protected:
    void main() override;

private:
    const std::shared_ptr<platform::ManagedObjectContext> m_sharedContext;
    const QString m_md5;
    const QUrl m_dataURL;
    mutable std::mutex m_resultsMutex;
    QList<QMAttachmentDataUpdater::AttachmentDataUpdatedResult> m_results;
};
