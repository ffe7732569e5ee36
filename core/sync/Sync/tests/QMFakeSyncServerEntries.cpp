// The fake sync server's entries: the multipart upload, the fetch of the
// newest revision, the streamed feed after a cursor and the permanent
// deletion, with the payload and stream faults.
#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Sync/tests/QMFakeMultipart.h"
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

namespace testsupport {

namespace {

bool isRevisionType(const FakeJSON& type)
{
    return type == "create" || type == "update" || type == "merge" || type == "delete";
}

// A blob whose MD5 trailer was set is given the digest of its new bytes;
// an all-zero trailer means "no digest" and stays.
void refreshDigest(QByteArray& blob)
{
    if (blob.size() < 16 || blob.right(16) == QByteArray(16, '\0'))
        return;
    blob.chop(16);
    blob += md5Hash(blob);
}

void flip(QByteArray& bytes, qsizetype at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
}

// Encrypted blob layout: "Q7", schema, binary version at 3; versions 1
// and 2 carry a fingerprint (4-35), the signature length (36-37, big
// endian) and the signature from 38; the GCM tag is the 16 bytes before
// the 16-byte digest.
QByteArray damaged(QByteArray blob, QMFakeSyncServer::PayloadFault fault)
{
    if (!blob.startsWith("Q7") || blob.size() < 48)
        return blob;
    if (fault == QMFakeSyncServer::PayloadFault::flippedTag) {
        flip(blob, blob.size() - 32);
    } else {
        const int version = static_cast<unsigned char>(blob[3]);
        const qsizetype length = (static_cast<unsigned char>(blob[36]) << 8) | static_cast<unsigned char>(blob[37]);
        if ((version != 1 && version != 2) || length == 0 || 38 + length > blob.size())
            return blob;
        flip(blob, 38 + length / 2);
    }
    refreshDigest(blob);
    return blob;
}

} // namespace

std::optional<QMFakeReply> QMFakeSyncServer::State::entryRoutes(const FakeRoute& route)
{
    if (route.is("PUT", { "api", "v3", "sync", "entries", "*", "*" }))
        return uploadEntry(route, route.segment(4), route.segment(5));
    if (route.is("GET", { "api", "v2p5", "sync", "entries", "*", "feed" }))
        return feed(route, route.segment(4));
    if (route.is("GET", { "api", "v3", "sync", "entries", "*", "*" }))
        return fetchEntry(route.segment(4), route.segment(5));
    if (route.is("DELETE", { "api", "v2", "sync", "entries" }))
        return permanentlyDeleteEntries(route.request->body);
    return std::nullopt;
}

QMFakeReply QMFakeSyncServer::State::permanentlyDeleteEntries(const QByteArray& body)
{
    const FakeJSON names = FakeJSON::parse(body.cbegin(), body.cend(), nullptr, false);
    if (names.is_discarded() || !names.is_array())
        return fakeError(400, "The body must be an array of \"<journal>:<entry>\" names");
    QList<QPair<QString, QString>> held;
    for (const FakeJSON& name : names) {
        if (!name.is_string())
            return fakeError(400, "The body must be an array of \"<journal>:<entry>\" names");
        const QString text = QString::fromStdString(name.get<std::string>());
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon <= 0 || colon == text.size() - 1)
            return fakeError(400, "An entry name must be \"<journal>:<entry>\"");
        held.append({ text.left(colon), text.mid(colon + 1) });
    }
    int purged = 0;
    for (const auto& [journalID, entryID] : held) {
        auto journal = entries.find(journalID);
        if (journal == entries.end() || !journal->contains(entryID))
            continue;
        QList<StoredRevision>& history = (*journal)[entryID].revisions;
        if (history.isEmpty()
            || FakeJSON::parse(history.last().revisionJSON.toStdString(), nullptr, false).contains("purgeCompleted"))
            continue;
        // Gone for good: nothing the entry ever held stays on the server.
        for (StoredRevision& revision : history) {
            revision.envelope.clear();
            revision.payload.clear();
            revision.encrypted = false;
            revision.thumbnails.clear();
        }
        appendServerDeletion(journalID, entryID, true);
        ++purged;
    }
    return fakeJSONReply(200, FakeJSON { { "deleted", purged } });
}

void QMFakeSyncServer::State::appendServerDeletion(const QString& journalID, const QString& entryID, bool purged)
{
    FakeJSON served { { "type", "delete" }, { "entryId", entryID.toStdString() } };
    served["deletionRequested"] = nowMilliseconds();
    if (purged)
        served["purgeCompleted"] = nowMilliseconds();
    served["saveDate"] = nowMilliseconds();
    StoredRevision revision;
    revision.isDeletion = true;
    revision.revisionJSON = fakeDump(served);
    appendRevision(journalID, entryID, std::move(revision));
}

QMFakeReply QMFakeSyncServer::State::uploadEntry(
    const FakeRoute& route, const QString& journalID, const QString& entryID)
{
    auto journal = journals.constFind(journalID);
    if (journal == journals.cend() || journal->served.value("state", "") != "active")
        return fakeError(404, "Journal not found");
    const std::optional<QByteArray> boundary = QMFakeMultipartBoundary(route.request->header("Content-Type"));
    if (!boundary)
        return fakeError(400, "The upload must be multipart/form-data");
    const std::optional<QList<QMFakeMultipartPart>> parts = QMFakeMultipartParts(route.request->body, *boundary);
    if (!parts)
        return fakeError(400, "The multipart body is malformed");

    StoredRevision revision;
    std::optional<FakeJSON> envelope;
    int contentParts = 0;
    for (const QMFakeMultipartPart& part : *parts) {
        if (part.name == "envelope") {
            revision.envelope = part.bytes;
            envelope = fakeParseObject(part.bytes);
        } else if (part.name == "content" || part.name == "encrypted-content") {
            ++contentParts;
            revision.payload = part.bytes;
            revision.encrypted = part.name == "encrypted-content";
        } else if (part.name.startsWith("thumbnail.")) {
            revision.thumbnails.insert(QString::fromUtf8(part.name.mid(10)), part.bytes);
        }
    }
    if (!envelope || !envelope->contains("type") || !isRevisionType((*envelope)["type"]))
        return fakeError(400, "The envelope must be a revision with a type");
    if (envelope->contains("entryId") && (*envelope)["entryId"] != entryID.toStdString())
        return fakeError(400, "The envelope names another entry");
    if (contentParts > 1)
        return fakeError(400, "At most one content part");

    std::optional<qint64> parent;
    if (route.query.hasQueryItem(QStringLiteral("parent"))) {
        bool ok = false;
        parent = route.query.queryItemValue(QStringLiteral("parent"), QUrl::FullyDecoded).toLongLong(&ok);
        if (!ok)
            return fakeError(400, "Invalid parent revision");
    }
    const QList<StoredRevision>& history = entries[journalID][entryID].revisions;
    // Built on what the server holds: the upload is the entry's clean
    // successor. Otherwise it still becomes the newest revision (the last
    // writer wins) but is not clean.
    const bool clean = history.isEmpty() ? !parent : parent == history.last().revisionID;

    revision.isDeletion = (*envelope)["type"] == "delete";
    FakeJSON served = std::move(*envelope);
    served["entryId"] = entryID.toStdString();
    served["saveDate"] = nowMilliseconds();
    if (user.contains("id"))
        served["userId"] = user["id"];
    revision.revisionJSON = fakeDump(served);
    appendRevision(journalID, entryID, revision);

    const StoredRevision& stored = entries[journalID][entryID].revisions.last();
    FakeJSON head { { "outcome", clean ? "clean" : "conflict" } };
    head["revision"] = FakeJSON::parse(servedRevision(journalID, entryID, stored).toStdString());
    return QMFakeReply::bytes(200, fakeDump(head) + "\n" + stored.payload, "application/octet-stream");
}

void QMFakeSyncServer::State::appendRevision(const QString& journalID, const QString& entryID, StoredRevision revision)
{
    FakeJSON served = FakeJSON::parse(revision.revisionJSON.toStdString(), nullptr, false);
    revision.revisionID = nextRevisionID++;
    served["revisionId"] = revision.revisionID;
    revision.revisionJSON = fakeDump(served);
    revision.cursor = ++feedSequence;
    entries[journalID][entryID].revisions.append(std::move(revision));
}

QByteArray QMFakeSyncServer::State::servedRevision(
    const QString& journalID, const QString& entryID, const StoredRevision& revision) const
{
    FakeJSON served = FakeJSON::parse(revision.revisionJSON.toStdString(), nullptr, false);
    for (auto it = unreadMarkers.cbegin(); it != unreadMarkers.cend(); ++it) {
        if (it->journalID == journalID && it->entryID == entryID)
            served["unread_marker_id"] = it.key().toStdString();
    }
    fillMoments(served, journalID, entryID);
    return fakeDump(served);
}

QPair<QByteArray, bool> QMFakeSyncServer::State::servedPayload(
    const QString& journalID, const QString& entryID, const StoredRevision& revision) const
{
    auto fault = payloadFaults.constFind({ journalID, entryID });
    if (fault == payloadFaults.cend() || revision.payload.isEmpty())
        return { revision.payload, revision.encrypted };
    if (fault->fault == PayloadFault::plaintext)
        return { fault->plaintext, false };
    if (fault->fault == PayloadFault::replaced)
        return { fault->plaintext, true };
    return { damaged(revision.payload, fault->fault), revision.encrypted };
}

QMFakeReply QMFakeSyncServer::State::fetchEntry(const QString& journalID, const QString& entryID) const
{
    const QMap<QString, FakeEntry> held = entries.value(journalID);
    auto entry = held.constFind(entryID);
    if (entry == held.cend() || entry->revisions.isEmpty())
        return fakeError(404, "Entry not found");
    const StoredRevision& head = entry->revisions.last();
    FakeJSON reply = FakeJSON::object();
    reply["revision"] = FakeJSON::parse(servedRevision(journalID, entryID, head).toStdString());
    return QMFakeReply::bytes(
        200, fakeDump(reply) + "\n" + servedPayload(journalID, entryID, head).first, "application/octet-stream");
}

QMFakeReply QMFakeSyncServer::State::feed(const FakeRoute& route, const QString& journalID)
{
    if (!journals.contains(journalID))
        return fakeError(404, "Journal not found");
    const std::optional<qint64> cursor = fakeCursor(route.query);
    if (cursor && *cursor < 0)
        return fakeError(400, "Invalid cursor");
    const bool excludeDeleted = route.query.queryItemValue(QStringLiteral("excludeDeleted")) == QStringLiteral("true");
    const bool excludeActive = route.query.queryItemValue(QStringLiteral("excludeActive")) == QStringLiteral("true");

    // The newest revision of every entry changed after the cursor, in feed
    // order.
    QList<QPair<QString, const StoredRevision*>> heads;
    const QMap<QString, FakeEntry>& held = entries[journalID];
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it->revisions.isEmpty())
            continue;
        const StoredRevision& head = it->revisions.last();
        if (head.cursor <= cursor.value_or(0) || (head.isDeletion ? excludeDeleted : excludeActive))
            continue;
        heads.append({ it.key(), &head });
    }
    std::sort(
        heads.begin(), heads.end(), [](const auto& a, const auto& b) { return a.second->cursor < b.second->cursor; });

    QByteArray body;
    for (const auto& [entryID, head] : heads) {
        FakeJSON record = FakeJSON::object();
        record["revision"] = FakeJSON::parse(servedRevision(journalID, entryID, *head).toStdString());
        record["cursor"] = head->cursor;
        const auto [payload, encrypted] = servedPayload(journalID, entryID, *head);
        if (!payload.isEmpty()) {
            record["contentLength"] = payload.size();
            record["encrypted"] = encrypted;
        }
        body += fakeDump(record) + "\n";
        if (!payload.isEmpty())
            body += payload + "\n";
    }

    if (auto drop = feedDrops.find(journalID); drop != feedDrops.end()) {
        const qsizetype kept = qMin(*drop, body.size());
        feedDrops.erase(drop);
        QList<QByteArray> chunks;
        if (kept > 0)
            chunks.append(body.left(kept));
        return QMFakeReply::streamed(200, chunks, "text/plain", true);
    }
    if (auto hold = feedHolds.find(journalID); hold != feedHolds.end()) {
        const qsizetype kept = qMin(*hold, body.size());
        feedHolds.erase(hold);
        QMFakeReply reply = QMFakeReply::streamed(200, { body.left(kept) }, "text/plain");
        reply.holdOpen = true;
        return reply;
    }
    if (body.isEmpty())
        return QMFakeReply::bytes(200, {}, "text/plain");
    QList<QByteArray> chunks;
    qsizetype from = 0;
    for (const qsizetype offset : feedSplits.value(journalID)) {
        if (offset <= from || offset >= body.size())
            continue;
        chunks.append(body.mid(from, offset - from));
        from = offset;
    }
    chunks.append(body.mid(from));
    return QMFakeReply::streamed(200, chunks, "text/plain");
}

int QMFakeSyncServer::storeEntryUpload(
    const QString& journalID, const QString& entryID, const QByteArray& body, const QString& boundary)
{
    QMFakeRequest request;
    request.method = "PUT";
    request.headers.append({ "Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8() });
    request.body = body;
    FakeRoute route;
    route.method = request.method;
    route.request = &request;
    std::lock_guard lock(m_state->mutex);
    return m_state->uploadEntry(route, journalID, entryID).status;
}

bool QMFakeSyncServer::deleteEntry(const QString& journalID, const QString& entryID, bool purged)
{
    std::lock_guard lock(m_state->mutex);
    if (!m_state->journals.contains(journalID))
        return false;
    m_state->appendServerDeletion(journalID, entryID, purged);
    return true;
}

} // namespace testsupport
