// The day page's permission rows: their texts, the platform requests on click, and alerts on
// refusal.
#include "Quillmark/DayView/QMXDayPagePermissionPrompts.h"

#include "Quillmark/DayView/QMXDayPageAuthorizations.h"
#include "Quillmark/DayView/QMXDayViewViews.h"
#include "Quillmark/DayView/QMXIndividualDayTexts.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/MediaViews/QMXAttachmentLimitAlerts.h"

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"

#include <QDesktopServices>
#include <QLabel>

QMXDayPagePermissionPrompts::QMXDayPagePermissionPrompts(std::function<QMXDayPageAuthorizations*()> authorizations,
    std::function<void()> refresh, std::function<QWidget*()> host)
    : m_authorizations(std::move(authorizations))
    , m_refresh(std::move(refresh))
    , m_host(std::move(host))
{
}

void QMXDayPagePermissionPrompts::configureRow(QMXDayViewMultilineDisclosureCell* cell, PermissionsType type) const
{
    QMXDayPageAuthorizations* authorizations = m_authorizations();
    const QMXDayItemKind kind = QMXDayItemKindFor(type);
    cell->setHeaderTitle(QMXDayItemTitleFor(kind).title);
    cell->descriptionLabel()->setText(QMXDayPermissionDescription(type));
    cell->setHeaderIconNamed(QMXDayItemIconName(kind));
    cell->enableLabel()->setText(
        QMXDayPermissionEnableText(type, authorizations ? authorizations->locationStatus() : 0));
    cell->updatePermission(false);
}

void QMXDayPagePermissionPrompts::rowClicked(PermissionsType type)
{
    QMXDayPageAuthorizations* authorizations = m_authorizations();
    if (!authorizations)
        return;
    std::weak_ptr<bool> alive = m_alive;
    switch (type) {
    case PermissionsType::media:
        QMEventTrackingManager::trackPhotoLibraryPermissionRequested();
        authorizations->requestPhotoAccess([this, alive](int status) {
            if (!alive.lock())
                return;
            QMEventTrackingManager::trackPhotoLibraryPermissionStatus(status);
            if (status == QMXIndividualDaySections::photoAuthorized) {
                m_refresh();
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
        if (authorizations->locationStatus() == QMXIndividualDaySections::locationNotDetermined) {
            // The answer comes back through the location observer.
            authorizations->requestAlwaysLocationAccess();
            return;
        }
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

void QMXDayPagePermissionPrompts::requestCalendarAccessIfNeeded()
{
    QMXDayPageAuthorizations* authorizations = m_authorizations();
    if (!authorizations || authorizations->calendarStatus() == QMXIndividualDaySections::calendarAuthorized)
        return;
    std::weak_ptr<bool> alive = m_alive;
    authorizations->requestCalendarAccess([this, alive](bool granted, std::optional<QString> error) {
        if (!alive.lock())
            return;
        if (error)
            QMXLogWarn("Unable to request calendar access: %@", *error);
        if (granted)
            m_refresh();
        else
            showCalendarAccessAlert();
    });
}

void QMXDayPagePermissionPrompts::showCalendarAccessAlert()
{
    QWidget* host = m_host();
    m_lastAlertMessage = QMMainLocalizedString(QStringLiteral("Calendar Access Required"),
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
    QMXDayPageAuthorizations* authorizations = m_authorizations();
    const QUrl settings = authorizations ? authorizations->calendarSettingsURL() : QUrl();
    alert->beginSheetModal(host, [settings](platform::ModalResponse response) {
        if (response == platform::ModalResponse(1000) && settings.isValid())
            QDesktopServices::openUrl(settings);
    });
}

void QMXDayPagePermissionPrompts::showAlert(const QString& message, const QString& informative)
{
    m_lastAlertMessage = message;
    QWidget* host = m_host();
    if (!host || !host->isVisible())
        return;
    auto* alert = new platform::Alert(host);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setMessageText(message);
    alert->setInformativeText(informative);
    alert->beginSheetModal(host);
}
