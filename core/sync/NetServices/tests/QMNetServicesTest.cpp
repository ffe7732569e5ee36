// The net services: their start order, shared record sync configuration, installation at launch and
// signing out.
#include "core/sync/Sync/QMNetServices.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/Encryption/Service/QMSyncCryptoJournalNameServices.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/KeychainTestSupport.h"
#include "core/sync/NetServices/QMClientConfigurationUpdater.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/sync/NetServices/Account/QMWebAuthTokenKeychain.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMSharedSettings.h"
#include "core/sync/Sync/Records/QMRecordSyncer.h"

#include "platform/dispatch/DispatchQueue.h"

#include <gtest/gtest.h>

namespace net_services_test {

// Also the yardstick for the record syncers: they must still hold this address after a test has
// given the services a different one.
const QUrl kServer(QStringLiteral("https://sync.example.com"));

// Keeps the register's own order, so comparing the result with a list checks the names, their
// number and their sequence in one step.
QStringList descriptions(const QMBaseNetServices& services)
{
    QStringList names;
    for (const auto& service : services.netServicesRegister().services())
        names << service->description();
    return names;
}

using net_services_test_support::drainUntil;

// The services, the preferences and the location history setting are process-wide, so the fixture
// puts back what a test may have left in them. The tests count on that: one expects no shared
// services at its start, another expects location history to be off.
class QMNetServicesTest : public keychain_test::SharedKeychainTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the keychain set-up encloses
        // everything the tests do with the services.
        SharedKeychainTest::SetUp();
        net_services_test_support::ensureSharedPrefs();
    }
    void TearDown() override
    {
        // A test that leaves this on would give the next one's services two more record syncers,
        // five instead of three.
        QMSharedSettings::defaultSettings().setShouldEnableLocationHistorySync(false);
        QMNetServices::setQuillmarkServices(nullptr);
        // Runs what is still queued on the main queue while the store and the keychain set-up
        // exist; left for later, such blocks would run in the middle of another test.
        platform::DispatchQueue::drainMainQueue();
        SharedKeychainTest::TearDown();
    }
    // Destroyed after TearDown has run, so the coordinator handed to the services outlasts their
    // removal from the shared place.
    QMTestStore store;
};

TEST_F(QMNetServicesTest, services_start_in_their_fixed_order)
{
    // The part of the order that does not depend on settings. The location history syncers come
    // after it, so the expected list is this one with at most two names appended: nine without
    // them, eleven with them.
    const QStringList common = { "QMCryptoKeySyncer", "QMNetPollingManager", "QMUserRefresher", "QMSyncer",
        "QMNotificationSyncer", "QMClientConfigurationUpdater", "QMRecordSyncer<Template>",
        "QMRecordSyncer<NamedRegion>", "QMRecordSyncer<SyncSettings>" };
    for (const bool locationHistory : { false, true }) {
        // Has to be set before create(), which reads it; the flip further down shows that a later
        // change neither adds nor drops a syncer.
        QMSharedSettings::defaultSettings().setShouldEnableLocationHistorySync(locationHistory);
        std::shared_ptr<QMNetServices> services = QMNetServices::create(store.coordinator(), kServer);
        QStringList expected = common;
        if (locationHistory)
            expected << "QMRecordSyncer<Visit>"
                     << "QMRecordSyncer<Device>";
        EXPECT_EQ(descriptions(*services), expected) << "location history " << locationHistory;

        // The decision was taken at creation.
        QMSharedSettings::defaultSettings().setShouldEnableLocationHistorySync(!locationHistory);
        EXPECT_EQ(descriptions(*services), expected);

        // The syncer is in the register already, so a second entry would show up as a tenth or
        // twelfth name.
        services->registerService(services->syncer());
        EXPECT_EQ(descriptions(*services), expected) << "the same object registers once";
        EXPECT_EQ(services->userRefresher()->netDelegate(), services);
        EXPECT_EQ(services->keychainServiceName(), "Quillmark");
        EXPECT_FALSE(services->syncEnabled());
    }
}

TEST_F(QMNetServicesTest, record_syncers_share_one_configuration_of_the_creation)
{
    std::shared_ptr<QMNetServices> services = QMNetServices::create(store.coordinator(), kServer);
    // Changes the address after the syncers got their configuration. If they followed the
    // services' current address instead of a copy from creation, the comparisons with kServer
    // below would fail.
    services->setServerURL(QUrl(QStringLiteral("https://later.example.com")));
    int recordSyncers = 0;
    for (const auto& service : services->netServicesRegister().services()) {
        // The register mixes kinds of services. The cast to the common base picks out the record
        // syncers whatever record type they are made for, and gives null for the others.
        auto syncer = std::dynamic_pointer_cast<QMRecordSyncerBase>(service);
        if (!syncer)
            continue;
        ++recordSyncers;
        EXPECT_EQ(syncer->configuration().clientURL, kServer);
        EXPECT_EQ(syncer->configuration().cryptoKeySyncer, services->cryptoKeySyncer());
        EXPECT_EQ(syncer->configuration().status, services->statusBoard());
    }
    // Template, NamedRegion and SyncSettings, as location history is off. Without the count the
    // test would also pass if the cast matched nothing and the loop compared nothing.
    EXPECT_EQ(recordSyncers, 3);
}

TEST_F(QMNetServicesTest, the_shared_application_services_are_only_of_their_kind)
{
    EXPECT_FALSE(QMNetServices::s());
    // Fills the shared place with an object of the base class. s() has to look at the object's
    // real type, not just at whether one is installed.
    QMBaseNetServices::setSharedNetServices(QMBaseNetServices::create(store.coordinator(), kServer));
    EXPECT_FALSE(QMNetServices::s()) << "the base kind is not the application's";
    std::shared_ptr<QMNetServices> services = QMNetServices::create(store.coordinator(), kServer);
    QMNetServices::setQuillmarkServices(services);
    EXPECT_EQ(QMNetServices::s(), services);
    EXPECT_EQ(QMNetServices::quillmarkServices(), services);
}

TEST_F(QMNetServicesTest, the_launchs_install_puts_the_services_and_their_crypto_service_in_place_and_null_removes_them)
{
    std::shared_ptr<QMNetServices> services = QMNetServices::create(store.coordinator(), kServer);
    // Compares with this test's own objects instead of with null, so it holds whatever the shared
    // places contain beforehand.
    EXPECT_NE(QMSyncCryptoService::shared(), services->cryptoKeyService()) << "creating installs nothing";
    EXPECT_NE(QMBaseNetServices::sharedNetServices(), services);

    QMNetServices::setQuillmarkServices(services);
    EXPECT_EQ(QMBaseNetServices::sharedNetServices(), services);
    EXPECT_EQ(QMSyncCryptoService::shared(), services->cryptoKeyService());
    EXPECT_EQ(QMWebRecordCrypting::shared(), services->cryptoKeyService());
    EXPECT_TRUE(dynamic_cast<QMSyncCryptoJournalNameServices*>(QMJournalNameDecryptionServices::shared().get()))
        << "shared journals' names open with the session's keys";

    std::shared_ptr<QMNetServices> second = QMNetServices::create(store.coordinator(), kServer);
    QMNetServices::setQuillmarkServices(second);
    EXPECT_EQ(QMSyncCryptoService::shared(), second->cryptoKeyService()) << "the later install replaces the first";
    EXPECT_EQ(QMWebRecordCrypting::shared(), second->cryptoKeyService());

    // One call with null has to empty the three shared places that the install filled; a crypto
    // service left behind would keep the keys of removed services reachable.
    QMNetServices::setQuillmarkServices(nullptr);
    EXPECT_FALSE(QMBaseNetServices::sharedNetServices());
    EXPECT_FALSE(QMSyncCryptoService::shared());
    EXPECT_FALSE(QMWebRecordCrypting::shared());
    // The cast gives null for a null pointer as well as for another kind of service, so this holds
    // whichever of the two takes over after the removal.
    EXPECT_FALSE(dynamic_cast<QMSyncCryptoJournalNameServices*>(QMJournalNameDecryptionServices::shared().get()));
}

TEST_F(QMNetServicesTest, signing_out_while_signed_out_sends_nothing_but_deletes_the_token_and_discards)
{
    std::shared_ptr<QMNetServices> services = QMNetServices::create(store.coordinator(), kServer);
    QMNetServices::setQuillmarkServices(services);
    const QMWebAuthToken saved { "42", "tok", std::nullopt };
    // Asserted, because the check at the end that no token is left would prove nothing had none
    // been stored. It is saved under the same service name and access group that the later look-up
    // uses.
    ASSERT_TRUE(QMWebAuthTokenKeychain::save(
        saved, QMNetServices::keychainService(), QMBaseNetServices::keychainAccessGroup()));
    // This flag and the account error below are traces of an account, set so that the discard has
    // something to clear.
    QMPrefs::shared().setHavePromptedToImportMasterKey(true);
    services->status().setErrorForAccount(QMError::fromRecord(QStringLiteral("x"), 1));

    // A counter and not a flag, so that a completion called twice is noticed.
    std::atomic<int> completions = 0;
    QMNetServices::signOutCurrentUser(false, [&] { ++completions; });
    ASSERT_TRUE(drainUntil([&] { return completions.load() > 0; }));
    // One more pass before the count is checked, so a second completion queued late would still be
    // seen.
    platform::DispatchQueue::drainMainQueue();

    EXPECT_EQ(completions.load(), 1);
    const auto left = QMWebAuthTokenKeychain::savedToken(
        QMNetServices::keychainService(), QMBaseNetServices::keychainAccessGroup());
    EXPECT_FALSE(left) << "the service holds no token any more";
    EXPECT_FALSE(QMPrefs::shared().havePromptedToImportMasterKey());
    EXPECT_FALSE(services->status().accountError()) << "the discard marks every service unknown";
}

TEST_F(QMNetServicesTest, the_client_configuration_waits_for_a_client)
{
    std::shared_ptr<QMNetServices> services = QMNetServices::create(store.coordinator(), kServer);
    EXPECT_FALSE(services->clientConfigurationUpdater()->webClient());
    services->updateClientConfiguration(); // nothing to send with
    bool started = false;
    // The flag is checked as soon as start() returns, with no queue drained in between, so the
    // completion has to be called from within start().
    services->clientConfigurationUpdater()->start({ kServer, std::nullopt }, [&] { started = true; });
    EXPECT_TRUE(started);
    EXPECT_TRUE(services->clientConfigurationUpdater()->webClient());
    services->clientConfigurationUpdater()->stop({});
    EXPECT_FALSE(services->clientConfigurationUpdater()->webClient());
}

} // namespace net_services_test
