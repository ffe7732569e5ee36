// The media download scan: the downloads one request needs, with hashes, digests and owners, and
// day-long waits after failures.
#include "core/sync/Sync/Media/QMSyncMediaDownloadScan.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <QHash>
#include <QSet>

using platform::Expression;

namespace {

// The moment's entry and journal identifiers, when both are present.
std::optional<std::pair<QString, QString>> downloadScanOwner(QMRemoteMoment* moment)
{
    // Each link of the chain may be missing in the store, so the journal is read only once an
    // entry exists. An empty identifier counts as missing too, because both go into the download
    // request as its owner.
    QMRemoteEntry* entry = moment->entry();
    QMRemoteJournal* journal = entry ? entry->journal() : nullptr;
    if (!entry || entry->uuid().isEmpty() || !journal || journal->journalID().isEmpty())
        return std::nullopt;
    return std::pair(entry->uuid(), journal->journalID());
}

} // namespace

QString QMSyncMediaDownloadScanResult::description() const
{
    return kind == Kind::completed ? QStringLiteral("completed(%1 requests)").arg(requests.size())
                                   : QStringLiteral("didNotComplete");
}

QMSyncMediaDownloadScan::QMSyncMediaDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context,
    QMMediaDownloadRequest request, std::shared_ptr<QMClock> clock)
    : QMSyncOperation(std::move(context))
    , m_request(std::move(request))
    , m_clock(std::move(clock))
{
}

// Only this constructor sets m_burst. With the other one it stays null, and main() then runs
// m_request as it stands.
QMSyncMediaDownloadScan::QMSyncMediaDownloadScan(std::shared_ptr<platform::ManagedObjectContext> context,
    QMMediaDownloadRequest request, std::shared_ptr<QMSyncEntryScanBurst> burst, std::shared_ptr<QMClock> clock)
    : QMSyncOperation(std::move(context))
    , m_request(std::move(request))
    , m_burst(std::move(burst))
    , m_clock(std::move(clock))
{
}

int QMSyncMediaDownloadScan::queuePriorityValue() const
{
    switch (m_request.requestReason) {
    case QMMediaDownloadRequest::Reason::userRequest:
        return 4;
    case QMMediaDownloadRequest::Reason::userOpportunistic:
        return 0;
    case QMMediaDownloadRequest::Reason::sync:
        break;
    }
    // Reached for sync, and for a value outside the enumerators, so an unknown reason gets the
    // lowest priority.
    return -4;
}

void QMSyncMediaDownloadScan::main()
{
    if (isCancelled())
        return;
    // Taken after the first cancellation check, so a scan cancelled before it starts takes nothing
    // from the burst.
    if (m_burst)
        m_burstEntryIDs = m_burst->take();
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    // Stays false when the scan is cancelled while waiting for the context's queue; m_result then
    // keeps its default, didNotComplete.
    bool ran = false;
    // The call blocks until the block has run, which is why the block may capture locals by
    // reference.
    context().performAndWait([&] {
        if (isCancelled())
            return;
        requests = m_burst ? burstDownloads(m_clock->now()) : downloads(m_request, context(), m_clock->now());
        ran = true;
    });
    // Completed means that the block ran. A fetch that failed inside it is logged and only makes
    // the list shorter or empty.
    if (ran)
        m_result = { QMSyncMediaDownloadScanResult::Kind::completed, std::move(requests) };
}

QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> QMSyncMediaDownloadScan::burstDownloads(const QDateTime& now)
{
    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    for (const QMSyncEntryScanBurst::JournalPart& journalPart : QMSyncEntryScanBurst::journalParts(m_burstEntryIDs)) {
        // A request names one journal, so each journal gets its own copy. The single entryUUID is
        // cleared so that the list of entries alone picks them, while the remaining fields, such
        // as the reason, carry over.
        QMMediaDownloadRequest part = m_request;
        part.journalID = journalPart.journalID;
        part.entryUUID.reset();
        part.entryUUIDs = journalPart.UUIDs;
        requests += downloads(part, context(), now);
    }
    return requests;
}

QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> QMSyncMediaDownloadScan::downloads(
    const QMMediaDownloadRequest& request, platform::ManagedObjectContext& context, const QDateTime& now)
{
    const QList<platform::ManagedObjectID> candidates = request.attachmentIDsNeedingDownload(context);
    if (candidates.isEmpty())
        return {};
    platform::FetchRequest attachmentsRequest = QMAttachment::fetchRequest();
    attachmentsRequest.predicate = Expression::evaluatedObject().in(candidates);
    // These two attributes are the only ones read from the attachments below.
    attachmentsRequest.propertiesToFetch = { QMAttachmentAttributes::md5(), QMAttachmentAttributes::identifier() };
    QMResult<QList<QMAttachment*>> attachments = QMFetchRecords<QMAttachment>(context, attachmentsRequest);
    if (!attachments) {
        QMLogError("MEDIA DOWNLOAD SCAN - Unable to fetch attachments: %@", attachments.error().description());
        return {};
    }
    // A later attachment of the same identifier wins.
    QHash<QString, QMAttachment*> byIdentifier;
    // Attachments without an identifier share the empty key. They never lead to a request, since
    // both loops below skip a moment whose momentID is empty.
    for (QMAttachment* attachment : *attachments)
        byIdentifier.insert(
            attachment->identifier().isNull() ? QString(QLatin1String("")) : attachment->identifier(), attachment);
    const QStringList identifiers = byIdentifier.keys();

    QList<std::shared_ptr<QMNSMediaDownloadClientRequest>> requests;
    QSet<QString> requested;
    platform::FetchRequest known = QMRemoteMoment::fetchRequest();
    // The predicate rules out only a null hash. An empty one is fetched and then skipped in the
    // loop, and the fallback does not pick it up either, as it asks for null.
    known.predicate = Expression::keyPath(QMRemoteMomentAttributes::momentID()).in(identifiers)
        && Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).notEqualTo(nullptr);
    known.returnsObjectsAsFaults = false;
    QMResult<QList<QMRemoteMoment*>> withHash = QMFetchRecords<QMRemoteMoment>(context, known);
    if (!withHash) {
        QMLogError("MEDIA DOWNLOAD SCAN - Unable to fetch remote moments: %@", withHash.error().description());
        return {};
    }
    for (QMRemoteMoment* moment : *withHash) {
        // A moment still waiting after a failure is passed over here, and its hash keeps it out of
        // the fallback as well.
        if (!moment->shouldAttemptDownload(now))
            continue;
        QMAttachment* attachment = byIdentifier.value(moment->momentID());
        const std::optional<std::pair<QString, QString>> owner = downloadScanOwner(moment);
        if (moment->momentID().isEmpty() || !attachment || !owner || moment->fileMD5().isEmpty())
            continue;
        // The server's hash comes first and the attachment's own digest second; the final false
        // marks a request that is not a fallback.
        requests.append(std::make_shared<QMNSMediaDownloadClientRequest>(moment->fileMD5(), attachment->md5(),
            moment->momentID(), owner->first, owner->second, QMNSMediaDownloadType::attachment, false));
        requested.insert(moment->momentID());
    }

    // Say A, B and C are wanted: A has a hash and is requested, B has one but is waiting, C has
    // none. B and C are left over, yet the fallback query matches only C.
    QStringList leftOver;
    for (const QString& identifier : identifiers) {
        if (!requested.contains(identifier))
            leftOver.append(identifier);
    }
    if (leftOver.isEmpty())
        return requests;
    const Expression checked = Expression::keyPath(QMRemoteMomentAttributes::dateLastCheckedNaiveURL());
    platform::FetchRequest fallback = QMRemoteMoment::fetchRequest();
    // The cutoff keeps the local time of day: at 09:00 on the 10th, a moment last checked at 08:59
    // on the 8th qualifies, one checked at 09:00 or later does not. A moment never checked
    // qualifies at once. This method only reads that date, so repeated scans yield the same
    // request until it is updated elsewhere.
    fallback.predicate = Expression::keyPath(QMRemoteMomentAttributes::momentID()).in(leftOver)
        && Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).equalTo(nullptr)
        && (checked.equalTo(nullptr) || checked.lessThan(now.toLocalTime().addDays(-2)))
        && Expression::keyPath(QStringLiteral("entry.journal.activeKeyFingerprint")).notEqualTo(nullptr);
    fallback.returnsObjectsAsFaults = false;
    QMResult<QList<QMRemoteMoment*>> unnamed = QMFetchRecords<QMRemoteMoment>(context, fallback);
    if (!unnamed) {
        QMLogError("MEDIA DOWNLOAD SCAN - Unable to fetch remote moments: %@", unnamed.error().description());
        // The first pass does not depend on this fetch, so its requests are still returned.
        return requests;
    }
    for (QMRemoteMoment* moment : *unnamed) {
        QMAttachment* attachment = byIdentifier.value(moment->momentID());
        const std::optional<std::pair<QString, QString>> owner = downloadScanOwner(moment);
        // Unlike the first pass, this one needs the attachment's digest, because it also stands in
        // for the missing file hash.
        if (moment->momentID().isEmpty() || !attachment || attachment->md5().isEmpty() || !owner)
            continue;
        requests.append(std::make_shared<QMNSMediaDownloadClientRequest>(attachment->md5(), attachment->md5(),
            moment->momentID(), owner->first, owner->second, QMNSMediaDownloadType::attachment, true));
    }
    return requests;
}
