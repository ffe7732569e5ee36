#pragma once
// The writing reminders of every process of the group: the list and the
// on/off switch live in the kit preferences (savedReminders, a keyed archive
// whose root is the array of reminders; remindersEnabled), so the main
// application's Reminders pane and the panel helper see one set.
//
// Every change goes out as the distributed notification
// QuillmarkRemindersDidChangeNotification (no object, no user information);
// each process's manager answers it, its own posts included, with change
// notices to its observers: will-change "remindersAreEnabled", will-change
// "reminders", did-change "reminders", did-change "remindersAreEnabled".
// Without a session bus nothing travels and no notices are sent.
//
// Reading and writing may happen on any thread; the notices arrive on the
// thread the distributed notification centre delivers on (the main thread).

#include "qmxkit_export.h"
#include "core/entities/Reminders/QMReminder.h"
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/Notifications/ObserverList.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMXPrefs;

using QMReminderList = QList<std::shared_ptr<QMReminder>>;

// One key-value change notice of the manager.
struct RemindersManagerChange {
    enum class Phase { WillChange, DidChange };
    QString key; // RemindersManager::remindersKey or remindersAreEnabledKey
    Phase phase = Phase::WillChange;
    friend bool operator==(const RemindersManagerChange&, const RemindersManagerChange&) = default;
};

class QMXKIT_EXPORT RemindersManager {
public:
    static inline const QString remindersKey = QStringLiteral("reminders");
    static inline const QString remindersAreEnabledKey = QStringLiteral("remindersAreEnabled");

    // The process's manager over the shared kit preferences, made once
    // (thread-safe), never destroyed.
    static RemindersManager& sharedManager();

    // A manager over other preferences (tests, tools); it observes the
    // distributed notification from creation until it is destroyed.
    explicit RemindersManager(QMXPrefs& prefs);
    ~RemindersManager();
    RemindersManager(const RemindersManager&) = delete;
    RemindersManager& operator=(const RemindersManager&) = delete;

    bool remindersAreEnabled() const;
    // Stores the switch, then notifyRemindersChanged().
    void setRemindersAreEnabled(bool enabled);

    // No list when nothing is stored, or when the stored data is damaged or
    // holds anything but reminders.
    std::optional<QMReminderList> reminders() const;
    // Archives and stores the list, then notifyRemindersChanged(). False
    // (nothing stored, nothing posted) only when the list cannot be archived.
    bool setReminders(const QMReminderList& reminders);

    // Reminders on: the stored reminders that are enabled, in stored order,
    // or no list when none are stored. Reminders off: an empty list.
    std::optional<QMReminderList> enabledReminders() const;
    // Reminders on: the enabled reminders by their next occurrence after
    // `now`, earliest first; reminders that never occur (no day chosen) come
    // last, in stored order. Reminders off or none stored: empty.
    QMReminderList sortedEnabledReminders() const;
    QMReminderList sortedEnabledReminders(const QDateTime& now) const;

    // Posts the distributed notification for immediate delivery.
    void notifyRemindersChanged();
    // Answers the notification: the four change notices, in their order.
    void reminderSettingsDidChange();

    using ChangeBlock = std::function<void(const RemindersManagerChange&)>;
    // `executor` empty: the block runs on the delivering thread.
    [[nodiscard]] platform::ObserverToken addChangeObserver(platform::Executor executor, ChangeBlock block);

private:
    struct NoFilter { };
    using ObserverList = platform::detail::ObserverList<NoFilter, RemindersManagerChange>;

    void sendChange(const QString& key, RemindersManagerChange::Phase phase);

    QMXPrefs& m_prefs;
    std::shared_ptr<ObserverList> m_observers;
    platform::ObserverToken m_notificationToken;
};
