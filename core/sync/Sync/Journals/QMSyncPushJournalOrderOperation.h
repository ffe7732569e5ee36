#pragma once
// Pushes the user's journal order during a journal sync pass, when the
// current user has an order change not yet sent (a reorder in a context that
// does not make automated changes marks it; no current user counts as a
// change). The order goes up as the server journal IDs of the syncable
// journals, private and shared apart, in sort order; the account record the
// server answers with is applied to the current user and the mark cleared.
//
// The request is made with the session of the shared net services (the
// token they hold now), or with the given session when there are none. A
// failed request is kept in error() only: the pass logs it and does not
// report it, and the mark stays, so the next pass sends the order again. A
// reply that cannot be applied makes result() hasErrors with that error.
// The operation does not save: a success sets updatedLocalJournals, and the
// pass's finishing step saves.

#include "qmcoresync_export.h"
#include "core/sync/Sync/Journals/JournalSyncResult.h"
#include "core/sync/NetServices/QMAsynchronousSyncOperation.h"
#include "core/sync/WebClient/QMWebSession.h"

#include <QStringList>

#include <mutex>
#include <optional>

struct QMWebUser;

class QMCORESYNC_TESTING_EXPORT QMSyncPushJournalOrderOperation : public QMAsynchronousSyncOperation {
public:
    QMSyncPushJournalOrderOperation(std::shared_ptr<platform::ManagedObjectContext> context, QMWebSession session);

    // Any thread; final once the operation has finished.
    JournalSyncResult result() const;
    std::optional<QMError> error() const;
    const char* typeName() const override { return "QMSyncPushJournalOrderOperation"; }

protected:
    void main() override;

private:
    bool changePending();
    void gatherOrder(QStringList& privateOrder, QStringList& sharedOrder);
    QMWebSession requestSession() const;
    void takeReply(const QMResult<QMWebUser>& reply);

    QMWebSession m_session;
    mutable std::mutex m_mutex;
    JournalSyncResult m_result;
    std::optional<QMError> m_error;
};
