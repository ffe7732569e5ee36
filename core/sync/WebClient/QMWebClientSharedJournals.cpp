// Shared-journal endpoints of the web client: invitations, access
// requests, the owner's decisions, ownership transfer, the profile shown to
// other members and beta invitations.
#include "core/sync/WebClient/QMWebClient.h"

#include "core/foundation/Logging/QMLog.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <nlohmann/json.hpp>

using qm_web_client_detail::jsonBody;
using qm_web_client_detail::missingPathArgument;

namespace {

// Sends the shared-journal requests and waits for each result, returning a decoded record or just
// a status. Identifiers that form part of a path are escaped, and most are first checked for being
// empty. Binary values such as names, keys and signatures travel as base64 text inside JSON. A
// body reaches buildRequest either as its parameters or as ready-made bytes from jsonBody. An
// ownership transfer is begun, cancelled and confirmed through paths under the same journal.
const QString kIneligibleText
    = QStringLiteral("Ineligible user due to pending approval or is already participating in the shared journal.");

// JSON strings must be valid UTF-8, and nlohmann throws when it dumps one that is not, so raw
// bytes have to pass through here first.
std::string base64(const QByteArray& bytes)
{
    return QMBase64Encode(bytes).toStdString();
}

// Keeps the key in the body with a null value when there is no text, unlike the optional
// descriptions and profile values here, whose keys are left out. Both branches name the JSON type
// because the conditional needs a common one.
nlohmann::json textOrNull(const std::optional<QString>& text)
{
    return text ? nlohmann::json(text->toStdString()) : nlohmann::json(nullptr);
}

// Only the journal identifier is escaped; the tail is added as it stands. For example, "a/b" with
// "/invite" gives "/api/shares/a%2Fb/invite". An identifier placed in the tail must be escaped by
// the caller, as revokeSharedJournalAccess does.
QString sharePath(const QString& journalID, const QString& tail = {})
{
    return QStringLiteral("/api/shares/") + QMPathSegment(journalID) + tail;
}

} // namespace

// The error for an argument that would leave a hole in a path. The name goes into the text, as in
// "Invalid parameter not satisfying: token". It converts to both QMStatus and QMResult, so either
// kind of method can return it directly.
QMError qm_web_client_detail::missingPathArgument(const char* name)
{
    return QMError::withDescription(QMWebClientErrorDomain, QMWebClientErrorMissingPathArgument,
        QStringLiteral("Invalid parameter not satisfying: %1").arg(QLatin1String(name)));
}

// Gives compact UTF-8 text. dump throws on a string that is not UTF-8, which is why text values
// are put in with toStdString, whose output is UTF-8.
QByteArray qm_web_client_detail::jsonBody(const nlohmann::json& json)
{
    return QByteArray::fromStdString(json.dump());
}

QMResult<QMWebJournalInvitation> QMWebClient::generateSharedJournalInviteLink(const QString& journalID,
    const QByteArray& nameData, const std::optional<QByteArray>& descriptionData, const QByteArray& ownerKeyHMAC,
    const QByteArray& encryptedInviteKey, const QByteArray& encryptedInviteKeySignature)
{
    if (journalID.isEmpty())
        return missingPathArgument("journalId");
    nlohmann::json parameters { { "name", base64(nameData) }, { "owner_public_key_hmac", base64(ownerKeyHMAC) },
        { "encrypted_invitation_key", base64(encryptedInviteKey) },
        { "encrypted_invitation_key_signature_by_owner", base64(encryptedInviteKeySignature) } };
    // Without a description the key is absent, so the request says nothing about one.
    if (descriptionData)
        parameters["description"] = base64(*descriptionData);
    return execute<QMWebJournalInvitation>(
        buildRequest(HTTPMethod::Post, sharePath(journalID, QStringLiteral("/invite")), parameters),
        QMJSONDecoder::basaltRecordDecoder());
}

QMResult<QMWebJournalInviteDetails> QMWebClient::fetchSharedJournalInviteDetails(const QString& token)
{
    if (token.isEmpty())
        return missingPathArgument("token");
    return execute<QMWebJournalInviteDetails>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/shares/invite/") + QMPathSegment(token)),
        QMJSONDecoder::basaltRecordDecoder());
}

// The name is sent on every update, while the description goes along only when given. Unlike the
// invite calls above, this one is addressed by the invitation's token and not by the journal.
QMStatus QMWebClient::updateSharedJournalInvitation(
    const QString& token, const QByteArray& nameData, const std::optional<QByteArray>& descriptionData)
{
    if (token.isEmpty())
        return missingPathArgument("token");
    nlohmann::json parameters { { "name", base64(nameData) } };
    if (descriptionData)
        parameters["description"] = base64(*descriptionData);
    QMResult<QByteArray> sent = executeForData(
        buildRequest(HTTPMethod::Put, QStringLiteral("/api/shares/invite/") + QMPathSegment(token), parameters));
    // The reply's bytes are dropped; the caller learns only whether the request succeeded.
    return sent ? QMStatus() : QMStatus(sent.error());
}

// The token is what names the journal to the server. journalID is not sent at all and serves the
// log lines only.
QMStatus QMWebClient::requestAccessToSharedJournal(const QString& token, const QByteArray& participantPublicKeyHMAC,
    const QString& userSignatureOfOwnerKey, const QString& journalID)
{
    const nlohmann::json body { { "token", token.toStdString() },
        { "participant_public_key_hmac", base64(participantPublicKeyHMAC) },
        { "owner_public_key_signature_by_participant", userSignatureOfOwnerKey.toStdString() } };
    // The two empty arguments are the parameters and the headers; the ready-made body comes after
    // them.
    QMResult<QByteArray> sent = executeForData(buildRequest(
        HTTPMethod::Post, QStringLiteral("/api/shares/request-access"), std::nullopt, std::nullopt, jsonBody(body)));
    if (sent) {
        QMLogInfo("Successfully requested access to shared journal with ID: %@", journalID);
        return {};
    }
    // The reply's text is all that sets this case apart, and it must match kIneligibleText
    // character for character; a reply without text never matches. A change to the constant would
    // send these users down the general error path below.
    if (QMHTTPErrorResponseString(sent.error()) == kIneligibleText) {
        QMLogError("Error requesting access to shared journal with ID: %@. %@", journalID, kIneligibleText);
        // Has a domain and code of its own so that the caller can recognise a pending approval
        // without comparing text.
        return QMError::withDescription(
            QMSharedJournalRequestAccessErrorDomain, QMSharedJournalRequestAccessErrorApprovalPending, kIneligibleText);
    }
    QMLogError("Error requesting access to shared journal with ID: %@. Error: %@", journalID,
        sent.error().localizedDescription());
    return sent.error();
}

// Asks again for an access request to be looked at. With no journal there is nothing to nudge: the
// call counts as a success, sends nothing and logs nothing.
QMStatus QMWebClient::nudgeRequestAccessToSharedJournal(const std::optional<QString>& journalID)
{
    if (!journalID)
        return {};
    const nlohmann::json body { { "journal_id", journalID->toStdString() } };
    QMResult<QByteArray> sent = executeForData(buildRequest(HTTPMethod::Post,
        QStringLiteral("/api/shares/request-access/nudge"), std::nullopt, std::nullopt, jsonBody(body)));
    if (!sent) {
        QMLogError("Error sending nudge access request to shared journal with ID: %@. Error: %@", *journalID,
            sent.error().localizedDescription());
        return sent.error();
    }
    QMLogInfo("Successfully sent nudge access request to shared journal with ID: %@", *journalID);
    return {};
}

// First step of a transfer. The same path with DELETE takes it back, and "/transfer/confirm"
// completes it. A missing signature is sent as null, so the server still sees the key.
QMStatus QMWebClient::transferOwnershipOfJournal(const QString& journalID, const QString& userID,
    const std::optional<QString>& newOwnerPublicKeySignatureByPreviousOwner)
{
    if (journalID.isEmpty())
        return missingPathArgument("journalID");
    const nlohmann::json body { { "user_id", userID.toStdString() },
        { "new_owner_public_key_signature_by_previous_owner", textOrNull(newOwnerPublicKeySignatureByPreviousOwner) } };
    QMResult<QByteArray> sent = executeForData(buildRequest(HTTPMethod::Post,
        sharePath(journalID, QStringLiteral("/transfer")), std::nullopt, std::nullopt, jsonBody(body)));
    if (!sent) {
        QMLogError(
            "Error requesting transfer of ownership of shared journal with ID: %@ to user with ID: %@. Error: %@",
            journalID, userID, sent.error().localizedDescription());
        return sent.error();
    }
    QMLogInfo("Successfully requested transfer of ownership of shared journal with ID: %@ to user with ID: %@",
        journalID, userID);
    return {};
}

// Needs no user identifier, since the path names only the journal and its transfer.
QMStatus QMWebClient::cancelTransferOwnershipOfJournal(const QString& journalID)
{
    if (journalID.isEmpty())
        return missingPathArgument("journalID");
    QMResult<QByteArray> sent
        = executeForData(buildRequest(HTTPMethod::Delete, sharePath(journalID, QStringLiteral("/transfer"))));
    if (!sent) {
        QMLogError("Error requesting cancelation of transfer of ownership of shared journal with ID: %@. Error: %@",
            journalID, sent.error().localizedDescription());
        return sent.error();
    }
    QMLogInfo("Successfully canceled transfer of ownership of shared journal with ID: %@", journalID);
    return {};
}

// The counterpart of transferOwnershipOfJournal: there the body carries the previous owner's
// signature, here the new owner's. A missing one is again sent as null.
QMStatus QMWebClient::confirmTransferOwnershipOfJournal(
    const QString& journalID, const std::optional<QString>& previousOwnerPublicKeySignatureByNewOwner)
{
    if (journalID.isEmpty())
        return missingPathArgument("journalID");
    const nlohmann::json body { { "previous_owner_public_key_signature_by_new_owner",
        textOrNull(previousOwnerPublicKeySignatureByNewOwner) } };
    QMResult<QByteArray> sent = executeForData(buildRequest(HTTPMethod::Post,
        sharePath(journalID, QStringLiteral("/transfer/confirm")), std::nullopt, std::nullopt, jsonBody(body)));
    if (!sent) {
        QMLogError("Error confirming transfer of ownership of shared journal with ID: %@. Error: %@", journalID,
            sent.error().localizedDescription());
        return sent.error();
    }
    QMLogInfo("Successfully confirmed transfer of ownership of shared journal with ID: %@.", journalID);
    return {};
}

// Records the owner's approval of a participant: the signature is always sent, the grant only when
// there is one.
QMStatus QMWebClient::grantJournalAccess(const QString& journalID, const QString& userID,
    const QByteArray& participantPublicKeySignatureByOwner, const std::optional<QMWebJournalGrant>& grant)
{
    if (journalID.isEmpty())
        return missingPathArgument("journalID");
    // An ordered object keeps its keys as inserted, where the plain JSON type sorts them. The body
    // therefore reads user_id, then the signature, then the grant, and the grant keeps the order
    // in which its encoder wrote it.
    nlohmann::ordered_json body { { "user_id", userID.toStdString() },
        { "participant_public_key_signature_by_owner", base64(participantPublicKeySignatureByOwner) } };
    if (grant) {
        nlohmann::ordered_json encoded;
        // The encoder fills `encoded` through the callback. If that fails, the method returns
        // before any request is built, so access is never granted with the grant silently left
        // out.
        QMStatus made = QMJSONEncoder::basaltRecordEncoderSnakeCase().encodeJSONWith(
            encoded, [&](QMJSONValueEncoder& encoder) { encoder.encode(*grant); });
        if (!made)
            return made.error();
        body["grant"] = std::move(encoded);
    }
    QMResult<QByteArray> sent
        = executeForData(buildRequest(HTTPMethod::Put, sharePath(journalID, QStringLiteral("/grant")), std::nullopt,
            std::nullopt, QByteArray::fromStdString(body.dump())));
    return sent ? QMStatus() : QMStatus(sent.error());
}

// Both identifiers become path segments, so both are checked: an empty user would leave the path
// ending in "/participants/", which names no one.
QMStatus QMWebClient::revokeSharedJournalAccess(const QString& journalID, const QString& userID)
{
    if (journalID.isEmpty())
        return missingPathArgument("journalID");
    if (userID.isEmpty())
        return missingPathArgument("userID");
    QMResult<QByteArray> sent = executeForData(buildRequest(
        HTTPMethod::Delete, sharePath(journalID, QStringLiteral("/participants/") + QMPathSegment(userID))));
    return sent ? QMStatus() : QMStatus(sent.error());
}

// Declines a request that is still waiting. The user comes first here and the journal second, the
// reverse of revokeSharedJournalAccess; both are strings, so the compiler does not notice a swap.
QMStatus QMWebClient::deleteSharedJournalPendingParticipant(const QString& userID, const QString& journalID)
{
    const nlohmann::json parameters { { "user_id", userID.toStdString() }, { "journal_id", journalID.toStdString() } };
    QMResult<QByteArray> sent
        = executeForData(buildRequest(HTTPMethod::Delete, QStringLiteral("/api/shares/decline-access"), parameters));
    return sent ? QMStatus() : QMStatus(sent.error());
}

QMStatus QMWebClient::updateSharedJournalProfile(const QMWebParticipant& participant)
{
    // The name's key is always present, as empty text when the participant has none. The three
    // values below are sent only when set.
    nlohmann::json parameters { { "realName", participant.name.value_or(QString()).toStdString() } };
    if (participant.avatar)
        parameters["avatar"] = participant.avatar->toStdString();
    if (participant.profileColor)
        parameters["profileColor"] = participant.profileColor->toStdString();
    if (participant.initials)
        parameters["initials"] = participant.initials->toStdString();
    QMResult<QByteArray> sent
        = executeForData(buildRequest(HTTPMethod::Post, QStringLiteral("/api/users"), parameters));
    return sent ? QMStatus() : QMStatus(sent.error());
}

QMStatus QMWebClient::acceptSharedJournalBetaInviteWithCode(const QString& code)
{
    if (code.isEmpty())
        return missingPathArgument("code");
    QMResult<QByteArray> sent
        = executeForData(buildRequest(HTTPMethod::Post, QStringLiteral("api/invite/redeem/") + QMPathSegment(code)));
    return sent ? QMStatus() : QMStatus(sent.error());
}
