// The main application's delegate: the ordered launch, the readiness gates, and the application's
// ending.
#include "Quillmark/Shell/QuillmarkAppDelegate.h"

#include "Quillmark/EntryEvents/QMXReviewPromptManager.h"
#include "Quillmark/Shell/QMXFirstExposure.h"
#include "Quillmark/Launch/AgentManager.h"
#include "Quillmark/Launch/QMXAnalyticsController.h"
#include "Quillmark/Marketing/QMXBrazeManager.h"
#include "Quillmark/Launch/QMXDataVersionGuard.h"
#include "Quillmark/Launch/QMXOtherInstancesManager.h"
#include "Quillmark/Launch/QMXUnsavedWords.h"
#include "Quillmark/Import/QMXJournalAutoImporter.h"
#include "Quillmark/Launch/QMXMigrations.h"
#include "Quillmark/Launch/QMXMissingStore.h"
#include "Quillmark/Launch/QMXPendingMediaTrigger.h"
#include "Quillmark/PrintOrders/QMXPrintFileUploads.h"
#include "Quillmark/Developer/QMXRequestedDiagnosticsUpload.h"
#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Shell/QMXAppCommands.h"
#include "Quillmark/Shell/QMXOpenedFileKinds.h"
#include "Quillmark/Shell/QMXUserActivityDispatcher.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Account/QMXApplicationVisibility.h"
#include "QMXKit/Account/QMXNetServicesDesktop.h"
#include "QMXKit/DataModel/QMXDataModel.h"
#include "QMXKit/DataModel/QMXStoreOpenFailure.h"
#include "QMXKit/Locking/QMXAppLockingManager.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"
#include "core/entities/Entries/Concealment/QMAutomaticReconcealer.h"
#include "widgets/QMWidgetManager.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/QMWelcomeEntryController.h"
#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/foundation/BuildAndDevice/QMProductInfo.h"
#include "core/services/DataModel/QMSearchCatchUpDeferral.h"
#include "core/foundation/Preferences/QMTempPrefs.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/services/Lists/QMJournalStats.h"
#include "core/sync/Sync/CleanUp/QMHistoryPurgeDeferral.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/foundation/Scheduling/QMBlockThrottle.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/Bundle.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ResponderChain.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

QPointer<QuillmarkAppDelegate> g_instance;

// The photo-library identifiers of attachments are brought in step at most
// once a minute; the throttle lives for the process.
void startMediaIdentifierThrottle()
{
    static std::mutex mutex;
    static std::shared_ptr<QMBlockThrottle> throttle;
    const std::lock_guard<std::mutex> lock(mutex);
    throttle
        = QMBlockThrottle::create(platform::DispatchQueue::serial(QStringLiteral("com.quillmark.MediaIdentifierQueue")),
            60.0, [] { QMAttachment::updateAppleMediaIdentifiersAndImportDataIfPossible(); });
    throttle->scheduleWork();
}

void pollingManagerDo(const std::function<void(QMNetPollingManager&)>& action)
{
    if (const std::shared_ptr<QMNetServices> services = QMNetServices::s(); services && services->pollingManager())
        action(*services->pollingManager());
}

} // namespace

QuillmarkAppDelegate::QuillmarkAppDelegate(QMXWindowManager& windowManager, QObject* parent)
    : QObject(parent)
    , m_windowManager(windowManager)
{
    g_instance = this;
    m_windowManager.setReadiness({ [this] { return m_isReady; },
        [this](std::function<void()> block) { executeBlockWhenReady(std::move(block)); } });
    if (QMXAppLockingManager* locking = appLockingManager()) {
        m_unlockObservation = platform::NotificationCenter::defaultCenter().addObserver(
            QMXAppLockingManagerNotificationDidUnlock, locking, {}, [this](const platform::Notification&) {
                processPendingURLActionsIfNeeded();
                executePendingUnlockedBlocks();
            });
    }
    registerCommands();
}

QuillmarkAppDelegate::~QuillmarkAppDelegate()
{
    if (platform::ResponderChain::applicationDelegate() == this)
        platform::ResponderChain::setApplicationDelegate(nullptr);
}

QuillmarkAppDelegate* QuillmarkAppDelegate::instance()
{
    return g_instance.data();
}

namespace {

// The launch steps that take more than a few lines, in the order they are set below.

bool quitIfAnotherCopyRuns(const QStringList& handedOver)
{
    QMXOtherInstancesManager& guard = QMXOtherInstancesManager::sharedManager();
    // A copy that is to end returns from the program instead.
    guard.setExit([](int) {});
    // A scripted copy ends quietly: nobody is there to close the alert.
    if (QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance(); delegate && delegate->scriptedLaunch())
        guard.setAlreadyRunningAlert({});
    guard.setHandOverHandler([](const QStringList& urls) {
        if (QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance())
            delegate->openURLs(urls);
    });
    // A second start from the menu brings this copy's window forward.
    guard.setReopenHandler([] {
        if (QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance())
            delegate->executeBlockWhenReady([] {
                if (QuillmarkAppDelegate* ready = QuillmarkAppDelegate::instance())
                    ready->applicationShouldHandleReopen();
            });
    });
    return guard.quitIfQuillmarkIsAlreadyRunning(handedOver);
}

// Made anew in silence, the journal would look emptied: the person is asked
// whether to quit or start a new journal. False ends the launch.
bool mayStartWithoutTheMissingStore(const QString& storePath)
{
    const QMXMissingStore missing = QMXDescribeMissingStore(storePath);
    QMXLogError("The store is missing: %@", storePath);
    std::fprintf(stderr, "%s\n", qPrintable(missing.line));
    const QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance();
    bool startNew = false;
    if (!delegate || !delegate->scriptedLaunch()) {
        platform::Alert alert;
        alert.setAlertStyle(platform::Alert::Style::Critical);
        alert.setMessageText(missing.title);
        alert.setInformativeText(missing.explanation);
        alert.addButton(QMXMissingStoreQuitTitle);
        alert.addButton(QMXMissingStoreStartNewTitle);
        startNew = alert.runModal() == platform::AlertSecondButtonReturn;
    }
    if (!startNew)
        return false;
    QMXLogInfo("Starting a new journal in place of the missing store");
    return true;
}

void prepareStore(QuillmarkAppDelegate::StoreCompletion completion)
{
    // The manager runs what is due as the store opens.
    QMXMigrations::configureMigrations();
    const QString storePath = QMXDataModel::dataStoreURL().toLocalFile();
    if (QMXStoreWentMissing(storePath, QMXDataVersionGuard::forRunningApplication().isNewInstall())
        && !mayStartWithoutTheMissingStore(storePath)) {
        QCoreApplication::exit(1);
        return;
    }
    QMXDataModel::prepareMacDataModelAndCreateIfNeeded(true, std::move(completion));
}

void startMediaAndImportWork()
{
    QMAttachment::processPendingMedia();
    QMXPendingMediaTrigger::startForApplication();
    startMediaIdentifierThrottle();
    QMXJournalAutoImporter::startForApplication();
    QMXRequestedDiagnosticsUpload::startObserving();
}

void setUpNetServices()
{
    QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance();
    std::shared_ptr<QMAppVisibility> visibility;
    if (delegate)
        visibility = delegate->visibility();
    QMXNetServicesDesktop::osxCreateAndSetupNetServices(
        [](std::optional<QMError> error) {
            // The completion may come on any queue.
            platform::DispatchQueue::main().async([error = std::move(error)] {
                if (QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance())
                    delegate->netServicesDidSetUp(error);
                // Print files a quit interrupted go on.
                QMXPrintFileUploads::startShared();
            });
        },
        std::move(visibility));
}

void checkForExistingLoginCredentials()
{
    const std::shared_ptr<QMNetServices> services = QMNetServices::s();
    if (services && services->signedIn())
        return;
    // The desktop keeps no saved sign-in credentials to offer, which
    // ends the check as an unknown answer of the credential request:
    // the welcome entry, once.
    if (const std::shared_ptr<QMXDataModel> model = QMXDataModel::sharedDataModel())
        QMWelcomeEntryController(model->mainContext(), QMXPrefs::sharedPrefs()).addWelcomeEntryIfNeeded();
}

void presentStoreErrorAndExit(const QMError& error)
{
    // An unreadable store is left as it is; the person is told what
    // happened and what to do, and the program ends as having failed.
    const QMXStoreOpenFailure failure = QMXDescribeStoreOpenFailure(error, QMXDataModel::dataStoreURL().toLocalFile());
    QMXLogError("Could not open the store: %@", error.description());
    std::fprintf(stderr, "%s\n", qPrintable(failure.line));
    const QuillmarkAppDelegate* delegate = QuillmarkAppDelegate::instance();
    if (!delegate || !delegate->scriptedLaunch()) {
        platform::Alert alert;
        alert.setAlertStyle(platform::Alert::Style::Critical);
        alert.setMessageText(failure.title);
        alert.setInformativeText(failure.explanation);
        alert.addButton(QStringLiteral("Quit"));
        alert.runModal();
    }
    QCoreApplication::exit(1);
}

} // namespace

QuillmarkAppDelegate::LaunchSteps QuillmarkAppDelegate::applicationLaunchSteps()
{
    LaunchSteps steps;
    steps.singleInstanceCheck = quitIfAnotherCopyRuns;
    steps.dataVersionCheck = [] {
        // A refused launch returns from the program instead.
        return QMXDataVersionGuard::forRunningApplication([](int) {}).checkAppDataVersion();
    };
    steps.rollbackGuard = [](std::function<void(bool)> completion) {
        // Refused while the event loop runs: it ends the normal way.
        QMXDataVersionGuard::forRunningApplication([](int status) {
            QCoreApplication::exit(status);
        }).presentVersionRollbackWarningIfNecessaryWithCompletion(completion);
    };
    steps.prepareStore = prepareStore;
    steps.afterStorePrepared = startMediaAndImportWork;
    steps.onActivation = [] {
        QMAttachment::updateAppleMediaIdentifiersAndImportDataIfPossible();
        QMAttachment::processPendingMedia();
    };
    steps.setUpNetServices = setUpNetServices;
    steps.checkForExistingLoginCredentials = checkForExistingLoginCredentials;
    steps.presentStoreErrorAndExit = presentStoreErrorAndExit;
    steps.isNewVersion = [] { return QMXDataVersionGuard::forRunningApplication().isNewVersion(); };
    steps.isNewInstall = [] { return QMXDataVersionGuard::forRunningApplication().isNewInstall(); };
    steps.updatePreviousVersion = [] { QMXDataVersionGuard::forRunningApplication().updatePreviousVersion(); };
    steps.handleURL = [](const QString& urlText) {
        // Media a URL's entry may show are taken in first.
        QMAttachment::processPendingMedia();
        return QMXQuillmarkURLDispatcher(QMXQuillmarkURLDispatcher::applicationEnvironment())
            .handleQuillmarkURL(urlText);
    };
    steps.setupBrazeSDK = [] { QMXBrazeManager::shared().start(); };
    steps.trackFirstLaunch = [] { QMXBrazeManager::shared().trackEvent(QMXBrazeEventName::firstLaunch); };
    steps.refreshHelperLoginItem = [](bool newVersion) {
        AgentManager& agents = AgentManager::sharedManager();
        if (newVersion)
            agents.restartAgentIfRunning();
    };
    return steps;
}

QMXAppLockingManager* QuillmarkAppDelegate::appLockingManager() const
{
    return m_windowManager.appLockingManager();
}

bool QuillmarkAppDelegate::isLocked() const
{
    const QMXAppLockingManager* locking = appLockingManager();
    return locking && locking->appLocked();
}

void QuillmarkAppDelegate::registerCommands()
{
    // Quitting is the application's own and works locked or not; words the
    // store still refuses are not lost without a question.
    registerAction(QStringLiteral("terminate:"), [](const platform::ActionSender&) {
        if (!QMXUnsavedWords::mayQuit([](platform::Alert& alert) { return static_cast<int>(alert.runModal()); }))
            return;
        // Words let go on purpose end the loops as a signal does: the
        // windows are not asked to close, which would save them once more.
        if (QMXUnsavedWords::lossAccepted())
            QCoreApplication::exit(0);
        else
            QCoreApplication::quit();
    });
    QMXAppCommands::install(*this);
}

bool QuillmarkAppDelegate::applicationWillFinishLaunching(const QStringList& handedOver)
{
    if (m_steps.singleInstanceCheck && !m_steps.singleInstanceCheck(handedOver))
        return false;
    if (m_steps.dataVersionCheck && !m_steps.dataVersionCheck())
        return false;
    return true;
}

void QuillmarkAppDelegate::applicationDidFinishLaunching()
{
    QMXLogInfo("App did finish launching.");
    if (!m_steps.rollbackGuard) {
        runLaunchBlock();
        return;
    }
    m_steps.rollbackGuard([this](bool proceed) {
        if (proceed)
            runLaunchBlock();
    });
}

void QuillmarkAppDelegate::runLaunchBlock()
{
    if (m_launchBlockRan)
        return;
    m_launchBlockRan = true;
    // A request that times out just after the start says nothing about the
    // service: the net services' status leaves it unreported from here on.
    QMTempPrefs::shared().setAppResumeDate(QMClock::currentDateUtc());
    QMSetProductName(QStringLiteral("Quillmark Mac"));
    QMSetProductVersion(
        platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString());
    if (!m_visibility) {
        m_visibility = std::make_shared<QMXApplicationVisibility>();
        m_visibility->setChangeHandler([this] { applicationDidChangeOcclusionState(); });
    }
    if (!m_steps.prepareStore) {
        storeDidPrepare(std::nullopt);
        return;
    }
    QPointer<QuillmarkAppDelegate> self = this;
    m_steps.prepareStore([self, mediaWork = m_steps.afterStorePrepared](std::optional<QMError> error) {
        // Not while the program ends: its store work would begin anew.
        if (!error && mediaWork && !QMStoreWork::ending())
            mediaWork();
        // The completion may come on any queue; the rest runs on the main one.
        platform::DispatchQueue::main().async([self, error] {
            if (self)
                self->storeDidPrepare(error);
        });
    });
}

void QuillmarkAppDelegate::storeDidPrepare(std::optional<QMError> error)
{
    // The program is ending (the end of its store work runs, or stopped the
    // store's preparation): nothing to tell and nothing to start.
    if (QMStoreWork::ending() || (error && QMStoreWork::isEndedError(*error)))
        return;
    if (error) {
        if (m_steps.presentStoreErrorAndExit)
            m_steps.presentStoreErrorAndExit(*error);
        return;
    }
    afterStore();
}

void QuillmarkAppDelegate::afterStore()
{
    if (m_steps.setUpNetServices)
        m_steps.setUpNetServices();
    startApplication();
}

void QuillmarkAppDelegate::startApplication()
{
    QMXPrefs& prefs = QMXPrefs::sharedPrefs();
    prefs.setSessionCount(prefs.sessionCount() + 1);
    // Before the first window, which takes it.
    QMXAppCommands::applyCommandStripPreference();
    // Before the stored version is brought up to date, which ends "new".
    const bool newInstall = m_steps.isNewInstall && m_steps.isNewInstall();
    if (newInstall)
        QMEventTrackingManager::trackFirstLaunch();
    if (m_steps.setupBrazeSDK)
        m_steps.setupBrazeSDK();
    if (newInstall && m_steps.trackFirstLaunch)
        m_steps.trackFirstLaunch();
    m_usageSession.begin(prefs.sessionCount());
    m_isReady = true;
    std::vector<Block> ready = std::move(m_readyBlocks);
    m_readyBlocks.clear();
    for (const Block& block : ready)
        block();
    const bool newVersion = m_steps.isNewVersion && m_steps.isNewVersion();
    if (newVersion)
        QMXLogInfo("Running a new version of Quillmark.");
    if (m_steps.refreshHelperLoginItem)
        m_steps.refreshHelperLoginItem(newVersion);
    QMXReviewPromptManager::manager().appDidLaunch();
    loadInitialWindowIfNeeded();
    // Once the first window is drawn, and after the journal statistics
    // counted meanwhile, the search index catches up
    // (QMSearchCatchUpDeferral.h): it reads through the store's reader, which
    // the window's rows would otherwise wait for.
    // The history purge begins then too (QMHistoryPurgeDeferral.h): after a
    // large import it writes for a long while.
    const QList<QMXManagedJournalWindow*> windows = m_windowManager.journalWindowControllers();
    QWidget* firstWindow = windows.isEmpty() ? nullptr : windows.front()->window();
    QMXFirstExposure::watch(firstWindow, [] { QMReleaseHistoryPurge(); });
    if (QMSearchCatchUpDeferred()) {
        QMXFirstExposure::watch(
            firstWindow, [] { QMJournalStats::releaseCalculations([] { QMCatchUpSearchIndex(); }); });
    }
    setMainWindowLoaded(true);
    // A scripted launch never waits on a question (they stay unasked).
    if (!m_scriptedLaunch) {
        QTimer::singleShot(0, this, [] { QMXPresentAnalyticsAlertAtLaunch(); });
        // After the waiting URL action, on the event loop.
        QTimer::singleShot(0, this, [this] {
            if (QMXAppCommands* commands = QMXAppCommands::of(this)) {
                commands->showInterruptedImportsNoticeIfNeeded();
                QMXUnsavedWords::announceRecoveryFiles(commands->hooks().runAlert);
                commands->showRestrictedJournalsWarningIfNeeded();
            }
        });
    }
    // From now on every save asks the widgets for the kinds it concerns.
    QMWidgetManager::startSharedObservingOnce();
    if (m_steps.updatePreviousVersion)
        m_steps.updatePreviousVersion();
    // Revealed entries of concealed journals are covered again once the
    // application has stayed in the background for a while.
    QMAutomaticReconcealer::shared().start();
}

void QuillmarkAppDelegate::loadInitialWindowIfNeeded()
{
    if (!m_windowManager.journalWindowControllers().isEmpty())
        return;
    if (QMXManagedJournalWindow* controller = m_windowManager.addMainWindowController())
        controller->showWindow();
    // Over the first window; the rest of the start waits for the answer.
    if (QMXAppCommands* commands = QMXAppCommands::of(this); commands && !m_scriptedLaunch)
        commands->promptToEnableMenuBarIfNecessary();
}

void QuillmarkAppDelegate::setMainWindowLoaded(bool loaded)
{
    m_isMainWindowLoaded = loaded;
    processPendingURLActionsIfNeeded();
}

void QuillmarkAppDelegate::executeBlockWhenReady(Block block)
{
    if (!block)
        return;
    if (m_isReady) {
        block();
        return;
    }
    m_readyBlocks.push_back(std::move(block));
}

void QuillmarkAppDelegate::executeBlockWhenUnlocked(Block block)
{
    if (!block)
        return;
    if (!isLocked()) {
        block();
        return;
    }
    m_unlockedBlocks.push_back(std::move(block));
}

void QuillmarkAppDelegate::executePendingUnlockedBlocks()
{
    std::vector<Block> blocks = std::move(m_unlockedBlocks);
    m_unlockedBlocks.clear();
    for (const Block& block : blocks)
        block();
}

void QuillmarkAppDelegate::netServicesDidSetUp(const std::optional<QMError>& error)
{
    if (!error)
        return;
    const bool notSignedIn
        = error->domain() == QMSyncErrorDomain && error->code() == static_cast<int>(QMSyncError::notSignedIn);
    // Not being signed in is a normal state, not a failure.
    if (notSignedIn)
        QMXLogInfo("Net services not set up: %@", error->description());
    else
        QMXLogError("Error setting up net services: %@", error->description());
    if (!notSignedIn)
        return;
    QPointer<QuillmarkAppDelegate> self = this;
    QTimer::singleShot(500, this, [self] {
        if (!self)
            return;
        self->executeBlockWhenUnlocked([self] {
            if (self && self->m_steps.checkForExistingLoginCredentials)
                self->m_steps.checkForExistingLoginCredentials();
        });
    });
}

bool QuillmarkAppDelegate::canProcessURLActions() const
{
    return m_isMainWindowLoaded && !isLocked();
}

void QuillmarkAppDelegate::processPendingURLActionsIfNeeded()
{
    if (!canProcessURLActions() || m_urlToOpenWhenReady.isEmpty())
        return;
    const QString url = std::exchange(m_urlToOpenWhenReady, QString());
    handleQuillmarkURL(url);
}

void QuillmarkAppDelegate::openURLs(const QStringList& handedOver)
{
    // Activities to continue travel as arguments of their own.
    const QStringList urls = QMXUserActivityDispatcher::continueActivityArguments(*this, handedOver);
    if (urls.isEmpty())
        return;
    QMXLogInfo("Gonna open a URL: %@", urls.join(QStringLiteral(", ")));
    bool anyOfTheScheme = false;
    for (const QString& url : urls) {
        if (!QMXQuillmarkURLDispatcher::isQuillmarkURL(url))
            continue;
        anyOfTheScheme = true;
        handleQuillmarkURL(url);
    }
    if (anyOfTheScheme)
        return;
    QMXOpenedFileKinds::openFileArguments(*this, urls);
}

bool QuillmarkAppDelegate::handleQuillmarkURL(const QString& urlText)
{
    if (!canProcessURLActions()) {
        m_urlToOpenWhenReady = urlText;
        return false;
    }
    return m_steps.handleURL && m_steps.handleURL(urlText);
}

void QuillmarkAppDelegate::applicationDidBecomeActive()
{
    QMTempPrefs::shared().setAppResumeDate(QMClock::currentDateUtc());
    platform::NotificationCenter::defaultCenter().post(QMApplicationWillBecomeActiveNotification);
    pollingManagerDo([](QMNetPollingManager& polling) { polling.restorePollingStateFromExtraLong(); });
    executeBlockWhenReady([this] { m_usageSession.begin(QMXPrefs::sharedPrefs().sessionCount()); });
    if (m_steps.onActivation)
        executeBlockWhenReady(m_steps.onActivation);
}

void QuillmarkAppDelegate::applicationWillResignActive()
{
    m_usageSession.end();
    platform::NotificationCenter::defaultCenter().post(QMApplicationDidResignActiveNotification);
    pollingManagerDo([](QMNetPollingManager& polling) { polling.useExtraLongPollingAndRememberState(); });
}

void QuillmarkAppDelegate::applicationDidChangeOcclusionState()
{
    pollingManagerDo([](QMNetPollingManager& polling) { polling.checkToStartOrStop(); });
}

void QuillmarkAppDelegate::applicationWillTerminate()
{
    m_usageSession.end();
    destroyMainWindow();
}

void QuillmarkAppDelegate::destroyMainWindow()
{
    m_windowManager.removeAllControllers();
}

void QuillmarkAppDelegate::applicationShouldHandleReopen()
{
    if (m_isMainWindowLoaded)
        m_windowManager.showWindow();
}
