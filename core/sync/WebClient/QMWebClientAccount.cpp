// The account endpoints: sign-in and sign-up, passwords, the account record,
// account deletion, the push token and the diagnostics-log notice.

#include "core/sync/WebClient/QMWebClient.h"

#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Turns each account action into one HTTP request and passes it to executeDecoding when the reply
// holds a record, or to executeDataTask when success or failure is enough. Bodies go out either as
// JSON parameters or as bytes already dumped from JSON. Tokens that become part of a path pass
// through QMCheckedPathSegment, and account records through userParameters, so unusable input ends
// the call before a request is built. Those early failures are reported on the delegate queue.
// Nothing here stores a sign-in: signIn hands the token back to its caller.
std::string utf8(const QString& text)
{
    // QString::toStdString converts to UTF-8, which nlohmann::json needs: by default its dump()
    // throws on a string that is not valid UTF-8.
    return text.toStdString();
}

// The record's JSON object as the request's parameters, so its keys sit at
// the top of the body.
QMResult<json> userParameters(const QMWebUser& user)
{
    // The record encoder decides the key names and the format of the values; parsing its bytes
    // again keeps this request in step with it, with no second list of fields here.
    QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(user);
    if (!encoded)
        return encoded.error();
    // The last argument turns exceptions off, so bad input yields a discarded value. That value is
    // not an object either, so the check below catches both a parse failure and JSON of another
    // shape, such as an array.
    json parameters = json::parse(encoded->cbegin(), encoded->cend(), nullptr, false);
    if (!parameters.is_object()) {
        return QMError::withDescription(QMWebUserErrorDomain, QMWebUserErrorMalformedRecord,
            QStringLiteral("The account record did not encode as a JSON object."));
    }
    return parameters;
}

// Shared by createUser and changePasswordUsingToken, so both report a rejected token with the same
// domain and code.
QMError invalidSegmentError()
{
    return QMError::withDescription(
        QMWebClientErrorDomain, QMWebClientErrorInvalidPathSegment, QStringLiteral("The link's token is not valid."));
}

// Adapts a completion that takes an optional error to the QMResult that executeDataTask delivers.
// Success becomes std::nullopt and the body is dropped; a failure becomes its error. An empty
// completion is allowed and does nothing.
QMWebClient::ResultCompletion<QByteArray> ignoringBody(QMWebClient::AccountCompletion completion)
{
    return [completion = std::move(completion)](QMResult<QByteArray> result) {
        if (completion)
            completion(result ? std::nullopt : std::optional(result.error()));
    };
}

} // namespace

// Returns std::nullopt for text that is empty or has a character outside 0x21 to 0x7E, and the
// result of QMPathSegment for the rest. "ab12" passes, while "ab 12" fails on the space (0x20) and
// "é" fails because 0xE9 is above the range.
std::optional<QString> QMCheckedPathSegment(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar character : text) {
        // Both ends are excluded: space and the control characters below it, and DEL (0x7F) with
        // everything above it. Surrogate halves lie far above 0x7F, so characters outside the BMP
        // are refused too.
        if (character.unicode() <= 0x20 || character.unicode() >= 0x7F)
            return std::nullopt;
    }
    return QMPathSegment(text);
}

// Trades email and password for the user and an auth token built from the reply. The completion
// gets an error when the request fails or when the reply names no user.
void QMWebClient::signIn(const QString& email, const QString& password, ResultCompletion<SignInResult> completion)
{
    const json parameters { { "login", utf8(email) }, { "password", utf8(password) } };
    const QMURLRequest request = buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/login"), parameters);
    // The request is copied into the callback because its URL is needed for the invalid-response
    // error after this method has returned.
    executeDecoding<QMWebUserLoginResponse>(request, QMJSONDecoder::basaltRecordDecoder(),
        [request, completion = std::move(completion)](QMResult<QMWebUserLoginResponse> reply) {
            if (!completion)
                return;
            if (!reply) {
                completion(reply.error());
                return;
            }
            // The token is tied to the user ID, and requestForMedia later puts that ID into a
            // path, so a reply with a missing or empty ID counts as an invalid response even
            // though it decoded.
            if (!reply->user.userID || reply->user.userID->isEmpty()) {
                completion(QMInvalidResponseWebError(request.url));
                return;
            }
            // Only the email may be absent here; it then becomes an empty string.
            QMWebAuthToken token { *reply->user.userID, reply->token, reply->user.email.value_or(QString()) };
            // Tracked only after the reply has passed the checks above, so failed sign-ins are not
            // counted. Without a completion the callback has already returned, and no event is
            // sent.
            QMUsageEvents::trackEvent(QStringLiteral("mac_user_sign_in"),
                { { QStringLiteral("credential_type"), QStringLiteral("email_and_password") },
                    { QStringLiteral("source"), QMUsageEvents::accountEventOrigin() } });
            completion(SignInResult { reply->user, token });
        });
}

// Unlike signIn, this passes the decoded login response on as it is: it builds no QMWebAuthToken,
// does not check the user ID and tracks no event, so those steps are left to the caller.
void QMWebClient::signInWithCloudKit(const QString& cloudKitToken, bool production, bool createNewUserIfNeeded,
    ResultCompletion<QMWebUserLoginResponse> completion)
{
    const json parameters { { "token", utf8(cloudKitToken) },
        { "environment", production ? "production" : "development" } };
    // The choice between creating an account and accepting only an existing one is made by the
    // endpoint; the parameters are the same for both.
    const QString path = createNewUserIfNeeded ? QStringLiteral("/api/users/cloudkit")
                                               : QStringLiteral("/api/users/cloudkit/existing-user");
    executeDecoding<QMWebUserLoginResponse>(
        buildRequest(HTTPMethod::Post, path, parameters), QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

void QMWebClient::fetchSIWACredential(const QByteArray& codeVerifier, ResultCompletion<SIWACredential> completion)
{
    // The verifier is raw bytes, which need not be valid UTF-8, so it travels as lowercase hex:
    // the bytes 0x0A 0xFF become "0aff".
    const json body { { "code_verifier", codeVerifier.toHex().toStdString() } };
    const std::string text = body.dump();
    // This reply is read with the snake-case decoder, unlike the other sign-in replies, and the
    // body is sent as bytes instead of parameters.
    executeDecoding<SIWACredential>(
        buildRequest(HTTPMethod::Post, QStringLiteral("/users/sign-in-with-apple/fetch-token"), std::nullopt,
            std::nullopt, QByteArray::fromStdString(text)),
        QMJSONDecoder::basaltRecordDecoderSnakeCase(), std::move(completion));
}

void QMWebClient::loginWithSIWACredential(
    const SIWACredential& credential, bool createNewUserIfNeeded, ResultCompletion<QMWebUserLoginResponse> completion)
{
    json parameters { { "token", utf8(credential.idToken) } };
    // The name is optional. The key is left out when there is no name or an empty one, so an empty
    // string is never sent as the user's name.
    if (credential.name && !credential.name->isEmpty())
        parameters["name"] = utf8(*credential.name);
    const QString path = createNewUserIfNeeded ? QStringLiteral("/api/users/sign-in-with-apple")
                                               : QStringLiteral("/api/users/sign-in-with-apple/existing-user");
    executeDecoding<QMWebUserLoginResponse>(
        buildRequest(HTTPMethod::Post, path, parameters), QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

// Unwraps the decoded UserCheckResult, so the caller gets a plain bool. A failed request arrives
// as an error and must not be read as "does not exist".
void QMWebClient::cloudKitUserExistsWithoutSIWA(const QString& recordName, ResultCompletion<bool> completion)
{
    const json parameters { { "record_id", utf8(recordName) } };
    executeDecoding<UserCheckResult>(
        buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/ck-user-exists-without-siwa"), parameters),
        QMJSONDecoder::basaltRecordDecoder(), [completion = std::move(completion)](QMResult<UserCheckResult> result) {
            if (!completion)
                return;
            if (result)
                completion(result->exists);
            else
                completion(result.error());
        });
}

void QMWebClient::changePassword(
    const QString& currentPassword, const QString& newPassword, AccountCompletion completion)
{
    const json parameters { { "current", utf8(currentPassword) }, { "new", utf8(newPassword) } };
    executeDataTask(buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/password"), parameters),
        ignoringBody(std::move(completion)));
}

// Posts without parameters and returns the user record from the reply. unlinkSignInWithApple does
// the same for the other kind of link, with DELETE and its own path.
void QMWebClient::unlinkAppleID(ResultCompletion<QMWebUser> completion)
{
    executeDecoding<QMWebUser>(buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/cloudkit/unlink")),
        QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

void QMWebClient::unlinkSignInWithApple(ResultCompletion<QMWebUser> completion)
{
    executeDecoding<QMWebUser>(buildRequest(HTTPMethod::Delete, QStringLiteral("/api/users/siwa/unlink")),
        QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

void QMWebClient::updateUser(const QMWebUser& user, ResultCompletion<QMWebUser> completion)
{
    QMResult<json> parameters = userParameters(user);
    if (!parameters) {
        // The completion is still owned here; it is moved only into the request below, so exactly
        // one of the two paths reports.
        completeOnDelegateQueue(completion, parameters.error());
        return;
    }
    executeDecoding<QMWebUser>(buildRequest(HTTPMethod::Post, QStringLiteral("/api/users"), *parameters),
        QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

// Sends both orders in one request. The position in each list is the order, so IDs are appended
// just as they come, without sorting or removing duplicates.
void QMWebClient::pushJournalOrder(
    const QStringList& privateOrder, const QStringList& sharedOrder, ResultCompletion<QMWebUser> completion)
{
    // Both keys start as empty arrays, so an empty list is sent as [] and not as null. Private IDs
    // A and B with no shared ones give
    // {"private_journal_order":["A","B"],"shared_journal_order":[]}.
    json body { { "private_journal_order", json::array() }, { "shared_journal_order", json::array() } };
    for (const QString& journalID : privateOrder)
        body["private_journal_order"].push_back(utf8(journalID));
    for (const QString& journalID : sharedOrder)
        body["shared_journal_order"].push_back(utf8(journalID));
    executeDecoding<QMWebUser>(buildRequest(HTTPMethod::Post, QStringLiteral("/api/v2/users/journal-order"),
                                   std::nullopt, std::nullopt, QByteArray::fromStdString(body.dump())),
        QMJSONDecoder::basaltRecordDecoderSnakeCase(), std::move(completion));
}

void QMWebClient::confirmEmailChange(const QString& token, ResultCompletion<QMWebUser> completion)
{
    const json parameters { { "token", utf8(token) } };
    executeDecoding<QMWebUser>(
        buildRequest(HTTPMethod::Post, QStringLiteral("/api/v2/users/confirm-change-email"), parameters),
        QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

void QMWebClient::addPassword(const QString& password, AccountCompletion completion)
{
    const json parameters { { "new", utf8(password) } };
    executeDataTask(buildRequest(HTTPMethod::Post, QStringLiteral("/api/v2/users/add-password"), parameters),
        ignoringBody(std::move(completion)));
}

// The sign-up token goes into the path and the record into the body. The token is checked first,
// so when both are unusable the caller hears about the token.
void QMWebClient::createUser(const QMWebUser& user, const QString& signUpToken, ResultCompletion<QMWebUser> completion)
{
    const std::optional<QString> segment = QMCheckedPathSegment(signUpToken);
    if (!segment) {
        completeOnDelegateQueue(completion, invalidSegmentError());
        return;
    }
    QMResult<json> parameters = userParameters(user);
    if (!parameters) {
        completeOnDelegateQueue(completion, parameters.error());
        return;
    }
    executeDecoding<QMWebUser>(
        buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/complete-signup/") + *segment, *parameters),
        QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

void QMWebClient::beginSignUp(const QString& email, AccountCompletion completion)
{
    const json parameters { { "email", utf8(email) } };
    executeDataTask(buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/signup"), parameters),
        ignoringBody(std::move(completion)));
}

void QMWebClient::changePasswordUsingToken(
    const QString& resetToken, const QString& newPassword, AccountCompletion completion)
{
    const std::optional<QString> segment = QMCheckedPathSegment(resetToken);
    if (!segment) {
        // The error is posted to the delegate queue instead of being delivered inside this call.
        // The closure holds its own copy of the completion, since it may run after this method has
        // returned.
        if (completion)
            network()->delegateQueue().async([completion] { completion(invalidSegmentError()); });
        return;
    }
    const json parameters { { "password", utf8(newPassword) } };
    executeDataTask(
        buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/complete-password-reset/") + *segment, parameters),
        ignoringBody(std::move(completion)));
}

void QMWebClient::beginPasswordReset(const QString& email, AccountCompletion completion)
{
    const json parameters { { "email", utf8(email) } };
    executeDataTask(buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/recover-account"), parameters),
        ignoringBody(std::move(completion)));
}

void QMWebClient::deleteCurrentUserAccount(std::function<void(bool)> completion)
{
    // The outcome is logged even when the caller passed no completion. The caller learns only true
    // or false; the error's description goes to the log alone.
    executeDataTask(buildRequest(HTTPMethod::Delete, QStringLiteral("/api/v3/users/delete")),
        [completion = std::move(completion)](QMResult<QByteArray> result) {
            if (result)
                QMLogInfo("Account successfully deleted");
            else
                QMLogError("Error deleting account: %@", result.error().description());
            if (completion)
                completion(result.ok());
        });
}

void QMWebClient::registerForPushNotifications(const QByteArray& deviceToken)
{
    // The device token is binary, so it is sent as hex text, as the code verifier is in
    // fetchSIWACredential.
    const json parameters { { "token", deviceToken.toHex().toStdString() } };
    // The empty completion means the outcome is dropped: a caller cannot tell from here whether
    // the registration succeeded.
    executeDataTask(buildRequest(HTTPMethod::Put, QStringLiteral("/api/users/devices/push-token"), parameters), {});
}

void QMWebClient::uploadDiagnosticsLogUUID(const QString& identifier, AccountCompletion completion)
{
    // The endpoint takes a list, so the single identifier is wrapped in an array: "X" is sent as
    // {"uuid":["X"]}.
    const json body { { "uuid", json::array({ utf8(identifier) }) } };
    executeDataTask(buildRequest(HTTPMethod::Post, QStringLiteral("/api/users/device/logs"), std::nullopt, std::nullopt,
                        QByteArray::fromStdString(body.dump())),
        ignoringBody(std::move(completion)));
}
