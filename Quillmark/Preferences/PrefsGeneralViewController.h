#pragma once
// The "General" pane, the first of the preferences window: whether the
// helper shows in the panel (and so starts at login), the global shortcut
// of its quick entry, where an entry opened from a list opens, and which
// journal takes the answers to the daily prompt. Every choice is stored at
// once; a new shortcut is stored before the session is told of it, so the
// helper reads the new one.
//
// Main thread only.

#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include "platform/ui/ModalResponse.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QMJournal;
class QMXShortcutRecorder;
class QWidget;

namespace platform {
class Alert;
class ManagedObjectContext;
}

class PrefsGeneralViewController : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    struct Environment {
        std::function<platform::ManagedObjectContext*()> mainContext;
        std::function<void(platform::Alert& alert, QWidget* window, std::function<void(platform::ModalResponse)>)>
            runSheetAlert;
        std::function<void()> postShortcutDidChange;
    };

    static QString prefItemIdentifier() { return QStringLiteral("PrefsGeneralViewController"); }
    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();

    static Environment applicationEnvironment();
    // The environment new panes get (tests replace it; none restores the
    // application's).
    static void setDefaultEnvironment(std::optional<Environment> environment);

    explicit PrefsGeneralViewController(QObject* parent = nullptr);
    ~PrefsGeneralViewController() override;

    void updateMenuEntryShortcutFromUserDefaults();
    void shortcutValueChanged();
    void toggledMenuBarCheckbox(bool checked);
    void inNewWindowMenuItemSelected();
    void inMainAppMenuItemSelected();
    // The candidates of the daily-prompt menu after "None".
    QList<QMJournal*> promptJournalCandidates() const;
    void buildJournalMenu();
    int getJournalIndex() const;
    void selectJournal(QMJournal* journal);

    QMXShortcutRecorder* shortcutRecorder() const { return m_shortcutRecorder; }
    QCheckBox* showMenuBarEntryCheckbox() const { return m_showMenuBarEntryCheckbox; }
    QComboBox* openEntrySettingButton() const { return m_openEntrySettingButton; }
    QComboBox* dailyPromptJournalButton() const { return m_dailyPromptJournalButton; }

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    QMJournal* preferredJournal() const;
    void syncCheckboxFromPreference();

    Environment m_environment;
    QMXShortcutRecorder* m_shortcutRecorder = nullptr;
    QWidget* m_shortcutRecorderPlaceholder = nullptr;
    QCheckBox* m_showMenuBarEntryCheckbox = nullptr;
    QComboBox* m_openEntrySettingButton = nullptr;
    QComboBox* m_dailyPromptJournalButton = nullptr;
    std::shared_ptr<void> m_startAgentObserver;
};
