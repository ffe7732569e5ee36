// The fake sync server's replies whose bodies never end or trickle in.
#include "core/sync/Sync/tests/QMFakeSyncServer.h"

#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

namespace testsupport {

namespace {

// Queues replies whose bodies never end or trickle in, one fault per path. The public calls store
// it here under the mutex, a new one replacing the old and a count of zero or less clearing it;
// pacedReply spends it. The returned progress is the one the stored body shares.
std::shared_ptr<FakePacedBody::Progress> addPacedFault(
    QMFakeSyncServer::State& state, const QByteArray& path, const FakePacedBody& body, int count)
{
    std::lock_guard lock(state.mutex);
    if (count > 0)
        state.pacedFaults.insert(path, { count, body });
    else
        state.pacedFaults.remove(path);
    return body.progress;
}

} // namespace

std::optional<QMFakeReply> QMFakeSyncServer::State::pacedReply(const QByteArray& path)
{
    const auto fault = pacedFaults.find(path);
    if (fault == pacedFaults.end())
        return std::nullopt;
    // Copied before the count drops, since erase invalidates `fault`. With a count of 2, the first
    // request leaves 1 and the second reaches 0 and removes the entry.
    const FakePacedBody body = fault->body;
    if (--fault->remaining <= 0)
        pacedFaults.erase(fault);
    return QMFakeReply::pacedBody(200, body, "application/json; charset=utf-8");
}

std::shared_ptr<FakePacedBody::Progress> QMFakeSyncServer::serveEndlessReplies(const QByteArray& path, int count)
{
    return addPacedFault(*m_state, path, FakePacedBody::endless(), count);
}

std::shared_ptr<FakePacedBody::Progress> QMFakeSyncServer::serveTrickledReplies(
    const QByteArray& path, std::chrono::milliseconds every, qint64 bytes, int count)
{
    return addPacedFault(*m_state, path, FakePacedBody::trickle(every, bytes), count);
}

} // namespace testsupport
