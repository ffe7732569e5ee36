// Setting up the desktop's net services: its server, visibility-bound sync polling, and sign-in
// error alerts.
#include "QMXKit/Account/QMXNetServicesDesktop.h"

#include "QMXKit/Account/QMXUserRefresherDelegate.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/DataModel/QMDataModel.h"
#include "core/sync/NetServices/Network/QMNetPollingManager.h"
#include "core/sync/NetServices/Account/QMUserRefresher.h"
#include "core/sync/Sync/QMNetServices.h"
#include "core/model/SyncRecords/QMSyncError.h"

#include "platform/dispatch/DispatchQueue.h"

#include <mutex>

namespace {

// Shared by the static functions below, which may run on different threads, so each access to a
// field holds the mutex. Callbacks are copied out under the lock and run after its release: the
// mutex is not recursive, and a callback that came back to one of the setters would deadlock.
struct DesktopState {
    std::mutex mutex;
    // Keeps the visibility criterion registered for the rest of the process.
    std::unique_ptr<QMNetPollingCriteriaHandle> occlusionStateCheckHandler;
    std::function<void()> signInWindowOpener;
    QMXModalAlertRunner alertRunner = QMXDefaultModalAlertRunner();
};

DesktopState& state()
{
    // Initialisation of a local static is thread-safe, and the object is never deleted, so no
    // destructor runs at exit while another thread may still use the mutex.
    static DesktopState* shared = new DesktopState; // lives with the process
    return *shared;
}

bool isRejectedCredentials(const QMError& error)
{
    return QMSyncErrorIs(error, QMSyncError::credentialsProblem);
}

} // namespace

QUrl QMXNetServicesDesktop::osxServerURL()
{
    return QMXPrefs::sharedPrefs().serverURL();
}

std::shared_ptr<QMNetServices> QMXNetServicesDesktop::osxCreateAndSetupNetServices(
    Completion completion, std::shared_ptr<QMAppVisibility> visibility)
{
    const std::shared_ptr<QMDataModel> dataModel = QMDataModel::sharedDataModel();
    Q_ASSERT_X(dataModel, "osxCreateAndSetupNetServices", "the data model must be prepared first");
    // Q_ASSERT_X compiles to nothing in release builds; this check stops those too, before the
    // null pointer is dereferenced below.
    if (!dataModel)
        qFatal("The net services were set up before the store was prepared.");
    return createAndSetupNetServices(
        dataModel->coordinator(), osxServerURL(), std::move(completion), std::move(visibility));
}

std::shared_ptr<QMNetServices> QMXNetServicesDesktop::createAndSetupNetServices(
    platform::PersistentStoreCoordinator& coordinator, const QUrl& serverURL, Completion completion,
    std::shared_ptr<QMAppVisibility> visibility)
{
    std::shared_ptr<QMNetServices> services = QMNetServices::create(coordinator, serverURL);
    // The shared instance, the delegate and the visibility criterion are all in place before
    // startIfSignedIn runs, so whatever the start sets off finds them set.
    QMNetServices::setQuillmarkServices(services);
    services->userRefresher()->setDelegate(QMXUserRefresherDelegate::shared());
    {
        std::unique_ptr<QMNetPollingCriteriaHandle> handle
            = services->pollingManager()->addVisibilityCriteria(std::move(visibility));
        const std::lock_guard<std::mutex> lock(state().mutex);
        // A further call replaces the handle and destroys the previous one.
        state().occlusionStateCheckHandler = std::move(handle);
    }
    services->startIfSignedIn([completion = std::move(completion)](std::optional<QMError> error) {
        // Rejected credentials end in the alert, and the completion is not called for them.
        // Success and other errors go to the completion, if there is one.
        if (error && isRejectedCredentials(*error)) {
            alertUserOfSigninError();
            return;
        }
        if (completion)
            completion(std::move(error));
    });
    return services;
}

void QMXNetServicesDesktop::alertUserOfSigninError()
{
    // Callable from any thread: off the main thread it queues itself there and returns without
    // waiting for the alert.
    if (!platform::DispatchQueue::isMainThread()) {
        platform::DispatchQueue::main().async([] { alertUserOfSigninError(); });
        return;
    }
    platform::Alert alert;
    alert.setAlertStyle(platform::Alert::Style::Critical);
    alert.setMessageText(QMXKitLocalizedString(QStringLiteral("Problem connecting to account"),
        QStringLiteral("Title of the alert when the saved account credentials were rejected")));
    alert.setInformativeText(QMXKitLocalizedString(
        QStringLiteral("There was a problem connecting to your account. Please sign in again to continue."),
        QStringLiteral("Text of the alert when the saved account credentials were rejected")));
    // The order of the buttons matters: the first one added is the one that AlertFirstButtonReturn
    // stands for below.
    alert.addButton(
        QMXKitLocalizedString(QStringLiteral("Sign In Again"), QStringLiteral("Button that opens sign-in")));
    alert.addButton(platform::Alert::cancelButtonTitle());
    QMXModalAlertRunner runner;
    {
        // The lock covers only the copy, since openSignInWindow takes the same mutex and a modal
        // alert can stay up indefinitely.
        const std::lock_guard<std::mutex> lock(state().mutex);
        runner = state().alertRunner;
    }
    if (runner(alert) == platform::AlertFirstButtonReturn)
        openSignInWindow();
}

// False means that no opener is set; true means only that the opener was called.
bool QMXNetServicesDesktop::openSignInWindow()
{
    std::function<void()> opener;
    {
        const std::lock_guard<std::mutex> lock(state().mutex);
        opener = state().signInWindowOpener;
    }
    if (!opener)
        return false;
    opener();
    return true;
}

// An empty opener unsets the current one, and openSignInWindow then returns false.
void QMXNetServicesDesktop::setSignInWindowOpener(std::function<void()> opener)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().signInWindowOpener = std::move(opener);
}

void QMXNetServicesDesktop::setAlertRunner(QMXModalAlertRunner runner)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    // An empty runner brings back the default instead of being stored; alertUserOfSigninError
    // calls the stored runner without checking it.
    state().alertRunner = runner ? std::move(runner) : QMXDefaultModalAlertRunner();
}
