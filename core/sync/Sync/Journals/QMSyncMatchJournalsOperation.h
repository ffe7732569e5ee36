#pragma once
// Links local journals that were never synced to journals already on the
// server, so that a journal whose entries (or name, or emptiness) the server
// already holds is joined to it instead of being created a second time. A
// journal checked without a partner is marked checked, which lets the
// journal push create it. Runs first in a journal sync pass; the pull waits
// for every journal to be checked.
//
// After finishing, error() holds the last failure of the run: code 3 while
// a journal is being imported (nothing sent), code 11 when no partner was
// found and some server journals could not be read for lack of a key. One
// journal's failure never stops the others.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/sync/WebClient/QMURLRequest.h"
#include "core/sync/WebClient/QMWebJournalMatchRecord.h"
#include "core/sync/WebClient/QMWebSession.h"

#include "platform/objectstore/value/ManagedObjectID.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QMCORESYNC_TESTING_EXPORT QMSyncMatchJournalsOperation : public QMAsynchronousSyncOperation {
public:
    QMSyncMatchJournalsOperation(std::shared_ptr<platform::ManagedObjectContext> context,
        std::shared_ptr<QMSyncJournalCrypting> cryptoService, QMWebSession webSession);

    // Any thread; final once the operation has finished.
    std::optional<QMError> error() const;
    const char* typeName() const override { return "QMSyncMatchJournalsOperation"; }

    struct Candidate {
        QMWebJournal journal;
        qint64 matches = 0;
        qint64 total = 0;
    };

protected:
    void main() override;

private:
    struct Request {
        platform::ManagedObjectID journalID;
        int entryCount = 0;
        std::optional<QList<QMWebJournalMatch>> records;
    };

    void setError(const QMError& error);
    void handleReply(size_t index, const QMURLRequest& request, const QMDataTaskResult& result);
    void applyMatches();
    // Throws nothing: a failure comes back as the error to keep.
    std::optional<QMError> resolve(const platform::ManagedObjectID& journalID, const QList<QMWebJournalMatch>& records);

    std::shared_ptr<QMSyncJournalCrypting> m_cryptoService;
    QMWebSession m_webSession;

    mutable std::mutex m_mutex; // guards m_error and m_requests' records
    std::optional<QMError> m_error;
    std::vector<Request> m_requests;
};
