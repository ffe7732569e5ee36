// The one-time usage analytics question as a sheet, its answer stored as reportUsageMetrics.
#include "Quillmark/Launch/QMXAnalyticsController.h"

#include "QMXKit/Localization/QMXKitLocalizedString.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/services/Analytics/QMEventTrackingManager.h"

#include "core/sync/NetServices/QMBaseNetServices.h"

#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Window.h"

#include <QApplication>

namespace {

// Puts the analytics question on a window as a sheet and turns the button pressed into
// reportUsageMetrics. The launch function checks the sign-in and picks the window, the controller
// decides whether to ask and marks the question as seen, and the presenter builds the alert and
// begins it. The answer comes later through the sheet's completion, after these calls have
// returned.
const QString screenName = QStringLiteral("analyticsAlert");
const QString shareButton = QStringLiteral("analyticsAlert_share_button");
const QString dontShareButton = QStringLiteral("analyticsAlert_dontShare_button");

} // namespace

platform::Alert* QMXAnalyticsAlertPresenter::makeAlert(QWidget* window)
{
    auto* alert = new platform::Alert(window);
    alert->setObjectName(QStringLiteral("AnalyticsConsentAlert"));
    alert->setAlertStyle(platform::Alert::Style::Informational);
    alert->setMessageText(
        QMXKitLocalizedString(QStringLiteral("App Analytics"), QStringLiteral("Title of the analytics consent alert")));
    alert->setInformativeText(QMXKitLocalizedString(
        QStringLiteral("Help us improve Quillmark by choosing to share app activity and crash data.\n\n"
                       "Your journal content will never be shared."),
        QStringLiteral("Message of the analytics consent alert")));
    // The sharing button has to be added first: present() reads AlertFirstButtonReturn as consent,
    // so swapping the two would invert the stored answer.
    alert->addButton(
        QMXKitLocalizedString(QStringLiteral("Share with Quillmark"), QStringLiteral("Button that allows analytics")));
    alert->addButton(
        QMXKitLocalizedString(QStringLiteral("Don't Share"), QStringLiteral("Button that refuses analytics")));
    return alert;
}

platform::Alert* QMXAnalyticsAlertPresenter::present(QMXPrefs& preferences, QWidget* window) const
{
    QMEventTrackingManager::trackScreenViewed(screenName, true);
    platform::Alert* alert = makeAlert(window);
    // The completion captures the preferences and the alert but not the presenter, which may be
    // gone by then. The preferences must outlive the sheet.
    alert->beginSheetModal(window, [&preferences, alert](platform::ModalResponse response) {
        // Consent needs the first button; every other response is stored and recorded as a
        // refusal.
        const bool share = response == platform::AlertFirstButtonReturn;
        preferences.setReportUsageMetrics(share);
        QMEventTrackingManager::trackButtonTapped(share ? shareButton : dontShareButton, true);
        alert->deleteLater();
    });
    return alert;
}

QMXAnalyticsController::QMXAnalyticsController(QMXPrefs& preferences)
    : m_preferences(preferences)
{
}

platform::Alert* QMXAnalyticsController::presentAnalyticsAlertIfNeeded(QWidget* window)
{
    // Without a window the question stays unmarked, so a later call can still ask it.
    if (m_preferences.hasSeenAnalyticsAlert() || !window)
        return nullptr;
    m_preferences.setHasSeenAnalyticsAlert(true);
    return m_presenter.present(m_preferences, window);
}

void QMXPresentAnalyticsAlertAtLaunch()
{
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    // Returning here leaves the question unseen, so it can come up at a later launch with a user
    // signed in.
    if (!services || !services->signedIn())
        return;
    QWidget* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<platform::Window*>(top) && top->isVisible()) {
            window = top;
            break;
        }
    }
    // If this gives no window either, the controller shows nothing and does not mark the question.
    if (!window)
        window = platform::CommandRouter::mainWindow();
    // A local controller is enough, since the sheet's completion does not refer to it.
    QMXAnalyticsController controller(QMXPrefs::s());
    controller.presentAnalyticsAlertIfNeeded(window);
}
