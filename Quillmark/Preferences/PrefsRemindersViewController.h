#pragma once
// The Reminders pane of the Preferences window: the switch for all writing
// reminders, the list of saved reminders with add and remove, and the
// details of the selected one. Changes are saved through the kit's
// reminders manager, which announces them to the panel helper; a list
// changed by another process replaces the one shown.
//
// Turning reminders on makes the helper start at login; turning them off
// leaves that setting alone.
//
// Main thread only.

#include "Quillmark/Preferences/QMXSavedRemindersArrayController.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/UiClock.h"
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include <QAbstractListModel>
#include <QIcon>

#include <functional>

class QCheckBox;
class QListView;
class QToolButton;
class QMXPrefs;
class QMXPrefsRemindersDetailController;

namespace platform {
class ManagedObjectContext;
}

// The rows of the reminders list: each reminder's message and schedule,
// with its own on/off box.
class QMXPrefsRemindersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit QMXPrefsRemindersListModel(QMXSavedRemindersArrayController& controller, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QMXSavedRemindersArrayController& m_controller;
    platform::ObserverToken m_changes;
};

class PrefsRemindersViewController : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    struct Environment {
        RemindersManager* remindersManager = nullptr; // the shared one when null
        QMXPrefs* prefs = nullptr; // the shared one when null
        platform::UiClock* clock = nullptr; // the system's when null
        std::function<platform::ManagedObjectContext*()> mainContext;
    };
    static Environment defaultEnvironment();

    static QString prefItemIdentifier() { return QStringLiteral("PrefsRemindersViewController"); }
    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();

    explicit PrefsRemindersViewController(QObject* parent = nullptr);
    explicit PrefsRemindersViewController(Environment environment, QObject* parent = nullptr);
    ~PrefsRemindersViewController() override;

    RemindersManager& remindersManager() const { return *m_remindersManager; }
    QMXSavedRemindersArrayController* remindersController() const { return m_remindersController; }
    QMXPrefsRemindersDetailController* detailController() const { return m_detailController; }
    QCheckBox* enabledButton() const { return m_enabledButton; }
    QListView* remindersListTableView() const { return m_remindersListTableView; }
    QToolButton* addButton() const { return m_addButton; }
    QToolButton* removeButton() const { return m_removeButton; }

    void enabledButtonClicked();
    // Segment 0 adds, 1 removes the selected reminder.
    void addRemoveControlClicked(int segment);
    // Shows the selected row's reminder in the details.
    void syncDetailsWithTableSelection();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void selectRowOfController(int index);

    Environment m_environment;
    RemindersManager* m_remindersManager;
    QMXPrefs* m_prefs;
    QMXSavedRemindersArrayController* m_remindersController;
    QMXPrefsRemindersListModel* m_listModel;
    QMXPrefsRemindersDetailController* m_detailController;
    QCheckBox* m_enabledButton = nullptr;
    QListView* m_remindersListTableView = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_removeButton = nullptr;
    platform::ObserverToken m_managerObservation;
};
