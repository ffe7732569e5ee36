#pragma once
// Checks, for one synced entry, that the media files the server holds are
// those this device holds: for every attachment whose remote moment is
// marked as needing validation, the server's digest is compared with the
// local file's (plain files, ignoring letter case) or the local bytes,
// sealed as the server's sample says, are checked against it (encrypted
// files). A server file that differs makes the attachment be replaced by a
// copy with a new identifier (uploaded again as a new moment); in every
// settled case the mark is cleared. A 404 means the server does not know
// the entry: its remote entry record goes.
//
// The context is not saved here: the engine saves it on `madeChanges`.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Moments/QMWebMediaValidationInfo.h"

#include "platform/foundation/QMError.h"

#include <memory>
#include <mutex>
#include <optional>

class QMSyncEncrypting;

class QMCORESYNC_TESTING_EXPORT QMSyncValidateAttachmentsOperation : public QMAsynchronousSyncOperation {
public:
    struct OperationResult {
        enum class Kind { error, incomplete, complete, madeChanges };
        Kind kind = Kind::incomplete;
        std::optional<QMError> error;
    };

    QMSyncValidateAttachmentsOperation(std::shared_ptr<platform::ManagedObjectContext> context, QMWebSession session,
        QMSyncEntryIdentifier syncEntryID, std::shared_ptr<QMSyncEncrypting> cryptoService);

    const QMSyncEntryIdentifier& syncEntryID() const { return m_syncEntryID; }
    // Read once the operation has finished.
    OperationResult result() const;

    // The comparison of a media information reply with the entry's
    // attachments, on the context's queue: complete or madeChanges.
    OperationResult::Kind compare(const QMWebMediaValidationInfoByMoment& infos);

    const char* typeName() const override { return "QMSyncValidateAttachmentsOperation"; }

protected:
    void main() override;

private:
    void handleReply(const QMResult<QMWebMediaValidationInfoByMoment>& reply);
    void setResult(OperationResult result);

    const QMWebSession m_session;
    const QMSyncEntryIdentifier m_syncEntryID;
    const std::shared_ptr<QMSyncEncrypting> m_cryptoService;
    mutable std::mutex m_resultMutex;
    OperationResult m_result;
};
