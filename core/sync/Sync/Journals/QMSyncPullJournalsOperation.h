#pragma once
// Brings the server's list of the user's journals into the local store: new
// journals are created (as encrypted placeholders while their keys are
// missing), deleted and merged ones are deleted, known ones are updated
// when the server's hash moved on or their keys changed. Keys arrive through
// the crypto service; the list cursor is remembered in the "journalSync"
// cursor; a pending ownership transfer to the user is offered to the
// transfer confirmer.
//
// While a local journal is still unmatched the list is not requested.
// result() afterwards: empty, updatedLocalJournals, or hasErrors with the
// one error that ended the pull (then nothing was saved and the cursor
// stayed, so the next pull asks for the same list).

#include "qmcoresync_export.h"
#include "core/sync/Sync/Journals/JournalSyncResult.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/Sync/Journals/QMSyncJournalCrypting.h"
#include "core/sync/WebClient/QMWebSession.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <mutex>

class QMJournal;
class QMJournalOwnershipTransferConfirmer;

// Told about journals that are new to this device.
class QMCORESYNC_TESTING_EXPORT NewJournalHandlingProtocol {
public:
    virtual ~NewJournalHandlingProtocol() = default;
    virtual void handleNewRemoteJournals(const QList<QMWebJournal>& journals) = 0;
};

class QMCORESYNC_TESTING_EXPORT QMSyncPullJournalsOperation : public QMAsynchronousSyncOperation {
public:
    QMSyncPullJournalsOperation(std::shared_ptr<platform::ManagedObjectContext> context, QMWebSession webSession,
        std::shared_ptr<QMSyncJournalCrypting> cryptoService);

    // Called on the main queue with the journals a pull created. Set before
    // the operation starts.
    void setNewJournalHandler(std::shared_ptr<NewJournalHandlingProtocol> handler) { m_newJournalHandler = handler; }
    void setTransferConfirmer(std::shared_ptr<QMJournalOwnershipTransferConfirmer> confirmer)
    {
        m_transferConfirmer = std::move(confirmer);
    }
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // Any thread; final once the operation has finished.
    JournalSyncResult result() const;
    const char* typeName() const override { return "QMSyncPullJournalsOperation"; }

protected:
    void main() override;

private:
    struct StepOutcome {
        bool changed = false;
        std::optional<QMError> error;
    };

    void setResult(JournalSyncResult result);
    void handleList(std::optional<QList<QMWebJournal>> journals, std::optional<QMError> error);
    void applyList(const QList<QMWebJournal>& journals);
    QMResult<bool> applyJournals(const QList<QMWebJournal>& journals);
    StepOutcome createJournal(const QMWebJournal& record);
    StepOutcome deleteJournal(const QMWebJournal& record);
    StepOutcome updateJournal(const QMWebJournal& record);
    QMResult<bool> importKeys(const QMWebJournal& record, QMJournal& journal);

    QMWebSession m_webSession;
    std::shared_ptr<QMSyncJournalCrypting> m_cryptoService;
    std::shared_ptr<NewJournalHandlingProtocol> m_newJournalHandler;
    std::shared_ptr<QMJournalOwnershipTransferConfirmer> m_transferConfirmer;
    std::function<QDateTime()> m_now;

    mutable std::mutex m_mutex;
    JournalSyncResult m_result;
};
