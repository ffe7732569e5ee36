// The day page's three authorisations as the platform gives them: photo library, location and
// calendars.
#include "Quillmark/DayView/QMXDayPageAuthorizations.h"

#include "Quillmark/DayView/QMXIndividualDaySections.h"

#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"
#include "core/entities/Places/Positioning/QMLocationManager.h"

#include "platform/calendar/CalendarEventStore.h"
#include "platform/dispatch/DispatchQueue.h"

namespace {

// The location manager's status in the platform's numbers. A source that
// has not been chosen yet counts as not determined: asking chooses it.
int platformLocationStatus(QMLocationAuthorizationStatus status)
{
    switch (status) {
    case QMLocationAuthorizationStatus::unknown:
    case QMLocationAuthorizationStatus::notDetermined:
        return QMXIndividualDaySections::locationNotDetermined;
    case QMLocationAuthorizationStatus::restricted:
        return QMXIndividualDaySections::locationRestricted;
    case QMLocationAuthorizationStatus::denied:
        return QMXIndividualDaySections::locationDenied;
    case QMLocationAuthorizationStatus::authorizedWhenInUse:
        return QMXIndividualDaySections::locationWhenInUse;
    case QMLocationAuthorizationStatus::authorizedAlways:
    case QMLocationAuthorizationStatus::notPrecise:
        break;
    }
    return QMXIndividualDaySections::locationAlways;
}

class PlatformAuthorizations : public QMXDayPageAuthorizations {
public:
    ~PlatformAuthorizations() override { setLocationStatusObserver(nullptr); }

    int photoStatus() const override { return int(QMPhotoLibrary::shared()->authorizationStatus()); }

    void requestPhotoAccess(std::function<void(int status)> completion) override
    {
        // The folder library has no prompt: its answer is whether the folder
        // can be read now.
        const int status = photoStatus();
        platform::DispatchQueue::main().async([completion, status] { completion(status); });
    }

    int locationStatus() const override { return platformLocationStatus(QMLocationManager::shared().authStatus()); }

    void requestAlwaysLocationAccess() override { QMLocationManager::shared().requestAuthorization(); }

    void setLocationStatusObserver(std::function<void()> observer) override
    {
        auto& manager = QMLocationManager::shared();
        if (m_observerID) {
            manager.removeAuthStatusObserver(*m_observerID);
            m_observerID.reset();
        }
        if (observer)
            m_observerID = manager.addAuthStatusObserver([observer](QMLocationAuthorizationStatus) { observer(); });
    }

    int calendarStatus() const override { return int(platform::CalendarEventStore::authorizationStatusForEvents()); }

    void requestCalendarAccess(std::function<void(bool granted, std::optional<QString> error)> completion) override
    {
        // Asking makes the calendar folder when there is none yet; an
        // unreadable folder stays refused.
        const bool granted = platform::CalendarEventStore::shared().requestAccess();
        platform::DispatchQueue::main().async([completion, granted] { completion(granted, std::nullopt); });
    }

    QUrl calendarSettingsURL() const override
    {
        return QUrl::fromLocalFile(platform::CalendarEventStore::shared().folder());
    }

private:
    std::optional<int> m_observerID;
};

} // namespace

std::shared_ptr<QMXDayPageAuthorizations> QMXDayPageAuthorizations::shared()
{
    static const std::shared_ptr<QMXDayPageAuthorizations> shared = std::make_shared<PlatformAuthorizations>();
    return shared;
}
