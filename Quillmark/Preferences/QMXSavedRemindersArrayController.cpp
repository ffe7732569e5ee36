// The Reminders pane's editable list: every change saved, throttled to one save per 0.1 s.
#include "Quillmark/Preferences/QMXSavedRemindersArrayController.h"

#include "platform/foundation/Notifications/DistributedNotificationCenter.h"
#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/dispatch/OperationQueue.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QPointer>
#include <QTime>

QMXSavedRemindersArrayController::QMXSavedRemindersArrayController(
    RemindersManager& manager, platform::UiClock* clock, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_clock(clock ? clock : &platform::UiClock::system())
    , m_reminders(manager.reminders().value_or(QMReminderList {}))
{
    startObservingReminderChanges();
}

QMXSavedRemindersArrayController::~QMXSavedRemindersArrayController()
{
    m_reminderObservation.reset();
    m_allRemindersObservation.reset();
    m_saveTimer.reset();
}

void QMXSavedRemindersArrayController::startObservingReminderChanges()
{
    QPointer<QMXSavedRemindersArrayController> self(this);
    m_reminderObservation = platform::NotificationCenter::defaultCenter().addObserver(
        QMReminderDidChangeNotification, nullptr, {}, [self](const platform::Notification& notification) {
            if (self)
                self->reminderChanged(notification.object);
        });
    m_allRemindersObservation = platform::DistributedNotificationCenter::defaultCenter().addObserver(
        QuillmarkRemindersDidChangeNotification, {},
        [self](const platform::DistributedNotification&) {
            if (self)
                self->allRemindersChanged();
        },
        platform::DistributedNotificationSenders::OtherProcesses);
}

void QMXSavedRemindersArrayController::setSelectionIndex(int index)
{
    if (index < -1 || index >= m_reminders.size())
        index = -1;
    if (index == m_selectionIndex)
        return;
    m_selectionIndex = index;
    emit selectionIndexChanged(index);
}

std::shared_ptr<QMReminder> QMXSavedRemindersArrayController::add(const std::function<void(QMReminder&)>& configure)
{
    auto reminder = std::make_shared<QMReminder>();
    const QTime now = QMClock::currentDateLocal().time();
    reminder->setHour(now.hour());
    reminder->setMinute(now.minute());
    reminder->setRecurrence(QMReminderRecurrenceEveryDay);
    reminder->setEnabled(true);
    if (configure)
        configure(*reminder);
    insertObjectAtArrangedObjectIndex(reminder, int(m_reminders.size()));
    return reminder;
}

void QMXSavedRemindersArrayController::insertObjectAtArrangedObjectIndex(
    std::shared_ptr<QMReminder> reminder, int index)
{
    index = std::clamp(index, 0, int(m_reminders.size()));
    m_reminders.insert(index, std::move(reminder));
    emit arrangedObjectsChanged();
    setSelectionIndex(index);
    scheduleReminderSave();
}

void QMXSavedRemindersArrayController::removeObjectAtArrangedObjectIndex(int index)
{
    if (index < 0 || index >= m_reminders.size())
        return;
    m_reminders.removeAt(index);
    emit arrangedObjectsChanged();
    setSelectionIndex(m_reminders.isEmpty() ? -1 : std::min(index, int(m_reminders.size()) - 1));
    scheduleReminderSave();
}

void QMXSavedRemindersArrayController::scheduleReminderSave()
{
    if (m_ignoreReminderSaveScheduling)
        return;
    if (m_saveTimer && m_saveTimer->isActive())
        return; // absorbed by the save already on its way
    platform::UiClock::Duration delay { 0 };
    if (m_lastSave) {
        const auto since = std::chrono::duration_cast<platform::UiClock::Duration>(m_clock->now() - *m_lastSave);
        if (since < saveInterval)
            delay = saveInterval - since;
    }
    m_saveTimer = m_clock->schedule(delay, this, [this] { save(); });
}

void QMXSavedRemindersArrayController::save()
{
    m_lastSave = m_clock->now();
    ++m_saveCount;
    m_ignoreAllRemindersChangedNotification = true;
    m_manager.setReminders(m_reminders);
    m_ignoreAllRemindersChangedNotification = false;
}

void QMXSavedRemindersArrayController::reminderChanged(const void* sender)
{
    for (const std::shared_ptr<QMReminder>& reminder : std::as_const(m_reminders)) {
        if (reminder.get() == sender) {
            scheduleReminderSave();
            return;
        }
    }
}

void QMXSavedRemindersArrayController::allRemindersChanged()
{
    if (m_ignoreAllRemindersChangedNotification)
        return;
    QPointer<QMXSavedRemindersArrayController> self(this);
    platform::OperationQueue::main().addOperation([self] {
        if (self)
            self->updateArrangedObjectRemindersTo(self->m_manager.reminders().value_or(QMReminderList {}));
    });
}

void QMXSavedRemindersArrayController::updateArrangedObjectRemindersTo(const QMReminderList& reminders)
{
    const bool same = reminders.size() == m_reminders.size()
        && std::equal(reminders.begin(), reminders.end(), m_reminders.begin(),
            [](const auto& a, const auto& b) { return a->isEqual(*b); });
    if (same)
        return;
    m_ignoreReminderSaveScheduling = true;
    const int selection = m_selectionIndex;
    m_reminders = reminders;
    emit arrangedObjectsChanged();
    // The selection stays on its row while there is one.
    m_selectionIndex = -1;
    setSelectionIndex(selection < m_reminders.size() ? selection : int(m_reminders.size()) - 1);
    m_ignoreReminderSaveScheduling = false;
}
