// The fake server's sign-in routes (answered before any token is asked for),
// the rest of the account family, and faults injected into any route.

#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

#include <QCryptographicHash>

#include <algorithm>

namespace testsupport {

namespace {

// A missing body, an absent key and a value that is not text all come back as an empty string, so
// a route needs only one test for "nothing usable was sent". The contains check has to come first:
// indexing a const JSON object requires that the key exists.
std::string bodyText(const std::optional<FakeJSON>& body, const char* key)
{
    return body && body->contains(key) && (*body)[key].is_string() ? (*body)[key].get<std::string>() : std::string();
}

} // namespace

// Faults wait in one queue per path and are used up in the order they were injected, one per call;
// the HTTP method plays no part. With two serverError faults queued for a path, two calls give the
// 500 reply and the third gives nullopt, which means that no fault is due.
std::optional<QMFakeReply> QMFakeSyncServer::State::injectedFault(const QByteArray& path)
{
    auto due = injectedFaults.find(path);
    if (due == injectedFaults.end() || due->isEmpty())
        return std::nullopt;
    const InjectedFault fault = due->takeFirst();
    // The fault was copied out above, because erasing the entry invalidates the iterator. Paths
    // without faults thus leave the map.
    if (due->isEmpty())
        injectedFaults.erase(due);
    switch (fault) {
    case InjectedFault::invalidToken:
        // Plain text with the bare status, unlike the error document with its own code 1401 that a
        // refused login gets.
        return QMFakeReply::bytes(401, "Token is invalid", "text/plain");
    case InjectedFault::deletedUser: {
        QMFakeReply reply = fakeError(403, "User was deleted");
        reply.headers.append(qMakePair(QByteArray("x-quillmark-deleted-user"), QByteArray("true")));
        return reply;
    }
    case InjectedFault::serverError:
        return fakeError(500, "Injected server failure");
    case InjectedFault::dropped:
        return QMFakeReply::dropped();
    }
    return std::nullopt;
}

// Gives nullopt when no route matches; a refusal is a reply like any other. The web sign-in takes
// three steps that share state: authorize stores a challenge, fetch-token uses it up and hands out
// the ID token, and the sign-in-with-apple route takes that ID token and issues an account token.
std::optional<QMFakeReply> QMFakeSyncServer::State::signInRoutes(const FakeRoute& route)
{
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    // Tokens are added, not replaced, so earlier sign-ins stay valid beside the new one. The
    // counter is raised before use: with issuedTokens at 2, the next token is "issued-token-3".
    const auto issueToken = [this] {
        lastIssuedToken = "issued-token-" + QByteArray::number(++issuedTokens);
        tokens.append(lastIssuedToken);
        return fakeJSONReply(200, FakeJSON { { "user", servedUser() }, { "token", lastIssuedToken.toStdString() } });
    };
    if (route.is("POST", { "api", "users", "login" })) {
        // While no password is set, every login is refused. The e-mail's presence is tested before
        // it is read, since reading text from a missing field would throw; a stored e-mail has to
        // be text for the same reason.
        const bool known = password && bodyText(body, "password") == password->toStdString() && user.contains("email")
            && bodyText(body, "login") == user["email"].get<std::string>();
        if (!known)
            return QMFakeReply::errorDocument(401, 1401, "Invalid e-mail or password");
        return issueToken();
    }
    if (route.is("GET", { "users", "sign-in-with-apple", "authorize" })) {
        const QString challenge = route.query.queryItemValue(QStringLiteral("code_challenge"));
        if (challenge.isEmpty())
            return fakeError(400, "code_challenge is required");
        pendingChallenges.append(challenge);
        QMFakeReply reply = QMFakeReply::empty(302);
        reply.headers.append(qMakePair(
            QByteArray("Location"), "quillmark2://signInWithAppleLoginIdTokenReady?CC=" + challenge.toLatin1()));
        return reply;
    }
    if (route.is("POST", { "users", "sign-in-with-apple", "fetch-token" })) {
        // The verifier travels as hex, but the hash is taken over the decoded bytes. The result is
        // lowercase hex text, so a challenge matches only if it was written in that same form.
        const QByteArray verifier = QByteArray::fromHex(QByteArray::fromStdString(bodyText(body, "code_verifier")));
        const QString challenge
            = QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toHex());
        // The removal stands last so that a challenge is spent only when the rest is in order: a
        // fetch made while no web sign-in is set leaves it pending. One entry goes per fetch, so a
        // challenge authorized twice can be fetched twice.
        if (verifier.isEmpty() || !webSignIn || !pendingChallenges.removeOne(challenge))
            return fakeError(400, "Unknown code_verifier");
        FakeJSON credential { { "id_token", webSignIn->first.toStdString() } };
        // Without a name the key is still sent, with null as its value.
        credential["name"] = webSignIn->second ? FakeJSON(webSignIn->second->toStdString()) : FakeJSON(nullptr);
        return fakeJSONReply(200, credential);
    }
    if (route.is("POST", { "api", "users", "sign-in-with-apple" })
        || route.is("POST", { "api", "users", "sign-in-with-apple", "existing-user" })) {
        // The ID token must equal the one from setWebSignIn. It is not used up, so it can sign in
        // repeatedly.
        if (!webSignIn || bodyText(body, "token") != webSignIn->first.toStdString())
            return fakeError(404, "No account for this Apple ID");
        // An account that knows only the platform sign-in has no SIWA yet:
        // the existing-user login finds none, and the creating one made
        // with the account's own token links it.
        const bool platformOnly = user.contains("credentials") && user["credentials"].is_array()
            && user["credentials"] == FakeJSON::array({ "Apple ID" });
        // The test is for exactly one credential, "Apple ID". A list of "Apple ID" and "Password"
        // does not count and goes straight to a token. Once "SIWA" is added below, the list no
        // longer matches, and the existing-user route succeeds from then on.
        if (platformOnly) {
            // The whole header value is compared with the known tokens, so it must be the bare
            // token without a scheme in front.
            const QByteArray token = route.request->header("Authorization");
            if (route.is("POST", { "api", "users", "sign-in-with-apple", "existing-user" }) || token.isEmpty()
                || !tokens.contains(token))
                return fakeError(404, "No account for this Apple ID");
            user["credentials"].push_back("SIWA");
        }
        return issueToken();
    }
    if (route.is("POST", { "api", "users", "cloudkit" })
        || route.is("POST", { "api", "users", "cloudkit", "existing-user" }))
        return fakeError(404, "No account for this iCloud user");
    if (route.is("POST", { "api", "users", "ck-user-exists-without-siwa" }))
        return fakeJSONReply(200, FakeJSON { { "exists", cloudKitUserWithoutSIWA } });
    // Neither route stores anything, so the completing routes below have no earlier token to
    // compare their last path segment with.
    if (route.is("POST", { "api", "users", "signup" }) || route.is("POST", { "api", "users", "recover-account" })) {
        if (bodyText(body, "email").empty())
            return fakeError(400, "email is required");
        return QMFakeReply::empty(204);
    }
    if (route.is("POST", { "api", "users", "complete-signup", "*" })) {
        if (!body)
            return fakeError(400, "the account record is required");
        // The account's password is the one its login then takes; the
        // record the server keeps and serves never holds it.
        for (auto it = body->begin(); it != body->end(); ++it) {
            // A password that is not text is dropped: it neither becomes the login password nor
            // enters the record. Other keys overwrite their old values, and keys the body does not
            // name stay as they were.
            if (it.key() == "password" && it.value().is_string())
                password = QString::fromStdString(it.value().get<std::string>());
            else if (it.key() != "password")
                user[it.key()] = it.value();
        }
        return fakeJSONReply(200, user);
    }
    if (route.is("POST", { "api", "users", "complete-password-reset", "*" })) {
        if (bodyText(body, "password").empty())
            return fakeError(400, "password is required");
        password = QString::fromStdString(bodyText(body, "password"));
        return QMFakeReply::empty(204);
    }
    return std::nullopt;
}

// Gives nullopt when no route matches, as signInRoutes does. Nothing here refuses a request over
// its token; logout is the one route that reads the Authorization header.
std::optional<QMFakeReply> QMFakeSyncServer::State::accountRoutes(const FakeRoute& route)
{
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    if (route.is("POST", { "api", "users", "password" })) {
        // An account without a password cannot get one here; add-password sets it without asking
        // for a current one. A wrong current password and an empty new one get the same refusal.
        if (!password || bodyText(body, "current") != password->toStdString() || bodyText(body, "new").empty())
            return QMFakeReply::errorDocument(400, 1400, "The current password is wrong");
        password = QString::fromStdString(bodyText(body, "new"));
        return QMFakeReply::empty(204);
    }
    if (route.is("POST", { "api", "v2", "users", "add-password" })) {
        if (bodyText(body, "new").empty())
            return fakeError(400, "new is required");
        password = QString::fromStdString(bodyText(body, "new"));
        // The account now signs in with a password too.
        if (!user.contains("credentials") || !user["credentials"].is_array())
            user["credentials"] = FakeJSON::array();
        // Adding a password twice replaces the password but lists the credential once.
        if (std::find(user["credentials"].begin(), user["credentials"].end(), "Password") == user["credentials"].end())
            user["credentials"].push_back("Password");
        return QMFakeReply::empty(204);
    }
    if (route.is("POST", { "api", "users" })) {
        if (!body)
            return fakeError(400, "the account record is required");
        for (auto it = body->begin(); it != body->end(); ++it)
            user[it.key()] = it.value();
        return fakeJSONReply(200, user);
    }
    if (route.is("POST", { "api", "v2", "users", "journal-order" })) {
        // The server keeps the private order as numbers, the shared one as
        // texts, and answers with the account record.
        const auto listed = [&](const char* key) {
            // Null stands for a missing or wrongly typed list, while an empty array passes and
            // clears the stored order.
            return body && body->contains(key) && (*body)[key].is_array() ? (*body)[key] : FakeJSON();
        };
        const FakeJSON personal = listed("private_journal_order");
        const FakeJSON shared = listed("shared_journal_order");
        if (personal.is_null() || shared.is_null())
            return fakeError(400, "private_journal_order and shared_journal_order are required");
        FakeJSON order = FakeJSON::array();
        for (const FakeJSON& journalID : personal) {
            bool numeric = false;
            // The flag stays false for anything but text that reads as a whole number: ["3", "1"]
            // is stored as [3, 1], while a bare 3 is refused.
            const qint64 value
                = journalID.is_string() ? QString::fromStdString(journalID.get<std::string>()).toLongLong(&numeric) : 0;
            if (!numeric)
                return fakeError(400, "private_journal_order holds journal IDs");
            order.push_back(value);
        }
        // The record changes only after the whole list has been converted, so a refused request
        // leaves the old order in place.
        user["journalOrder"] = order;
        user["sharedJournalOrder"] = shared;
        return fakeJSONReply(200, user);
    }
    if (route.is("POST", { "api", "users", "cloudkit", "unlink" })
        || route.is("DELETE", { "api", "users", "siwa", "unlink" })
        || route.is("POST", { "api", "v2", "users", "confirm-change-email" }))
        return fakeJSONReply(200, user);
    if (route.is("DELETE", { "api", "v3", "users", "delete" })
        || route.is("PUT", { "api", "users", "devices", "push-token" })
        || route.is("POST", { "api", "users", "device", "logs" }))
        return QMFakeReply::empty(204);
    if (route.is("GET", { "api", "users", "logout" })) {
        // Only the token that made the request is withdrawn; other sign-ins keep theirs.
        tokens.removeAll(route.request->header("Authorization"));
        return QMFakeReply::empty(204);
    }
    return std::nullopt;
}

void QMFakeSyncServer::setPassword(const QString& password)
{
    std::lock_guard lock(m_state->mutex);
    m_state->password = password;
}

// Does the authorize route's work without an HTTP request: it stores the challenge and returns the
// URL to which the route would redirect. A URL for another host, port or path, or one without a
// challenge, gives nullopt and stores nothing.
std::optional<QUrl> QMFakeSyncServer::authorizeInBrowser(const QUrl& authorizeURL)
{
    if (authorizeURL.host() != baseURL().host() || authorizeURL.port() != baseURL().port()
        || !authorizeURL.path().endsWith(QStringLiteral("/users/sign-in-with-apple/authorize")))
        return std::nullopt;
    const QString challenge = QUrlQuery(authorizeURL).queryItemValue(QStringLiteral("code_challenge"));
    if (challenge.isEmpty())
        return std::nullopt;
    std::lock_guard lock(m_state->mutex);
    m_state->pendingChallenges.append(challenge);
    return QUrl(QStringLiteral("quillmark2://signInWithAppleLoginIdTokenReady?CC=") + challenge);
}

// While no web sign-in is set, fetch-token and both sign-in-with-apple routes refuse.
void QMFakeSyncServer::setWebSignIn(const QString& idToken, const std::optional<QString>& name)
{
    std::lock_guard lock(m_state->mutex);
    m_state->webSignIn = qMakePair(idToken, name);
}

void QMFakeSyncServer::setCloudKitUserWithoutSIWA(bool exists)
{
    std::lock_guard lock(m_state->mutex);
    m_state->cloudKitUserWithoutSIWA = exists;
}

QByteArray QMFakeSyncServer::lastIssuedToken() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lastIssuedToken;
}

// Gives the record as stored, not the servedUser() form that sign-in replies carry.
QByteArray QMFakeSyncServer::userJSON() const
{
    std::lock_guard lock(m_state->mutex);
    return fakeDump(m_state->user);
}

// Adds to the faults already waiting for the path, so different kinds can be lined up in call
// order. A count of zero or less adds nothing and creates no empty queue.
void QMFakeSyncServer::injectFault(const QByteArray& path, InjectedFault fault, int count)
{
    std::lock_guard lock(m_state->mutex);
    for (int index = 0; index < count; ++index)
        m_state->injectedFaults[path].append(fault);
}

} // namespace testsupport
