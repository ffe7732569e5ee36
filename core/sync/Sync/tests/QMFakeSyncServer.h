#pragma once
// The sync service of one account, in memory, for tests that run real
// clients against it (one or several devices). It sits on the scripted
// HTTPS server (QMFakeHTTPSServer: TLS on 127.0.0.1, its own thread) and
// answers every endpoint the sync clients call:
//
//   GET  /api/users                          the account record
//   sign-in, sign-up, passwords, POST /api/v2/users/journal-order and the
//        rest of the account family          (QMFakeSyncServerAccount.cpp)
//   GET, PUT /api/users/key                  the user key
//   POST /api/v4/sync, GET/PUT /api/v4/sync/<id>, GET/POST
//        /api/v4/sync/named/<name>, GET /api/v4/sync/changes/<kind>
//                                            record-sync envelopes
//   GET  /api/v6/sync/journals (cursor), POST /api/v3/sync/journals,
//        GET/PUT /api/v3/sync/journals/<id>, DELETE /api/sync/journals/<id>,
//        POST /api/sync/journals/matches     journals
//   PUT, GET /api/v3/sync/entries/<journal>/<entry>
//   GET  /api/v2p5/sync/entries/<journal>/feed (cursor),
//   DELETE /api/v2/sync/entries (["<journal>:<entry>"...]; the entries'
//        stored contents are dropped and a purged deletion appended)
//                                            entries
//   GET, DELETE /api/shares/unread-entries   unread markers
//   GET  /api/feed (cursor)                  the unified feed
//   /api/print…, /api/v1/templates, /api/weather/token,
//   /api/users/notifications/feed, /instagram/…
//                                            QMFakeSyncServerServices.cpp
//   PUT  /media-upload/v2-<journal>-<entry>-<moment>
//                                            the object storage of media
//        uploads (no Authorization; the storage's metadata, digest, access
//        and encryption headers are checked)
//   GET  /api/v4/sync/media/<journal>/<hash> media files by digest
//   PUT  /print-storage/<order>/<cover|body>-<n>.pdf
//                                            the print service's storage
//        (no Authorization; "x-amz-acl: bucket-owner-full-control"
//        required; only the files an order's items name)
//
// Payloads stay opaque: journals, entry envelopes and contents, record
// envelopes and keys are stored as the clients sent them and served back
// with server-assigned identifiers, revision numbers and cursors; nothing
// is ever decrypted. Every request must carry a token the account knows in
// "Authorization"; any other gets 401 "Token is invalid", the reply the
// client takes for an invalid session.
//
// Numbering: journal IDs are decimal texts from 1001, record sync IDs
// "R1", "R2"...; entry revision numbers count from 5001 and feed cursors
// from 1, over the whole account, so a revision number is never a cursor.
//
// Faults are set per test and hold until used up (or cleared): a status for
// the next N requests of a path, the next feed of a journal dropped after K
// bytes, every feed of a journal streamed in pieces cut at given offsets,
// a reply whose body never ends or trickles in (QMFakeSyncServerStreams.cpp),
// and a served payload replaced by plain bytes, by other sealed bytes (a
// blob bomb among them) or damaged in its signature or GCM tag (with the
// blob's digest made to match again, as a hostile server would).
//
// Thread safety: every method may be called from any thread while requests
// are answered on the server's thread.

#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

class QMFakeSyncServer {
public:
    // One stored revision of an entry, as the server keeps it.
    struct StoredRevision {
        qint64 revisionID = 0;
        // The feed position reached with this revision.
        qint64 cursor = 0;
        // The "envelope" part exactly as uploaded (empty for a deletion the
        // server made itself).
        QByteArray envelope;
        // The revision object the server serves (the envelope with its own
        // fields added).
        QByteArray revisionJSON;
        // The "content" or "encrypted-content" part as uploaded; empty
        // when none came.
        QByteArray payload;
        // The payload came as "encrypted-content".
        bool encrypted = false;
        bool isDeletion = false;
        // "thumbnail.<moment>" parts by moment identifier.
        QMap<QString, QByteArray> thumbnails;
    };

    enum class PayloadFault {
        // The payload is replaced by the given plain bytes ("encrypted": false).
        plaintext,
        // One byte of the blob's locked-key signature is flipped.
        badSignature,
        // The first byte of the blob's GCM tag is flipped.
        flippedTag,
        // The payload is replaced by the given bytes, still served as
        // encrypted content.
        replaced,
    };

    static constexpr const char* defaultToken = "fake-sync-token";
    static constexpr const char* defaultUserID = "U1";

    // Listens at once; knows `defaultToken` and an account record whose
    // "id" is `defaultUserID`. Plain HTTP for the programs a test starts.
    explicit QMFakeSyncServer(QMFakeHTTPSServer::Transport transport = QMFakeHTTPSServer::Transport::tls);
    ~QMFakeSyncServer();
    QMFakeSyncServer(const QMFakeSyncServer&) = delete;
    QMFakeSyncServer& operator=(const QMFakeSyncServer&) = delete;

    QUrl baseURL() const { return m_http.baseURL(); }
    // The server's certificate, for the clients' trusted authorities.
    static QSslCertificate certificate() { return QMFakeHTTPSServer::certificate(); }
    // The HTTPS server underneath (for its request waits).
    QMFakeHTTPSServer& http() { return m_http; }

    // ---- The account ----
    void addToken(const QByteArray& token);
    // The account record served by GET /api/users (a JSON object); its
    // "key" member follows the stored user key.
    void setUser(const QByteArray& userJSON);
    QString userID() const;

    // ---- What other parties did on the server ----
    // An unread marker for an entry; the entry's served revisions carry
    // its ID as "unread_marker_id".
    void addUnreadMarker(const QString& markerID, const QString& journalID, const QString& entryID);
    // A delete revision made on the server (no payload); `purged` adds
    // "purgeCompleted". False when the journal is unknown.
    bool deleteEntry(const QString& journalID, const QString& entryID, bool purged);
    // A member of the journal's served record set to `json` (any JSON
    // value), as a change another party made on the server: the journal's
    // hash and position in the list move on. False for an unknown journal
    // or bytes that are no JSON.
    bool setJournalMember(const QString& journalID, const QString& key, const QByteArray& json);
    // The clock of "saveDate", "sync_date" and deletion dates (default:
    // the current time).
    void setClock(std::function<QDateTime()> clock);

    // An entry upload body (multipart/form-data with `boundary`) stored as
    // PUT /api/v3/sync/entries/<journal>/<entry> stores it, without the
    // HTTP round: for filling an account with many entries at once. The
    // status the upload would have got (200 when stored).
    int storeEntryUpload(
        const QString& journalID, const QString& entryID, const QByteArray& body, const QString& boundary);

    // ---- What the server stored ----
    QStringList journalIDs() const;
    // The last body received for the journal (create or update), as sent.
    std::optional<QByteArray> journalAsReceived(const QString& journalID) const;
    // The journal as the server serves it now.
    std::optional<QByteArray> journalAsServed(const QString& journalID) const;
    // Every journal body ever received, in arrival order.
    QList<QByteArray> journalBodiesReceived() const;
    QStringList entryIDs(const QString& journalID) const;
    // Oldest first; empty for an unknown entry.
    QList<StoredRevision> revisions(const QString& journalID, const QString& entryID) const;
    // Record-sync envelopes as served, by sync ID; the IDs of a kind.
    std::optional<QByteArray> record(const QString& syncID) const;
    std::optional<QByteArray> namedRecord(const QString& name) const;
    QStringList recordIDs(const QString& kind) const;
    // The user key as served; none before one was put.
    std::optional<QByteArray> userKey() const;
    QStringList unreadMarkerIDs() const;
    // The shared-journal calls the server took (QMFakeSyncServerShares.cpp).
    std::optional<QByteArray> sharesAsReceived() const;
    // Comment and notification calls (QMFakeSyncServerComments.cpp); a
    // comment on the server, as if posted elsewhere.
    std::optional<QByteArray> commentsAsReceived() const;
    void addComment(const QString& journalID, const QString& entryID, const QString& commentID);
    // An item (a JSON object: "kind", "event", "external_id", ...) appended
    // to the unified feed (GET /api/feed), as if another member commented
    // or reacted. The feed is served two items a page; the cursor is the
    // position after the page, and the last page is marked finished.
    void addFeedItem(const QByteArray& itemJSON);
    // From now on `gate` runs on the server's thread before each feed
    // request is answered (null: none); a test holds a page back with it.
    void holdFeedRequests(std::function<void()> gate);
    // A faulty feed (`repeat` true): each page answers with the cursor it
    // was asked with and says more pages remain.
    void repeatFeedCursor(bool repeat);
    // Text-message and reminder calls (QMFakeSyncServerMessaging.cpp).
    std::optional<QByteArray> messagingAsReceived() const;
    // Print orders, the template gallery, the weather token, the
    // notification feed and Instagram links (QMFakeSyncServerServices.cpp).
    // A notification (a JSON object) appended to the feed, which is served
    // two at a time; the cursor is the position after the page.
    void addNotification(const QByteArray& notificationJSON);
    // An Instagram account linked to a journal.
    void linkInstagramAccount(const QString& journalID, const QString& username);
    // The print orders the server keeps, by order ID ("P1", "P2"…). An
    // order's items name, per book, a cover and a body file in the print
    // storage (path "<order>/cover-<n>.pdf", URL below the server's base),
    // with the digest and page count the order body gave.
    std::optional<QByteArray> printOrdersAsStored() const;
    // The files the print storage took, by object path.
    QMap<QString, QByteArray> printFiles() const;
    QList<QMFakeRequest> requests() const { return m_http.requests(); }
    int requestCount() const { return m_http.requestCount(); }
    void clearRequests() { m_http.clearRequests(); }

    // ---- Media ----
    // One media upload the object storage took.
    struct MediaUpload {
        QString journalID;
        QString entryID;
        QString momentID;
        QString md5;
        QByteArray contentType;
    };
    // Where media uploads go (a user's "syncUploadBaseURL").
    QUrl mediaUploadBaseURL() const;
    // The files the server holds, by the hexadecimal MD5 of their bytes.
    QMap<QString, QByteArray> mediaFiles() const;
    QList<MediaUpload> mediaUploads() const;
    // A file served under `hash` from now on, as if uploaded elsewhere.
    void putMediaFile(const QString& hash, const QByteArray& bytes);

    // ---- Faults ----
    // The next `count` requests whose path (as sent, without query) is
    // `path` get `status` with the server's error document.
    void failNextRequests(const QByteArray& path, int count, int status = 500);
    // The next feed of the journal stops after `bytes` body bytes and the
    // connection closes without the body's end.
    void dropNextFeedAfter(const QString& journalID, qsizetype bytes);
    // The next feed of the journal stops after `bytes` body bytes and the
    // connection stays open without another byte (a client waits until it
    // gives up or is killed).
    void holdNextFeedAfter(const QString& journalID, qsizetype bytes);
    // Every feed of the journal is streamed in pieces cut at these body
    // offsets (ascending); empty: one piece.
    void splitFeedsAt(const QString& journalID, const QList<qsizetype>& offsets);
    // Served payloads of the entry (feed and fetch) carry the fault until
    // cleared; `plaintext` gives the bytes for PayloadFault::plaintext.
    void setPayloadFault(
        const QString& journalID, const QString& entryID, PayloadFault fault, const QByteArray& plaintext = {});
    void clearPayloadFault(const QString& journalID, const QString& entryID);
    // Served payloads of the entry become a blob bomb sealed to the
    // journal's public key (QMFakeSyncServerBlobBomb.h), until cleared.
    void serveBlobBomb(const QString& journalID, const QString& entryID, const QString& publicKeyPEM,
        qsizetype inflatedLength = qsizetype(1) << 30);
    // The next `count` requests of `path` get 200 and a JSON body of white
    // space that never ends, or that trickles in one byte every `every`
    // (`bytes` in all). The result counts what the server wrote of them and
    // tells whether the client hung up.
    std::shared_ptr<FakePacedBody::Progress> serveEndlessReplies(const QByteArray& path, int count = 1);
    std::shared_ptr<FakePacedBody::Progress> serveTrickledReplies(
        const QByteArray& path, std::chrono::milliseconds every, qint64 bytes, int count = 1);

    // ---- Sign-in and the account family (QMFakeSyncServerAccount.cpp) ----
    // The password the login of the account's e-mail takes (none: every
    // login is refused).
    void setPassword(const QString& password);
    // The credential the web sign-in hands out: GET
    // "/users/sign-in-with-apple/authorize?code_challenge=<c>" remembers the
    // challenge and redirects to
    // "quillmark2://signInWithAppleLoginIdTokenReady?CC=<c>";
    // POST "/users/sign-in-with-apple/fetch-token" gives {"id_token",
    // "name"} once for a verifier whose hex SHA-256 is a remembered
    // challenge; the SIWA login takes that id token. An account whose
    // "credentials" are exactly ["Apple ID"] has no SIWA: its existing-user
    // login answers 404, and the creating login sent with one of its tokens
    // adds "SIWA" to them.
    void setWebSignIn(const QString& idToken, const std::optional<QString>& name);
    // Whether an account of the iCloud user exists that knows no SIWA yet
    // (POST "/api/users/ck-user-exists-without-siwa"; default false).
    void setCloudKitUserWithoutSIWA(bool exists);
    // What the browser does with the authorize page: the challenge of
    // `authorizeURL` (the server's "/users/sign-in-with-apple/authorize")
    // is remembered and the redirect address returned; none without one.
    std::optional<QUrl> authorizeInBrowser(const QUrl& authorizeURL);
    // The token the latest successful sign-in issued (also known from then on).
    QByteArray lastIssuedToken() const;
    // The account record as the server keeps it now.
    QByteArray userJSON() const;

    // ---- Faults of any route ----
    enum class InjectedFault {
        invalidToken, // 401 "Token is invalid"
        deletedUser, // 403 with "x-quillmark-deleted-user"
        serverError, // 500 with the server's error document
        dropped, // the connection closes in the middle of the reply
    };
    // The next `count` requests whose path (as sent, without query) is
    // `path` get `fault`, before the token is looked at.
    void injectFault(const QByteArray& path, InjectedFault fault, int count = 1);

    struct State; // the account's data; defined beside the implementation

private:
    QMFakeReply handle(const QMFakeRequest& request);

    std::unique_ptr<State> m_state;
    QMFakeHTTPSServer m_http; // last: stops answering before the state goes
};

} // namespace testsupport
