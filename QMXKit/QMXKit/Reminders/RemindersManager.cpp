// The group's writing reminders: the archived list and on/off switch in the kit preferences.
#include "QMXKit/Reminders/RemindersManager.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/foundation/Notifications/DistributedNotificationCenter.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <algorithm>

// Keeps the reminder list and its switch in the kit preferences and tells observers about changes.
// Nothing is cached: readers go to the preferences each time, so a change made by another process
// shows on the next call. A setter stores first and then posts the distributed notification, and
// it does not call observers itself. They hear of the change when the notification comes back and
// reminderSettingsDidChange() turns it into four notices.
RemindersManager& RemindersManager::sharedManager()
{
    // Never destroyed: the helper's alarm and the windows may ask until the
    // very end of the process.
    static RemindersManager* manager = new RemindersManager(QMXPrefs::sharedPrefs());
    return *manager;
}

RemindersManager::RemindersManager(QMXPrefs& prefs)
    : m_prefs(prefs)
    , m_observers(std::make_shared<ObserverList>())
{
    // Comes first, so the class is registered before this manager reads or writes an archive.
    QMReminder::registerArchivedClass();
    m_notificationToken
        = platform::DistributedNotificationCenter::defaultCenter().addObserver(QuillmarkRemindersDidChangeNotification,
            {}, [this](const platform::DistributedNotification&) { reminderSettingsDidChange(); });
}

RemindersManager::~RemindersManager()
{
    // The callback holds a bare `this`, so the observation ends here while the members it uses are
    // still alive.
    m_notificationToken.reset();
}

bool RemindersManager::remindersAreEnabled() const
{
    return m_prefs.remindersEnabled();
}

void RemindersManager::setRemindersAreEnabled(bool enabled)
{
    // Stored and announced even when the value stays the same.
    m_prefs.setRemindersEnabled(enabled);
    notifyRemindersChanged();
}

std::optional<QMReminderList> RemindersManager::reminders() const
{
    // Tells a list that was never stored from a stored empty one; the migration depends on that
    // difference.
    if (!m_prefs.isAnyValueSetForPropertySelector(QStringLiteral("savedReminders")))
        return std::nullopt;
    return QMReminder::remindersFromArchivedData(m_prefs.savedReminders());
}

bool RemindersManager::setReminders(const QMReminderList& reminders)
{
    // Archived before anything is touched, so a failure leaves the earlier list in place.
    QMResult<QByteArray> data = QMReminder::archivedDataWithReminders(reminders);
    if (!data) {
        QMXLogError("Unable to archive the writing reminders: %@", data.error().description());
        return false;
    }
    // Must come before the post, so that whoever reads the list on the notification finds the new
    // one.
    m_prefs.setSavedReminders(*data);
    notifyRemindersChanged();
    return true;
}

std::optional<QMReminderList> RemindersManager::enabledReminders() const
{
    // Tested before the list is read: with the switch off the answer is an empty list even when
    // none is stored.
    if (!remindersAreEnabled())
        return QMReminderList {};
    std::optional<QMReminderList> stored = reminders();
    if (!stored)
        return std::nullopt;
    QMReminderList enabled;
    for (const std::shared_ptr<QMReminder>& reminder : *stored) {
        if (reminder->enabled())
            enabled.append(reminder);
    }
    return enabled;
}

QMReminderList RemindersManager::sortedEnabledReminders() const
{
    return sortedEnabledReminders(QMClock::currentDateUtc());
}

QMReminderList RemindersManager::sortedEnabledReminders(const QDateTime& now) const
{
    std::optional<QMReminderList> enabled = enabledReminders();
    if (!enabled)
        return {};
    // Each next occurrence is worked out once against the same `now`, so the order cannot shift
    // during the sort.
    struct Keyed {
        std::optional<QDateTime> next;
        std::shared_ptr<QMReminder> reminder;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(enabled->size());
    for (const std::shared_ptr<QMReminder>& reminder : *enabled)
        keyed.push_back({ reminder->nextOccurrenceAfterDate(now), reminder });
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Two reminders without a next time compare as equal in both directions, which the sort
        // requires and which keeps their stored order.
        if (!a.next || !b.next)
            return a.next.has_value() && !b.next.has_value();
        return *a.next < *b.next;
    });
    QMReminderList sorted;
    for (const Keyed& k : keyed)
        sorted.append(k.reminder);
    return sorted;
}

void RemindersManager::notifyRemindersChanged()
{
    // A failed post is only logged; the stored value remains and setReminders() still returns
    // true.
    QMStatus posted = platform::DistributedNotificationCenter::defaultCenter().postNotification(
        QuillmarkRemindersDidChangeNotification);
    if (!posted.ok())
        QMXLogError("Unable to announce the changed reminders: %@", posted.error().description());
}

void RemindersManager::reminderSettingsDidChange()
{
    using Phase = RemindersManagerChange::Phase;
    // The notification does not say what changed, so both keys are sent each time. The setters
    // have already stored by then, so a block that reads the manager on will-change can find the
    // new value.
    sendChange(remindersAreEnabledKey, Phase::WillChange);
    sendChange(remindersKey, Phase::WillChange);
    sendChange(remindersKey, Phase::DidChange);
    sendChange(remindersAreEnabledKey, Phase::DidChange);
}

platform::ObserverToken RemindersManager::addChangeObserver(platform::Executor executor, ChangeBlock block)
{
    // No filter is kept, so a block gets the notices for both keys and has to look at the key
    // itself.
    return m_observers->add(NoFilter {}, std::move(executor), std::move(block));
}

void RemindersManager::sendChange(const QString& key, RemindersManagerChange::Phase phase)
{
    ObserverList::deliver(
        m_observers->matching([](const NoFilter&) { return true; }), RemindersManagerChange { key, phase });
}
