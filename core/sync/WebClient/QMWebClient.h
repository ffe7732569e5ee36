#pragma once
// The REST client of one web session with the sync service: builds every
// call on the session's base URL with the bare session token, sends it on
// the client's own network, checks the reply and decodes it. Nothing is
// retried here; every failure goes back to the caller at once.
//
// Three execution forms: blocking ones that return the value or the error
// (call them off the client's delegate queue), completion ones whose
// completion runs once on the client's serial delegate queue, and request
// builders whose requests the caller sends itself.

#include "qmcoresync_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/sync/WebClient/QMNetworkRequest.h"
#include "core/sync/WebClient/QMResponseChecks.h"
#include "core/sync/WebClient/QMWebEntryResponseFilterV2.h"
#include "core/sync/WebClient/QMWebSession.h"
#include "core/sync/WebRecords/Sharing/QMWebEntryComment.h"
#include "core/sync/WebRecords/Entries/QMWebEntryFeed.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"
#include "core/sync/WebRecords/Journals/QMWebJournalInviteDetails.h"
#include "core/sync/WebRecords/Journals/QMWebKeyVault.h"
#include "core/sync/WebRecords/Sharing/QMWebParticipant.h"
#include "core/sync/WebRecords/Sharing/QMWebSharedJournalInfo.h"
#include "core/sync/WebRecords/Sharing/QMWebUnifiedEntity.h"
#include "core/sync/WebRecords/Account/QMWebInstagramAccount.h"
#include "core/sync/WebRecords/Journals/QMWebJournalEmail.h"
#include "core/sync/WebRecords/Account/QMWebMessagingRegistrationInstructions.h"
#include "core/sync/WebRecords/Account/QMWebRegisteredSMSNumber.h"
#include "core/sync/WebRecords/Account/QMWebReminder.h"
#include "core/sync/WebRecords/Moments/QMWebMediaValidationInfo.h"
#include "core/sync/WebRecords/Print/QMWebPrintRecords.h"
#include "core/sync/WebRecords/Account/QMWebSuggestedTemplates.h"
#include "core/sync/WebRecords/Sharing/QMWebUnreadMarker.h"
#include "core/sync/WebRecords/Sharing/QMWebUserNotification.h"
#include "core/sync/WebRecords/Account/QMWebWeatherKitAPIToken.h"
#include "core/sync/WebRecords/Account/QMWebUser.h"
#include "core/sync/WebRecords/Account/QMWebUserKey.h"
#include "platform/foundation/QMError.h"

#include <functional>
#include <memory>
#include <mutex>

class CryptoKeyPair;
class QMBookOrder;
class QMJournal;
class UserMasterKey;

// Requests the client refuses to send: a record update needs the record's
// sync identifier, a journal update the journal's identifier; a user key
// whose upload body cannot be made is refused as the sync error
// invalidEncryptionKey wrapping an error of this domain that names the part.
enum QMWebClientErrorCode : int;
inline const QMErrorDomainOf<QMWebClientErrorCode> QMWebClientErrorDomain = QStringLiteral("QMWebClientErrorDomain");
enum QMWebClientErrorCode : int {
    QMWebClientErrorMissingSyncID = 1,
    QMWebClientErrorMissingJournalID = 2,
    QMWebClientErrorUserKeyNotPrepared = 3,
    // An identifier, token or code that a path needs is missing or empty.
    QMWebClientErrorMissingPathArgument = 4,
    // A token or name meant for one path segment is empty or holds
    // characters no such value has.
    QMWebClientErrorInvalidPathSegment = 5,
    // A book order whose order body cannot be made (a book lacks its page
    // count or a print file digest) is neither placed nor changed.
    QMWebClientErrorPrintOrderIncomplete = 6,
};

// `text` as one path segment: everything but the unreserved characters
// percent-encoded ("/", "?", "#" and "%" included), and the dots of "." and
// ".." escaped twice, so that no identifier can leave its place in the path.
QMCORESYNC_EXPORT QString QMPathSegment(const QString& text);

// `text` as one path segment (QMPathSegment) when it is a value of the
// printable ASCII kind the server hands out (sign-up and reset tokens,
// record names); none when it is empty or holds anything else.
QMCORESYNC_EXPORT std::optional<QString> QMCheckedPathSegment(const QString& text);

namespace qm_web_client_detail {
// An identifier that can go into a path: present and not empty.
inline std::optional<QString> pathIdentifier(const QString& identifier)
{
    return identifier.isEmpty() ? std::nullopt : std::optional(identifier);
}
inline std::optional<QString> pathIdentifier(const std::optional<QString>& identifier)
{
    return identifier ? pathIdentifier(*identifier) : std::nullopt;
}
// QMWebClientErrorMissingPathArgument naming the argument.
QMCORESYNC_EXPORT QMError missingPathArgument(const char* name);
// The JSON text of an explicit body.
QMCORESYNC_EXPORT QByteArray jsonBody(const nlohmann::json& json);
} // namespace qm_web_client_detail

// An access request the server refused because the user already waits
// for approval or already takes part.
enum QMSharedJournalRequestAccessErrorCode : int;
inline const QMErrorDomainOf<QMSharedJournalRequestAccessErrorCode> QMSharedJournalRequestAccessErrorDomain
    = QStringLiteral("QMSharedJournalRequestAccessError");
enum QMSharedJournalRequestAccessErrorCode : int {
    QMSharedJournalRequestAccessErrorApprovalPending = 0,
};

class QMCORESYNC_EXPORT QMWebClient : public QMNetworkDelegate {
public:
    using UserSuccess = std::function<void(const QMWebUser&)>;
    using Failure = std::function<void(const QMError&)>;

    // The one client of `session` in this process (made on first use).
    static std::shared_ptr<QMWebClient> clientForWebSession(const QMWebSession& session);
    // Removes every registry entry that holds `client`, so the next call
    // for its session makes a fresh client (sign-out).
    static void forgetClient(const std::shared_ptr<QMWebClient>& client);
    // A client outside the registry.
    explicit QMWebClient(const QMWebSession& session);
    // A client whose requests travel through `http` (which must outlive the
    // client and its calls) instead of a network of its own.
    QMWebClient(QMHTTPClient& http, QUrl baseURL);
    ~QMWebClient() override;
    QMWebClient(const QMWebClient&) = delete;
    QMWebClient& operator=(const QMWebClient&) = delete;

    const QUrl& baseURL() const { return m_baseURL; }
    std::optional<QMWebAuthToken> authToken() const;
    void setAuthToken(std::optional<QMWebAuthToken> token);

    // The current transport, made on first use and replaced when it becomes
    // invalid.
    std::shared_ptr<QMWebTransport> network();
    // Certificate authorities trusted besides the system's by every network
    // made from now on (tests add their own server's); verification itself
    // cannot be turned off.
    void addCertificateAuthorities(const QList<QSslCertificate>& authorities);
    // Those authorities, for sessions of the same service made elsewhere.
    QList<QSslCertificate> certificateAuthorities() const;

    QMURLRequest buildRequest(HTTPMethod method, const QString& path,
        const std::optional<nlohmann::json>& parameters = std::nullopt,
        const std::optional<QMap<QByteArray, QByteArray>>& extraHeaders = std::nullopt,
        const std::optional<QByteArray>& explicitBody = std::nullopt,
        std::optional<double> timeoutInterval = std::nullopt) const;

    // Blocking forms.
    template <typename T, typename Decoder> QMResult<T> execute(const QMURLRequest& request, const Decoder& decoder)
    {
        return QMResponseChecks::standard<T>(request, network()->data(request), decoder);
    }
    QMResult<QByteArray> executeForData(const QMURLRequest& request);
    // The reply through the route table (entry and revision replies).
    QMResult<std::any> executeForRouteResponse(const QMURLRequest& request);
    // The same, for a route whose chain makes an entry reply; any other
    // result fails with QMErrorDomain QMUnexpectedRouteResponseError.
    QMResult<QMWebEntryResponseV2> executeForEntryResponse(const QMURLRequest& request);

    // Completion forms.
    template <typename T, typename Decoder>
    void executeDecoding(const QMURLRequest& request, Decoder decoder, std::function<void(QMResult<T>)> completion)
    {
        network()->dataTask(request,
            [request, decoder = std::move(decoder), completion = std::move(completion)](QMDataTaskResult result) {
                QMResult<T> value = QMResponseChecks::standard<T>(request, result, decoder);
                if (completion)
                    completion(std::move(value));
            });
    }
    template <typename Output, typename Parser>
    requires QMResponseParser<Parser, Output>
    void executeParsing(const QMURLRequest& request, Parser parser, std::function<void(QMResult<Output>)> completion)
    {
        network()->dataTask(request,
            [request, parser = std::move(parser), completion = std::move(completion)](QMDataTaskResult result) {
                QMResult<Output> value = parser.parse(request, result);
                if (completion)
                    completion(std::move(value));
            });
    }
    void executeDataTask(const QMURLRequest& request, std::function<void(QMResult<QByteArray>)> completion);

    static void completeWithResult(
        const QMStatus& result, const std::function<void(std::optional<QMError>)>& completion);

    // GET "/api/users", decoded as the account record.
    virtual void fetchCurrentUser(UserSuccess success, Failure failure);

    // The account's user key. PUT "/api/users/key" with the JSON object of
    // four strings userKeyUploadParameters() makes; the reply is read with
    // the basalt record decoder. Without a token nothing is sent and the
    // call fails with the sync error notSignedIn (logged "Attempted to add a
    // crypto key when not logged in."); when the body cannot be made nothing
    // is sent and it fails with invalidEncryptionKey. The completion runs
    // once, on the delegate queue, also for those failures.
    void addUserKeyToAccount(const CryptoKeyPair& keyPair, const UserMasterKey& masterKey,
        std::function<void(QMResult<QMWebUserKeyResponse>)> completion);
    // The upload body: "publicKey" (the public-key PEM as text),
    // "encryptedPrivateKey" (Base64 of the private-key PEM sealed by the
    // master key's cryptor), "nonce" (Base64 of 16 fresh random bytes) and
    // "signature" (Base64 of the pair's signature over those raw bytes).
    // invalidEncryptionKey when any part cannot be made (logged "Unable to
    // prepare key for sending to server: " and the error).
    static QMResult<nlohmann::json> userKeyUploadParameters(
        const CryptoKeyPair& keyPair, const UserMasterKey& masterKey);

    // Entries. Every identifier becomes one percent-encoded path segment, so
    // no identifier can change the path, add a query or cut it short.
    // GET /api/v3/sync/entries/<journal>/<entry> through the route table:
    // the entry reply.
    QMResult<QMWebEntryResponseV2> fetchEntry(const QString& entryID, const QString& journalID);
    // An entry's revisions on the server (QMWebClientRevisions.cpp): GET
    // "api/revisions/<journal>/<entry>" (the list, basalt decoder), GET of
    // "…/<revision>" (that revision as an entry reply) and POST to the same
    // path (the server restores the entry to it and answers the entry).
    QMResult<QList<QMWebEntryRevision>> fetchRevisionList(const QString& journalID, const QString& entryID);
    QMResult<QMWebEntryResponseV2> fetchRevision(
        const QString& journalID, const QString& entryID, const QString& revisionID);
    QMResult<QMWebEntryResponseV2> restoreEntry(
        const QString& journalID, const QString& entryID, const QString& revisionID);
    // PUT of the entry's upload file (multipart), 900 seconds.
    QMURLRequest requestForEntryUpload(const QString& entryID, const QString& journalID,
        const std::optional<QString>& parentRevisionID, const QString& multipartBoundary) const;
    // DELETE "/api/v2/sync/entries" with the body ["<journal>:<entry>"]:
    // removes the entry on the server for good. The reply only passes the
    // plain check; the completion (on the delegate queue) gets whether it
    // did. Both outcomes are logged.
    void permanentlyDeleteEntry(const QString& journalID, const QString& entryID, std::function<void(bool)> completion);
    // That body.
    static QByteArray permanentDeletionBody(const QString& journalID, const QString& entryID);
    // GET of one page of a journal's entry feed, as plain text.
    QMURLRequest requestForJournalFeed(const QString& journalID, const std::optional<QString>& deltaCursor,
        bool onlySyncTrashed, bool ignoreDeletes) const;
    // POST of the first 8 bytes of each entry identifier to find journals
    // already on the server; the reply is a JSON array of
    // QMWebJournalMatchRecord, read with the basalt record decoder.
    QMURLRequest matchJournals(const QStringList& entryIdentifiers) const;
    static QByteArray journalMatchBody(const QStringList& entryIdentifiers);

    // Journals, sent and read with the snake-case basalt record coders: GET
    // and PUT "/api/v3/sync/journals/<id>", POST "/api/v3/sync/journals" (a
    // shared journal: "/api/shares"), GET "/api/v6/sync/journals".
    QMResult<QMWebJournal> fetchJournal(const QString& journalID);
    void createJournal(const QMWebJournal& journal, std::function<void(const QMWebJournal&)> success, Failure failure);
    void updateJournal(const QMWebJournal& journal,
        std::function<void(std::optional<QMWebJournal>, std::optional<QMError>)> completion);
    void listJournals(const std::optional<QString>& cursor,
        std::function<void(std::optional<QList<QMWebJournal>>, std::optional<QMError>)> completion);

    // The same over any record with `isShared` and `journalID`, with the
    // coders given.
    template <typename Journal, typename Decoder>
    QMResult<Journal> fetchJournal(const QString& journalID, const Decoder& decoder)
    {
        return execute<Journal>(
            buildRequest(HTTPMethod::Get, QStringLiteral("/api/v3/sync/journals/") + QMPathSegment(journalID)),
            decoder);
    }
    template <typename Journal, typename Encoder, typename Decoder>
    void createJournal(const Journal& journal, const Encoder& encoder, Decoder decoder,
        std::function<void(const Journal&)> success, Failure failure)
    {
        const QString path = journal.isShared ? QStringLiteral("/api/shares") : QStringLiteral("/api/v3/sync/journals");
        sendJournal<Journal>(HTTPMethod::Post, path, journal, encoder, std::move(decoder),
            [success = std::move(success), failure = std::move(failure)](QMResult<Journal> result) {
                if (result && success)
                    success(*result);
                else if (!result && failure)
                    failure(result.error());
            });
    }
    // A journal without an identifier sends nothing and completes with
    // QMWebClientErrorMissingJournalID.
    template <typename Journal, typename Encoder, typename Decoder>
    void updateJournal(const Journal& journal, const Encoder& encoder, Decoder decoder,
        std::function<void(std::optional<Journal>, std::optional<QMError>)> completion)
    {
        auto done = pairCompletion(std::move(completion));
        const std::optional<QString> journalID = qm_web_client_detail::pathIdentifier(journal.journalID);
        if (!journalID) {
            completeOnDelegateQueue(done,
                QMError::withDescription(QMWebClientErrorDomain, QMWebClientErrorMissingJournalID,
                    QStringLiteral("The journal has no identifier, so it cannot be updated.")));
            return;
        }
        sendJournal<Journal>(HTTPMethod::Put, QStringLiteral("/api/v3/sync/journals/") + QMPathSegment(*journalID),
            journal, encoder, std::move(decoder), std::move(done));
    }
    template <typename Journal, typename Decoder>
    void listJournals(const std::optional<QString>& cursor, Decoder decoder,
        std::function<void(std::optional<QList<Journal>>, std::optional<QMError>)> completion)
    {
        nlohmann::json parameters = nlohmann::json::object();
        if (cursor)
            parameters["cursor"] = cursor->toStdString();
        executeDecoding<QList<Journal>>(
            buildRequest(HTTPMethod::Get, QStringLiteral("/api/v6/sync/journals"), parameters), std::move(decoder),
            pairCompletion(std::move(completion)));
    }

    // Records of the record sync. `Record` has optional `name`, `syncID` and
    // `clientID`, `encoded()` and a static `decoded(bytes)`; a change feed
    // page type has a static `decoded(bytes)`.
    template <typename Record> void createRecord(const Record& record, std::function<void(QMResult<Record>)> completion)
    {
        if (record.name) {
            createNamedRecord(*record.name, record, std::move(completion));
            return;
        }
        sendRecord(HTTPMethod::Post, QStringLiteral("/api/v4/sync"), record, std::move(completion));
    }
    template <typename Record>
    void createNamedRecord(const QString& name, const Record& record, std::function<void(QMResult<Record>)> completion)
    {
        sendRecord(HTTPMethod::Post, QStringLiteral("/api/v4/sync/named/") + QMPathSegment(name), record,
            std::move(completion));
    }
    // A record without a sync identifier sends nothing and completes with
    // QMWebClientErrorMissingSyncID.
    template <typename Record> void updateRecord(const Record& record, std::function<void(QMResult<Record>)> completion)
    {
        const std::optional<QString> syncID = qm_web_client_detail::pathIdentifier(record.syncID);
        if (!syncID) {
            completeOnDelegateQueue(completion, missingSyncIDError(record.clientID.value_or(QString())));
            return;
        }
        sendRecord(
            HTTPMethod::Put, QStringLiteral("/api/v4/sync/") + QMPathSegment(*syncID), record, std::move(completion));
    }
    template <typename Feed>
    void fetchRecordChanges(
        const QString& kind, const std::optional<QString>& cursor, std::function<void(QMResult<Feed>)> completion)
    {
        nlohmann::json parameters = nlohmann::json::object();
        if (cursor)
            parameters["cursor"] = cursor->toStdString();
        executeParsing<Feed>(
            buildRequest(HTTPMethod::Get, QStringLiteral("/api/v4/sync/changes/") + QMPathSegment(kind), parameters),
            QMJuniperResponseParser<Feed> {}, std::move(completion));
    }

    // Shared journals. DELETE "/api/shares/unread-entries" with the JSON
    // body {"ids": [marker IDs]}, blocking; the reply body is not read. The
    // status of the HTTP reply, when one came, goes to `statusCode`, so a
    // caller can tell a refusal (4xx) from a server or transport failure.
    QMStatus removeUnreadMarkers(const QStringList& markers, std::optional<int>* statusCode = nullptr);
    // POST "/api/journals/<journal>/entries/<entry>/comments" with the body
    // {"content": <the encrypted comment, Base64>}, blocking; the reply is
    // the server's comment, read with the basalt record decoder.
    QMResult<QMWebEntryComment> postEntryComment(
        const QString& journalID, const QString& entryID, const QByteArray& content);
    // GET "/api/journals/<journal>/entries/<entry>/comments/", blocking: the
    // comments of the {"comments": […]} reply, read with the basalt record
    // decoder. Transport, HTTP (through the web error filter) and decoding
    // errors reach the caller.
    QMResult<QList<QMWebEntryComment>> getEntryComments(const QString& journalID, const QString& entryID);

    // ---- Media (QMWebClientMedia.cpp) ----
    // Transfers of media files outside the media upload and download
    // clients. Identifiers and digests become single percent-encoded path
    // segments.

    // PUT "/api/media" with `bytes` as the body under "Content-Type"
    // `contentType`, blocking: the "id" of the stored media (a reply read
    // with the basalt record decoder).
    QMResult<QString> uploadMediaData(const QByteArray& bytes, const QString& contentType);
    // PUT "/api/v2/sync/media/unfulfill-promise/<journal>/<entry>/<moment>"
    // without a body: the server stops waiting for a promised file. The
    // reply's bytes are not read; the completion (on the delegate queue)
    // gets none on success, else the error.
    void unfulfillMediaPromise(const QString& journalID, const QString& entryID, const QString& momentID,
        std::function<void(std::optional<QMError>)> completion = {});
    // GET "/api/v2/sync/media/media-info/<journal>/<entry>?bytes=<count>"
    // (the query also for 0): the server's account of the entry's stored
    // media by moment identifier, each with at most `byteCount` leading
    // bytes of its file. One record that does not read fails the reply.
    void fetchMediaInfo(const QString& journalID, const QString& entryID, qint64 byteCount,
        std::function<void(QMResult<QMWebMediaValidationInfoByMoment>)> completion);
    // GET "/api/media/recover?key=<key>", built as every other call and not
    // sent: the recovered bytes can be as large as any media, so the caller
    // downloads them into a file on a session of its own.
    QMURLRequest requestForMediaRecovery(const QString& key) const;
    // The GET of a media file, 900 seconds, not sent: with a journal
    // "api/v4/sync/media/<journal>/<hash>", else with the token's user
    // "api/sync/media/<user>/<hash>" (both relative to the base URL's
    // folder); none without either.
    std::optional<QMURLRequest> requestForMedia(const QString& hash, const std::optional<QString>& journalID) const;
    // GET "/api/v2/media/<avatar>", with "Invite-Token" only when a token is
    // given; not sent.
    QMURLRequest requestForAvatarImage(const QString& avatarID, const std::optional<QString>& inviteToken) const;

    // ---- Shared journals (QMWebClientSharedJournals.cpp) ----
    // Blocking. Every identifier, token and code becomes one percent-encoded
    // path segment; an empty one sends nothing and fails with
    // QMWebClientErrorMissingPathArgument. Byte arguments travel as Base64.

    // POST "/api/shares/<journal>/invite" with "name",
    // "owner_public_key_hmac", "encrypted_invitation_key",
    // "encrypted_invitation_key_signature_by_owner" and, when given,
    // "description".
    QMResult<QMWebJournalInvitation> generateSharedJournalInviteLink(const QString& journalID,
        const QByteArray& nameData, const std::optional<QByteArray>& descriptionData, const QByteArray& ownerKeyHMAC,
        const QByteArray& encryptedInviteKey, const QByteArray& encryptedInviteKeySignature);
    // GET "/api/shares/invite/<token>".
    QMResult<QMWebJournalInviteDetails> fetchSharedJournalInviteDetails(const QString& token);
    // PUT "/api/shares/invite/<token>" with "name" and, when given,
    // "description".
    QMStatus updateSharedJournalInvitation(
        const QString& token, const QByteArray& nameData, const std::optional<QByteArray>& descriptionData);
    // POST "/api/shares/request-access" with {"token",
    // "participant_public_key_hmac", "owner_public_key_signature_by_participant"};
    // the journal ID only names the journal in the log. A refusal whose reply
    // text is exactly the server's ineligible text fails with
    // QMSharedJournalRequestAccessErrorApprovalPending.
    QMStatus requestAccessToSharedJournal(const QString& token, const QByteArray& participantPublicKeyHMAC,
        const QString& userSignatureOfOwnerKey, const QString& journalID);
    // POST "/api/shares/request-access/nudge" with {"journal_id"}; without a
    // journal nothing is sent and it succeeds.
    QMStatus nudgeRequestAccessToSharedJournal(const std::optional<QString>& journalID);
    // POST "/api/shares/<journal>/transfer" with {"user_id",
    // "new_owner_public_key_signature_by_previous_owner"} (null without one).
    QMStatus transferOwnershipOfJournal(const QString& journalID, const QString& userID,
        const std::optional<QString>& newOwnerPublicKeySignatureByPreviousOwner);
    // DELETE "/api/shares/<journal>/transfer".
    QMStatus cancelTransferOwnershipOfJournal(const QString& journalID);
    // POST "/api/shares/<journal>/transfer/confirm" with
    // {"previous_owner_public_key_signature_by_new_owner"} (null without one).
    QMStatus confirmTransferOwnershipOfJournal(
        const QString& journalID, const std::optional<QString>& previousOwnerPublicKeySignatureByNewOwner);
    // PUT "/api/shares/<journal>/grant" with {"user_id",
    // "participant_public_key_signature_by_owner", "grant"?} (the grant in
    // the snake-case basalt form).
    QMStatus grantJournalAccess(const QString& journalID, const QString& userID,
        const QByteArray& participantPublicKeySignatureByOwner, const std::optional<QMWebJournalGrant>& grant);
    // DELETE "/api/shares/<journal>/participants/<user>".
    QMStatus revokeSharedJournalAccess(const QString& journalID, const QString& userID);
    // DELETE "/api/shares/decline-access?user_id=…&journal_id=…".
    QMStatus deleteSharedJournalPendingParticipant(const QString& userID, const QString& journalID);
    // POST "/api/users" with "realName" (empty without a name) and
    // "avatar", "profileColor", "initials" when the participant has them.
    QMStatus updateSharedJournalProfile(const QMWebParticipant& participant);
    // POST "api/invite/redeem/<code>" (relative to the base URL's folder).
    QMStatus acceptSharedJournalBetaInviteWithCode(const QString& code);

    // ---- Notifications, comments and reactions (QMWebClientComments.cpp) ----
    // Blocking; identifiers are single percent-encoded path segments and an
    // empty one sends nothing (QMWebClientErrorMissingPathArgument).

    // PUT "/api/users/notifications/read" and ".../seen" with
    // {"notification_ids": [...]} (duplicates kept); an empty list sends
    // nothing and succeeds.
    QMStatus markNotificationsAsRead(const QStringList& notificationIDs);
    QMStatus markNotificationsAsSeen(const QStringList& notificationIDs);
    // GET "/api/users/notifications/feed", with "cursor" only when given:
    // one page of the activity-notification feed (basalt record decoder).
    QMResult<QMWebUserNotificationFeed> fetchNotificationFeed(const std::optional<QString>& cursor);
    // GET "/api/feed", with "cursor" only when given.
    QMResult<QMWebUnifiedFeed> fetchUnifiedFeed(const std::optional<QString>& cursor);
    // GET "/api/shares/unread-entries": the markers, read with the
    // snake-case basalt record decoder.
    QMResult<QList<QMWebUnreadMarker>> fetchUnreadMarkers();
    // PUT "/api/users/devices/push/settings" with "disable_all" and
    // "disable_shared_journals".
    QMStatus updatePushNotificationSettings(const QStringList& disabledJournalIDs, bool disableAll);
    // PUT "/api/notification-subscriptions" with {"event_group":
    // "shared_journal_comment", "journal_id", "entry_id", "enabled"}.
    QMStatus updateCommentsNotifications(const QString& journalID, const QString& entryID, bool enabled);
    // PUT (with {"reaction"}) and DELETE (no body) of
    // "/api/shares/<journal>/entries/<entry>/reaction".
    QMStatus addEntryReaction(const QString& journalID, const QString& entryID, const QString& reaction);
    QMStatus deleteEntryReaction(const QString& journalID, const QString& entryID);
    // DELETE "/api/journals/<journal>/entries/<entry>/comments/<comment>".
    QMStatus deleteEntryComment(const QString& journalID, const QString& entryID, const QString& commentID);
    // PUT (with {"reaction"}, the server's reaction back) and DELETE (no
    // body) of "/api/shares/<journal>/entries/<entry>/comments/<comment>/reaction".
    QMResult<QMWebEntryCommentReaction> addCommentReaction(
        const QString& journalID, const QString& entryID, const QString& commentID, const QString& reaction);
    QMStatus deleteCommentReaction(const QString& journalID, const QString& entryID, const QString& commentID);

    // ---- Messaging, reminders and integrations (QMWebClientMessaging.cpp) ----
    // Completion forms: each completion runs once, on the delegate queue,
    // also for failures found before anything was sent.
    using StatusCompletion = std::function<void(std::optional<QMError>)>;

    // GET "/api/sms/register/<identifier>": the body as UTF-8 text (web
    // error -104 when it is not).
    void fetchSMSRegistrationCode(const QString& identifier, std::function<void(QMResult<QString>)> completion);
    // GET "/api/v2/sms/target-numbers".
    void fetchNewSMSNumbers(std::function<void(QMResult<QMWebMessagingRegistrationInstructions>)> completion);
    // GET "/api/sms/".
    void checkForRegisteredNumbersForSMS(std::function<void(QMResult<QList<QMWebRegisteredSMSNumber>>)> completion);
    // PUT "/api/sms" with the number.
    void updateRegisteredNumber(
        const QMWebRegisteredSMSNumber& number, std::function<void(QMResult<QMWebRegisteredSMSNumber>)> completion);
    // DELETE "/api/sms/<identifier>".
    void unregisterNumber(const QString& identifier, StatusCompletion completion);
    // POST "api/reminders/sms" or "api/reminders/email" with the reminder.
    void createReminder(const QMWebReminder& reminder, std::function<void(QMResult<QMWebReminder>)> completion);
    // PUT "api/reminders/<id>"; without an identifier nothing is sent and it
    // fails with QMWebReminderErrorMissingIdentifier.
    void updateReminder(const QMWebReminder& reminder, std::function<void(QMResult<QMWebReminder>)> completion);
    // DELETE "/api/reminders".
    void deleteAllReminders(StatusCompletion completion);
    // GET "api/reminders".
    void fetchReminders(std::function<void(QMResult<QList<QMWebReminder>>)> completion);
    // GET "api/v2/reminders/sendNow?sms_id=<id>".
    void sendReminderNow(const QString& smsIdentifier, StatusCompletion completion);
    // GET "/api/inmail/address/<the journal's sync ID>"; a journal without a
    // context or sync ID fails with the sync error notSignedIn, unsent.
    void generateEmailForJournal(QMJournal& journal, std::function<void(QMResult<QMWebJournalEmail>)> completion);

    // Instagram links of journals (QMWebClientInstagram.cpp), read with the
    // basalt record decoder.
    using InstagramAccountsCompletion
        = std::function<void(std::optional<QList<QMWebInstagramAccount>>, std::optional<QMError>)>;
    // GET "/instagram/all".
    void getInstagramAccountsForCurrentUser(InstagramAccountsCompletion completion);
    // POST "/instagram/verifyInstaAuth?source=client&includeTags=true|false"
    // with {"code", "stateToken"}.
    void verifyInstagramAuthorization(
        const QString& code, const QString& stateToken, bool includeTags, InstagramAccountsCompletion completion);
    // GET "/instagram/getInstaAuthUrl?source=client": the body as a URL; a
    // body that is no UTF-8 URL fails with the sync error
    // undefinedClientError.
    void getInstagramAuthorizationURL(std::function<void(std::optional<QUrl>, std::optional<QMError>)> completion);
    // DELETE "/instagram/unlinkInsta?journalId=<id>"; the reply must read as
    // a list of accounts, which is then dropped.
    void unlinkInstagramAccount(const QString& journalID, StatusCompletion completion);

    // ---- Print orders, templates and weather (QMWebClientPrint.cpp) ----
    // Completion forms; replies read with the basalt record decoder. Order
    // numbers are single percent-encoded path segments; without one nothing
    // is sent and the call fails with NSURLErrorDomain
    // QMURLErrorUnsupportedURL. Order bodies hold the customer's name,
    // address, phone and e-mail and never reach the log.
    using PrintOrderCompletion = std::function<void(std::optional<QMWebPrintOrder>, std::optional<QMError>)>;

    // GET "/api/print/limits".
    void printLimits(std::function<void(std::optional<QMWebPrintLimits>, std::optional<QMError>)> completion);
    // GET "/api/print/price?quantity&pageCounts[]…&isColorContent&isHardcover"
    // with "shipToCountry" and "promoCode" only when given.
    void estimatePrintCost(qint64 quantity, const QList<qint64>& pageCounts, bool isColorContent, bool isHardcover,
        const std::optional<QString>& countryCode, const std::optional<QString>& promoCode,
        std::function<void(std::optional<QMWebPrintPrice>, std::optional<QMError>)> completion);
    // POST "/api/print" with the order body; without one nothing is sent
    // and it fails with QMWebClientErrorPrintOrderIncomplete.
    void startPrintOrder(const std::optional<QMWebPrintOrderParameters>& parameters, PrintOrderCompletion completion);
    // GET "/api/print/<order number>".
    void printOrderStatus(const std::optional<QString>& orderNumber, PrintOrderCompletion completion);
    // PUT "/api/print/<order ID>/pay" with {"paymentIntent": true,
    // "statementDescriptor", "description"}.
    void fetchPaymentIntent(const std::optional<QString>& orderID, const QString& statementDescriptor,
        const QString& description, std::function<void(QMResult<QMWebPrintOrderConfirmation>)> completion);
    // DELETE "/api/print/<order number>".
    void cancelPrintOrder(const std::optional<QString>& orderNumber, PrintOrderCompletion completion);
    // PUT "/api/print/<order number>" with the order body; without a body
    // nothing is sent and it fails with QMWebClientErrorPrintOrderIncomplete.
    void updatePrintOrder(const std::optional<QString>& orderNumber,
        const std::optional<QMWebPrintOrderParameters>& parameters, PrintOrderCompletion completion);
    // The same for a local book order: its order number and the body made
    // from it (Books/QMBookOrderWebCalls.cpp; read where the order's context
    // may be read).
    void start(QMBookOrder& order, PrintOrderCompletion completion);
    void status(QMBookOrder& order, PrintOrderCompletion completion);
    void fetchPaymentIntent(QMBookOrder& order, const QString& statementDescriptor, const QString& description,
        std::function<void(QMResult<QMWebPrintOrderConfirmation>)> completion);
    void cancel(QMBookOrder& order, PrintOrderCompletion completion);
    void update(QMBookOrder& order, PrintOrderCompletion completion);

    // GET "/api/v1/templates", blocking.
    QMResult<QMSuggestedTemplatesWrapper> getSuggestedTemplates();
    // GET "/api/weather/token".
    void fetchWeatherKitAPIToken(
        std::function<void(std::optional<QMWebWeatherKitAPIToken>, std::optional<QMError>)> completion);

    // ---- Account (QMWebClientAccount.cpp) ----
    // Sign-in, sign-up, passwords and the account record. Every completion
    // runs once, on the delegate queue; an operation that "reads no body"
    // completes with none on success. Requests carry the session token when
    // there is one; the sign-in endpoints work without.

    // The Sign in with Apple credential the server signs the user in with:
    // "idToken" and "name" (left out when empty).
    struct SIWACredential {
        static constexpr const char* jsonTypeName = "SIWACredential";
        QString idToken;
        std::optional<QString> name;
        bool operator==(const SIWACredential&) const = default;
        static constexpr auto jsonFields()
        {
            return std::make_tuple(
                QMJSONField { "idToken", &SIWACredential::idToken }, QMJSONField { "name", &SIWACredential::name });
        }
    };
    struct UserCheckResult {
        static constexpr const char* jsonTypeName = "UserCheckResult";
        bool exists = false;
        static constexpr auto jsonFields()
        {
            return std::make_tuple(QMJSONField { "exists", &UserCheckResult::exists });
        }
    };
    struct SignInResult {
        QMWebUser user;
        QMWebAuthToken token;
    };
    using AccountCompletion = std::function<void(std::optional<QMError>)>;
    template <typename T> using ResultCompletion = std::function<void(QMResult<T>)>;

    // POST "/api/users/login" {"login", "password"}: the user and a token
    // made from the reply (its e-mail empty when the user has none). A reply
    // whose user has no identifier fails as an invalid response. Records
    // "mac_user_sign_in" for "email_and_password"; callers do not record it
    // again.
    void signIn(const QString& email, const QString& password, ResultCompletion<SignInResult> completion);
    // POST "/api/users/cloudkit" (create) or "/api/users/cloudkit/existing-user"
    // {"token", "environment": "production" | "development"}.
    void signInWithCloudKit(const QString& cloudKitToken, bool production, bool createNewUserIfNeeded,
        ResultCompletion<QMWebUserLoginResponse> completion);
    // POST "/users/sign-in-with-apple/fetch-token" (no "/api") with the
    // body {"code_verifier": lowercase hex of `codeVerifier`}; the reply's
    // snake-case keys ("id_token", "name") read into the credential.
    void fetchSIWACredential(const QByteArray& codeVerifier, ResultCompletion<SIWACredential> completion);
    // POST "/api/users/sign-in-with-apple" (create) or
    // ".../existing-user" {"token", "name" only when present}.
    void loginWithSIWACredential(const SIWACredential& credential, bool createNewUserIfNeeded,
        ResultCompletion<QMWebUserLoginResponse> completion);
    // POST "/api/users/ck-user-exists-without-siwa" {"record_id"}: "exists".
    void cloudKitUserExistsWithoutSIWA(const QString& recordName, ResultCompletion<bool> completion);
    // POST "/api/users/password" {"current", "new"}; reads no body.
    void changePassword(const QString& currentPassword, const QString& newPassword, AccountCompletion completion);
    // POST "/api/users/cloudkit/unlink": the account record.
    void unlinkAppleID(ResultCompletion<QMWebUser> completion);
    // DELETE "/api/users/siwa/unlink": the account record.
    void unlinkSignInWithApple(ResultCompletion<QMWebUser> completion);
    // POST "/api/users" with the record's keys at the top of the body: the
    // account record as the server keeps it now.
    void updateUser(const QMWebUser& user, ResultCompletion<QMWebUser> completion);
    // POST "/api/v2/users/journal-order" {"private_journal_order",
    // "shared_journal_order"}: the server journal IDs in the user's order;
    // the reply's account record is read with snake-case keys.
    void pushJournalOrder(
        const QStringList& privateOrder, const QStringList& sharedOrder, ResultCompletion<QMWebUser> completion);
    // POST "/api/v2/users/confirm-change-email" {"token"}: the account record.
    void confirmEmailChange(const QString& token, ResultCompletion<QMWebUser> completion);
    // POST "/api/v2/users/add-password" {"new"}; reads no body.
    void addPassword(const QString& password, AccountCompletion completion);
    // POST "/api/users/complete-signup/<token>" with the record's keys as
    // the body: the new account record. A token that is no single checked
    // path segment sends nothing and fails with
    // QMWebClientErrorInvalidPathSegment.
    void createUser(const QMWebUser& user, const QString& signUpToken, ResultCompletion<QMWebUser> completion);
    // POST "/api/users/signup" {"email"}; reads no body.
    void beginSignUp(const QString& email, AccountCompletion completion);
    // POST "/api/users/complete-password-reset/<token>" {"password"}; the
    // token is checked as for createUser.
    void changePasswordUsingToken(const QString& resetToken, const QString& newPassword, AccountCompletion completion);
    // POST "/api/users/recover-account" {"email"}; reads no body.
    void beginPasswordReset(const QString& email, AccountCompletion completion);
    // DELETE "/api/v3/users/delete": whether the account is gone. Logged
    // either way, also without a completion.
    void deleteCurrentUserAccount(std::function<void(bool)> completion = {});
    // PUT "/api/users/devices/push-token" {"token": lowercase hex}; the
    // result is not used.
    void registerForPushNotifications(const QByteArray& deviceToken);
    // POST "/api/users/device/logs" with the body {"uuid": [identifier]};
    // reads no body.
    void uploadDiagnosticsLogUUID(const QString& identifier, AccountCompletion completion);

    // QMNetworkDelegate
    void networkDidBecomeInvalid(const std::optional<QMError>& error) override;
    void networkDidFinishTask(const QMRequestMetrics& metrics) override;

private:
    std::shared_ptr<QMWebTransport> makeNetwork();
    static QMError missingSyncIDError(const QString& clientID);

    // A failure found before anything was sent still reaches the completion
    // where every other completion runs.
    template <typename T>
    void completeOnDelegateQueue(const std::function<void(QMResult<T>)>& completion, const QMError& error)
    {
        if (completion)
            network()->delegateQueue().async([completion, error] { completion(error); });
    }

    template <typename T>
    static std::function<void(QMResult<T>)> pairCompletion(
        std::function<void(std::optional<T>, std::optional<QMError>)> completion)
    {
        return [completion = std::move(completion)](QMResult<T> result) {
            if (!completion)
                return;
            if (result)
                completion(std::move(*result), std::nullopt);
            else
                completion(std::nullopt, result.error());
        };
    }

    template <typename Journal, typename Encoder, typename Decoder>
    void sendJournal(HTTPMethod method, const QString& path, const Journal& journal, const Encoder& encoder,
        Decoder decoder, std::function<void(QMResult<Journal>)> completion)
    {
        // The journal's JSON object travels as the parameters, so the body is
        // that object serialised again.
        QMResult<QByteArray> encoded = encoder.encode(journal);
        std::optional<nlohmann::json> parameters;
        if (encoded)
            parameters = nlohmann::json::parse(encoded->cbegin(), encoded->cend(), nullptr, false);
        if (!encoded || parameters->is_discarded() || !parameters->is_object()) {
            completeOnDelegateQueue(completion,
                encoded ? QMError::withDescription(QMWebErrorDomain, QMWebErrorInvalidResponse,
                    QStringLiteral("The journal did not encode as a JSON object."))
                        : encoded.error());
            return;
        }
        executeDecoding<Journal>(buildRequest(method, path, parameters), std::move(decoder), std::move(completion));
    }

    template <typename Record>
    void sendRecord(
        HTTPMethod method, const QString& path, const Record& record, std::function<void(QMResult<Record>)> completion)
    {
        // Encoded before anything is sent: a failure never reaches the server.
        QMResult<QByteArray> body = record.encoded();
        if (!body) {
            completeOnDelegateQueue(completion, body.error());
            return;
        }
        executeParsing<Record>(buildRequest(method, path, std::nullopt, std::nullopt, *body),
            QMJuniperResponseParser<Record> {}, std::move(completion));
    }

    QUrl m_baseURL;
    mutable std::mutex m_mutex;
    std::optional<QMWebAuthToken> m_authToken;
    std::shared_ptr<QMWebTransport> m_network;
    QList<QSslCertificate> m_additionalAuthorities;
    QMHTTPClient* m_http = nullptr;
    bool m_closing = false; // being destroyed: an invalidated network is not replaced
};
