// The user refresher against the fake sync server: the account record makes
// the local user, an unchanged record saves nothing, a fresh account gets
// one user key, and a stopped refresher fetches nothing. The master key's
// copy in the account's cloud database (the local cloud store of the test's
// home): a device without the key takes it from there, a key without a copy
// is put there once unless the user keeps it on this device only, and the
// server hears where the key is kept when its record says otherwise. An
// account that signs in only with the platform account is offered the web
// sign-in once, and the user interface hears of a failed fetch. A reset of
// the entry or the record sync that the account record asks for is made once
// for each request date later than the device's last reset. The platform
// account's record name is kept for the request headers, asked again when the
// account record changes.

#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/sync/NetServices/Account/QMUserRefresherDelegate.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/QMCloudKit.h"
#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/model/Store/QMNotificationNames.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"
#include "core/model/SyncRecords/RecordSync/QMJuniperSyncQueue.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteRecord.h"
#include "core/model/SyncRecords/Stored/QMSyncCursor.h"
#include "core/model/SyncRecords/Stored/QMSyncGlobals.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>

using net_services_test_support::drainUntil;
using testsupport::QMFakeSyncServer;

namespace {

class RecordingRefresherDelegate : public QMUserRefresherDelegate {
public:
    void userRefresherDidReceiveError(QMUserRefresher&, const QMError& error) override
    {
        errors.fetch_add(1);
        lastErrorCode = error.code();
    }
    void userRefresherRequestsSignInWithAppleUpgrade(QMUserRefresher&) override { upgrades.fetch_add(1); }

    std::atomic<int> errors { 0 };
    std::atomic<int> lastErrorCode { 0 };
    std::atomic<int> upgrades { 0 };
};

// Passes everything on to the net services and counts the sync resets at
// the moment the refresher asks for them.
class CountingNetworkDelegate : public QMUserRefresherNetworkDelegate {
public:
    explicit CountingNetworkDelegate(std::shared_ptr<QMNetServices> services)
        : services(std::move(services))
    {
    }
    void clearErrorForAccount() override { services->clearErrorForAccount(); }
    void updateJournalOrderIfNecessary(QMUser& user) override { services->updateJournalOrderIfNecessary(user); }
    void syncJournalsAndEntriesNow() override { services->syncJournalsAndEntriesNow(); }
    void resetBasaltSyncState(std::function<void()> completion) override
    {
        basaltResets.fetch_add(1);
        services->resetBasaltSyncState(std::move(completion));
    }
    void resetJuniperSyncState() override
    {
        juniperResets.fetch_add(1);
        services->resetJuniperSyncState();
    }

    std::shared_ptr<QMNetServices> services;
    std::atomic<int> basaltResets { 0 };
    std::atomic<int> juniperResets { 0 };
};

class QMUserRefresherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net_services_test_support::ensureSharedPrefs();
        QMWebClient::clientForWebSession(session())->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
        services = QMNetServices::create(store.coordinator(), server.baseURL());
        // The key creation reads the signed-in state from the shared services.
        services->setAuthToken(session().authToken);
        QMBaseNetServices::setSharedNetServices(services);
        updates = platform::NotificationCenter::defaultCenter().addObserver(
            QMNotificationName::userWasUpdated, nullptr, {}, [this](const platform::Notification&) { ++updated; });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(updates);
        std::atomic<bool> stopped { false };
        services->userRefresher()->stop([&] { stopped = true; });
        EXPECT_TRUE(drainUntil([&] { return stopped.load(); }));
        QMBaseNetServices::setSharedNetServices(nullptr);
    }

    QMWebSession session() const { return sessionOf(QString::fromLatin1(QMFakeSyncServer::defaultUserID)); }
    // The fake server's token for an account of `userID` (key records name
    // their account by a decimal number).
    QMWebSession sessionOf(const QString& userID) const
    {
        return { server.baseURL(),
            QMWebAuthToken { userID, QString::fromLatin1(QMFakeSyncServer::defaultToken), std::nullopt } };
    }
    void startFor(const QString& userID)
    {
        QMWebClient::clientForWebSession(sessionOf(userID))
            ->addCertificateAuthorities({ QMFakeSyncServer::certificate() });
        services->setAuthToken(sessionOf(userID).authToken);
        services->userRefresher()->start(sessionOf(userID), {});
    }
    QString storedEmail()
    {
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        QString email = QStringLiteral("(no user)");
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                email = user->email();
        });
        return email;
    }
    bool refresh()
    {
        std::atomic<bool> done { false };
        std::atomic<bool> arrived { false };
        services->userRefresher()->updateUser([&](bool ok) {
            arrived = ok;
            done = true;
        });
        EXPECT_TRUE(drainUntil([&] { return done.load(); }));
        return arrived;
    }

    // The requests to the key-location route, as "METHOD body".
    QStringList keyLocationReports() const
    {
        QStringList reports;
        for (const testsupport::QMFakeRequest& request : server.requests()) {
            if (request.path == "/api/users/master_key_storage")
                reports.append(QString::fromUtf8(request.method + ' ' + request.body));
        }
        return reports;
    }
    static std::optional<UserMasterKey> cloudCopy(const QString& userID)
    {
        std::atomic<bool> done { false };
        std::optional<UserMasterKey> found;
        UserMasterKey::fetchCloudKitRecord(userID, [&](std::optional<UserMasterKey> key, std::optional<QMError>) {
            found = key;
            done = true;
        });
        EXPECT_TRUE(drainUntil([&] { return done.load(); }));
        return found;
    }
    static void removeCloudCopy(const UserMasterKey& key)
    {
        std::atomic<bool> done { false };
        key.deleteFromCloudKit([&](std::optional<QMError>) { done = true; });
        EXPECT_TRUE(drainUntil([&] { return done.load(); }));
    }
    bool storedUserSavedKeyToCloud()
    {
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        bool saved = false;
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                saved = user->hasSavedMasterKeyToCloudKitValue();
        });
        return saved;
    }

    QMFakeSyncServer server;
    QMTestStore store;
    std::shared_ptr<QMNetServices> services;
    platform::ObserverToken updates;
    std::atomic<int> updated { 0 };
};

TEST_F(QMUserRefresherTest, the_account_record_makes_the_local_user_and_a_fresh_account_gets_one_user_key)
{
    server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
    services->userRefresher()->start(session(), {});
    EXPECT_TRUE(drainUntil([&] { return storedEmail() == QStringLiteral("ada@example.org"); }));
    EXPECT_TRUE(drainUntil([&] { return updated.load() == 1; }));
    EXPECT_TRUE(drainUntil([&] {
        return server.userKey().has_value() && !services->userRefresher()->isGeneratingKey();
    })) << "no user key was registered for the fresh account";

    // The record changed on the server: written through; unchanged: no save.
    server.setUser(R"({"id": "U1", "email": "ada@example.net"})");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(storedEmail(), QStringLiteral("ada@example.net"));
    EXPECT_TRUE(drainUntil([&] { return updated.load() == 2; }));
    const std::optional<QByteArray> key = server.userKey();
    ASSERT_TRUE(refresh());
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.load(), 2) << "an unchanged record was told as an update";
    EXPECT_EQ(server.userKey(), key) << "a second user key was made";
}

TEST_F(QMUserRefresherTest, nothing_is_fetched_or_applied_once_stopped)
{
    server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
    std::atomic<bool> stopped { false };
    services->userRefresher()->stop([&] { stopped = true; });
    ASSERT_TRUE(stopped.load());
    std::atomic<bool> called { false };
    services->userRefresher()->updateUser([&](bool) { called = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(called.load()) << "a stopped refresher has no session to fetch with";
    EXPECT_EQ(storedEmail(), QStringLiteral("(no user)"));
}

TEST_F(QMUserRefresherTest, a_device_without_the_master_key_takes_the_clouds_copy_and_tells_the_server_it_is_there)
{
    const QString userID = QStringLiteral("4242");
    UserMasterKey::deleteAllKeys();
    const UserMasterKey key = UserMasterKey::randomKey(userID);
    std::atomic<bool> saved { false };
    key.saveToCloudKit([&](std::optional<QMError> error) {
        EXPECT_FALSE(error.has_value());
        saved = true;
    });
    ASSERT_TRUE(drainUntil([&] { return saved.load(); }));
    ASSERT_FALSE(UserMasterKey::fromKeychain(userID).has_value());

    // The account has a user key (its fingerprint) and lists no key copy.
    server.setUser(R"({"id": "4242", "email": "ada@example.org", "key": {"fingerprint": "F1"}})");
    startFor(userID);
    EXPECT_TRUE(drainUntil([&] {
        const std::optional<UserMasterKey> kept = UserMasterKey::fromKeychain(userID);
        return kept && kept->keyBytes() == key.keyBytes();
    })) << "the cloud's copy never reached the keychain";
    EXPECT_TRUE(drainUntil([&] { return storedEmail() == QStringLiteral("ada@example.org"); }));

    // The next refresh knows a copy exists while the record lists none.
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(drainUntil([&] { return keyLocationReports().contains(QStringLiteral("POST \"cloudkit\"")); }))
        << keyLocationReports().join(QStringLiteral("; ")).toStdString();
    // The key found in the cloud is noted as kept there (its copy is not
    // made again), and once the record lists the copy nothing more is
    // reported.
    server.setUser(R"({"id": "4242", "email": "ada@example.org", "key": {"fingerprint": "F1"},
                       "master_key_storage": ["cloudkit"]})");
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(drainUntil([&] { return storedUserSavedKeyToCloud(); })) << "the existing copy was not noted";
    const qsizetype reported = keyLocationReports().size();
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(refresh());
    EXPECT_EQ(keyLocationReports().size(), reported) << keyLocationReports().join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(keyLocationReports().contains(QStringLiteral("DELETE \"cloudkit\"")));
    removeCloudCopy(key);
    UserMasterKey::deleteAllKeys();
}

TEST_F(QMUserRefresherTest, a_key_without_a_cloud_copy_gets_one_unless_the_user_keeps_it_on_this_device)
{
    const QString userID = QStringLiteral("4242");
    UserMasterKey::deleteAllKeys();
    const UserMasterKey key = UserMasterKey::randomKey(userID);
    ASSERT_TRUE(key.saveToKeychain().ok());
    ASSERT_FALSE(cloudCopy(userID).has_value());

    // Kept on this device only: no copy is made, and a record that lists
    // one hears that there is none.
    QMPrefs::shared().setOnlyStoreMasterKeyLocally(true);
    server.setUser(R"({"id": "4242", "email": "ada@example.org", "key": {"fingerprint": "F1"},
                       "master_key_storage": ["cloudkit"]})");
    startFor(userID);
    EXPECT_TRUE(drainUntil([&] { return storedEmail() == QStringLiteral("ada@example.org"); }));
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(drainUntil([&] { return keyLocationReports().contains(QStringLiteral("DELETE \"cloudkit\"")); }))
        << keyLocationReports().join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(keyLocationReports().contains(QStringLiteral("POST \"cloudkit\"")));
    EXPECT_FALSE(cloudCopy(userID).has_value()) << "a key the user keeps locally went to the cloud";

    // Allowed again: the next refresh puts the key there once.
    QMPrefs::shared().setOnlyStoreMasterKeyLocally(false);
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(drainUntil([&] { return storedUserSavedKeyToCloud(); })) << "no copy was noted";
    const std::optional<UserMasterKey> copy = cloudCopy(userID);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->keyBytes(), key.keyBytes());
    removeCloudCopy(key);
    UserMasterKey::deleteAllKeys();
}

} // namespace

TEST_F(QMUserRefresherTest, an_account_knowing_only_the_platform_sign_in_is_offered_the_web_sign_in_once)
{
    const struct {
        const char* name;
        const char* authTypes;
        bool offerPending;
        int offers;
    } cases[] = {
        { "appleIDOnly", R"(["Apple ID"])", true, 1 },
        { "alreadyOffered", R"(["Apple ID"])", false, 0 },
        { "appleIDAndSIWA", R"(["Apple ID", "SIWA"])", true, 0 },
        { "appleIDAndPassword", R"(["Password", "Apple ID"])", true, 0 },
        { "passwordOnly", R"(["Password"])", true, 0 },
        { "none", "[]", true, 0 },
    };
    auto delegate = std::make_shared<RecordingRefresherDelegate>();
    services->userRefresher()->setDelegate(delegate);
    services->userRefresher()->start(session(), {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->upgrades = 0;
        QMPrefs::shared().setShouldShowCloudkitUpgrade(c.offerPending);
        server.setUser(QByteArray(R"({"id": "U1", "email": "ada@example.org", "credentials": )") + c.authTypes + "}");
        ASSERT_TRUE(refresh());
        EXPECT_TRUE(drainUntil([&] { return delegate->upgrades.load() == c.offers; }));
        // Made at most once: the preference is cleared with the offer.
        EXPECT_EQ(QMPrefs::shared().shouldShowCloudkitUpgrade(), c.offerPending && c.offers == 0);
        ASSERT_TRUE(refresh());
        EXPECT_EQ(delegate->upgrades.load(), c.offers);
    }
    EXPECT_EQ(delegate->errors.load(), 0);
    QMPrefs::shared().setShouldShowCloudkitUpgrade(false);
}

TEST_F(QMUserRefresherTest, a_failed_fetch_of_the_account_record_reaches_the_user_interface)
{
    auto delegate = std::make_shared<RecordingRefresherDelegate>();
    services->userRefresher()->setDelegate(delegate);
    server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
    services->userRefresher()->start(session(), {});
    EXPECT_TRUE(drainUntil([&] { return storedEmail() == QStringLiteral("ada@example.org"); }));
    server.failNextRequests("/api/users", 1, 500);
    EXPECT_FALSE(refresh());
    EXPECT_EQ(delegate->errors.load(), 1);
    EXPECT_EQ(delegate->lastErrorCode.load(), 500);
}

namespace {

// What the resets leave behind, read from the store.
struct SyncBookkeeping {
    qint64 remoteJournals = 0;
    qint64 remoteRecords = 0;
    qint64 cursors = 0;
    QDateTime lastBasaltReset;
    QDateTime lastJuniperReset;
};

SyncBookkeeping readBookkeeping(QMTestStore& store)
{
    std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
    SyncBookkeeping found;
    reader->performAndWait([&] {
        found.remoteJournals = *reader->countForFetchRequest(QMRemoteJournal::fetchRequest());
        found.remoteRecords = *reader->countForFetchRequest(QMRemoteRecord::fetchRequest());
        found.cursors = *reader->countForFetchRequest(QMSyncCursor::fetchRequest());
        if (QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(*reader)) {
            found.lastBasaltReset = globals->lastBasaltResetDate();
            found.lastJuniperReset = globals->lastJuniperResetDate();
        }
    });
    return found;
}

bool loggedResetOf(const QMSyncLogCapture& logs, const QString& protocol)
{
    for (const QString& line : logs.messages()) {
        if (line.startsWith(QStringLiteral("Resetting %1 sync state because").arg(protocol)))
            return true;
    }
    return false;
}

} // namespace

TEST_F(QMUserRefresherTest, an_account_reset_request_later_than_the_last_reset_starts_that_sync_over)
{
    QMSyncLogCapture logs;
    // 1700000000000 ms since the epoch.
    const QDateTime lastReset(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC);
    platform::ManagedObjectContext& context = store.mainContext();
    QMRemoteJournal::insertInManagedObjectContext(&context)->setJournalID(QStringLiteral("1001"));
    QMRemoteRecord::insertInManagedObjectContext(&context)->setSyncID(QStringLiteral("R9"));
    QMSyncCursor* cursor = QMSyncCursor::insertInManagedObjectContext(&context);
    cursor->setName(QStringLiteral("template"));
    cursor->setCursor(QStringLiteral("c5"));
    QMSyncGlobals* globals = QMSyncGlobals::globalsInContext(context);
    globals->setLastBasaltResetDate(lastReset);
    globals->setLastJuniperResetDate(lastReset);
    QMTestStore::save(context);
    // The entry syncer's reset without an engine to run afterwards.
    services->setSyncer(std::make_shared<QMSyncer>(
        store.coordinator(),
        [](const QMWebSession&, platform::PersistentStoreCoordinator&, const QString&, const QString&) {
            return std::shared_ptr<QMSyncEngine>();
        },
        [] { return false; }));

    // Requests as old as the last resets were carried out already.
    server.setUser(R"({"id": "U1", "email": "ada@example.org",
        "basaltSyncResetRequested": 1700000000000, "juniperSyncResetRequested": 1699999999000})");
    services->userRefresher()->start(session(), {});
    ASSERT_TRUE(drainUntil([&] { return storedEmail() == QStringLiteral("ada@example.org"); }));
    ASSERT_TRUE(refresh());
    EXPECT_FALSE(loggedResetOf(logs, QStringLiteral("basalt")));
    EXPECT_FALSE(loggedResetOf(logs, QStringLiteral("juniper")));
    SyncBookkeeping kept = readBookkeeping(store);
    EXPECT_EQ(kept.remoteJournals, 1);
    EXPECT_EQ(kept.remoteRecords, 1);

    // A later record-sync request: the record bookkeeping goes, the entry
    // sync's stays, and the record syncers start again for the signed-in user.
    server.clearRequests();
    server.setUser(R"({"id": "U1", "email": "ada@example.org",
        "basaltSyncResetRequested": 1700000000000, "juniperSyncResetRequested": 1700000000500})");
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(loggedResetOf(logs, QStringLiteral("juniper")));
    EXPECT_FALSE(loggedResetOf(logs, QStringLiteral("basalt")));
    ASSERT_TRUE(drainUntil([&] {
        const SyncBookkeeping now = readBookkeeping(store);
        return now.remoteRecords == 0 && now.lastJuniperReset > lastReset;
    }));
    kept = readBookkeeping(store);
    EXPECT_EQ(kept.cursors, 0);
    EXPECT_EQ(kept.remoteJournals, 1);
    EXPECT_EQ(kept.lastBasaltReset, lastReset);
    ASSERT_TRUE(drainUntil([&] {
        for (const testsupport::QMFakeRequest& request : server.requests()) {
            if (request.path == "/api/v4/sync/changes/template")
                return true;
        }
        return false;
    })) << "the template syncer did not pull again";

    // A later entry-sync request: the entry bookkeeping goes; the record
    // request, already served, is not served twice.
    server.setUser(R"({"id": "U1", "email": "ada@example.org",
        "basaltSyncResetRequested": 1700000000500, "juniperSyncResetRequested": 1700000000500})");
    const QDateTime juniperReset = readBookkeeping(store).lastJuniperReset;
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(drainUntil([&] {
        const SyncBookkeeping now = readBookkeeping(store);
        return now.remoteJournals == 0 && now.lastBasaltReset > lastReset;
    }));
    EXPECT_EQ(readBookkeeping(store).lastJuniperReset, juniperReset);

    std::atomic<bool> stopped { false };
    services->stopServices([&] { stopped = true; });
    EXPECT_TRUE(drainUntil([&] { return stopped.load(); }));
    juniperSyncQueue().sync([] {});
}

TEST_F(QMUserRefresherTest, the_account_records_reset_requests_reset_each_sync_once_per_later_request_date)
{
    const QDateTime lastBasaltReset(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    const QDateTime juniperRequest(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    auto count = [&](const QString& entity) {
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        qint64 found = -1;
        reader->performAndWait([&] {
            platform::FetchRequest request;
            request.entityName = entity;
            found = reader->countForFetchRequest(request).valueOr(-1);
        });
        return found;
    };
    auto lastReset = [&](bool basalt) {
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        QDateTime date;
        reader->performAndWait([&] {
            if (QMSyncGlobals* globals = QMSyncGlobals::existingGlobalsInContext(*reader))
                date = basalt ? globals->lastBasaltResetDate() : globals->lastJuniperResetDate();
        });
        return date;
    };
    {
        // The device reset its entry sync once; it never reset its record sync.
        std::unique_ptr<QMManagedObjectContext> writer = store.newPrivateContext();
        writer->performAndWait([&] {
            QMSyncGlobals::globalsInContext(*writer)->setLastBasaltResetDate(lastBasaltReset);
            for (const QString& entity :
                { QMRemoteEntry::entityName(), QMRemoteRecord::entityName(), QMSyncCursor::entityName() })
                writer->insertNewObjectForEntityForName(entity);
            ASSERT_TRUE(writer->save().ok());
        });
    }
    auto counter = std::make_shared<CountingNetworkDelegate>(services);
    services->userRefresher()->setNetDelegate(counter);
    auto account = [](const QString& requests) {
        return QStringLiteral(R"({"id": "U1", "email": "ada@example.org"%1})").arg(requests).toUtf8();
    };
    auto millis = [](const QDateTime& date) { return QString::number(date.toMSecsSinceEpoch()); };

    // No request: nothing to reset.
    server.setUser(account(QString()));
    services->userRefresher()->start(session(), {});
    EXPECT_TRUE(drainUntil([&] { return storedEmail() == QStringLiteral("ada@example.org"); }));
    ASSERT_TRUE(refresh());
    EXPECT_EQ(counter->basaltResets.load(), 0);
    EXPECT_EQ(counter->juniperResets.load(), 0);

    // The entry-sync request is the date of the last reset: done already.
    // The record sync was never reset: any request date is beyond it.
    server.setUser(account(QStringLiteral(R"(, "basaltSyncResetRequested": %1, "juniperSyncResetRequested": %2)")
                               .arg(millis(lastBasaltReset), millis(juniperRequest))));
    ASSERT_TRUE(refresh());
    EXPECT_EQ(counter->basaltResets.load(), 0) << "a request as old as the last reset was made again";
    EXPECT_EQ(counter->juniperResets.load(), 1);
    EXPECT_TRUE(drainUntil([&] {
        return count(QMRemoteRecord::entityName()) == 0 && count(QMSyncCursor::entityName()) == 0
            && lastReset(false) > juniperRequest;
    })) << "the record sync state was not reset";
    EXPECT_EQ(count(QMRemoteEntry::entityName()), 1) << "the entry sync state went with it";

    // The same record again: the record sync has been reset since its request.
    ASSERT_TRUE(refresh());
    EXPECT_EQ(counter->juniperResets.load(), 1) << "one request reset the record sync twice";

    // A request one second after the last entry-sync reset.
    server.setUser(account(QStringLiteral(R"(, "basaltSyncResetRequested": %1, "juniperSyncResetRequested": %2)")
                               .arg(millis(lastBasaltReset.addSecs(1)), millis(juniperRequest))));
    ASSERT_TRUE(refresh());
    EXPECT_EQ(counter->basaltResets.load(), 1);
    EXPECT_EQ(counter->juniperResets.load(), 1);
    EXPECT_TRUE(drainUntil([&] {
        return count(QMRemoteEntry::entityName()) == 0 && lastReset(true) > lastBasaltReset.addSecs(1);
    })) << "the entry sync state was not reset";

    // The resets started the syncers again; they end with the test.
    std::atomic<bool> stopped { false };
    services->netServicesRegister().stop([&] { stopped = true; });
    EXPECT_TRUE(drainUntil([&] { return stopped.load(); }));
}

TEST_F(QMUserRefresherTest, the_platform_accounts_record_name_is_kept_and_asked_again_when_the_user_changes)
{
    const QMResult<QString> name = QMCloudKit::loginContainer().currentUserRecordName();
    ASSERT_TRUE(name.ok()) << "the test home has no platform account";
    ASSERT_FALSE(name->isEmpty());
    QMPrefs::shared().setCloudKitUserID(QString());
    server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
    services->userRefresher()->start(session(), {});
    EXPECT_TRUE(drainUntil([&] { return QMPrefs::shared().cloudKitUserID() == *name; }))
        << "no record name was kept for a new user";

    // A name kept from before is replaced once the account record changes.
    QMPrefs::shared().setCloudKitUserID(QStringLiteral("stale-record-name"));
    server.setUser(R"({"id": "U1", "email": "ada@example.net"})");
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(drainUntil([&] { return QMPrefs::shared().cloudKitUserID() == *name; }))
        << "a changed user kept the stale record name";
    QMPrefs::shared().setCloudKitUserID(QString());
}
