// The fake sync server's journals: creation with a server ID, update,
// deletion, the list after a cursor and the match by entry identifiers.
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

#include <QCryptographicHash>
#include <QSet>

namespace testsupport {

namespace {

// The attributes' digest, as the server's "hash": it changes whenever a
// client sends other attributes.
std::string attributesHash(const FakeJSON& attributes)
{
    // Callers erase the old hash first, or it would feed into the new one and equal attributes
    // would give different digests. The ID is already set by then, so two journals with the same
    // attributes still differ.
    return QCryptographicHash::hash(fakeDump(attributes), QCryptographicHash::Sha256).toHex().toStdString();
}

// A state that is missing, null or not a string counts as unknown, and the callers then put in one
// of their own.
bool isKnownState(const FakeJSON& json)
{
    if (!json.contains("state") || !json["state"].is_string())
        return false;
    const std::string state = json["state"].get<std::string>();
    return state == "active" || state == "deleted" || state == "merged";
}

// The first 16 hex digits of an entry ID as a number, like the client's
// match body; none when they are not hex.
std::optional<quint64> entryPrefix(const QString& entryID)
{
    // Sixteen hex digits fill a quint64 exactly, so the value cannot overflow: A1B2C3D4E5F60718...
    // gives 0xA1B2C3D4E5F60718.
    QString prefix = entryID.left(16);
    if (prefix.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        prefix = prefix.mid(2);
    bool ok = false;
    const quint64 value = prefix.toULongLong(&ok, 16);
    return ok && !prefix.isEmpty() ? std::optional(value) : std::nullopt;
}

} // namespace

// Answers the journal requests and returns nothing for others, which leaves those to the caller.
// Path segments count from 0, so the ID is segment 4 where the path has a version and segment 3
// where it has none.
std::optional<QMFakeReply> QMFakeSyncServer::State::journalRoutes(const FakeRoute& route)
{
    if (route.is("GET", { "api", "v6", "sync", "journals" }))
        return listJournals(route);
    if (route.is("POST", { "api", "v3", "sync", "journals" }))
        return createJournal(route.request->body);
    if (route.is("GET", { "api", "v3", "sync", "journals", "*" })) {
        auto it = journals.constFind(route.segment(4));
        if (it == journals.cend())
            return fakeError(404, "Journal not found");
        return fakeJSONReply(200, listedJournal(*it));
    }
    if (route.is("PUT", { "api", "v3", "sync", "journals", "*" }))
        return updateJournal(route.segment(4), route.request->body);
    if (route.is("POST", { "api", "sync", "journals", "matches" }))
        return matchJournals(route);
    if (route.is("DELETE", { "api", "sync", "journals", "*" }))
        return deleteJournal(route.segment(3));
    return std::nullopt;
}

QMFakeReply QMFakeSyncServer::State::createJournal(const QByteArray& body)
{
    std::optional<FakeJSON> attributes = fakeParseObject(body);
    if (!attributes)
        return fakeError(400, "The journal must be a JSON object");
    // Recorded after the parse, so a refused body does not show up among the received ones.
    journalBodies.append(body);
    FakeJournal journal;
    journal.journalID = QString::number(nextJournalID++);
    journal.received = body;
    FakeJSON served = std::move(*attributes);
    // The cursor, ID and hash are the server's to set, so whatever the client sent for them is
    // dropped or overwritten. The hash comes last because it covers the other attributes.
    served.erase("cursor");
    served["id"] = journal.journalID.toStdString();
    if (!isKnownState(served))
        served["state"] = "active";
    served.erase("hash");
    served["hash"] = attributesHash(served);
    journal.served = std::move(served);
    // Raised before use: counting from 0, the first journal gets 1, which is above the cursor 0
    // that a list without a cursor starts from.
    journal.sequence = ++journalSequence;
    // Copied out first, because the journal is moved into the map on the next line.
    const QString journalID = journal.journalID;
    journals.insert(journalID, std::move(journal));
    // Indexing creates the empty entry map, so the journal has one before its first upload.
    entries[journalID];
    return fakeJSONReply(200, listedJournal(journals[journalID]));
}

QMFakeReply QMFakeSyncServer::State::updateJournal(const QString& journalID, const QByteArray& body)
{
    auto it = journals.find(journalID);
    if (it == journals.end())
        return fakeError(404, "Journal not found");
    std::optional<FakeJSON> attributes = fakeParseObject(body);
    if (!attributes)
        return fakeError(400, "The journal must be a JSON object");
    journalBodies.append(body);
    it->received = body;
    // The body replaces the attributes as a whole: one that it leaves out is gone afterwards. The
    // state is the exception; a deleted journal updated without a state stays deleted.
    FakeJSON served = std::move(*attributes);
    served.erase("cursor");
    served.erase("hash");
    // The path names the journal; an ID in the body cannot move it.
    served["id"] = journalID.toStdString();
    if (!isKnownState(served))
        served["state"] = it->served.value("state", "active");
    served["hash"] = attributesHash(served);
    it->served = std::move(served);
    // A new sequence moves the journal to the end of the list, so clients with an older cursor see
    // the update.
    it->sequence = ++journalSequence;
    return fakeJSONReply(200, listedJournal(*it));
}

QMFakeReply QMFakeSyncServer::State::deleteJournal(const QString& journalID)
{
    auto it = journals.find(journalID);
    if (it == journals.end())
        return fakeError(404, "Journal not found");
    // The journal stays in the map and is only marked, so that the list can still tell other
    // clients about the deletion; the match skips it from now on.
    it->served["state"] = "deleted";
    it->sequence = ++journalSequence;
    return QMFakeReply::empty(204);
}

FakeJSON QMFakeSyncServer::State::listedJournal(const FakeJournal& journal) const
{
    // The cursor goes into a copy at the time of serving, so it stays out of the stored attributes
    // and their hash.
    FakeJSON listed = journal.served;
    listed["cursor"] = std::to_string(journal.sequence);
    return listed;
}

QMFakeReply QMFakeSyncServer::State::listJournals(const FakeRoute& route) const
{
    const std::optional<qint64> cursor = fakeCursor(route.query);
    if (cursor && *cursor < 0)
        return fakeError(400, "Invalid cursor");
    QList<const FakeJournal*> changed;
    for (const FakeJournal& journal : journals) {
        // Strictly greater, so a client does not get the journal it stopped at again: with
        // sequences 1, 2 and 3, cursor 2 lists only 3.
        if (journal.sequence > cursor.value_or(0))
            changed.append(&journal);
    }
    // In list order, so the last journal carries the newest cursor.
    std::sort(changed.begin(), changed.end(),
        [](const FakeJournal* a, const FakeJournal* b) { return a->sequence < b->sequence; });
    FakeJSON list = FakeJSON::array();
    for (const FakeJournal* journal : changed)
        list.push_back(listedJournal(*journal));
    return fakeJSONReply(200, list);
}

QMFakeReply QMFakeSyncServer::State::matchJournals(const FakeRoute& route) const
{
    const QByteArray& body = route.request->body;
    // An empty body passes this check, asks for nothing and gets an empty list.
    if (body.size() % 8 != 0)
        return fakeError(400, "The body must hold 8-byte identifiers");
    QSet<quint64> wanted;
    for (qsizetype at = 0; at < body.size(); at += 8) {
        quint64 value = 0;
        // Reads the most significant byte first: six zero bytes followed by 01 02 give 258.
        for (qsizetype i = 0; i < 8; ++i)
            value = (value << 8) | static_cast<unsigned char>(body[at + i]);
        // As a set, an identifier sent twice counts as one.
        wanted.insert(value);
    }
    const bool includeEncrypted
        = route.query.queryItemValue(QStringLiteral("includeEncrypted")) == QStringLiteral("true");
    FakeJSON list = FakeJSON::array();
    for (const FakeJournal& journal : journals) {
        if (journal.served.value("state", "") != "active")
            continue;
        // A journal whose "encryption" is missing, null or "plaintext" counts as plain; any other
        // value makes it encrypted.
        const bool encrypted = journal.served.contains("encryption") && !journal.served["encryption"].is_null()
            && journal.served["encryption"] != "plaintext";
        if (encrypted && !includeEncrypted)
            continue;
        qint64 matches = 0;
        qint64 total = 0;
        // value() gives an empty map for a journal without entries and inserts nothing, as this
        // const method requires.
        const QMap<QString, FakeEntry> held = entries.value(journal.journalID);
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (it->revisions.isEmpty() || it->revisions.last().isDeletion)
                continue;
            ++total;
            const std::optional<quint64> prefix = entryPrefix(it.key());
            // An entry whose ID does not start with hex digits cannot match but is still part of
            // the total.
            if (prefix && wanted.contains(*prefix))
                ++matches;
        }
        if (matches > 0)
            list.push_back(
                FakeJSON { { "journal", listedJournal(journal) }, { "matches", matches }, { "total", total } });
    }
    return fakeJSONReply(200, list);
}

bool QMFakeSyncServer::setJournalMember(const QString& journalID, const QString& key, const QByteArray& json)
{
    // Parsed with exceptions off, so bad JSON gives a discarded value. It is refused before the
    // lock is taken and before anything changes.
    const FakeJSON value = FakeJSON::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (value.is_discarded())
        return false;
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->journals.find(journalID);
    if (it == m_state->journals.end())
        return false;
    // The hash is rebuilt and the sequence raised as in a client's update, so the change shows in
    // the next list. A value set under "hash" itself is therefore overwritten.
    it->served[key.toStdString()] = value;
    it->served.erase("hash");
    it->served["hash"] = attributesHash(it->served);
    it->sequence = ++m_state->journalSequence;
    return true;
}

} // namespace testsupport
