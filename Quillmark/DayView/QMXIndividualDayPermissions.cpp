// The day page's permission rows: what each says, and what a click on it
// asks of the platform.

#include "Quillmark/DayView/QMXIndividualDayViewController.h"

#include "Quillmark/DayView/QMXDayPageAuthorizations.h"
#include "Quillmark/DayView/QMXDayViewViews.h"
#include "Quillmark/DayView/QMXIndividualDayTexts.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"

#include "QMCore/Analytics/QMEventTrackingManager.h"
#include "QMCore/Localization/QMLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"

#include <QDesktopServices>
#include <QLabel>

// Fills the day page's permission rows and answers a click on each. A row takes its title, icon
// and wording from the functions in QMXIndividualDayTexts, and a click goes to the authorisation
// object, whose answer either refreshes the day summary or ends in an alert. Location differs: its
// request takes no callback here, and once the status is determined a click only shows an alert.
// Callbacks that use the controller hold a weak pointer to m_alive and test it first. Both alert
// methods record their message in m_lastAlertMessage even when no visible window can show it.
void QMXIndividualDayViewController::configurePermissionRow(QMXDayViewMultilineDisclosureCell* cell, PermissionsType type)
{
    const QMXDayItemKind kind = QMXDayItemKindFor(type);
    cell->setHeaderTitle(QMXDayItemTitleFor(kind).title);
    cell->descriptionLabel()->setText(QMXDayPermissionDescription(type));
    cell->setHeaderIconNamed(QMXDayItemIconName(kind));
    // With no authorisation object the status counts as 0, locationNotDetermined, so a visits row
    // reads plain "Enable"; with status 4, locationWhenInUse, it reads Enable "Always".
    cell->enableLabel()->setText(
        QMXDayPermissionEnableText(type, m_authorizations ? m_authorizations->locationStatus() : 0));
    cell->updatePermission(false);
}

void QMXIndividualDayViewController::permissionRowClicked(PermissionsType type)
{
    if (!m_authorizations)
        return;
    // The callbacks below capture a raw this and may run after the page is gone. The weak pointer
    // does not prolong m_alive, so a failed lock tells them to return before they touch a member.
    std::weak_ptr<bool> alive = m_alive;
    switch (type) {
    case PermissionsType::media:
        QMEventTrackingManager::trackPhotoLibraryPermissionRequested();
        m_authorizations->requestPhotoAccess([this, alive](int status) {
            if (!alive.lock())
                return;
            QMEventTrackingManager::trackPhotoLibraryPermissionStatus(status);
            // Only status 3 refreshes the summary, which can then turn the prompt into a photo
            // item; every other status falls through to the alert.
            if (status == QMXIndividualDaySections::photoAuthorized) {
                refreshDaySummary();
                return;
            }
            showAlert(QMMainLocalizedString(QStringLiteral("Photos Permission Required"),
                                            QStringLiteral("Error title when camera roll access is not granted")),
                      QMMainLocalizedString(
                          QStringLiteral("Photo access allows for journal entry creation from Today with the selected "
                                         "photo attached."),
                          QStringLiteral("Instructions to allow Photos access for saving to the camera roll. Today is "
                                         "the name of a view the user has access to.")));
        });
        return;
    case PermissionsType::visits:
        // The status is read at the click, not taken from when the row was filled. Only status 0
        // leads to a request; denied (2) or when-in-use (4) goes on to the alert instead.
        if (m_authorizations->locationStatus() == QMXIndividualDaySections::locationNotDetermined) {
            // The answer comes back through the location observer.
            m_authorizations->requestAlwaysLocationAccess();
            return;
        }
        // Queued on the main queue, so the alert opens after this click handler has returned; the
        // page may be gone by then, hence the test inside.
        platform::DispatchQueue::main().async([this, alive] {
            if (!alive.lock())
                return;
            showAlert(QMMainLocalizedString(QStringLiteral("Grant Location Access \"Always\""),
                                            QStringLiteral("Alert title when user wants to grant location access")),
                      QMMainLocalizedString(QStringLiteral("You can enable location access in your desktop's "
                                                           "privacy settings."),
                                            QStringLiteral("Instructions to allow granting access to location.")));
        });
        return;
    case PermissionsType::events:
        requestCalendarAccessIfNeeded();
        return;
    }
}

void QMXIndividualDayViewController::requestCalendarAccessIfNeeded()
{
    // With access already granted this returns without a refresh, so a caller cannot rely on it to
    // reload the day.
    if (!m_authorizations || m_authorizations->calendarStatus() == QMXIndividualDaySections::calendarAuthorized)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_authorizations->requestCalendarAccess([this, alive](bool granted, std::optional<QString> error) {
        if (!alive.lock())
            return;
        // An error is only logged; granted alone decides what follows, so a refusal with an error
        // is both logged and shown as an alert.
        if (error)
            QMXLogWarn("Unable to request calendar access: %@", *error);
        if (granted)
            refreshDaySummary();
        else
            showCalendarAccessAlert();
    });
}

void QMXIndividualDayViewController::showCalendarAccessAlert()
{
    QWidget* host = window();
    // Set before the window check, so the message is recorded even when the page is hidden or has
    // no window.
    m_lastAlertMessage = QMMainLocalizedString(
        QStringLiteral("Calendar Access Required"),
        QStringLiteral("Title for an alert telling the user that calendar access is required"));
    if (!host || !host->isVisible())
        return;
    auto* alert = new platform::Alert(host);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(m_lastAlertMessage);
    alert->setInformativeText(
        QMMainLocalizedString(QStringLiteral("You must grant access to your calendar to use this feature."),
                              QStringLiteral("Message for an alert telling the user that calendar access is required")));
    alert->addButton(QMMainLocalizedString(QStringLiteral("Open Calendar Folder"),
                                           QStringLiteral("Button title to open the folder the calendars are read from")));
    QMXAttachmentLimitAlerts::addCancelButton(*alert);
    // Read before the sheet opens and copied into its callback, which therefore needs neither the
    // controller nor an alive test. Without an authorisation object the URL is empty and thus
    // invalid, and the button opens nothing.
    const QUrl settings = m_authorizations ? m_authorizations->calendarSettingsURL() : QUrl();
    alert->beginSheetModal(host, [settings](platform::ModalResponse response) {
        if (response == platform::ModalResponse(1000) && settings.isValid())
            QDesktopServices::openUrl(settings);
    });
}

void QMXIndividualDayViewController::showAlert(const QString& message, const QString& informative)
{
    m_lastAlertMessage = message;
    QWidget* host = window();
    if (!host || !host->isVisible())
        return;
    auto* alert = new platform::Alert(host);
    // The pointer is not kept after this method, so the alert has to delete itself when it closes.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    alert->beginSheetModal(host);
}
