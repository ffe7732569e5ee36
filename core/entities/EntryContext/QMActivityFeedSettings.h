#pragma once
// What the activity feed shows and when it was last seen, kept as one
// dictionary in the core preference activityFeedSettings:
//   "LastSeen" (date), "VisitsEnabled", "VistReminderEnabled" (the stored
//   key lacks an "i"), "PhotoMoments" (booleans, YES when missing) and
//   "CalendarIdentifiers" (strings). A value of the wrong type counts as
//   missing.
// Changing a flag or the calendars writes the dictionary and posts
// "QMActivityFeedSettingsChangedNotification" from the main queue, once per
// assignment; the last-seen date is written at once and posts nothing.

#include "qmcoreentities_export.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include "platform/calendar/CalendarEvent.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

inline const QString QMActivityFeedSettingsChangedNotification
    = QStringLiteral("QMActivityFeedSettingsChangedNotification");

// A calendar the activity feed may read events from.
using QMActivityFeedCalendar = platform::CalendarInfo;

class QMCOREENTITIES_TESTING_EXPORT QMActivityFeedSettings {
public:
    // Loads from `prefs`, which must outlive the object.
    explicit QMActivityFeedSettings(QMPrefs& prefs);
    // The process's settings over the shared preferences.
    static QMActivityFeedSettings& sharedSettings();
    static const QString& changedNotificationName() { return QMActivityFeedSettingsChangedNotification; }

    std::optional<QDateTime> activityFeedLastSeenDate() const;
    void setActivityFeedLastSeenDate(const std::optional<QDateTime>& date);
    bool visitsEnabled() const;
    void setVisitsEnabled(bool enabled);
    bool visitReminderEnabled() const;
    void setVisitReminderEnabled(bool enabled);
    bool photoMomentsEnabled() const;
    void setPhotoMomentsEnabled(bool enabled);
    std::optional<QStringList> calendarIdentifiers() const;
    void setCalendarIdentifiers(const std::optional<QStringList>& identifiers);

    // The calendars of calendarIdentifiers that the calendar event store
    // (the shared .ics folder) knows, in identifier order; none when there
    // are none (or the store may not be read). Resolved once per assignment
    // of the identifiers.
    std::optional<QList<QMActivityFeedCalendar>> calendars();

private:
    QVariantMap storedDictionary() const;
    // Writes the dictionary, then posts the change, on the main queue.
    void scheduleChange();

    QMPrefs& m_prefs;
    mutable std::mutex m_mutex;
    bool m_shouldHandleChanges = false;
    std::optional<QDateTime> m_lastSeen;
    bool m_visitsEnabled = true;
    bool m_visitReminderEnabled = true;
    bool m_photoMomentsEnabled = true;
    std::optional<QStringList> m_calendarIdentifiers;
    std::optional<QList<QMActivityFeedCalendar>> m_calendars;
    // Scheduled changes hold this weakly: a released object posts nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
