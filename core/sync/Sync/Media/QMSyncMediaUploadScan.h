#pragma once
// Finds the promised moments (media the server knows of but has no file
// for) whose data this device holds, records on each whether its data is
// available, and turns every available one into an upload request for the
// media upload client. The engine enqueues it on its serial queue and hands
// the requests to the client.
//
// A promised moment has no file digest and was never uploaded here, or
// uploaded before the server's grace period (QMRemoteMoment). A moment's
// data is available when its attachment is marked as having data and its
// data file is not empty; a file that has vanished makes only its own
// moment unavailable.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSMediaUploadClientRequest.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncEntryScanBurst.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include "platform/foundation/QMError.h"

#include <QList>
#include <QSet>

#include <memory>
#include <optional>
#include <variant>

class QMSyncEncrypting;

struct QMCORESYNC_EXPORT QMSyncMediaUploadScanResult {
    enum class Kind { completed, error, didNotComplete };
    Kind kind = Kind::didNotComplete;
    // For `completed`, in moment order.
    QList<std::shared_ptr<QMNSMediaUploadClientRequest>> requests;
    // For `error` (the scan itself never fails).
    std::optional<QMError> error;

    static QMSyncMediaUploadScanResult completedWith(QList<std::shared_ptr<QMNSMediaUploadClientRequest>> requests)
    {
        return { Kind::completed, std::move(requests), std::nullopt };
    }
    // "completed(<n> requests)", "error(<error>)" or "didNotComplete".
    QString description() const;
};

class QMCORESYNC_EXPORT QMSyncMediaUploadScan : public QMSyncOperation {
public:
    // `entryIDs` none: every promised moment. `clock` dates the grace period
    // of recent uploads.
    QMSyncMediaUploadScan(std::shared_ptr<platform::ManagedObjectContext> context,
        std::optional<QList<QMSyncEntryIdentifier>> entryIDs, std::shared_ptr<QMSyncEncrypting> cryptoService,
        std::shared_ptr<QMClock> clock = QMClock::system());
    // The promised moments of the entries `burst` holds when the scan starts
    // (none when it holds none).
    QMSyncMediaUploadScan(std::shared_ptr<platform::ManagedObjectContext> context,
        std::shared_ptr<QMSyncEntryScanBurst> burst, std::shared_ptr<QMSyncEncrypting> cryptoService,
        std::shared_ptr<QMClock> clock = QMClock::system());

    // A burst's scan: the entries it took as it started.
    const std::optional<QList<QMSyncEntryIdentifier>>& entryIDs() const { return m_entryIDs; }
    // Final once the operation has finished.
    const QMSyncMediaUploadScanResult& result() const { return m_result; }

    // The identifiers of `identifiers` whose data is available here. Call on
    // the context's queue.
    static QSet<QMSyncAttachmentIdentifier> availableAttachments(
        const QList<QMSyncAttachmentIdentifier>& identifiers, platform::ManagedObjectContext& context);

protected:
    void main() override;

private:
    void scan();

    std::optional<QList<QMSyncEntryIdentifier>> m_entryIDs;
    const std::shared_ptr<QMSyncEntryScanBurst> m_burst;
    const std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    const std::shared_ptr<QMClock> m_clock;
    QMSyncMediaUploadScanResult m_result;
};

// The number of media of one journal that wait for their first upload and
// whose data is available here. On the given context, on the caller's queue.
struct QMCORESYNC_EXPORT QMSyncMediaUploadCounter {
    static int countOfMediaThatNeedUpload(const QString& syncJournalID, platform::ManagedObjectContext& context);
};
