// The Sync pane: the signed-in and signed-out account views, the pause
// button, the media choice, the local media size (a shared file counted
// once), the notice of a key record that cannot be opened here, and the
// account deletion and the unlinking of the Apple sign-ins against the fake
// sync server on 127.0.0.1, where a failed deletion keeps the sign-in.

#include "QMXKit/Account/PrefsSyncViewController.h"
#include "QMXKit/Account/QMXLocalMediaStorage.h"
#include "QMXKit/Account/tests/BrowserRecorder.h"
#include "QMXKit/Controls/SyncStatusView.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/NetServices/Account/QMCryptoKeySyncer.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/foundation/Preferences/QMWebBaseURLs.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/sync/Sync/tests/QMFakeSyncServer.h"
#include "core/sync/NetServices/Status/QMNetServicesStatus.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/foundation/Localization/QMTranslation.h"
#include "core/entities/Users/QMUser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"
#include "platform/ui/testing/TextFit.h"
#include "platform/ui/testing/XvfbSupport.h"
#include "platform/testsupport/LetTimePass.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

using platform::uitest::waitUntil;

namespace sync_pane_test {

// Runs the pane in a real window and checks what clicks do to widgets, preferences, the store and
// the requests the server receives. SetUp builds the services on a test store and installs a
// default environment whose callbacks take the place of login windows and alert sheets: they count
// or record the call and reply at once from fields the test sets. A test therefore sets its fields
// and calls signIn first if it needs an account, then openPane, then clicks and reads the records.
// Server replies arrive later, so their effects are awaited with waitUntil. TearDown takes the
// window down before the environment and services it uses.
class PrefsSyncViewControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the first use of the shared preferences, which the next line makes.
        net_services_test_support::ensureSharedPrefs();
        // The null date means no pause. The preferences are shared by the tests of the process, so
        // a pause left over would change the button and the status seen here.
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        // Kept for TearDown, because the media choice test writes this shared preference.
        wasOptimizing = QMXPrefs::sharedPrefs().optimizeDeviceStorage();
        services = QMNetServices::create(store.coordinator(), server.baseURL());
        // The same string goes into the token below, so that the server knows the session. The
        // services do not get the token here; signIn hands it over, so a test starts signed out.
        server.addToken("pane-token");
        token
            = QMWebAuthToken { QStringLiteral("U1"), QStringLiteral("pane-token"), QStringLiteral("ada@example.org") };
        // The client is asked for by the base URL and token that the services use after signIn.
        // The fake server's own certificate is added as an authority, so that TLS connections to
        // it can be verified.
        QMWebClient::clientForWebSession({ server.baseURL(), token })
            ->addCertificateAuthorities({ testsupport::QMFakeSyncServer::certificate() });

        PrefsSyncViewController::Environment environment;
        // Reads the member at each call, so a test can empty services and see the pane without a
        // sync service.
        environment.netServices = [this] { return services; };
        environment.mainContext = [this] { return &store.mainContext(); };
        environment.showLoginWindow = [this] { ++loginWindowsShown; };
        // The handler runs before this callback returns. It gets U1, the user that signIn stores,
        // or nullopt for a sign-in that did not succeed.
        environment.showLoginForAccountDeletion = [this](QMXLoginWindowController::LoginHandler handler) {
            if (reSignInSucceeds) {
                QMWebUser user;
                user.userID = QStringLiteral("U1");
                handler(user);
            } else {
                handler(std::nullopt);
            }
        };
        // No sheet appears. The texts are recorded before the completion runs, because the
        // completion may lead to the next alert and the lists must keep the order of showing. The
        // answer is read at each alert, so one value serves a whole chain of alerts until the test
        // changes it.
        environment.runSheetAlert
            = [this](platform::Alert& alert, QWidget*, std::function<void(platform::ModalResponse)> completion) {
                  alerts.append(alert.messageText());
                  informativeTexts.append(alert.informativeText());
                  completion(answer);
              };
        environment.showAdvancedSyncSettings = [this](QWidget* shownOn) { advancedShownOn.append(shownOn); };
        // Drops the token for real besides counting, so that signedIn() turns false and a test can
        // check both.
        environment.deleteTokenAndResetServices = [this] {
            ++tokenDeletions;
            services->setAuthToken(std::nullopt);
        };
        // openPane passes the pane nothing but its window, so the environment has to be in place
        // before a pane is made.
        PrefsSyncViewController::setDefaultEnvironment(environment);
    }
    void TearDown() override
    {
        // The window goes first, while the environment and services that its pane may call still
        // exist.
        window.reset();
        // The callbacks capture this fixture, so they must not outlive it.
        PrefsSyncViewController::setDefaultEnvironment(std::nullopt);
        QMPrefs::shared().setPauseSyncUntilDate(QDateTime());
        QMXPrefs::sharedPrefs().setOptimizeDeviceStorage(wasOptimizing);
        services.reset();
        // Blocks still queued on the main queue run now, while the store and server members exist,
        // and not during a later test.
        platform::DispatchQueue::drainMainQueue();
    }

    // On the radio's circle: the button reacts only over its circle and text.
    static void clickIndicator(QRadioButton* radio)
    {
        // The default click position is the widget's centre, which can fall on empty space to the
        // right of a short text. Half the height follows the font: a radio 20 high is clicked at
        // (8, 10).
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }

    // Replaces the window of an earlier call, which is destroyed here. A pane from that call must
    // not be used afterwards; fetch the new pointer, as the tests that open several panes do.
    PrefsSyncViewController* openPane()
    {
        window = std::make_unique<platform::Window>();
        auto* pane = new PrefsSyncViewController(window.get());
        window->setContentViewController(pane);
        window->show();
        return pane;
    }
    // Stores the local user first and then hands over the token of the same ID and address. Every
    // call inserts another user, so call it once in a test, and before openPane, so that the new
    // pane finds the account. The strings in authTypes decide the title of the link button.
    void signIn(const QStringList& authTypes = { "Password" })
    {
        QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
        user->setUserID(QStringLiteral("U1"));
        user->setEmail(QStringLiteral("ada@example.org"));
        user->setDisplayName(QStringLiteral("Ada Lovelace"));
        user->setAuthTypes(authTypes);
        QMTestStore::save(store.mainContext());
        services->setAuthToken(token);
    }

    // Members are destroyed in reverse order, so the services and the window go before the store
    // and the server they work with, even if TearDown has not released them.
    testsupport::QMFakeSyncServer server;
    QMTestStore store;
    std::shared_ptr<QMNetServices> services;
    QMWebAuthToken token;
    std::unique_ptr<platform::Window> window;
    QStringList alerts;
    QStringList informativeTexts;
    // What the first button means depends on the alert. It confirms a deletion or an unlinking,
    // but it keeps the keys in the warning about replacing them, where the second button confirms.
    platform::ModalResponse answer = platform::AlertFirstButtonReturn;
    bool reSignInSucceeds = true;
    int tokenDeletions = 0;
    int loginWindowsShown = 0;
    QList<QWidget*> advancedShownOn;
    bool wasOptimizing = false;
};

} // namespace sync_pane_test

using namespace sync_pane_test;

TEST_F(PrefsSyncViewControllerTest, signed_out_and_signed_in_account_views)
{
    PrefsSyncViewController* pane = openPane();
    EXPECT_EQ(pane->signInOutButton()->text(), QStringLiteral("Sign In"));
    for (QWidget* view : pane->signedInAccountViews())
        EXPECT_TRUE(view->isHidden()) << qPrintable(view->objectName());
    // With no local user the click goes to showLoginWindow, which only counts it.
    QTest::mouseClick(pane->signInOutButton(), Qt::LeftButton);
    EXPECT_EQ(loginWindowsShown, 1);

    signIn({ "Password", "Apple ID" });
    // Opens a second pane now that the account is stored; the first one is gone after this line.
    PrefsSyncViewController* signedIn = openPane();
    EXPECT_EQ(signedIn->signInOutButton()->text(), QStringLiteral("Sign Out"));
    EXPECT_EQ(signedIn->nameField()->text(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(signedIn->emailField()->text(), QStringLiteral("ada@example.org"));
    EXPECT_EQ(signedIn->userIDLabel()->text(), QStringLiteral("User ID: U1"));
    EXPECT_FALSE(signedIn->appleIdConnectedLabel()->isHidden());
    EXPECT_FALSE(signedIn->deleteAccountButton()->isHidden());
    // "Apple ID" without "SIWA" gives "Update". With "SIWA" also in the list the title would be
    // "Linked".
    EXPECT_EQ(signedIn->siwaLinkButton()->text(), QStringLiteral("Update"));
}

TEST_F(PrefsSyncViewControllerTest, the_link_button_follows_the_sign_in_methods)
{
    const struct {
        QStringList authTypes;
        const char* title;
    } cases[] = { { { "Password" }, "Link" }, { { "Password", "SIWA" }, "Linked" }, { { "Apple ID" }, "Update" } };
    // No token is set in this test: the title comes from the stored user alone.
    QMUser* user = QMUser::insertInManagedObjectContext(&store.mainContext());
    user->setUserID(QStringLiteral("U1"));
    for (const auto& c : cases) {
        user->setAuthTypes(c.authTypes);
        // Saved before the pane opens. The same user is changed in each round, so a fresh pane per
        // round shows that the title follows the stored types.
        QMTestStore::save(store.mainContext());
        EXPECT_EQ(openPane()->siwaLinkButton()->text(), QString::fromLatin1(c.title)) << c.title;
    }
    // An account that signs in only with Apple keeps it: nothing is asked.
    user->setAuthTypes(QStringList { "SIWA", "Apple ID" });
    QMTestStore::save(store.mainContext());
    // Called directly, without the button. The account counts as linked, but it lacks "Password",
    // so the call ends before any alert. With "Password" in the list, as in the unlinking test,
    // the question is asked.
    openPane()->linkOrUnlinkSIWA();
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(PrefsSyncViewControllerTest, a_failed_deletion_on_the_server_keeps_the_sign_in)
{
    signIn();
    PrefsSyncViewController* pane = openPane();
    // Fails one request with status 500, so that the second click below reaches a server that
    // accepts the deletion.
    server.failNextRequests("/api/v3/users/delete", 1, 500);
    QTest::mouseClick(pane->deleteAccountButton(), Qt::LeftButton);
    // The first alert comes with the click, the second only after the server's reply, hence the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; })) << alerts.join(" | ").toStdString();
    EXPECT_EQ(alerts.at(0), QStringLiteral("Delete account?"));
    EXPECT_EQ(alerts.at(1), QStringLiteral("Your account could not be deleted"));
    EXPECT_EQ(tokenDeletions, 0);
    // The token may go only after the server has confirmed. If it went earlier, the user could not
    // try again as below.
    EXPECT_TRUE(services->signedIn());

    // Tried again, the server deletes it and the token goes.
    QTest::mouseClick(pane->deleteAccountButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tokenDeletions == 1; }));
    EXPECT_FALSE(services->signedIn());
    // Two alerts from the failed attempt and one new confirmation make three; a fourth would be a
    // failure notice.
    EXPECT_EQ(alerts.size(), 3) << "a deletion that worked shows no failure";
}

TEST_F(PrefsSyncViewControllerTest, nothing_is_deleted_without_sign_in_or_confirmation)
{
    signIn();
    PrefsSyncViewController* pane = openPane();
    reSignInSucceeds = false;
    QTest::mouseClick(pane->deleteAccountButton(), Qt::LeftButton);
    // Lets anything the click queued run first, so that the empty list below is not merely a
    // matter of being too early.
    platform::DispatchQueue::drainMainQueue();
    EXPECT_TRUE(alerts.isEmpty());

    reSignInSucceeds = true;
    // The second button cancels the deletion. The new sign-in works this time, so the flow gets as
    // far as the question and stops there.
    answer = platform::AlertSecondButtonReturn;
    const int requestsBefore = server.requestCount();
    QTest::mouseClick(pane->deleteAccountButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    // Nothing comes after a Cancel to wait for: a request it wrongly sent would arrive within this.
    testsupport::letTimePass(std::chrono::milliseconds(50));
    EXPECT_EQ(server.requestCount(), requestsBefore) << "Cancel sends nothing";
    EXPECT_EQ(tokenDeletions, 0);
}

TEST_F(PrefsSyncViewControllerTest, the_media_choice_enables_clearing)
{
    // Set before the pane opens, so that the starting choice does not depend on the shared
    // preference's former value.
    QMXPrefs::sharedPrefs().setOptimizeDeviceStorage(false);
    PrefsSyncViewController* pane = openPane();
    EXPECT_TRUE(pane->downloadAllMediaButton()->isChecked());
    EXPECT_FALSE(pane->clearStorageButton()->isEnabled());
    // A real click is used, so the check covers the path from the radio to the preference and on
    // to the clear button.
    clickIndicator(pane->optimizeDeviceStorageButton());
    EXPECT_TRUE(QMXPrefs::sharedPrefs().optimizeDeviceStorage());
    EXPECT_TRUE(pane->clearStorageButton()->isEnabled());
    clickIndicator(pane->downloadAllMediaButton());
    EXPECT_FALSE(QMXPrefs::sharedPrefs().optimizeDeviceStorage());
    EXPECT_FALSE(pane->clearStorageButton()->isEnabled());
}

TEST_F(PrefsSyncViewControllerTest, pausing_is_for_one_day_and_unpausing_restores)
{
    PrefsSyncViewController* pane = openPane();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    pane->pauseClicked();
    const QDateTime until = QMPrefs::shared().pauseSyncUntilDate();
    // 24 × 60 × 60 = 86400 seconds. The start is taken before the click, so a click one second
    // later gives 86401; the tolerance of 5 covers such delays.
    EXPECT_NEAR(double(before.secsTo(until)), 86400.0, 5.0);
    EXPECT_EQ(pane->pauseButton()->text(), QStringLiteral("Unpause sync"));
    EXPECT_FALSE(pane->syncNowButton()->isEnabled());
    // The same method toggles: with a pause in force it ends it.
    pane->pauseClicked();
    EXPECT_FALSE(QMBaseNetServices::syncPaused());
    EXPECT_EQ(pane->pauseButton()->text(), QStringLiteral("Pause sync for 24 hours"));
}

TEST_F(PrefsSyncViewControllerTest, the_status_that_needs_the_user_shows_its_word_and_dot_and_others_hide)
{
    PrefsSyncViewController* pane = openPane();
    SyncStatusView* status = pane->syncStatusView();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(pane->syncStatusLabel(), status->wordLabel());

    // Called directly, so the check does not wait for a status notification. isVisibleTo asks
    // whether the view would show inside the window and does not depend on the window being on
    // screen.
    pane->updateSyncStatus();
    EXPECT_TRUE(status->isVisibleTo(window.get())) << "signed out needs the user";
    EXPECT_FALSE(status->redDotLabel()->isVisibleTo(window.get())) << "signing in is no fault: the word alone";
    EXPECT_EQ(status->wordLabel()->text(), services->status().summaryStatus().simpleDescription());
    EXPECT_FALSE(status->wordLabel()->text().isEmpty());

    // The session is still signed out. The account error now takes over the status and, unlike the
    // missing sign-in, lights the dot.
    services->status().setErrorForAccount(QMSyncErrorMake(QMSyncError::credentialsProblem));
    pane->updateSyncStatus();
    EXPECT_EQ(status->status().kind(), QMNetServicesStatusValue::Kind::error);
    EXPECT_TRUE(status->isVisibleTo(window.get()));
    EXPECT_TRUE(status->redDotLabel()->isVisibleTo(window.get())) << "rejected credentials are a fault the user fixes";
    EXPECT_EQ(status->wordLabel()->text(), status->status().simpleDescription());
    services->status().clearErrorForAccount();

    // Empties the member that the environment's callback returns, while the local pointer keeps
    // the services alive. They are put back below for TearDown.
    const std::shared_ptr<QMNetServices> kept = std::exchange(services, nullptr);
    pane->updateSyncStatus();
    EXPECT_FALSE(status->isVisibleTo(window.get())) << "no sync service, nothing to act on";
    services = kept;
}

TEST_F(PrefsSyncViewControllerTest, a_file_shared_by_two_attachments_counts_once)
{
    const struct {
        const char* md5;
        qint64 size;
        // "aaa" counts once and "ccc" is left out because its data is not here: 1000 + 250 = 1250.
        // Counting each row with data would give 2250, and counting every row 6250.
        bool hasData;
    } attachments[] = { { "aaa", 1000, true }, { "aaa", 1000, true }, { "bbb", 250, true }, { "ccc", 4000, false } };
    for (const auto& a : attachments) {
        QMAttachment* attachment = QMPhoto::insertInManagedObjectContext(&store.mainContext());
        attachment->setMd5(QString::fromLatin1(a.md5));
        attachment->setFileSizeValue(a.size);
        attachment->setHasDataValue(a.hasData);
    }
    QMTestStore::save(store.mainContext());
    // Starts as a successful 0, so it is the comparison with 1250 that proves the block ran and
    // counted.
    QMResult<qint64> bytes = QMResult<qint64>(0);
    store.mainContext().performAndWait([&] { bytes = QMXLocalMediaStorage::localMediaByteCount(store.mainContext()); });
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, 1250);

    PrefsSyncViewController* pane = openPane();
    // The pane shows this placeholder until its own count is done. The final text is only checked
    // for being there, since its form is up to the pane.
    ASSERT_TRUE(waitUntil([&] { return pane->storageTextField()->text() != QStringLiteral("Calculating..."); }));
    EXPECT_FALSE(pane->storageTextField()->text().isEmpty());
}

TEST_F(PrefsSyncViewControllerTest, rejected_credentials_warn_and_the_button_signs_out)
{
    signIn();
    // Set before the pane opens, so that its first display already has the error.
    services->status().setErrorForAccount(QMError(QMSyncErrorDomain, QMSyncError::credentialsProblem));
    // Set to true so that the last check can see signing out clear it.
    QMXPrefs::sharedPrefs().setHasShownAppleIDLoginPrompt(true);
    PrefsSyncViewController* pane = openPane();
    // The warning sign, followed by the selector for its emoji form, goes before the title. A
    // token and a local user exist, yet the title is "Sign In", because the server no longer takes
    // the credentials.
    EXPECT_EQ(pane->signInOutButton()->text(), QStringLiteral("\u26A0\uFE0F Sign In"));
    EXPECT_FALSE(pane->nameField()->isHidden()) << "the local user still shows";

    // Sync does not run here, so signing out asks nothing.
    QTest::mouseClick(pane->signInOutButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(loginWindowsShown, 0) << "with a local user the button signs out first";
    EXPECT_FALSE(QMXPrefs::sharedPrefs().hasShownAppleIDLoginPrompt());
}

TEST_F(PrefsSyncViewControllerTest, the_links_open_pages_in_the_browser)
{
    // Has to exist before the first link is followed. It goes on collecting across both panes, so
    // the third address comes from the signed-in one.
    loginwindowtest::BrowserRecorder browser;
    PrefsSyncViewController* pane = openPane();
    pane->getQuillmarkForiOS();
    pane->learnMoreClicked();
    signIn();
    QTest::mouseClick(openPane()->accountInfoButton(), Qt::LeftButton);
    // Stops the test if an address is missing, as the at() calls below need all three.
    ASSERT_EQ(browser.opened.size(), 3);
    EXPECT_EQ(browser.opened.at(0).scheme(), QStringLiteral("https"));
    EXPECT_NE(browser.opened.at(0), browser.opened.at(1));
    EXPECT_EQ(browser.opened.at(2), QMWebConstants::accountHomeURL());
}

TEST_F(PrefsSyncViewControllerTest, advanced_opens_the_advanced_settings_on_the_panes_window_once_signed_in)
{
    PrefsSyncViewController* signedOut = openPane();
    EXPECT_TRUE(signedOut->advancedSettingsButton()->isHidden());
    signIn();
    PrefsSyncViewController* pane = openPane();
    // An assertion and not an expectation: a click on a hidden button would tell nothing.
    ASSERT_FALSE(pane->advancedSettingsButton()->isHidden());
    QTest::mouseClick(pane->advancedSettingsButton(), Qt::LeftButton);
    // openPane has replaced the window, so this is the window of the second pane. Comparing whole
    // lists also proves that the settings were opened once.
    EXPECT_EQ(advancedShownOn, QList<QWidget*> { window.get() });
}

TEST_F(
    PrefsSyncViewControllerTest, a_key_record_that_cannot_be_opened_asks_the_user_and_replaces_only_after_the_warning)
{
    signIn();
    // Puts the value under the kind of the crypto key syncer, so that the pane meets it as the
    // key's status and not as an account error.
    const auto setKeyStatus = [this](const QMNetServicesStatusValue& value) {
        services->status().setJuniperStatus(value, QMCryptoKeySyncer::cryptoKeyStatusKind());
    };
    const QMNetServicesStatusValue kept
        = QMNetServicesStatusValue::error(QMSyncErrorMake(QMSyncError::decryptionFailed));
    struct Case {
        const char* label;
        QMNetServicesStatusValue status;
        bool shown;
    };
    // The notice belongs to decryptionFailed. Another error of the same kind must leave it hidden,
    // or the user would be offered to replace keys for the wrong reason.
    const Case cases[] = {
        { "idle", QMNetServicesStatusValue::idle(), false },
        { "another key error", QMNetServicesStatusValue::error(QMSyncErrorMake(QMSyncError::masterKeyRequired)),
            false },
        { "kept record", kept, true },
    };
    for (const Case& c : cases) {
        setKeyStatus(c.status);
        // A new pane for each case, so that no notice or dismissal carries over from the case
        // before.
        PrefsSyncViewController* pane = openPane();
        pane->updateSyncStatus();
        EXPECT_EQ(pane->keyRecordBox()->isVisible(), c.shown) << c.label;
    }

    // The notice's buttons, laid out once it shows.
    const auto laidOut = [](QWidget* button) { return waitUntil([&] { return !button->rect().isEmpty(); }); };
    // Keep waiting: the record stays, the notice goes for this showing.
    PrefsSyncViewController* pane = openPane();
    // The loop ended with the "kept record" case, so that status is still set here and for the
    // panes below.
    pane->updateSyncStatus();
    ASSERT_TRUE(laidOut(pane->keepWaitingButton()));
    QTest::mouseClick(pane->keepWaitingButton(), Qt::LeftButton);
    // Updates again with the same status: the dismissal has to hold in this pane although the
    // record still cannot be opened.
    pane->updateSyncStatus();
    EXPECT_FALSE(pane->keyRecordBox()->isVisible());
    EXPECT_FALSE(services->cryptoKeySyncer()->replacementRequested());
    EXPECT_TRUE(alerts.isEmpty());

    // The warning's first button, the default, keeps the keys.
    pane = openPane();
    pane->updateSyncStatus();
    ASSERT_TRUE(pane->keyRecordBox()->isVisible()) << "shown again the next time";
    ASSERT_TRUE(laidOut(pane->replaceKeysButton()));
    answer = platform::AlertFirstButtonReturn;
    QTest::mouseClick(pane->replaceKeysButton(), Qt::LeftButton);
    // Just one entry, which also shows that the button to keep waiting asked nothing. Declining
    // leaves the notice in place for another try.
    EXPECT_EQ(alerts, QStringList { QStringLiteral("Replace the encryption keys on the server?") });
    EXPECT_FALSE(services->cryptoKeySyncer()->replacementRequested());
    EXPECT_TRUE(pane->keyRecordBox()->isVisible());

    // Here the second button is the one that replaces the keys. The request is noted on the
    // syncer, and the notice goes as soon as it is made.
    answer = platform::AlertSecondButtonReturn;
    QTest::mouseClick(pane->replaceKeysButton(), Qt::LeftButton);
    EXPECT_TRUE(services->cryptoKeySyncer()->replacementRequested());
    EXPECT_FALSE(pane->keyRecordBox()->isVisible());
}

TEST_F(PrefsSyncViewControllerTest, unlinking_removes_every_apple_sign_in_and_stores_the_account_as_the_server_keeps_it)
{
    signIn({ "Password", "SIWA", "Apple ID" });
    // The server's account once both links are gone.
    server.setUser(R"({"id": "U1", "email": "ada@example.org", "credentials": ["Password"]})");
    PrefsSyncViewController* pane = openPane();
    EXPECT_EQ(pane->siwaLinkButton()->text(), QStringLiteral("Linked"));
    // The answer is still the first button, which confirms the unlinking.
    QTest::mouseClick(pane->siwaLinkButton(), Qt::LeftButton);
    EXPECT_EQ(alerts, QStringList { QStringLiteral("Unlink your Apple Account?") });

    const auto storedAuthTypes = [this] {
        QStringList types;
        // A new private context reads what has been saved to the store, where the main context
        // could show changes not yet saved. With no current user the list stays empty and the wait
        // below goes on.
        std::unique_ptr<QMManagedObjectContext> reader = store.newPrivateContext();
        reader->performAndWait([&] {
            if (QMUser* user = QMUser::currentUserInContext(*reader))
                for (const QMUserAuthType& type : user->typedAuthTypes())
                    types.append(type.rawValue);
        });
        return types;
    };
    ASSERT_TRUE(waitUntil([&] { return storedAuthTypes() == QStringList { QStringLiteral("Password") }; }));
    QList<QByteArray> sent;
    for (const testsupport::QMFakeRequest& request : server.requests())
        sent.append(request.method + ' ' + request.path);
    // Both Apple types have to be removed, and each has its own request. These checks also guard
    // the order check below, where indexOf would give -1 for a missing DELETE and pass.
    EXPECT_TRUE(sent.contains("POST /api/users/cloudkit/unlink"));
    EXPECT_TRUE(sent.contains("DELETE /api/users/siwa/unlink"));
    // Earlier reads of the account are allowed, so the last GET counts. With the DELETE at 3 and
    // GETs at 1 and 5, 3 < 5 passes; with no GET at all, lastIndexOf gives -1 and it fails.
    EXPECT_LT(sent.indexOf("DELETE /api/users/siwa/unlink"), sent.lastIndexOf("GET /api/users"))
        << "the account is read after the unlinking";
}

TEST_F(PrefsSyncViewControllerTest, the_messages_of_the_account_alerts_pass_through_the_translator)
{
    // The pseudo-translation marks every text the sources wrap with "⟦…⟧".
    const std::unique_ptr<QTranslator> pseudo
        = QMLoadTranslations(QStringLiteral(QM_PSEUDO_TRANSLATION_DIR), QLocale(QLocale::Esperanto));
    ASSERT_NE(pseudo, nullptr);
    // Installed before the pane is opened, so that texts looked up while it is built pass through
    // it too.
    QCoreApplication::installTranslator(pseudo.get());
    signIn({ "Password", "SIWA" });
    PrefsSyncViewController* pane = openPane();
    // Each alert in turn: Cancel for the unlinking and the first deletion,
    // then a deletion that the server refuses.
    const struct {
        QPushButton* button;
        platform::ModalResponse answer;
        bool refused;
        // A running total over the steps, not a count per step. The two cancelled questions add
        // one each; the refused deletion adds its question and its failure notice, so 2 becomes 4.
        qsizetype alertsAfter;
    } steps[] = { { pane->siwaLinkButton(), platform::AlertSecondButtonReturn, false, 1 },
        { pane->deleteAccountButton(), platform::AlertSecondButtonReturn, false, 2 },
        { pane->deleteAccountButton(), platform::AlertFirstButtonReturn, true, 4 } };
    // Gathers the outcome in place of an assertion inside the loop, so that a failed wait does not
    // leave the test before the translator is removed. After the first miss the remaining waits
    // are skipped.
    bool shown = true;
    for (const auto& step : steps) {
        // Set before the click, because the alert callback reads it during the click.
        answer = step.answer;
        if (step.refused)
            server.failNextRequests("/api/v3/users/delete", 1, 500);
        QTest::mouseClick(step.button, Qt::LeftButton);
        shown = shown && waitUntil([&] { return informativeTexts.size() == step.alertsAfter; });
    }
    // The sign-out question needs a running sync engine: its text is looked up.
    const QString signOutText = QMXKitLocalizedString(
        QStringLiteral("Your journal will remain on your computer but changes will no longer be synchronized between "
                       "your devices."),
        QStringLiteral("Message of the sign-out confirmation"));
    QCoreApplication::removeTranslator(pseudo.get());

    ASSERT_TRUE(shown) << alerts.join(" | ").toStdString();
    EXPECT_EQ(alerts.size(), 4) << alerts.join(" | ").toStdString();
    // Five texts in all: the four recorded messages and the one looked up. U+27E6 is the opening
    // "⟦" of the marking.
    for (const QString& text : informativeTexts + QStringList { signOutText }) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.startsWith(QChar(0x27e6))) << "passes no translator: " << text.toStdString();
    }
}

// The notice of a key record that cannot be opened, light, dark, at 2x and
// in a large font: its texts have their room and read against the pane, as
// do the status line above it and the account's identifier.
// The screenshots go to docs/screenshots/preferences/.
TEST_F(PrefsSyncViewControllerTest, the_key_record_notice_reads_well_dark_at_2x_and_with_a_large_font)
{
    signIn();
    services->status().setJuniperStatus(QMNetServicesStatusValue::error(QMSyncErrorMake(QMSyncError::decryptionFailed)),
        QMCryptoKeySyncer::cryptoKeyStatusKind());
    using namespace platform::uitest;
    const DesktopLook looks[] = { lightLook, otherLooks[0], otherLooks[1], otherLooks[2] };
    for (const DesktopLook& look : looks) {
        SCOPED_TRACE(look.name);
        // Has to come before openPane, so that the widgets are created and laid out under this
        // look. It is undone at the end of the round.
        const DesktopLookScope scope(look);
        PrefsSyncViewController* pane = openPane();
        pane->updateSyncStatus();
        QWidget* notice = pane->keyRecordBox();
        ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        // Sized as the preferences window fits its pane: its least width and
        // the height its wrapped texts need there.
        QWidget* content = pane->view();
        // Brings the layout up to date after the notice appeared, since the size hints read next
        // would otherwise leave it out.
        content->layout()->activate();
        const int width = std::max(QMXPrefsWCMinimumContentWidth, content->minimumSizeHint().width());
        // The texts wrap, so the height depends on the width. heightForWidth gives -1 where height
        // does not depend on width, and the maximum then falls back to the size hint.
        window->resize(width, std::max(content->sizeHint().height(), content->heightForWidth(width)));
        // The new size reaches the content and its buttons through events, so a picture taken at
        // once could show the old layout.
        ASSERT_TRUE(
            waitUntil([&] { return content->width() == width && !pane->replaceKeysButton()->rect().isEmpty(); }));
        const QImage picture = renderedAt(window.get(), look.ratio, window->palette().color(QPalette::Window));
        const platform::uitest::Screenshot shot = platform::uitest::saveScreenshot(
            picture, QStringLiteral("preferences"), QStringLiteral("sync-key-record") + lookSuffix(look));
        EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
        const QStringList cut = platform::uitest::cutTextsIn(notice);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();

        QImage flat = picture;
        // From here on one unit is one image pixel, as the scaled areas below expect. Only this
        // copy changes; the picture keeps its ratio.
        flat.setDevicePixelRatio(1);
        // The notice, the status line above it and the account's identifier.
        for (QWidget* shown : { notice, static_cast<QWidget*>(pane->syncStatusDetailLabel()),
                 static_cast<QWidget*>(pane->userIDLabel()) }) {
            ASSERT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
            // Widget coordinates are scaled to image pixels: at a ratio of 2, a label at (10, 20)
            // sized 100 × 30 is looked for at (20, 40), sized 200 × 60.
            const QRect area(shown->mapTo(window.get(), QPoint(0, 0)) * look.ratio, shown->size() * look.ratio);
            const QList<platform::uitest::TextRun> runs = platform::uitest::textRunsIn(flat, area);
            // Without this, an area where no text was found would pass the contrast check with
            // nothing checked.
            EXPECT_FALSE(runs.isEmpty()) << shown->objectName().toStdString();
            QStringList weak;
            for (const platform::uitest::TextRun& run : runs) {
                // A run at exactly 4.5 passes. The weak ones are gathered first, so that one
                // failure message lists them together.
                if (run.ratio < 4.5)
                    weak.append(platform::uitest::describeRun(run));
            }
            EXPECT_TRUE(weak.isEmpty()) << shown->objectName().toStdString() << ": " << weak.join(u'\n').toStdString();
        }
    }
}
