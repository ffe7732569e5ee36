#pragma once
// Turns one media download request into the downloads the media download
// client performs: for each attachment the request covers that lacks its
// file, the server's file hash, the digest the content must have and whose
// media it is. A moment whose download failed waits a calendar day. An
// attachment of an encrypted journal whose moment has no file hash yet is
// tried once every two days under its own digest (the fallback name).

#include "qmcoresync_export.h"
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"
#include "core/entities/Attachments/QMNSMediaDownloadClientRequest.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/Sync/Engine/QMSyncEntryScanBurst.h"
#include "core/sync/Sync/Operations/QMSyncOperation.h"

#include <QList>

#include <memory>

struct QMCORESYNC_TESTING_EXPORT QMSyncMediaDownloadScanResult {
    enum class Kind { completed, didNotComplete };
    Kind kind = Kind::didNotComplete;
    // For `completed`: the first pass's requests, then the fallback ones.
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    QString description() const;
};

class QMCORESYNC_TESTING_EXPORT QMSyncMediaDownloadScan : public QMSyncOperation {
public:
    // The queue priority follows the reason: 4 for userRequest, 0 for
    // userOpportunistic, -4 for sync. `clock` dates the back-off of failed
    // downloads and of the digest checks.
    QMSyncMediaDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context, QMMediaDownloadRequest request,
        std::shared_ptr<QMClock> clock = QMClock::system());

    // The media of the entries `burst` holds when the scan starts (none when
    // it holds none), each journal's entries asked as `request` with that
    // journal and those entries.
    QMSyncMediaDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context, QMMediaDownloadRequest request,
        std::shared_ptr<QMSyncEntryScanBurst> burst, std::shared_ptr<QMClock> clock = QMClock::system());

    const QMMediaDownloadRequest& mediaDownloadRequest() const { return m_request; }
    // A burst's scan: the entries it took as it started.
    const QList<QMSyncEntryIdentifier>& burstEntryIDs() const { return m_burstEntryIDs; }
    int queuePriorityValue() const;
    const QMSyncMediaDownloadScanResult& result() const { return m_result; }

    // The scan's body, on the context's queue, at `now`.
    static QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> downloads(const QMMediaDownloadRequest& request,
        platform::ManagedObjectContext& context, const QDateTime& now = QMClock::system()->now());

protected:
    void main() override;

private:
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> burstDownloads(const QDateTime& now);

    const QMMediaDownloadRequest m_request;
    const std::shared_ptr<QMSyncEntryScanBurst> m_burst;
    QList<QMSyncEntryIdentifier> m_burstEntryIDs;
    const std::shared_ptr<QMClock> m_clock;
    QMSyncMediaDownloadScanResult m_result;
};
