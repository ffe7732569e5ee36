// The fake sync server's front: request routing, the token check, the
// injected failures, the accessors and the account area (user record, user
// key, unread markers).
#include "core/sync/Sync/tests/QMFakeSyncServer.h"

#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

namespace testsupport {

// Answers the sync clients' requests from one account's state in memory. Requests arrive in handle
// on the server's thread while tests call the setters and accessors from theirs, and both take the
// state's mutex. A request passes through fixed stages, and the first one with a reply ends it:
// faults set by the test, storage uploads and sign-in, the token check, then the route areas in
// turn. A route function returns nothing for a path it does not know, which hands the request on,
// and 404 is the answer when none takes it. Accessors return copies or freshly written JSON, so a
// result does not change after the call.
QMFakeReply fakeJSONReply(int status, const FakeJSON& json)
{
    return QMFakeReply::json(status, fakeDump(json));
}

QMFakeReply fakeError(int status, const QByteArray& message)
{
    return QMFakeReply::errorDocument(status, status, message);
}

std::optional<FakeJSON> fakeParseObject(const QByteArray& body)
{
    // The last two arguments mean no callback and no exceptions: a broken body comes back as a
    // discarded value, which the next line turns into none, as it does arrays and plain values.
    FakeJSON json = FakeJSON::parse(body.cbegin(), body.cend(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

QByteArray fakeDump(const FakeJSON& json)
{
    // Texts inside `json` must be valid UTF-8, because dump() throws on other bytes.
    return QByteArray::fromStdString(json.dump());
}

// Tells a missing cursor from a bad one: no "cursor" item gives none, "cursor=12" gives 12, and
// "cursor=abc", "cursor=" and "cursor=-3" give -1.
std::optional<qint64> fakeCursor(const QUrlQuery& query)
{
    if (!query.hasQueryItem(QStringLiteral("cursor")))
        return std::nullopt;
    bool ok = false;
    const qint64 value = query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded).toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

bool FakeRoute::is(const char* verb, std::initializer_list<const char*> path) const
{
    // The lengths are compared first, which keeps segments[index] in range below and stops
    // "api/users" from matching "api/users/key".
    if (method != verb || segments.size() != qsizetype(path.size()))
        return false;
    qsizetype index = 0;
    for (const char* part : path) {
        // "*" stands for any one segment.
        if (qstrcmp(part, "*") != 0 && segments[index] != QLatin1String(part))
            return false;
        ++index;
    }
    return true;
}

namespace {

FakeRoute routeOf(const QMFakeRequest& request)
{
    FakeRoute route;
    route.method = request.method;
    // A pointer and not a copy, so the route must not outlive the request it was made from.
    route.request = &request;
    // Split before decoding, so an encoded slash stays inside its segment: "/api/a%2Fb" gives
    // "api" and "a/b". The empty pieces of leading or doubled slashes are dropped.
    for (const QByteArray& part : request.path.split('/')) {
        if (!part.isEmpty())
            route.segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(part)));
    }
    route.query = QUrlQuery(QString::fromLatin1(request.query));
    return route;
}

FakeJSON defaultUser()
{
    return FakeJSON { { "id", QMFakeSyncServer::defaultUserID }, { "email", "writer@example.com" },
        { "realName", "Fake Writer" }, { "credentials", FakeJSON::array({ "Password" }) } };
}

} // namespace

QMFakeSyncServer::QMFakeSyncServer(QMFakeHTTPSServer::Transport transport)
    : m_state(std::make_unique<State>())
    , m_http(transport)
{
    m_state->tokens.append(defaultToken);
    m_state->user = defaultUser();
    m_state->printStorageBase = m_http.baseURL().toString().toStdString() + "/print-storage";
    // Set last, since from here on a request can reach handle on the server's thread and needs the
    // token, the user and the storage address in place.
    m_http.setHandler([this](const QMFakeRequest& request) { return handle(request); });
}

// Defined here because destroying the unique_ptr needs the complete State, which the header just
// declares.
QMFakeSyncServer::~QMFakeSyncServer() = default;

QMFakeReply QMFakeSyncServer::handle(const QMFakeRequest& request)
{
    State& state = *m_state;
    // The gate is copied under the lock but run without it. It may block for as long as a test
    // holds a page back, and with the mutex held the test's own calls to the server would block
    // too.
    std::function<void()> feedGate;
    {
        std::lock_guard lock(state.mutex);
        if (request.path == "/api/feed")
            feedGate = state.feedGate;
    }
    if (feedGate)
        feedGate();
    // Held until the reply is built. Being taken after the gate, it lets the reply show what the
    // test changed while the request waited.
    std::lock_guard lock(state.mutex);
    if (auto failure = state.failures.find(request.path); failure != state.failures.end()) {
        // Copied before the entry may be erased. With a count of 2, the first request leaves 1,
        // the second leaves 0 and erases the entry, and the third is answered normally.
        const int status = failure->status;
        if (--failure->remaining <= 0)
            state.failures.erase(failure);
        return fakeError(status, "Injected server failure");
    }
    if (std::optional<QMFakeReply> paced = state.pacedReply(request.path))
        return *paced;
    // The faults are looked at before the token, so a request with a wrong token meets them as
    // well. If a path has several, the status from failNextRequests comes first.
    if (std::optional<QMFakeReply> fault = state.injectedFault(request.path))
        return *fault;
    // Both storage uploads are handled ahead of the token check because they come without an
    // Authorization header.
    static const QByteArray mediaUploadPrefix = "/media-upload/";
    if (request.method == "PUT" && request.path.startsWith(mediaUploadPrefix))
        return state.uploadMedia(
            request, QString::fromUtf8(QByteArray::fromPercentEncoding(request.path.mid(mediaUploadPrefix.size()))));
    // What follows the prefix is taken as one object path, slashes included:
    // "/print-storage/P1/cover-1.pdf" gives "P1/cover-1.pdf".
    static const QByteArray printStoragePrefix = "/print-storage/";
    if (request.method == "PUT" && request.path.startsWith(printStoragePrefix))
        return state.storePrintFile(
            request, QString::fromUtf8(QByteArray::fromPercentEncoding(request.path.mid(printStoragePrefix.size()))));
    const FakeRoute route = routeOf(request);
    // Sign-in has to come before the token check, as a client that is signing in has no token yet.
    if (std::optional<QMFakeReply> reply = state.signInRoutes(route))
        return *reply;
    const QByteArray token = request.header("Authorization");
    // The header's whole value is compared with the known tokens; no scheme name is taken off
    // first.
    if (token.isEmpty() || !state.tokens.contains(token))
        return QMFakeReply::bytes(401, "Token is invalid", "text/plain");

    // Needs a token like the areas below, but is asked before the "api" test because its paths lie
    // outside "/api".
    if (std::optional<QMFakeReply> reply = state.instagramRoutes(route))
        return *reply;
    if (route.segment(0) != QStringLiteral("api"))
        return fakeError(404, "Not found");
    // The first area that replies wins, so the order matters if two areas would take the same
    // route.
    for (auto area : { &State::account, &State::journalRoutes, &State::entryRoutes, &State::recordRoutes,
             &State::mediaRoutes, &State::shareRoutes, &State::commentRoutes, &State::messagingRoutes,
             &State::serviceRoutes, &State::accountRoutes }) {
        if (std::optional<QMFakeReply> reply = (state.*area)(route))
            return *reply;
    }
    return fakeError(404, "Not found");
}

// Adds "key" to a copy, so the stored record stays as it was set. The member holds just the
// fingerprint; the full key has its own route.
FakeJSON QMFakeSyncServer::State::servedUser() const
{
    FakeJSON served = user;
    if (userKey)
        served["key"] = FakeJSON { { "fingerprint", (*userKey)["fingerprint"] } };
    return served;
}

// Runs with the mutex already taken by handle, so it reads and changes the state without locking.
std::optional<QMFakeReply> QMFakeSyncServer::State::account(const FakeRoute& route)
{
    if (route.is("GET", { "api", "users" }))
        return fakeJSONReply(200, servedUser());
    if (route.is("GET", { "api", "users", "key" })) {
        if (!userKey)
            return fakeError(404, "No user key");
        return fakeJSONReply(200, *userKey);
    }
    if (route.is("PUT", { "api", "users", "key" })) {
        const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
        // Gives an empty text for a body that is no object, a missing member or one that is no
        // text, so the emptiness checks below cover all of these at once.
        const auto text = [&](const char* key) {
            return body && body->contains(key) && (*body)[key].is_string() ? (*body)[key].get<std::string>()
                                                                           : std::string();
        };
        if (text("publicKey").empty() || text("encryptedPrivateKey").empty() || text("nonce").empty()
            || text("signature").empty())
            return fakeError(400, "publicKey, encryptedPrivateKey, nonce and signature are required");
        // The server names the key by its fingerprint, as every client does.
        const std::optional<RSACryptor> cryptor
            = RSACryptor::initWithPublicKeyString(QString::fromStdString(text("publicKey")));
        if (!cryptor)
            return fakeError(400, "publicKey is no RSA public key");
        // Lower case on both sides: the stored fingerprint went through this line too, so the
        // comparison does not depend on case.
        const std::string fingerprint = cryptor->keyFingerprint().toLower().toStdString();
        // The first key stays. A different one is answered with 200, "accepted" false and the
        // fingerprint of the key that was kept, while the same key sent again passes and replaces
        // the stored fields, such as its encrypted private key.
        if (userKey && (*userKey)["fingerprint"] != fingerprint)
            return fakeJSONReply(200, FakeJSON { { "accepted", false }, { "fingerprint", (*userKey)["fingerprint"] } });
        userKey = FakeJSON { { "publicKey", text("publicKey") }, { "fingerprint", fingerprint },
            { "encryptedPrivateKey", text("encryptedPrivateKey") }, { "nonce", text("nonce") },
            { "signature", text("signature") } };
        return fakeJSONReply(200, FakeJSON { { "accepted", true }, { "fingerprint", fingerprint } });
    }
    if (route.is("GET", { "api", "shares", "unread-entries" })) {
        FakeJSON list = FakeJSON::array();
        for (auto it = unreadMarkers.cbegin(); it != unreadMarkers.cend(); ++it)
            list.push_back(FakeJSON { { "id", it.key().toStdString() }, { "journal_id", it->journalID.toStdString() },
                { "entry_id", it->entryID.toStdString() } });
        return fakeJSONReply(200, list);
    }
    if (route.is("DELETE", { "api", "shares", "unread-entries" })) {
        const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
        if (!body || !body->contains("ids") || !(*body)["ids"].is_array())
            return fakeError(400, "ids is required");
        // The whole list is checked before anything is removed: for ["M1", 7] the reply is 400 and
        // M1 stays.
        for (const FakeJSON& id : (*body)["ids"]) {
            if (!id.is_string())
                return fakeError(400, "ids must be texts");
        }
        // An unknown ID is passed over, so sending the same deletion twice gives 204 both times.
        for (const FakeJSON& id : (*body)["ids"])
            unreadMarkers.remove(QString::fromStdString(id.get<std::string>()));
        return QMFakeReply::empty(204);
    }
    return std::nullopt;
}

void QMFakeSyncServer::addToken(const QByteArray& token)
{
    std::lock_guard lock(m_state->mutex);
    m_state->tokens.append(token);
}

void QMFakeSyncServer::setUser(const QByteArray& userJSON)
{
    std::optional<FakeJSON> user = fakeParseObject(userJSON);
    // The assertion is compiled out of release builds; there a broken record becomes an empty
    // object, and userID() then returns an empty string.
    Q_ASSERT_X(user, "QMFakeSyncServer::setUser", "the account record must be a JSON object");
    std::lock_guard lock(m_state->mutex);
    m_state->user = user.value_or(FakeJSON::object());
}

QString QMFakeSyncServer::userID() const
{
    std::lock_guard lock(m_state->mutex);
    const FakeJSON& user = m_state->user;
    return user.contains("id") && user["id"].is_string() ? QString::fromStdString(user["id"].get<std::string>())
                                                         : QString();
}

void QMFakeSyncServer::addUnreadMarker(const QString& markerID, const QString& journalID, const QString& entryID)
{
    std::lock_guard lock(m_state->mutex);
    m_state->unreadMarkers.insert(markerID, { journalID, entryID });
}

void QMFakeSyncServer::setClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(m_state->mutex);
    m_state->clock = std::move(clock);
}

QStringList QMFakeSyncServer::journalIDs() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->journals.keys();
}

std::optional<QByteArray> QMFakeSyncServer::journalAsReceived(const QString& journalID) const
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->journals.constFind(journalID);
    return it == m_state->journals.cend() ? std::nullopt : std::optional(it->received);
}

std::optional<QByteArray> QMFakeSyncServer::journalAsServed(const QString& journalID) const
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->journals.constFind(journalID);
    // Written anew from listedJournal on each call, whereas journalAsReceived hands back the
    // stored upload bytes.
    return it == m_state->journals.cend() ? std::nullopt : std::optional(fakeDump(m_state->listedJournal(*it)));
}

QList<QByteArray> QMFakeSyncServer::journalBodiesReceived() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->journalBodies;
}

QStringList QMFakeSyncServer::entryIDs(const QString& journalID) const
{
    std::lock_guard lock(m_state->mutex);
    // value() gives an empty map for an unknown journal, so the result is an empty list and no
    // journal is added by asking.
    return m_state->entries.value(journalID).keys();
}

QList<QMFakeSyncServer::StoredRevision> QMFakeSyncServer::revisions(
    const QString& journalID, const QString& entryID) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->entries.value(journalID).value(entryID).revisions;
}

std::optional<QByteArray> QMFakeSyncServer::record(const QString& syncID) const
{
    std::lock_guard lock(m_state->mutex);
    auto it = m_state->records.constFind(syncID);
    return it == m_state->records.cend() ? std::nullopt : std::optional(fakeDump(it->served));
}

std::optional<QByteArray> QMFakeSyncServer::namedRecord(const QString& name) const
{
    std::lock_guard lock(m_state->mutex);
    // The pointer leads into the state's own records, so it is used up while the lock is still
    // held.
    const FakeRecord* found = m_state->recordNamed(name);
    return found ? std::optional(fakeDump(found->served)) : std::nullopt;
}

QStringList QMFakeSyncServer::recordIDs(const QString& kind) const
{
    std::lock_guard lock(m_state->mutex);
    QStringList ids;
    for (const FakeRecord& record : m_state->records) {
        if (record.kind == kind)
            ids.append(record.syncID);
    }
    return ids;
}

std::optional<QByteArray> QMFakeSyncServer::userKey() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->userKey ? std::optional(fakeDump(*m_state->userKey)) : std::nullopt;
}

QStringList QMFakeSyncServer::unreadMarkerIDs() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->unreadMarkers.keys();
}

void QMFakeSyncServer::failNextRequests(const QByteArray& path, int count, int status)
{
    std::lock_guard lock(m_state->mutex);
    // A new call replaces what is left of an earlier one: with 3 failures pending, a count of 1
    // leaves 1. Zero or less clears them.
    if (count > 0)
        m_state->failures.insert(path, { count, status });
    else
        m_state->failures.remove(path);
}

void QMFakeSyncServer::dropNextFeedAfter(const QString& journalID, qsizetype bytes)
{
    std::lock_guard lock(m_state->mutex);
    // One drop is kept per journal, so a second call before the next feed replaces the first.
    m_state->feedDrops.insert(journalID, bytes);
}

void QMFakeSyncServer::holdNextFeedAfter(const QString& journalID, qsizetype bytes)
{
    std::lock_guard lock(m_state->mutex);
    m_state->feedHolds.insert(journalID, bytes);
}

void QMFakeSyncServer::splitFeedsAt(const QString& journalID, const QList<qsizetype>& offsets)
{
    std::lock_guard lock(m_state->mutex);
    if (offsets.isEmpty())
        m_state->feedSplits.remove(journalID);
    else
        m_state->feedSplits.insert(journalID, offsets);
}

void QMFakeSyncServer::setPayloadFault(
    const QString& journalID, const QString& entryID, PayloadFault fault, const QByteArray& plaintext)
{
    std::lock_guard lock(m_state->mutex);
    // The two IDs together are the key, and an entry has one fault at a time: setting flippedTag
    // after badSignature replaces it.
    m_state->payloadFaults.insert({ journalID, entryID }, { fault, plaintext });
}

void QMFakeSyncServer::clearPayloadFault(const QString& journalID, const QString& entryID)
{
    std::lock_guard lock(m_state->mutex);
    m_state->payloadFaults.remove({ journalID, entryID });
}

} // namespace testsupport
