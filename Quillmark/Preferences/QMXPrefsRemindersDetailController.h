#pragma once
// The detail table of the Reminders pane: five rows for the selected
// reminder (message, time and weekdays, journal, tags, template), none
// without one. Every field writes straight into the reminder, whose change
// announcement makes the list save itself.
//
// Main thread only.

#include "QMXKit/Pickers/QMXJournalPickerPopover.h"

#include "core/entities/Reminders/QMReminder.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;
class QMJournal;

namespace platform {
class ManagedObjectContext;
}

// The time row: a time of day and one toggle per weekday, with the tags
// 100 (the calendar's first weekday, Sunday) to 106.
class QMXReminderTimeCellView : public QWidget {
    Q_OBJECT
public:
    explicit QMXReminderTimeCellView(QWidget* parent = nullptr);
    QTimeEdit* timeEdit() const { return m_timeEdit; }
    // The toggle of tag 100 + i.
    QAbstractButton* weekdayButton(int tag) const;
    QList<QAbstractButton*> weekdayButtons() const { return m_weekdayButtons; }

private:
    QTimeEdit* m_timeEdit;
    QList<QAbstractButton*> m_weekdayButtons;
};

class QMXPrefsRemindersDetailController : public platform::ViewController {
    Q_OBJECT
public:
    static inline const QStringList rowIdentifiers { QStringLiteral("MessageRow"), QStringLiteral("TimeRow"),
        QStringLiteral("JournalRow"), QStringLiteral("TagsRow"), QStringLiteral("TemplateRow") };

    // `mainContext` answers the store's main context (null without one).
    explicit QMXPrefsRemindersDetailController(
        std::function<platform::ManagedObjectContext*()> mainContext, QObject* parent = nullptr);
    ~QMXPrefsRemindersDetailController() override;

    std::shared_ptr<QMReminder> reminder() const { return m_reminder; }
    void setReminder(std::shared_ptr<QMReminder> reminder);
    // 5 with a reminder, else 0.
    int numberOfRows() const { return m_reminder ? int(rowIdentifiers.size()) : 0; }
    // The view of a row by its identifier.
    QWidget* rowView(const QString& identifier) const;

    QLineEdit* messageField() const { return m_messageField; }
    QMXReminderTimeCellView* timeCell() const { return m_timeCell; }
    QPushButton* journalPickerButton() const { return m_journalPickerButton; }
    QLineEdit* tagsField() const { return m_tagsField; }
    QPushButton* templatePickerButton() const { return m_templatePickerButton; }
    // The journal picker shown by the journal button, while it exists.
    QMXJournalPickerPopover* journalPopover() const { return m_journalPopover; }
    // Lets go of the picker; called before the pane's views go, as the
    // picker reaches its list when it is destroyed.
    void dropJournalPopover();

    // The reminder's journal, the default journal when it has none.
    QMJournal* journalForReminderInContext(platform::ManagedObjectContext& context) const;
    void updateJournalPickerButton();
    void updateTemplatePickerButton();
    // The kit's journal picker next to the button; a journal chosen there
    // becomes the reminder's.
    void clickedJournalSelector();
    void journalWasChosen(QMJournal* journal);
    // The template of a menu item (none for "None").
    void clickedTemplateSelector(const QString& templateUUID);

protected:
    QWidget* loadView() override;

private:
    void refreshFields();

    std::function<platform::ManagedObjectContext*()> m_mainContext;
    std::shared_ptr<QMReminder> m_reminder;
    platform::ObserverToken m_reminderObservation;
    bool m_refreshing = false;
    QList<QWidget*> m_rows;
    QLineEdit* m_messageField = nullptr;
    QMXReminderTimeCellView* m_timeCell = nullptr;
    QPushButton* m_journalPickerButton = nullptr;
    QLineEdit* m_tagsField = nullptr;
    QPushButton* m_templatePickerButton = nullptr;
    QPointer<QMXJournalPickerPopover> m_journalPopover;
};
