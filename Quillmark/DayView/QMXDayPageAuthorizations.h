#pragma once
// The three authorisations the day page depends on, as the platform gives
// them here: the photo library (the pictures folder of platform/photos,
// authorised while it can be read), location (the location manager: a
// position source means "always", none means denied; not determined until
// a source is chosen), and the calendar (the iCalendar folder of
// platform/calendar, authorised while it exists; asking makes it). Each in
// the platform's numbers (QMXIndividualDaySections), each with a way to ask
// again. Tests install their own.
//
// Main thread only.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMXDayPageAuthorizations {
public:
    virtual ~QMXDayPageAuthorizations() = default;

    // The process's own: the folder library, the location manager, the
    // calendar folder.
    static std::shared_ptr<QMXDayPageAuthorizations> shared();

    virtual int photoStatus() const = 0;
    // Asks again; the answer (a status) comes back on the main queue.
    virtual void requestPhotoAccess(std::function<void(int status)> completion) = 0;

    virtual int locationStatus() const = 0;
    // Asks for "always" access; the answer arrives through the observer.
    virtual void requestAlwaysLocationAccess() = 0;
    // Called on the main thread with each change; replaces the previous
    // observer. Null stops observing.
    virtual void setLocationStatusObserver(std::function<void()> observer) = 0;

    virtual int calendarStatus() const = 0;
    // Granted, or refused with the reason when asking failed.
    virtual void requestCalendarAccess(std::function<void(bool granted, std::optional<QString> error)> completion) = 0;
    // Where the user grants calendar access: the calendar folder.
    virtual QUrl calendarSettingsURL() const = 0;
};
