// Telling the server an entry's promised media file will not come, and waiting for its answer.
#include "core/sync/Sync/Media/QMSyncUnfulfillPromiseOperation.h"

#include "core/sync/WebClient/QMWebClient.h"

#include <future>

// Sends one notice for a moment and blocks its thread until the web client's callback answers,
// then turns the optional error into the result read afterwards.
QMSyncUnfulfillPromiseOperation::QMSyncUnfulfillPromiseOperation(
    QMWebSession session, QMSyncEntryIdentifier entryID, QString momentID)
    : m_session(std::move(session))
    , m_entryID(std::move(entryID))
    , m_momentID(std::move(momentID))
{
}

void QMSyncUnfulfillPromiseOperation::main()
{
    if (isCancelled())
        return;
    std::promise<std::optional<QMError>> answered;
    QMWebClient::clientForWebSession(m_session)->unfulfillMediaPromise(m_entryID.journalID, m_entryID.UUID, m_momentID,
        [&answered](std::optional<QMError> error) { answered.set_value(std::move(error)); });
    // The callback refers to a promise on this stack frame, so main() must not return before the
    // answer has come.
    const std::optional<QMError> error = answered.get_future().get();
    m_result = error ? Result { Result::Kind::error, error } : Result { Result::Kind::success, std::nullopt };
}
