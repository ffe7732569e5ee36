// The application's own sync against the fake sync server on 127.0.0.1:
// the launch's net services stay signed out and do not sync, and a sign-in
// through the sign-in window, typed and clicked, starts the sync at once;
// a fresh account's journal and entries then reach the server, and the next
// launch on the same store comes up signed in and syncs.

#include "QMXKit/Account/QMXApplicationVisibility.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/Account/tests/LoginWindowTestSupport.h"

#include "core/sync/Encryption/UserKeys/UserMasterKey.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/Engine/QMSyncEngine.h"
#include "core/sync/Sync/QMSyncer.h"
#include "core/entities/Users/QMUser.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <atomic>

using namespace loginwindowtest;
using platform::uitest::waitUntil;

namespace {

// Making a fresh account's key pair takes seconds in a sanitizer build on
// a busy machine.
constexpr int kKeyMaking = 60000;

class QMXSignInSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net_services_test_support::ensureSharedPrefs();
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        server.setUser(R"({"id": "U1", "email": "ada@example.org"})");
        server.setPassword(QStringLiteral("secret"));
        for (int number = 1; number <= 4; ++number)
            trust(QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("issued-token-%1").arg(number),
                QStringLiteral("ada@example.org") });
        trust(std::nullopt);
        QMXNetServicesDesktop::setAlertRunner([](platform::Alert&) { return platform::ModalResponse(0); });
    }
    void TearDown() override
    {
        closeLoginWindows();
        endServices();
        QMXNetServicesDesktop::setAlertRunner({});
    }

    void trust(const std::optional<QMWebAuthToken>& token)
    {
        QMWebClient::clientForWebSession({ server.baseURL(), token })
            ->addCertificateAuthorities({ testsupport::QMFakeSyncServer::certificate() });
    }

    // The launch's set-up of the net services, as the application makes it.
    std::shared_ptr<QMNetServices> launch()
    {
        std::atomic<bool> finished { false };
        std::shared_ptr<QMNetServices> services = QMXNetServicesDesktop::createAndSetupNetServices(
            store.coordinator(), server.baseURL(), [&finished](std::optional<QMError>) { finished = true; },
            std::make_shared<QMXApplicationVisibility>());
        EXPECT_TRUE(waitUntil([&] { return finished.load(); })) << "the launch start never ended";
        return services;
    }
    // What the quit does: every service stopped and waited for.
    void endServices()
    {
        std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
        if (!services)
            return;
        std::atomic<bool> stopped { false };
        services->stopServices([&stopped] { stopped = true; });
        EXPECT_TRUE(waitUntil([&] { return stopped.load(); }));
        QMNetServices::setQuillmarkServices(nullptr);
    }

    // Typed and clicked in the sign-in window.
    void signInThroughTheWindow()
    {
        QMXLoginWindowController* controller = QMXLoginWindowController::showLoginWindow();
        controller->tappedOtherOptions();
        QTest::keyClicks(controller->emailField(), QStringLiteral("ada@example.org"));
        QTest::keyClicks(controller->passwordField(), QStringLiteral("secret"));
        QTest::mouseClick(controller->quillmarkLoginButton(), Qt::LeftButton);
    }

    // A journal and an entry of it, saved from a context of their own. The
    // sync's contexts save into the store meanwhile and may change a row
    // this context has read, so it merges as the application's own contexts
    // do; without a policy such a save fails.
    void writeEntry(const QString& journalName, const QString& uuid, const QString& text)
    {
        std::unique_ptr<QMManagedObjectContext> writer = store.newPrivateContext();
        writer->setMergePolicy(platform::MergePolicy::MergeByPropertyObjectTrump);
        writer->performAndWait([&] {
            QMJournal* journal = QMJournal::existingJournalWithName(journalName, *writer);
            if (!journal)
                journal = QMJournal::insertJournalWithBaseName(journalName, *writer);
            ASSERT_NE(journal, nullptr);
            QMEntry* entry = QMEntry::insertInManagedObjectContext(writer.get());
            entry->setUuid(uuid);
            entry->setJournal(journal);
            entry->setCreationDate(QDateTime::currentDateTimeUtc());
            entry->setMarkdownText(text);
        });
        QMTestStore::save(*writer);
    }

    // The store holds the account's user record.
    bool storeHasUser(const QString& userID)
    {
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        bool found = false;
        reader->performAndWait([&] {
            QMUser* user = QMUser::currentUserInContext(*reader);
            found = user && user->userID() == userID;
        });
        return found;
    }

    // The server holds an entry of this identifier in some journal.
    bool serverHasEntry(const QString& uuid) const
    {
        const QStringList journals = server.journalIDs();
        return std::any_of(journals.begin(), journals.end(),
            [&](const QString& journalID) { return server.entryIDs(journalID).contains(uuid); });
    }

    int journalRequests() const
    {
        const QList<testsupport::QMFakeRequest> requests = server.requests();
        return static_cast<int>(
            std::count_if(requests.begin(), requests.end(), [](const testsupport::QMFakeRequest& request) {
                return request.method == "GET" && request.path == "/api/v6/sync/journals";
            }));
    }

    testsupport::QMFakeSyncServer server;
    QMTestStore store;
};

TEST_F(QMXSignInSyncTest, a_sign_in_through_the_window_starts_the_sync_at_once)
{
    std::shared_ptr<QMNetServices> services = launch();
    ASSERT_FALSE(services->signedIn());
    EXPECT_FALSE(services->syncEnabled()) << "no sync before a sign-in";

    signInThroughTheWindow();
    EXPECT_TRUE(waitUntil([&] { return services->signedIn() && services->syncEnabled(); }))
        << "the sign-in did not start the sync";
    // The sync's first pass asks for the account's journals.
    EXPECT_TRUE(waitUntil([&] {
        const QList<testsupport::QMFakeRequest> requests = server.requests();
        return std::any_of(requests.begin(), requests.end(), [](const testsupport::QMFakeRequest& request) {
            return request.method == "GET" && request.path == "/api/v6/sync/journals";
        });
    })) << "no sync pass reached the server";
}

TEST_F(QMXSignInSyncTest, a_fresh_account_gets_its_keys_and_its_journal_and_a_later_entry_reach_the_server)
{
    writeEntry(QStringLiteral("Travel"), QStringLiteral("ENTRY-BEFORE"), QStringLiteral("Written before the sign-in"));
    std::shared_ptr<QMNetServices> services = launch();
    ASSERT_FALSE(services->signedIn());
    ASSERT_FALSE(server.userKey().has_value()) << "the account starts without a user key";

    signInThroughTheWindow();
    ASSERT_TRUE(waitUntil([&] { return services->signedIn() && services->syncEnabled(); }));
    // The account had no user key: one is registered, its master key kept here.
    EXPECT_TRUE(waitUntil([&] { return server.userKey().has_value(); }, kKeyMaking)) << "no user key was registered";
    EXPECT_TRUE(waitUntil([] { return UserMasterKey::fromKeychain(QStringLiteral("U1")).has_value(); }, kKeyMaking))
        << "no master key in the keychain";
    EXPECT_TRUE(waitUntil([&] { return storeHasUser(QStringLiteral("U1")); }, kKeyMaking))
        << "the signed-in account has no local user record";

    EXPECT_TRUE(waitUntil([&] { return serverHasEntry(QStringLiteral("ENTRY-BEFORE")); }, 120000))
        << "the entry written before the sign-in never reached the server";
    writeEntry(QStringLiteral("Travel"), QStringLiteral("ENTRY-AFTER"), QStringLiteral("Written after the sign-in"));
    EXPECT_TRUE(waitUntil([&] { return serverHasEntry(QStringLiteral("ENTRY-AFTER")); }, 120000))
        << "the entry written after the sign-in never reached the server";
}

TEST_F(QMXSignInSyncTest, the_next_launch_on_the_same_store_is_signed_in_and_syncs_without_a_sign_in)
{
    std::shared_ptr<QMNetServices> first = launch();
    signInThroughTheWindow();
    ASSERT_TRUE(waitUntil([&] { return first->signedIn() && first->syncEnabled(); }));
    // The launch after the sign-in needs the local user record to be saved.
    ASSERT_TRUE(waitUntil([&] { return storeHasUser(QStringLiteral("U1")); }, kKeyMaking));
    ASSERT_TRUE(waitUntil([&] { return server.userKey().has_value(); }, kKeyMaking));
    closeLoginWindows();
    first.reset();
    endServices();

    const int passesBefore = journalRequests();
    std::shared_ptr<QMNetServices> second = launch();
    EXPECT_TRUE(second->signedIn()) << "the second launch came up signed out";
    EXPECT_TRUE(waitUntil([&] { return second->syncEnabled(); }));
    EXPECT_EQ(QMXLoginWindowController::existingController(), nullptr) << "a sign-in was asked for";
    EXPECT_TRUE(waitUntil([&] { return journalRequests() > passesBefore; })) << "the second launch did not sync";
    // A journal saved while a journal pass runs waits for the next pass, and
    // with no window shown no poll starts one: the launch's pass ends first.
    auto passOver = std::make_shared<std::atomic<bool>>(false);
    second->syncer()->engine()->syncJournalsNowAndWait(false, [passOver](bool) { *passOver = true; });
    ASSERT_TRUE(waitUntil([&] { return passOver->load(); }, kKeyMaking)) << "the launch's journal pass never ended";
    writeEntry(QStringLiteral("Home"), QStringLiteral("ENTRY-RELAUNCH"), QStringLiteral("Written after the relaunch"));
    EXPECT_TRUE(waitUntil([&] { return serverHasEntry(QStringLiteral("ENTRY-RELAUNCH")); }, 120000))
        << "the entry written after the relaunch never reached the server";
}

} // namespace
