// Whether the server holds an attachment's file, and which attachments can
// be downloaded from it.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include <QHash>

namespace {

// Answers from the stored remote moments, without contacting the server, whether an attachment's
// file is known to be there. A moment that carries a file MD5 stands for an uploaded file. Two
// methods judge a single attachment, and the third filters a list with one fetch instead of one
// per attachment. The constant is seven days in seconds (7 × 86400), the time an entry's media may
// take to arrive before it is reported missing.
constexpr qint64 kMediaUploadGracePeriodSeconds = 604800;

} // namespace

bool QMAttachment::dataIsPresentOnServer()
{
    // False also covers the cases where nothing can be looked up: no sync identifier, no context
    // or no remote moment. It does not prove that the server lacks the file.
    const std::optional<QMSyncAttachmentIdentifier> identifier = syncIdentifier();
    if (!identifier || !managedObjectContext())
        return false;
    QMRemoteMoment* moment = QMRemoteMoment::fetchRemoteMoment(*identifier, *managedObjectContext());
    return moment && !moment->fileMD5().isEmpty();
}

bool QMAttachment::isMissingDataOnServer(const QDateTime& now)
{
    QMEntry* owner = entry();
    const std::optional<QMSyncAttachmentIdentifier> identifier = syncIdentifier();
    if (!owner || !identifier || !owner->creationDate().isValid() || !managedObjectContext())
        return false;
    QMRemoteMoment* moment = QMRemoteMoment::fetchRemoteMoment(*identifier, *managedObjectContext());
    // Missing requires a remote moment without an MD5 and no local data. With no moment at all the
    // answer is false, so this is not the opposite of dataIsPresentOnServer.
    if (!moment || hasDataValue() || !moment->fileMD5().isEmpty())
        return false;
    // The comparison is strict: an entry created exactly 604800 seconds before now is still in the
    // grace period, one second more and it is missing. Within the period only the preference can
    // make the answer true.
    if (owner->creationDate().secsTo(now) > kMediaUploadGracePeriodSeconds)
        return true;
    return QMTempPrefs::shared().disableMediaUploadGracePeriod();
}

QList<QMAttachment*> QMAttachment::downloadableAttachments(
    const QList<QMAttachment*>& attachments, platform::ManagedObjectContext& context)
{
    QStringList identifiers;
    // The elements are used without a null check, so the list must not hold null.
    for (QMAttachment* attachment : attachments) {
        if (!attachment->identifier().isEmpty())
            identifiers.append(attachment->identifier());
    }
    platform::FetchRequest request = QMRemoteMoment::fetchRequest();
    request.predicate = platform::Expression::keyPath(QMRemoteMomentAttributes::fileMD5()).notEqualTo(nullptr)
        && platform::Expression::keyPath(QMRemoteMomentAttributes::momentID()).in(identifiers);
    QMResult<QList<QMRemoteMoment*>> moments = QMFetchRecords<QMRemoteMoment>(context, request);
    // A failed fetch is logged and gives an empty list, which the caller cannot tell from nothing
    // being downloadable.
    if (!moments) {
        QMLogError("Unable to fetch downloadable remote moments: %@", moments.error().description());
        return {};
    }
    // Several moments can share one momentID, so each ID keeps a list; hasMomentID then checks the
    // full identifier against each candidate.
    QHash<QString, QList<QMRemoteMoment*>> byMomentID;
    for (QMRemoteMoment* moment : *moments) {
        if (!moment->momentID().isEmpty())
            byMomentID[moment->momentID()].append(moment);
    }
    QList<QMAttachment*> downloadable;
    for (QMAttachment* attachment : attachments) {
        const std::optional<QMSyncAttachmentIdentifier> identifier = attachment->syncIdentifier();
        if (!identifier || !byMomentID.contains(identifier->attachmentID))
            continue;
        for (QMRemoteMoment* moment : byMomentID.value(identifier->attachmentID)) {
            if (moment->hasMomentID(*identifier)) {
                downloadable.append(attachment);
                // One match is enough; going on could add the same attachment twice.
                break;
            }
        }
    }
    return downloadable;
}
