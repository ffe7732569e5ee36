// An entry upload request carrying its "changeID" and "proposedRevisionType" in the user
// information.
#include "core/sync/Sync/Operations/QMSyncEntryUploadRequest.h"

#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"

// Packs a change identifier and revision type into an upload request's user information, and reads
// the identifier back from a request, both through the same key constants.
std::shared_ptr<QMNSEntryUploadRequest> QMSyncEntryUploadRequest(const QMSyncEntryIdentifier& entryID,
    QMWebRevision proposedRevision, std::optional<qint64> parentRevisionID, const QString& changeID)
{
    // Built before the return statement because `proposedRevision` is moved from there.
    const QVariantMap userInfo {
        { QMSyncEntryUploadChangeIDKey, changeID },
        { QMSyncEntryUploadProposedRevisionTypeKey, QMRevisionTypeText(proposedRevision.type) },
    };
    return QMNSEntryUploadRequest::uploadRequest(entryID.UUID, entryID.journalID,
        std::make_shared<QMNSWebUploadRevision>(std::move(proposedRevision)), parentRevisionID, userInfo);
}

std::optional<QString> QMSyncEntryUploadRequestChangeID(const QMNSEntryUploadRequest& request)
{
    const QVariant value = request.userInfo().value(QMSyncEntryUploadChangeIDKey);
    // Checked first since `toString()` would turn a stored number 42 into "42"; a missing key
    // gives an invalid variant and also ends here.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}
