#pragma once
// The editable list of the Reminders pane. Every insertion, removal and
// change of a listed reminder asks for a save; saves are throttled to one
// per 0.1 s, so a burst of keystrokes archives and announces the list once
// or twice, not once per key.
//
// A list written by another process replaces the shown one (when it
// differs) without being saved back. Announcements of this process's own
// saves are not taken for outside changes: they arrive after the save, and
// the list may have changed again since.
//
// Main thread only.

#include "QMXKit/Reminders/RemindersManager.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/UiClock.h"

#include <QObject>

#include <memory>

class QMXSavedRemindersArrayController : public QObject {
    Q_OBJECT
public:
    static constexpr platform::UiClock::Duration saveInterval { 100 };

    // Content: a copy of the manager's stored list (empty when none).
    explicit QMXSavedRemindersArrayController(
        RemindersManager& manager, platform::UiClock* clock = nullptr, QObject* parent = nullptr);
    ~QMXSavedRemindersArrayController() override;

    const QMReminderList& reminders() const { return m_reminders; }
    int selectionIndex() const { return m_selectionIndex; }
    void setSelectionIndex(int index);

    // Appends a new reminder (default message, now, every day, enabled),
    // with `journal` applied by `configure` when given.
    std::shared_ptr<QMReminder> add(const std::function<void(QMReminder&)>& configure = {});
    void insertObjectAtArrangedObjectIndex(std::shared_ptr<QMReminder> reminder, int index);
    void removeObjectAtArrangedObjectIndex(int index);

    void scheduleReminderSave();
    // Replaces the list when `reminders` differs from it (by the reminders'
    // equality), without asking for a save.
    void updateArrangedObjectRemindersTo(const QMReminderList& reminders);

    bool ignoreAllRemindersChangedNotification() const { return m_ignoreAllRemindersChangedNotification; }
    bool ignoreReminderSaveScheduling() const { return m_ignoreReminderSaveScheduling; }
    // Saves made so far.
    int saveCount() const { return m_saveCount; }

signals:
    void arrangedObjectsChanged();
    void selectionIndexChanged(int index);

private:
    void startObservingReminderChanges();
    void reminderChanged(const void* sender);
    void allRemindersChanged();
    void save();

    RemindersManager& m_manager;
    platform::UiClock* m_clock;
    QMReminderList m_reminders;
    int m_selectionIndex = -1;
    bool m_ignoreAllRemindersChangedNotification = false;
    bool m_ignoreReminderSaveScheduling = false;
    std::unique_ptr<platform::UiClock::Timer> m_saveTimer;
    std::optional<platform::UiClock::TimePoint> m_lastSave;
    int m_saveCount = 0;
    platform::ObserverToken m_reminderObservation;
    platform::ObserverToken m_allRemindersObservation;
};
