// The fake sync server's shared-journal routes: invitation links, access
// requests and nudges, ownership transfer, grants, removing and declining
// participants, the member profile and beta invitations. What came is kept
// in `shares` (a JSON object) for the tests to read back:
//
//   invites.<token>        {journal_id, name, description?, ...} as posted
//   requests.<token>       the access request body, once per token (a
//                          second one is refused with the server's plain
//                          ineligible text, 400)
//   nudges[]               journal IDs nudged
//   transfers.<journal>    the transfer body; "confirmed"/"cancelled" marks
//   grants.<journal>.<user> the grant body
//   removed[], declined[]  "<journal>/<user>" pairs
//   profile                the last profile body
//   redeemed[]             beta codes
#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

namespace testsupport {

namespace {

// The tests run from left to right on purpose: the key must exist before it is indexed, and be a
// string before it is read as one.
bool hasText(const FakeJSON& body, const char* key)
{
    return body.contains(key) && body[key].is_string() && !body[key].get<std::string>().empty();
}

// A JSON text that is standard Base64 without line breaks.
bool hasBase64(const FakeJSON& body, const char* key)
{
    if (!hasText(body, key))
        return false;
    const QByteArray text = QByteArray::fromStdString(body[key].get<std::string>());
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again demands the standard spelling too. "QQ" stands for the same byte
    // as "QQ==", but toBase64() writes only the padded form, so "QQ" is refused.
    return decoded && decoded.decoded.toBase64() == text;
}

std::string text(const QString& value)
{
    return value.toStdString();
}

} // namespace

// Bodies are checked before anything is stored, so a refused request leaves no invitation,
// transfer or grant behind.
std::optional<QMFakeReply> QMFakeSyncServer::State::shareRoutes(const FakeRoute& route)
{
    const std::optional<FakeJSON> body = fakeParseObject(route.request->body);
    if (route.is("POST", { "api", "shares", "*", "invite" })) {
        for (const char* key : { "name", "owner_public_key_hmac", "encrypted_invitation_key",
                 "encrypted_invitation_key_signature_by_owner" }) {
            // Testing the body inside the loop also covers the code after it, which dereferences
            // the body freely. The reply names the first key that failed.
            if (!body || !hasBase64(*body, key))
                return fakeError(400, QByteArray(key) + " must be Base64");
        }
        if (body->contains("description") && !hasBase64(*body, "description"))
            return fakeError(400, "description must be Base64");
        // Invitations are never removed, so the count gives fresh tokens: INV1, INV2 and so on.
        const std::string token = "INV" + std::to_string(shares["invites"].size() + 1);
        FakeJSON invite = *body;
        // The journal from the path overrides a journal_id the body may carry.
        invite["journal_id"] = text(route.segment(2));
        shares["invites"][token] = invite;
        return fakeJSONReply(200,
            FakeJSON { { "journalId", text(route.segment(2)) }, { "link", "https://example.invalid/i/" + token },
                { "expiration", "2030-01-01T00:00:00Z" } });
    }
    // Here "invite" is the third segment and the token the fourth, while creation above has the
    // journal third and "invite" fourth.
    if (route.segments.size() == 4 && route.segment(2) == QStringLiteral("invite")) {
        const std::string token = text(route.segment(3));
        if (!shares["invites"].contains(token))
            return fakeError(404, "No such invitation");
        // A reference, so the PUT below edits the stored invitation. Methods other than GET and
        // PUT run on to the later routes.
        FakeJSON& invite = shares["invites"][token];
        if (route.method == "GET")
            return fakeJSONReply(200,
                FakeJSON { { "journal_id", invite["journal_id"] }, { "journal_name", invite["name"] },
                    { "owner_public_key_hmac", invite["owner_public_key_hmac"] },
                    { "encrypted_invitation_key", invite["encrypted_invitation_key"] },
                    { "encrypted_invitation_key_signature_by_owner",
                        invite["encrypted_invitation_key_signature_by_owner"] },
                    { "participants", FakeJSON::array() }, { "expiration_date", "2030-01-01T00:00:00Z" } });
        if (route.method == "PUT") {
            if (!body || !hasBase64(*body, "name"))
                return fakeError(400, "name must be Base64");
            invite["name"] = (*body)["name"];
            // A PUT without a description removes the stored one instead of keeping it. The keys
            // and signature from the creation stay untouched.
            if (body->contains("description"))
                invite["description"] = (*body)["description"];
            else
                invite.erase("description");
            return QMFakeReply::empty(204);
        }
    }
    if (route.is("POST", { "api", "shares", "request-access" })) {
        if (!body || !hasText(*body, "token") || !hasBase64(*body, "participant_public_key_hmac")
            || !hasText(*body, "owner_public_key_signature_by_participant"))
            return fakeError(400, "token, participant_public_key_hmac and the signature are required");
        const std::string token = (*body)["token"].get<std::string>();
        if (!shares["invites"].contains(token))
            return fakeError(404, "No such invitation");
        // Tested after the token is known to exist, and before storing, so the first request body
        // is the one kept.
        if (shares["requests"].contains(token))
            return QMFakeReply::bytes(400,
                "Ineligible user due to pending approval or is already participating in the shared journal.",
                "text/plain");
        shares["requests"][token] = *body;
        return QMFakeReply::empty(204);
    }
    if (route.is("POST", { "api", "shares", "request-access", "nudge" })) {
        if (!body || !hasText(*body, "journal_id"))
            return fakeError(400, "journal_id is required");
        // Nudges are not merged: two for the same journal leave two entries, which a test can
        // count.
        shares["nudges"].push_back((*body)["journal_id"]);
        return QMFakeReply::empty(204);
    }
    if (route.is("POST", { "api", "shares", "*", "transfer" })) {
        const char* signature = "new_owner_public_key_signature_by_previous_owner";
        // The signature key has to be present, but its value may be null, so a client must say
        // outright that it has none.
        if (!body || !hasText(*body, "user_id") || !body->contains(signature)
            || !((*body)[signature].is_string() || (*body)[signature].is_null()))
            return fakeError(400, "user_id and the signature (text or null) are required");
        // A new transfer replaces the journal's earlier one along with its "cancelled" or
        // "confirmed" mark.
        shares["transfers"][text(route.segment(2))] = *body;
        return QMFakeReply::empty(204);
    }
    // Cancelling and confirming share the check that a transfer exists; the method then tells them
    // apart.
    if (route.is("DELETE", { "api", "shares", "*", "transfer" })
        || route.is("POST", { "api", "shares", "*", "transfer", "confirm" })) {
        const std::string journal = text(route.segment(2));
        if (!shares["transfers"].contains(journal))
            return fakeError(404, "No transfer for the journal");
        if (route.method == "DELETE") {
            // The mark is added to the kept body, so the original transfer can still be read back.
            shares["transfers"][journal]["cancelled"] = true;
            return QMFakeReply::empty(204);
        }
        const char* signature = "previous_owner_public_key_signature_by_new_owner";
        if (!body || !body->contains(signature) || !((*body)[signature].is_string() || (*body)[signature].is_null()))
            return fakeError(400, "the signature (text or null) is required");
        // The mark holds the signature itself, or null, not true. Its presence is what shows the
        // confirmation.
        shares["transfers"][journal]["confirmed"] = (*body)[signature];
        return QMFakeReply::empty(204);
    }
    if (route.is("PUT", { "api", "shares", "*", "grant" })) {
        if (!body || !hasText(*body, "user_id") || !hasBase64(*body, "participant_public_key_signature_by_owner"))
            return fakeError(400, "user_id and participant_public_key_signature_by_owner are required");
        // The grant object may be left out, but if it is sent it must be an object.
        if (body->contains("grant") && !(*body)["grant"].is_object())
            return fakeError(400, "grant must be an object");
        // Kept by journal, then by user: a second grant for the same user replaces the first and
        // leaves other users alone.
        shares["grants"][text(route.segment(2))][(*body)["user_id"].get<std::string>()] = *body;
        return QMFakeReply::empty(204);
    }
    if (route.is("DELETE", { "api", "shares", "*", "participants", "*" })) {
        // Recorded whether or not the participant is known, as in "J1/U2" for user U2 of journal
        // J1.
        shares["removed"].push_back(text(route.segment(2) + QLatin1Char('/') + route.segment(4)));
        return QMFakeReply::empty(204);
    }
    if (route.is("DELETE", { "api", "shares", "decline-access" })) {
        const QString user = route.query.queryItemValue(QStringLiteral("user_id"), QUrl::FullyDecoded);
        const QString journal = route.query.queryItemValue(QStringLiteral("journal_id"), QUrl::FullyDecoded);
        if (user.isEmpty() || journal.isEmpty())
            return fakeError(400, "user_id and journal_id are required");
        // The journal comes first here too, so both lists can be read in the same way.
        shares["declined"].push_back(text(journal + QLatin1Char('/') + user));
        return QMFakeReply::empty(204);
    }
    // The profile a participant shows rides on the account record's update:
    // kept here as received, answered by the account family.
    if (route.is("POST", { "api", "users" }) && body && body->contains("realName") && (*body)["realName"].is_string())
        shares["profile"] = *body;
    // Takes any code and records it, repeated ones included.
    if (route.is("POST", { "api", "invite", "redeem", "*" })) {
        shares["redeemed"].push_back(text(route.segment(3)));
        return QMFakeReply::empty(204);
    }
    return std::nullopt;
}

// Serialized under the mutex, so a test reads the state between two requests and not in the middle
// of one.
std::optional<QByteArray> QMFakeSyncServer::sharesAsReceived() const
{
    std::lock_guard lock(m_state->mutex);
    return fakeDump(m_state->shares);
}

} // namespace testsupport
