#pragma once
// The day page's permission rows: what each says, and what a click on it
// asks of the platform — the photo library, location "Always" or the
// calendars — with an alert when the access stays refused.
//
// Main thread only.

#include "Quillmark/DayView/QMXIndividualDaySections.h"

#include <QString>

#include <functional>
#include <memory>

class QMXDayPageAuthorizations;
class QMXDayViewMultilineDisclosureCell;
class QWidget;

class QMXDayPagePermissionPrompts {
public:
    using PermissionsType = QMXIndividualDaySections::PermissionsType;

    // `authorizations` answers and asks (null: nothing to ask); `refresh`
    // builds the page's day again once access was granted; `host` is the
    // widget whose window the alerts go over (none shown while it is
    // hidden).
    QMXDayPagePermissionPrompts(std::function<QMXDayPageAuthorizations*()> authorizations,
        std::function<void()> refresh, std::function<QWidget*()> host);

    void configureRow(QMXDayViewMultilineDisclosureCell* cell, PermissionsType type) const;
    void rowClicked(PermissionsType type);
    void requestCalendarAccessIfNeeded();
    void showCalendarAccessAlert();
    // The last alert shown (message text), for tests; cleared by nothing.
    QString lastAlertMessage() const { return m_lastAlertMessage; }

private:
    void showAlert(const QString& message, const QString& informative);

    std::function<QMXDayPageAuthorizations*()> m_authorizations;
    std::function<void()> m_refresh;
    std::function<QWidget*()> m_host;
    QString m_lastAlertMessage;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
