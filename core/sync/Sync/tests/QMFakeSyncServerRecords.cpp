// The fake sync server's record sync: envelopes created (plain or named)
// with a server sync ID, updated under it, fetched, and listed per kind
// after a cursor.
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

#include "core/foundation/Support/QMISO8601.h"

namespace testsupport {

// Creation with and without a name share createRecord(); the name comes from the path, never from
// the body. A nullopt leaves the request to other routes.
std::optional<QMFakeReply> QMFakeSyncServer::State::recordRoutes(const FakeRoute& route)
{
    if (route.is("POST", { "api", "v4", "sync" }))
        return createRecord(route.request->body, std::nullopt);
    if (route.is("GET", { "api", "v4", "sync", "named", "*" })) {
        // The pointer leads into records, so it is used at once, before anything can change the
        // container.
        const FakeRecord* found = recordNamed(route.segment(4));
        return found ? fakeJSONReply(200, found->served) : fakeError(404, "Record not found");
    }
    if (route.is("POST", { "api", "v4", "sync", "named", "*" }))
        return createRecord(route.request->body, route.segment(4));
    if (route.is("GET", { "api", "v4", "sync", "changes", "*" }))
        return recordChanges(route, route.segment(4));
    if (route.is("GET", { "api", "v4", "sync", "*" })) {
        auto it = records.constFind(route.segment(3));
        return it == records.cend() ? fakeError(404, "Record not found") : fakeJSONReply(200, it->served);
    }
    if (route.is("PUT", { "api", "v4", "sync", "*" }))
        return updateRecord(route.segment(3), route.request->body);
    return std::nullopt;
}

// Searches all records. An unnamed record holds nullopt, which equals no string, so even an empty
// name cannot find it.
const FakeRecord* QMFakeSyncServer::State::recordNamed(const QString& name) const
{
    for (const FakeRecord& record : records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

QMFakeReply QMFakeSyncServer::State::createRecord(const QByteArray& body, const std::optional<QString>& name)
{
    std::optional<FakeJSON> envelope = fakeParseObject(body);
    if (!envelope || !envelope->contains("kind") || !(*envelope)["kind"].is_string())
        return fakeError(400, "The record must be an envelope with a kind");
    // One record per name: a second creation is refused, so two devices
    // that both found no record cannot both make one unnoticed.
    if (name && recordNamed(*name))
        return fakeError(409, "A record of that name exists");
    FakeRecord record;
    // The number is taken after all checks, so a refused creation uses up no ID.
    record.syncID = QStringLiteral("R%1").arg(nextRecordID++);
    record.kind = QString::fromStdString((*envelope)["kind"].get<std::string>());
    record.name = name;
    record.served = std::move(*envelope);
    // The server's ID, name and date overwrite whatever the client put under those keys.
    record.served["id"] = record.syncID.toStdString();
    if (name)
        record.served["name"] = name->toStdString();
    record.served["sync_date"] = QMISO8601MillisecondsString(now()).toStdString();
    // Creations and updates draw on the same counter, so a higher sequence means a later change
    // across all kinds.
    record.sequence = ++recordSequence;
    // Copied first, because the record is moved from in the next statement and its own syncID can
    // no longer be relied on.
    const QString syncID = record.syncID;
    records.insert(syncID, std::move(record));
    return fakeJSONReply(200, records[syncID].served);
}

// Replaces the envelope whole, while sync ID, kind and name stay those of the creation.
QMFakeReply QMFakeSyncServer::State::updateRecord(const QString& syncID, const QByteArray& body)
{
    auto it = records.find(syncID);
    if (it == records.end())
        return fakeError(404, "Record not found");
    std::optional<FakeJSON> envelope = fakeParseObject(body);
    // A missing kind reads as null, which differs from the stored text, so it is refused like a
    // wrong one.
    if (!envelope || (*envelope)["kind"] != it->kind.toStdString())
        return fakeError(400, "The record must be an envelope of its kind");
    FakeJSON served = std::move(*envelope);
    served["id"] = syncID.toStdString();
    if (it->name)
        served["name"] = it->name->toStdString();
    served["sync_date"] = QMISO8601MillisecondsString(now()).toStdString();
    it->served = std::move(served);
    // The new sequence puts the record after all earlier changes. If A has 1 and B has 2, updating
    // A makes it 3, and a client at cursor 2 gets A alone.
    it->sequence = ++recordSequence;
    return fakeJSONReply(200, it->served);
}

// Lists a record once, in its latest form, however often it changed since the cursor. Without a
// cursor the listing starts from 0.
QMFakeReply QMFakeSyncServer::State::recordChanges(const FakeRoute& route, const QString& kind) const
{
    const std::optional<qint64> cursor = fakeCursor(route.query);
    if (cursor && *cursor < 0)
        return fakeError(400, "Invalid cursor");
    QList<const FakeRecord*> changed;
    for (const FakeRecord& record : records) {
        if (record.kind == kind && record.sequence > cursor.value_or(0))
            changed.append(&record);
    }
    // The container's own order says nothing about the time of change, and the last element must
    // hold the highest sequence for the cursor below.
    std::sort(changed.begin(), changed.end(),
        [](const FakeRecord* a, const FakeRecord* b) { return a->sequence < b->sequence; });
    FakeJSON list = FakeJSON::array();
    for (const FakeRecord* record : changed)
        list.push_back(record->served);
    // With nothing new the client gets its own cursor back, not 0, so it does not fetch everything
    // again.
    const qint64 reached = changed.isEmpty() ? cursor.value_or(0) : changed.last()->sequence;
    return fakeJSONReply(200, FakeJSON { { "cursor", std::to_string(reached) }, { "changes", list } });
}

} // namespace testsupport
