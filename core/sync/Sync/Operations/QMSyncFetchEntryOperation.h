#pragma once
// Fetches the current server revision of one entry outside the journal
// feeds and opens its content: GET of the entry, then the crypto service on
// the entry blob. The revision, its entry set to the opened record, is the
// result; the engine's completion handling applies it like a feed record.
//
// The operation is asynchronous: main() hands the request to a task on the
// default global queue and returns; the task sets the result, then finishes
// the operation. A cancellation before the start finishes it at once with
// `incomplete` and no request; one after the start does not interrupt the
// request. Nothing is logged here and nothing is written to the store.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/Feed/QMSyncFeedEntryDecrypting.h"
#include "core/sync/Sync/QMSyncIdentifiers.h"
#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include "platform/foundation/QMError.h"

#include <memory>
#include <mutex>
#include <optional>

class QMCORESYNC_TESTING_EXPORT QMSyncFetchEntryOperation : public QMAsynchronousSyncOperation {
public:
    struct Result {
        enum class Kind { incomplete, revision, error };

        Kind kind = Kind::incomplete;
        // Set for `revision`: the server revision with the opened entry.
        std::optional<QMWebRevision> revision;
        // Set for `error`: the request's or the crypto service's error.
        std::optional<QMError> error;
    };

    // `context` is read for whether the entry's journal requires encryption;
    // a plain entry for such a journal fails with contentNotEncrypted.
    QMSyncFetchEntryOperation(std::shared_ptr<platform::ManagedObjectContext> context,
        QMSyncEntryIdentifier entryIdentifier, QMWebSession session,
        std::shared_ptr<QMSyncFeedEntryDecrypting> cryptoService);

    const QMSyncEntryIdentifier& entryIdentifier() const { return m_entryIdentifier; }
    const QMWebSession& session() const { return m_session; }

    // Read once the operation has finished (the completion block may).
    Result result() const;
    const char* typeName() const override { return "QMSyncFetchEntryOperation"; }

protected:
    void main() override;

private:
    Result fetch();
    void setResult(Result result);

    const QMSyncEntryIdentifier m_entryIdentifier;
    const QMWebSession m_session;
    const std::shared_ptr<QMSyncFeedEntryDecrypting> m_cryptoService;

    mutable std::mutex m_mutex;
    Result m_result;
};
