// The activity feed settings in one stored dictionary: last seen date, visits, reminders, photo
// moments and calendars, with change posts.
#include "core/entities/EntryContext/QMActivityFeedSettings.h"

#include "platform/calendar/CalendarEventStore.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <algorithm>

namespace {

// Keeps the feed's settings in memory and mirrors them to one preference dictionary. The
// constructor reads the dictionary, and from then on the members, guarded by one mutex, are what
// getters return and what gets written back. Setting a flag or the calendar identifiers changes
// the member and queues a task on the main queue, which writes the whole dictionary and then posts
// the change. The last-seen date skips the queue and is written by the caller's thread. Calendars
// are looked up from the identifiers on first use and cached until the identifiers are assigned
// again.
const QString kLastSeenKey = QStringLiteral("LastSeen");
const QString kVisitsEnabledKey = QStringLiteral("VisitsEnabled");
// Stored data uses this spelling; under another key, a reminder that was switched off would read
// as missing and so as true.
const QString kVisitReminderEnabledKey = QStringLiteral("VistReminderEnabled");
const QString kPhotoMomentsKey = QStringLiteral("PhotoMoments");
const QString kCalendarIdentifiersKey = QStringLiteral("CalendarIdentifiers");

// The type must be exactly bool: a stored 0 or "false" counts as missing and gives true.
bool storedFlag(const QVariantMap& stored, const QString& key)
{
    const QVariant value = stored.value(key);
    return value.metaType() == QMetaType::fromType<bool>() ? value.toBool() : true;
}

// Accepts a string list or a variant list made up of strings. One element of another type drops
// the whole list: "a" followed by the number 7 gives none, not "a". An empty list stays an empty
// list, which differs from none.
std::optional<QStringList> storedIdentifiers(const QVariantMap& stored)
{
    const QVariant value = stored.value(kCalendarIdentifiersKey);
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value.toStringList();
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    QStringList identifiers;
    for (const QVariant& element : value.toList()) {
        if (element.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        identifiers.append(element.toString());
    }
    return identifiers;
}

} // namespace

QMActivityFeedSettings::QMActivityFeedSettings(QMPrefs& prefs)
    : m_prefs(prefs)
{
    const QVariantMap stored = m_prefs.activityFeedSettings();
    const QVariant lastSeen = stored.value(kLastSeenKey);
    if (lastSeen.metaType() == QMetaType::fromType<QDateTime>() && lastSeen.toDateTime().isValid())
        m_lastSeen = lastSeen.toDateTime();
    m_visitsEnabled = storedFlag(stored, kVisitsEnabledKey);
    m_visitReminderEnabled = storedFlag(stored, kVisitReminderEnabledKey);
    m_photoMomentsEnabled = storedFlag(stored, kPhotoMomentsKey);
    m_calendarIdentifiers = storedIdentifiers(stored);
    m_shouldHandleChanges = true;
}

QMActivityFeedSettings& QMActivityFeedSettings::sharedSettings()
{
    // Never deleted, so changes still queued at process exit don't meet a destroyed object.
    static QMActivityFeedSettings* settings = new QMActivityFeedSettings(QMPrefs::shared());
    return *settings;
}

// Takes no lock itself: callers must hold `m_mutex`, which isn't recursive, so locking here would
// deadlock. Unset optionals are left out of the dictionary and load as none again.
QVariantMap QMActivityFeedSettings::storedDictionary() const
{
    QVariantMap dictionary {
        { kVisitsEnabledKey, m_visitsEnabled },
        { kVisitReminderEnabledKey, m_visitReminderEnabled },
        { kPhotoMomentsKey, m_photoMomentsEnabled },
    };
    if (m_lastSeen)
        dictionary.insert(kLastSeenKey, *m_lastSeen);
    if (m_calendarIdentifiers)
        dictionary.insert(kCalendarIdentifiersKey, *m_calendarIdentifiers);
    return dictionary;
}

void QMActivityFeedSettings::scheduleChange()
{
    // A local copy, because capturing the member would go through `this`, which may be gone when
    // the task runs.
    const std::weak_ptr<bool> alive = m_alive;
    platform::DispatchQueue::main().async([this, alive] {
        if (!alive.lock())
            return;
        {
            std::lock_guard lock(m_mutex);
            if (!m_shouldHandleChanges)
                return;
            // Writes the state at the time the task runs, not at the time of the assignment. After
            // visits and photo moments are switched off in quick succession, the first task may
            // already write both; the second writes the same again, and each posts once.
            m_prefs.setActivityFeedSettings(storedDictionary());
        }
        // Posted after the lock is released, so that an observer called on this thread can use the
        // getters without deadlock.
        platform::NotificationCenter::defaultCenter().post(QMActivityFeedSettingsChangedNotification);
    });
}

std::optional<QDateTime> QMActivityFeedSettings::activityFeedLastSeenDate() const
{
    std::lock_guard lock(m_mutex);
    return m_lastSeen;
}

void QMActivityFeedSettings::setActivityFeedLastSeenDate(const std::optional<QDateTime>& date)
{
    std::lock_guard lock(m_mutex);
    m_lastSeen = date;
    // Written under the lock, so the dictionary matches the members at this moment, including flag
    // changes whose own task is still waiting.
    if (m_shouldHandleChanges)
        m_prefs.setActivityFeedSettings(storedDictionary());
}

// Defines a locked getter and a setter for each flag. The setter doesn't compare with the old
// value, so assigning the same value also writes and posts.
#define QM_ACTIVITY_FEED_FLAG(getter, setter, member)                                                                  \
    bool QMActivityFeedSettings::getter() const                                                                        \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        return member;                                                                                                 \
    }                                                                                                                  \
    void QMActivityFeedSettings::setter(bool value)                                                                    \
    {                                                                                                                  \
        {                                                                                                              \
            std::lock_guard lock(m_mutex);                                                                             \
            member = value;                                                                                            \
        }                                                                                                              \
        scheduleChange();                                                                                              \
    }
QM_ACTIVITY_FEED_FLAG(visitsEnabled, setVisitsEnabled, m_visitsEnabled)
QM_ACTIVITY_FEED_FLAG(visitReminderEnabled, setVisitReminderEnabled, m_visitReminderEnabled)
QM_ACTIVITY_FEED_FLAG(photoMomentsEnabled, setPhotoMomentsEnabled, m_photoMomentsEnabled)
#undef QM_ACTIVITY_FEED_FLAG

std::optional<QStringList> QMActivityFeedSettings::calendarIdentifiers() const
{
    std::lock_guard lock(m_mutex);
    return m_calendarIdentifiers;
}

void QMActivityFeedSettings::setCalendarIdentifiers(const std::optional<QStringList>& identifiers)
{
    {
        std::lock_guard lock(m_mutex);
        m_calendarIdentifiers = identifiers;
        // Dropped under the same lock as the new identifiers, so calendars() can't return the
        // calendars of the old ones.
        m_calendars.reset();
    }
    scheduleChange();
}

std::optional<QList<QMActivityFeedCalendar>> QMActivityFeedSettings::calendars()
{
    std::lock_guard lock(m_mutex);
    // An empty cached list means that the lookup ran and found nothing; it is reported as none
    // without asking the event store again.
    if (m_calendars)
        return m_calendars->isEmpty() ? std::nullopt : m_calendars;
    if (!m_calendarIdentifiers)
        return std::nullopt;
    const QList<platform::CalendarInfo> known = platform::CalendarEventStore::shared().calendars();
    QList<QMActivityFeedCalendar> found;
    // Going through the identifiers keeps their order and skips unknown ones: B, X, A with A and B
    // known gives B, A. An identifier listed twice gives its calendar twice.
    for (const QString& identifier : *m_calendarIdentifiers) {
        const auto calendar = std::find_if(known.begin(), known.end(),
            [&](const platform::CalendarInfo& info) { return info.identifier == identifier; });
        if (calendar != known.end())
            found.append(*calendar);
    }
    m_calendars = found;
    return found.isEmpty() ? std::nullopt : std::optional(found);
}
