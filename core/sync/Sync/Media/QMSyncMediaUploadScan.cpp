// The media upload scan: the promised moments whose data this device holds, marked available and
// turned into upload requests.
#include "core/sync/Sync/Media/QMSyncMediaUploadScan.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <QFileInfo>
#include <QHash>

using platform::Expression;

namespace {

// The moment's identifier when every part is present.
std::optional<QMSyncAttachmentIdentifier> uploadScanIdentifier(QMRemoteMoment* moment)
{
    // Each link of the chain may be null, and a broken link leaves its part and those behind it
    // empty. A moment M1 whose entry E1 has no journal gets entry E1 and an empty journal, so it
    // ends as none below.
    QMRemoteEntry* entry = moment->entry();
    QMRemoteJournal* journal = entry ? entry->journal() : nullptr;
    const QString journalID = journal ? journal->journalID() : QString();
    const QString entryID = entry ? entry->uuid() : QString();
    const QString momentID = moment->momentID();
    // Null and empty strings count alike as absent, so whoever gets an identifier may rely on
    // three non-empty parts.
    if (journalID.isEmpty() || entryID.isEmpty() || momentID.isEmpty())
        return std::nullopt;
    // The parts are given by position and all are strings, so a swapped pair would still compile
    // and then match no attachment.
    return QMSyncAttachmentIdentifier { journalID, entryID, momentID };
}

// Keeps a null string apart from an empty one in the log, where both would otherwise print as
// nothing.
QString nullableText(const QString& text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

// SQLite's preparing of a statement grows with the square of its
// parameters: a burst's many entries are asked in parts.
constexpr qsizetype entriesPerFetch = 500;

// The promised moments of the listed entries: by entry uuid and journal.
QList<QMRemoteMoment*> promisedMomentsOfEntries(
    platform::ManagedObjectContext& context, const QList<QMSyncEntryIdentifier>& entryIDs, const QDateTime& now)
{
    // An entry listed twice is scanned once: its media are uploaded once.
    QList<QPair<QString, QString>> pairs;
    // The set only answers whether an entry was seen; the list keeps the order of first
    // appearance. Entries A, B, A become the pairs A, B.
    QSet<QMSyncEntryIdentifier> seen;
    for (const QMSyncEntryIdentifier& identifier : entryIDs) {
        if (!seen.contains(identifier)) {
            seen.insert(identifier);
            // Journal first, uuid second: the query takes them as an untyped pair of strings, so
            // the compiler would not notice a swap.
            pairs.append({ identifier.journalID, identifier.UUID });
        }
    }
    QList<QMRemoteMoment*> moments;
    // The last part is simply shorter, as mid() stops at the end of the list: 1200 entries are
    // asked as 500, 500 and 200. An empty list runs no fetch at all.
    for (qsizetype start = 0; start < pairs.size(); start += entriesPerFetch)
        moments += QMRemoteMoment::promisedMoments(pairs.mid(start, entriesPerFetch), context, now);
    return moments;
}

// Moments that lack a part are dropped, so the result can be shorter than `moments` and its
// indexes do not line up with it. That is why the scan derives the identifier again for each
// moment.
QList<QMSyncAttachmentIdentifier> identifiersOf(const QList<QMRemoteMoment*>& moments)
{
    QList<QMSyncAttachmentIdentifier> identifiers;
    for (QMRemoteMoment* moment : moments) {
        if (std::optional<QMSyncAttachmentIdentifier> identifier = uploadScanIdentifier(moment))
            identifiers.append(*identifier);
    }
    return identifiers;
}

// The journal's upload base URL, if it names a valid absolute one.
std::optional<QUrl> uploadBaseOf(const QString& journalID, platform::ManagedObjectContext& context)
{
    if (QMJournal* journal = QMJournal::journalWithSyncJournalID(journalID, &context)) {
        const QString text = journal->syncUploadBaseUrl();
        // Strict parsing refuses malformed text where the default mode would try to correct it.
        const QUrl url(text, QUrl::StrictMode);
        // A text such as "media/upload" parses as a valid URL but has no scheme, so it is relative
        // and is refused here.
        if (!text.isEmpty() && url.isValid() && !url.isRelative())
            return url;
    }
    return std::nullopt;
}

// `bases` keeps each journal's base for the scan: a journal holds many
// promised moments, and its look-up is a fetch.
std::shared_ptr<QMNSMediaUploadClientRequest> uploadRequestFor(QMRemoteMoment* moment,
    const QMSyncAttachmentIdentifier& identifier, platform::ManagedObjectContext& context,
    QHash<QString, std::optional<QUrl>>& bases)
{
    // The test is for a missing key, not for a missing URL: a journal without a usable base is
    // kept as none, so it too is looked up only once per scan.
    auto known = bases.find(identifier.journalID);
    if (known == bases.end())
        known = bases.insert(identifier.journalID, uploadBaseOf(identifier.journalID, context));
    const QString type = moment->momentType();
    // The arguments run attachment, entry, journal, the reverse of the order in which the
    // identifier is built. A null type is passed on as an empty string, so the request is never
    // given a null one.
    return std::make_shared<QMNSMediaUploadClientRequest>(identifier.attachmentID, identifier.entryID,
        identifier.journalID, type.isNull() ? QString(QLatin1String("")) : type, *known);
}

} // namespace

QString QMSyncMediaUploadScanResult::description() const
{
    switch (kind) {
    case Kind::completed:
        return QStringLiteral("completed(%1 requests)").arg(requests.size());
    case Kind::error:
        // The kind and the error are separate fields; an error kind without an error prints as
        // "error()".
        return QStringLiteral("error(%1)").arg(error ? error->description() : QString());
    case Kind::didNotComplete:
        break;
    }
    return QStringLiteral("didNotComplete");
}

// An empty list is not the same as none: with an empty list the scan finds no moments, with none
// it asks for all of them.
QMSyncMediaUploadScan::QMSyncMediaUploadScan(std::shared_ptr<platform::ManagedObjectContext> context,
    std::optional<QList<QMSyncEntryIdentifier>> entryIDs, std::shared_ptr<QMSyncEncrypting> cryptoService,
    std::shared_ptr<QMClock> clock)
    : QMSyncOperation(std::move(context))
    , m_entryIDs(std::move(entryIDs))
    , m_cryptoService(std::move(cryptoService))
    , m_clock(std::move(clock))
{
}

// The list starts empty rather than unset, because unset would mean every promised moment. It is
// replaced when main() takes the burst.
QMSyncMediaUploadScan::QMSyncMediaUploadScan(std::shared_ptr<platform::ManagedObjectContext> context,
    std::shared_ptr<QMSyncEntryScanBurst> burst, std::shared_ptr<QMSyncEncrypting> cryptoService,
    std::shared_ptr<QMClock> clock)
    : QMSyncOperation(std::move(context))
    , m_entryIDs(QList<QMSyncEntryIdentifier>())
    , m_burst(std::move(burst))
    , m_cryptoService(std::move(cryptoService))
    , m_clock(std::move(clock))
{
}

void QMSyncMediaUploadScan::main()
{
    // A scan cancelled before it starts does not take the burst's entries, and its result stays
    // didNotComplete.
    if (isCancelled())
        return;
    if (m_burst)
        m_entryIDs = m_burst->take();
    // The call blocks until the scan has run on the context, so the result is in place when main()
    // returns. Cancellation is checked again inside, since the wait for the context may have been
    // long.
    context().performAndWait([this] {
        if (!isCancelled())
            scan();
    });
}

void QMSyncMediaUploadScan::scan()
{
    platform::ManagedObjectContext& context = this->context();
    // One time serves the whole scan, so the parts of a large burst are judged against the same
    // moment in time.
    const QDateTime now = m_clock->now();
    const QList<QMRemoteMoment*> moments = m_entryIDs ? promisedMomentsOfEntries(context, *m_entryIDs, now)
                                                      : QMRemoteMoment::promisedRemoteMomentsInContext(context, now);
    const QList<QMSyncAttachmentIdentifier> identifiers = identifiersOf(moments);
    // With nothing to look up, the scan still counts as completed, and it skips the attachment
    // fetch and the save.
    if (identifiers.isEmpty()) {
        m_result = QMSyncMediaUploadScanResult::completedWith({});
        return;
    }
    // Used in the log only. The number counts the entries as listed, so an entry given twice
    // counts twice here although it is scanned once.
    const QString scope = m_entryIDs ? QStringLiteral("%1 entries").arg(m_entryIDs->size()) : QStringLiteral("nil");
    QMLogInfo("MEDIA UPLOAD SCAN (%@) - Found %d promised moments with IDs", scope, int(identifiers.size()));
    // Availability is settled for all moments in one fetch; the loop below only looks up the set.
    const QSet<QMSyncAttachmentIdentifier> available = availableAttachments(identifiers, context);
    QStringList availableText;
    for (const QMSyncAttachmentIdentifier& identifier : available)
        availableText.append(QMSyncAttachmentIdentifierDescription(identifier));
    QMLogInfo("MEDIA UPLOAD SCAN (%@) - Found %d attachments with available data. IDs: %@", scope,
        int(available.size()), QStringLiteral("{(%1)}").arg(availableText.join(QStringLiteral(", "))));

    QList<std::shared_ptr<QMNSMediaUploadClientRequest>> requests;
    QHash<QString, std::optional<QUrl>> bases;
    // The loop runs over the moments and not over the identifiers, because the availability is
    // recorded on the moment itself.
    for (QMRemoteMoment* moment : moments) {
        const std::optional<QMSyncAttachmentIdentifier> identifier = uploadScanIdentifier(moment);
        if (!identifier) {
            QMRemoteEntry* entry = moment->entry();
            QMRemoteJournal* journal = entry ? entry->journal() : nullptr;
            QMLogInfo("Skipping attachment upload because it is missing some vital information.\n  momentID: %@\n  "
                      "remoteEntryID: %@\n  remoteJournal: %@",
                nullableText(moment->momentID()), nullableText(entry ? entry->uuid() : QString()),
                nullableText(journal ? journal->journalID() : QString()));
            continue;
        }
        const bool isAvailable = available.contains(*identifier);
        // Only a change is written. A moment that has no recorded value yet differs from both true
        // and false, so its first scan records even an unavailable state.
        if (moment->lastReportedDataAvailability() != std::optional<bool>(isAvailable))
            moment->setLastReportedDataAvailability(isAvailable);
        if (isAvailable) {
            if (std::shared_ptr<QMNSMediaUploadClientRequest> request
                = uploadRequestFor(moment, *identifier, context, bases))
                requests.append(std::move(request));
        }
    }
    // The result is set before the save and does not depend on it; the save is for the
    // availability recorded on the moments.
    m_result = QMSyncMediaUploadScanResult::completedWith(std::move(requests));
    saveIfPossible(context);
}

// Two filters in turn: the store names the attachments marked as having data, then the disk
// confirms that each file is there and not empty. The scan and the counter share it, so they agree
// on what is available.
QSet<QMSyncAttachmentIdentifier> QMSyncMediaUploadScan::availableAttachments(
    const QList<QMSyncAttachmentIdentifier>& identifiers, platform::ManagedObjectContext& context)
{
    // The fetch goes by attachment identifier alone, which may also match an attachment of another
    // entry or journal. The full identifier is compared further down.
    QStringList attachmentIDs;
    for (const QMSyncAttachmentIdentifier& identifier : identifiers)
        attachmentIDs.append(identifier.attachmentID);
    platform::FetchRequest request = QMAttachment::fetchRequest();
    request.predicate = Expression::keyPath(QMAttachmentAttributes::identifier()).in(attachmentIDs)
        && Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(true);
    request.propertiesToFetch = { QMAttachmentAttributes::identifier(), QMAttachmentAttributes::md5() };
    QMResult<QList<QMAttachment*>> attachments = QMFetchRecords<QMAttachment>(context, request);
    // Callers cannot tell a failed fetch from one that found nothing: both give an empty set.
    if (!attachments) {
        QMLogError("QMSyncMediaUploadScan: error fetching attachment IDs: %@", attachments.error().description());
        return {};
    }
    // Attachments without a sync identifier are left out. Should two share one, the later replaces
    // the earlier.
    QHash<QMSyncAttachmentIdentifier, QMAttachment*> bySyncIdentifier;
    for (QMAttachment* attachment : *attachments) {
        if (std::optional<QMSyncAttachmentIdentifier> identifier = attachment->syncIdentifier())
            bySyncIdentifier.insert(*identifier, attachment);
    }
    QSet<QMSyncAttachmentIdentifier> available;
    for (const QMSyncAttachmentIdentifier& identifier : identifiers) {
        // An identifier that is not in the hash gives a null pointer, which means no attachment
        // with data was found for it.
        QMAttachment* attachment = bySyncIdentifier.value(identifier);
        if (!attachment)
            continue;
        // One vanished file leaves only its own moment out.
        const QUrl url = attachment->dataURL();
        const QFileInfo file(url.toLocalFile());
        if (url.isEmpty() || !file.exists()) {
            QMLogError("QMSyncMediaUploadScan: the data file of attachment %@ is missing",
                QMSyncAttachmentIdentifierDescription(identifier));
            continue;
        }
        // An empty file is passed over without a log line: 0 bytes is unavailable, 1 byte is
        // available.
        if (file.size() > 0)
            available.insert(identifier);
    }
    QMLogInfo("QMSyncMediaUploadScan: successfully fetched attachment IDs.");
    return available;
}

// Only counts: unlike the scan, it records no availability on the moments and builds no requests.
int QMSyncMediaUploadCounter::countOfMediaThatNeedUpload(
    const QString& syncJournalID, platform::ManagedObjectContext& context)
{
    const QList<QMSyncAttachmentIdentifier> identifiers
        = identifiersOf(QMRemoteMoment::promisedRemoteMomentsInContextForJournalSyncID(context, syncJournalID));
    if (identifiers.isEmpty())
        return 0;
    // The set holds each identifier once, so a medium listed by two moments counts as one.
    return int(QMSyncMediaUploadScan::availableAttachments(identifiers, context).size());
}
