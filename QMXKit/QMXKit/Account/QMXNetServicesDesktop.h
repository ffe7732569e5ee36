#pragma once
// The desktop's set-up of the net services: the one instance of the main
// application made from the store's coordinator and the server the desktop
// uses, sync polling made to depend on whether a window of the application
// can be seen ("NSAppOcclusionStateCheck"), and the start when a user is
// signed in, with rejected credentials turned into an alert that leads to
// the sign-in window.
//
// Called on the main thread, once per launch, after the store is prepared.

#include "qmxkit_export.h"
#include "QMXKit/Alerts/QMXModalAlertRunner.h"

#include "platform/foundation/QMError.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMAppVisibility;
class QMNetServices;

namespace platform {
class PersistentStoreCoordinator;
}

class QMXKIT_EXPORT QMXNetServicesDesktop {
public:
    using Completion = std::function<void(std::optional<QMError>)>;

    // The preferences' server when one is chosen, else the production address.
    static QUrl osxServerURL();

    // Creates the net services for the shared data model's store (which must
    // be prepared), installs them as the process's, registers the visibility
    // criterion and starts them when a user is signed in. Rejected
    // credentials show the sign-in error alert and do not reach
    // `completion`; any other outcome does, on the queue where the start
    // ended. Returns without waiting for the start.
    static std::shared_ptr<QMNetServices> osxCreateAndSetupNetServices(
        Completion completion, std::shared_ptr<QMAppVisibility> visibility);
    // The same for a given store and server (tests use scratch stores and a
    // server of their own).
    static std::shared_ptr<QMNetServices> createAndSetupNetServices(platform::PersistentStoreCoordinator& coordinator,
        const QUrl& serverURL, Completion completion, std::shared_ptr<QMAppVisibility> visibility);

    // "Problem connecting to account": "Sign In Again" opens the sign-in
    // window. From any thread; the alert runs on the main thread.
    static void alertUserOfSigninError();

    // What opens the sign-in window in its default variant; the sign-in
    // window installs it. Without one the alert's button only closes it.
    static void setSignInWindowOpener(std::function<void()> opener);
    // Opens the sign-in window through the opener; false without one.
    static bool openSignInWindow();
    // How the alert runs (tests answer it without a screen).
    static void setAlertRunner(QMXModalAlertRunner runner);
};
