#pragma once
// The account data of QMFakeSyncServer and the request handlers over it,
// one file per area (account, journals, entries, records). Every handler
// runs with `mutex` held.

#include "core/sync/Sync/tests/QMFakeSyncServer.h"

#include <QHash>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <mutex>

namespace testsupport {

using FakeJSON = nlohmann::ordered_json;

struct FakeJournal {
    QString journalID;
    QByteArray received; // the last body as sent
    FakeJSON served; // without "cursor", which listing adds
    qint64 sequence = 0; // position in the journal list
};

struct FakeEntry {
    QList<QMFakeSyncServer::StoredRevision> revisions;
};

struct FakeRecord {
    QString syncID;
    QString kind;
    std::optional<QString> name;
    FakeJSON served;
    qint64 sequence = 0;
};

struct FakeUnreadMarker {
    QString journalID;
    QString entryID;
};

struct FakePayloadFault {
    QMFakeSyncServer::PayloadFault fault;
    QByteArray plaintext;
};

struct FakeFailure {
    int remaining = 0;
    int status = 500;
};

struct FakePacedFault {
    int remaining = 0;
    FakePacedBody body;
};

// A request taken apart: method, decoded path segments, query.
struct FakeRoute {
    QByteArray method;
    QStringList segments; // "/api/v3/sync/journals/7" -> api, v3, sync, journals, 7
    QUrlQuery query;
    const QMFakeRequest* request = nullptr;

    bool is(const char* verb, std::initializer_list<const char*> path) const;
    QString segment(qsizetype index) const { return segments.value(index); }
};

struct QMFakeSyncServer::State {
    std::mutex mutex;
    std::function<QDateTime()> clock;

    QList<QByteArray> tokens;
    FakeJSON user;
    std::optional<FakeJSON> userKey;
    // The account record as served: `user` with the user key's fingerprint
    // as "key" once there is a key (GET /api/users and every login reply).
    FakeJSON servedUser() const;

    QMap<QString, FakeJournal> journals;
    QList<QByteArray> journalBodies;
    qint64 nextJournalID = 1001;
    qint64 journalSequence = 0;

    QHash<QString, QMap<QString, FakeEntry>> entries; // journal -> entry -> history
    qint64 nextRevisionID = 5001;
    qint64 feedSequence = 0;

    QMap<QString, FakeRecord> records;
    qint64 nextRecordID = 1;
    qint64 recordSequence = 0;

    QMap<QString, FakeUnreadMarker> unreadMarkers;
    FakeJSON shares = FakeJSON::object(); // QMFakeSyncServerShares.cpp
    FakeJSON comments = FakeJSON::object(); // QMFakeSyncServerComments.cpp
    int commentCount = 0; // the posted comments, for their IDs
    qint64 feedPageSize = 2; // unified-feed items a page
    // A faulty feed: every page names the cursor it was asked with ("0"
    // for none) and says more pages remain.
    bool feedRepeatsCursor = false;
    // Run before a unified-feed request is answered, outside the mutex.
    std::function<void()> feedGate;
    FakeJSON messaging = FakeJSON::object(); // QMFakeSyncServerMessaging.cpp
    // Print orders, templates, weather, notification feed and Instagram
    // links (QMFakeSyncServerServices.cpp).
    FakeJSON services = FakeJSON::object();

    QMap<QString, QByteArray> mediaFiles; // MD5 hex -> bytes
    // The print service's storage: "<base>/print-storage" and the files
    // put there, by object path ("P1/cover-0.pdf").
    std::string printStorageBase;
    QMap<QString, QByteArray> printFiles;
    QList<QMFakeSyncServer::MediaUpload> mediaUploads;

    QHash<QByteArray, FakeFailure> failures;
    QHash<QByteArray, FakePacedFault> pacedFaults;
    QHash<QString, qsizetype> feedDrops;
    QHash<QString, qsizetype> feedHolds;
    QHash<QString, QList<qsizetype>> feedSplits;
    QHash<QPair<QString, QString>, FakePayloadFault> payloadFaults;
    QHash<QByteArray, QList<QMFakeSyncServer::InjectedFault>> injectedFaults;
    // Sign-in (QMFakeSyncServerAccount.cpp).
    std::optional<QString> password;
    std::optional<QPair<QString, std::optional<QString>>> webSignIn;
    QStringList pendingChallenges;
    // What "ck-user-exists-without-siwa" answers.
    bool cloudKitUserWithoutSIWA = false;
    QByteArray lastIssuedToken;
    qint64 issuedTokens = 0;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTimeUtc(); }
    qint64 nowMilliseconds() const { return now().toMSecsSinceEpoch(); }

    // The paced reply due for `path`, if any (used up as it is served).
    std::optional<QMFakeReply> pacedReply(const QByteArray& path);

    // Areas; each answers the routes it owns, or none.
    std::optional<QMFakeReply> account(const FakeRoute& route);
    std::optional<QMFakeReply> journalRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> entryRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> recordRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> mediaRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> shareRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> commentRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> messagingRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> serviceRoutes(const FakeRoute& route);
    // The "/instagram/..." family, outside "/api".
    std::optional<QMFakeReply> instagramRoutes(const FakeRoute& route);
    std::string userIDText() const;
    // The routes a client calls before it has a token, and the account
    // family after (QMFakeSyncServerAccount.cpp).
    std::optional<QMFakeReply> signInRoutes(const FakeRoute& route);
    std::optional<QMFakeReply> accountRoutes(const FakeRoute& route);
    // The fault due for `path`, if any (used up as it is served).
    std::optional<QMFakeReply> injectedFault(const QByteArray& path);
    // The served revision's moments with what the server holds of them:
    // the file's digest once uploaded, the thumbnail's from the entry
    // uploads.
    void fillMoments(FakeJSON& served, const QString& journalID, const QString& entryID) const;
    // The latest thumbnail uploaded for each moment of the entry.
    QMap<QString, QByteArray> thumbnailsOf(const QString& journalID, const QString& entryID) const;
    // The object storage's PUT, which carries no token.
    QMFakeReply uploadMedia(const QMFakeRequest& request, const QString& objectName);
    // The print storage's PUT, which carries no token either; only paths
    // that an order's items name are taken.
    QMFakeReply storePrintFile(const QMFakeRequest& request, const QString& objectPath);

    // Journals.
    QMFakeReply createJournal(const QByteArray& body);
    QMFakeReply updateJournal(const QString& journalID, const QByteArray& body);
    QMFakeReply deleteJournal(const QString& journalID);
    QMFakeReply listJournals(const FakeRoute& route) const;
    QMFakeReply matchJournals(const FakeRoute& route) const;
    FakeJSON listedJournal(const FakeJournal& journal) const;

    // Entries.
    QMFakeReply uploadEntry(const FakeRoute& route, const QString& journalID, const QString& entryID);
    QMFakeReply fetchEntry(const QString& journalID, const QString& entryID) const;
    QMFakeReply feed(const FakeRoute& route, const QString& journalID);
    // The revision object served for `revision` of the entry.
    QByteArray servedRevision(
        const QString& journalID, const QString& entryID, const QMFakeSyncServer::StoredRevision& revision) const;
    // The payload served (faults applied) and whether it counts as encrypted.
    QPair<QByteArray, bool> servedPayload(
        const QString& journalID, const QString& entryID, const QMFakeSyncServer::StoredRevision& revision) const;
    void appendRevision(const QString& journalID, const QString& entryID, QMFakeSyncServer::StoredRevision revision);
    // DELETE /api/v2/sync/entries: every named entry the server holds is
    // purged; names it does not hold are passed over.
    QMFakeReply permanentlyDeleteEntries(const QByteArray& body);
    // A delete revision made by the server itself, purged or only trashed.
    void appendServerDeletion(const QString& journalID, const QString& entryID, bool purged);

    // Records.
    QMFakeReply createRecord(const QByteArray& body, const std::optional<QString>& name);
    QMFakeReply updateRecord(const QString& syncID, const QByteArray& body);
    QMFakeReply recordChanges(const FakeRoute& route, const QString& kind) const;
    const FakeRecord* recordNamed(const QString& name) const;
};

// Replies shared by the areas.
QMFakeReply fakeJSONReply(int status, const FakeJSON& json);
QMFakeReply fakeError(int status, const QByteArray& message);
// A JSON object parsed from `body`; none for anything else.
std::optional<FakeJSON> fakeParseObject(const QByteArray& body);
QByteArray fakeDump(const FakeJSON& json);
// A decimal cursor text; none when absent, negative for unreadable text.
std::optional<qint64> fakeCursor(const QUrlQuery& query);

} // namespace testsupport
