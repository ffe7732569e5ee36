#pragma once
// The main application's delegate: the ordered launch (single instance,
// data version, rollback warning, the store, the net services, the start of
// the application proper), the two gates later work waits on (readiness
// and unlock), the one URL that waits until URLs can be carried out (the
// last one wins), and quit. It is the application's responder for the
// commands of the main menu.
//
// The steps that reach outside (process guards, the store, the net
// services) are hooks with the running application's defaults, so the
// order and the gates can be checked without them.
//
// Main thread only.

#include "QMXKit/Foundation/QMXUsageSession.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/foundation/QMError.h"
#include "platform/ui/Responder.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMXAppLockingManager;
class QMXApplicationVisibility;
class QMXDataVersionGuard;
class QMXWindowManager;

class QuillmarkAppDelegate : public QObject, public platform::Responder {
    Q_OBJECT
public:
    using Block = std::function<void()>;
    using StoreCompletion = std::function<void(std::optional<QMError>)>;

    // The launch steps that reach outside this object.
    struct LaunchSteps {
        // True when this copy runs on; it is handed what the copy was started with.
        std::function<bool(const QStringList& handedOver)> singleInstanceCheck;
        // False when the data is of a newer generation (the process ends).
        std::function<bool()> dataVersionCheck;
        // Calls its completion with true to go on, or ends the process.
        std::function<void(std::function<void(bool)>)> rollbackGuard;
        std::function<void(StoreCompletion)> prepareStore;
        // On the store completion's queue, after a successful preparation:
        // pending media and the media-identifier throttle.
        std::function<void()> afterStorePrepared;
        // Work of each activation, once the application is ready.
        std::function<void()> onActivation;
        std::function<void()> setUpNetServices;
        // Offers sign-in with saved credentials when no one is signed in.
        std::function<void()> checkForExistingLoginCredentials;
        // Shows a store error and ends the process (status 0).
        std::function<void(const QMError&)> presentStoreErrorAndExit;
        std::function<bool()> isNewVersion;
        // True on a fresh installation: the first launch is reported.
        std::function<bool()> isNewInstall;
        std::function<void()> updatePreviousVersion;
        // Carries out a URL of the scheme once URLs can run.
        std::function<bool(const QString& urlText)> handleURL;
        // The panel helper's login item in line with its preference
        // (restarting a running helper on a new version).
        std::function<void(bool newVersion)> refreshHelperLoginItem;
        // The customer-messaging reporter started once the application is
        // ready, and told of the first launch of a new installation.
        std::function<void()> setupBrazeSDK;
        std::function<void()> trackFirstLaunch;
    };

    explicit QuillmarkAppDelegate(QMXWindowManager& windowManager, QObject* parent = nullptr);
    ~QuillmarkAppDelegate() override;

    // The running delegate (the last one made); null before.
    static QuillmarkAppDelegate* instance();
    // The application's commands (QMXAppCommands) register here.
    using platform::Responder::registerAction;
    // The running application's steps.
    static LaunchSteps applicationLaunchSteps();
    void setLaunchSteps(LaunchSteps steps) { m_steps = std::move(steps); }
    // A launch that a script or test starts and ends: it asks no question
    // (the panel helper offer, analytics, journal warnings stay unasked
    // for the next launch a person sees).
    void setScriptedLaunch(bool scripted) { m_scriptedLaunch = scripted; }
    bool scriptedLaunch() const { return m_scriptedLaunch; }
    // Returns once the usage session's events so far are recorded: they are
    // recorded off the main thread.
    void waitUntilUsageRecorded() const { m_usageSession.waitUntilRecorded(); }

    // Before the event loop: the process guards. False when this process
    // is to end (a second copy, newer data).
    bool applicationWillFinishLaunching(const QStringList& handedOver);
    // The rollback warning, then the launch block (the store and after).
    void applicationDidFinishLaunching();
    void startApplication();
    void loadInitialWindowIfNeeded();

    bool isReady() const { return m_isReady; }
    bool isMainWindowLoaded() const { return m_isMainWindowLoaded; }
    void setMainWindowLoaded(bool loaded);
    void executeBlockWhenReady(Block block);
    void executeBlockWhenUnlocked(Block block);
    void executePendingUnlockedBlocks();

    // The end of the net services' set-up: without a signed-in user the
    // credential check follows half a second later, once unlocked.
    void netServicesDidSetUp(const std::optional<QMError>& error);

    bool canProcessURLActions() const;
    void processPendingURLActionsIfNeeded();
    QString urlToOpenWhenReady() const { return m_urlToOpenWhenReady; }
    // What the system (or another copy) asks to open: URLs of the scheme go
    // to handleQuillmarkURL; other arguments are not opened yet.
    void openURLs(const QStringList& urls);
    // Carries the URL out now, or keeps it for later (answering false).
    bool handleQuillmarkURL(const QString& urlText);

    QMXAppLockingManager* appLockingManager() const;
    QMXWindowManager& windowManager() const { return m_windowManager; }
    const std::shared_ptr<QMXApplicationVisibility>& visibility() const { return m_visibility; }

    // Activation and the application's visibility reach sync polling.
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidChangeOcclusionState();
    // Closes every window (one journal window saves its state).
    void applicationWillTerminate();
    void destroyMainWindow();
    // A new journal window when none is left after the last was closed.
    void applicationShouldHandleReopen();

private:
    void runLaunchBlock();
    void storeDidPrepare(std::optional<QMError> error);
    void afterStore();
    void registerCommands();
    bool isLocked() const;

    QMXWindowManager& m_windowManager;
    LaunchSteps m_steps;
    bool m_isReady = false;
    bool m_isMainWindowLoaded = false;
    bool m_launchBlockRan = false;
    bool m_scriptedLaunch = false;
    std::vector<Block> m_readyBlocks;
    std::vector<Block> m_unlockedBlocks;
    QString m_urlToOpenWhenReady;
    platform::ObserverToken m_unlockObservation;
    // Shared with the net services' polling, which may outlive the delegate.
    std::shared_ptr<QMXApplicationVisibility> m_visibility;
    // Open from readiness or activation until resigning or quitting; its
    // events count the store off the main thread, the start before the
    // first window among them.
    QMXUsageSession m_usageSession { QMSessionType::app, {},
        platform::DispatchQueue::serial(QStringLiteral("com.quillmark.UsageSessionQueue")) };
};
