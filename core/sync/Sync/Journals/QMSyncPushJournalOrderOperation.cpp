// Pushing the user's journal order when a change is pending: gathering the server IDs and sending
// them.
#include "core/sync/Sync/Journals/QMSyncPushJournalOrderOperation.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

// The session given here is a fallback; requestSession() first asks the shared net services for a
// fresher one.
QMSyncPushJournalOrderOperation::QMSyncPushJournalOrderOperation(
    std::shared_ptr<platform::ManagedObjectContext> context, QMWebSession session)
    : QMAsynchronousSyncOperation(std::move(context))
    , m_session(std::move(session))
{
}

JournalSyncResult QMSyncPushJournalOrderOperation::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

std::optional<QMError> QMSyncPushJournalOrderOperation::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

// The context is used to collect IDs and released before the request is built, so no network call
// is made from inside a context block. Both lists may be empty, and the request is still sent
// then.
void QMSyncPushJournalOrderOperation::main()
{
    if (isCancelled() || !changePending()) {
        markFinished();
        return;
    }
    markExecuting();
    QMSyncEngineLogInfo("Sending journal order change to server");
    QStringList privateOrder;
    QStringList sharedOrder;
    gatherOrder(privateOrder, sharedOrder);
    // The reply closure holds a shared pointer to the operation, because main() returns while the
    // request is still out. This requires the operation itself to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<QMSyncPushJournalOrderOperation>(shared_from_this());
    QMWebClient::clientForWebSession(requestSession())
        ->pushJournalOrder(privateOrder, sharedOrder, [self](QMResult<QMWebUser> reply) {
            // The reply is stored before the operation is marked finished, so whoever waits for
            // the finish finds result() and error() filled in.
            self->takeReply(reply);
            self->markFinished();
        });
}

bool QMSyncPushJournalOrderOperation::changePending()
{
    // The block overwrites this only when there is a current user. Without one the push goes
    // ahead, and takeReply() can create the user from the answer.
    bool pending = true;
    context().performAndWait([&] {
        if (QMUser* user = QMUser::currentUserInContext(context()))
            pending = user->hasPendingJournalOrderChangeValue();
    });
    return pending;
}

// Appending in fetch order is what carries the order. Private A, shared B, C without an ID and
// private D give private [A, D] and shared [B].
void QMSyncPushJournalOrderOperation::gatherOrder(QStringList& privateOrder, QStringList& sharedOrder)
{
    context().performAndWait([&] {
        for (QMJournal* journal : QMJournal::allJournalsThatShouldSyncInContext(context())) {
            const QString journalID = journal->syncJournalID();
            // Not on the server yet: nothing to place.
            if (journalID.isEmpty())
                continue;
            (journal->isShared() ? sharedOrder : privateOrder).append(journalID);
        }
    });
}

QMWebSession QMSyncPushJournalOrderOperation::requestSession() const
{
    if (const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices()) {
        if (std::optional<QMWebSession> session = services->createAuthorizedSession())
            return *session;
    }
    return m_session;
}

void QMSyncPushJournalOrderOperation::takeReply(const QMResult<QMWebUser>& reply)
{
    if (!reply) {
        std::lock_guard lock(m_mutex);
        m_error = reply.error();
        return;
    }
    // The result is built in a local and stored under the lock at the end, so m_mutex is not held
    // while waiting for the context. A return inside the block leaves just the block, and the
    // store below still runs.
    JournalSyncResult result = JournalSyncResult::updatedLocalJournals();
    context().performAndWait([&] {
        // As the account refresh does: what the reply leaves out (the user
        // key among it) stays as stored.
        QMUser* current = QMUser::currentUserInContext(context());
        // A reply without a user ID, or with a different one, takes the update-or-create path
        // below instead.
        if (current && reply->userID && current->userID() == *reply->userID) {
            current->updateFromWebUser(*reply);
            current->setHasPendingJournalOrderChangeValue(false);
            return;
        }
        const QMResult<QMUser*> user = QMUser::updateOrCreateCurrentUserWithWebUser(*reply, context());
        if (user) {
            (*user)->setHasPendingJournalOrderChangeValue(false);
            return;
        }
        QMSyncEngineLogError("Error updating local user after pushing journal order changes: %@", user.error());
        result = JournalSyncResult::failed({ user.error() });
    });
    std::lock_guard lock(m_mutex);
    m_result = result;
}
