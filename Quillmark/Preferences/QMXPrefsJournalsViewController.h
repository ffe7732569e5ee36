#pragma once
// The Journals pane of the Preferences window: the visible journals in list
// order, where journals are created, edited (info button, double-click,
// Return), reordered by dragging inside the list, opened in a window of
// their own and deleted (after the confirmation when they hold entries).
// Below the list: how many journals this device syncs with the button that
// chooses them, and, where end-to-end encryption is in use, the button
// that shows the encryption key or asks for it.
//
// The pane keeps its own main-queue context, "journal-prefs", which takes
// in the saves of the system's other contexts.
//
// Main thread only.

#include "Quillmark/Preferences/QMXEditJournalViewController.h"
#include "Quillmark/Preferences/QMXPrefsSelectiveSyncViewController.h"

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <QIcon>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QMJournal;
class QMXJournalPickerCellView;
class QMXJournalPickerRowView;
class QMXPrefsJournalsListModel;
class QMXPrefsJournalsTableView;

// Dragged journals travel under this type, holding the journal's object URI.
inline const QString QuillmarkDraggedJournal = QStringLiteral("com.quillmarkapp.draggedJournal");

class QMXPrefsJournalsViewController : public QMXPrefsAbstractVC, public InteractionTableViewDelegate {
    Q_OBJECT
public:
    struct Environment {
        std::function<std::unique_ptr<platform::ManagedObjectContext>()> makeContext;
        std::function<bool()> syncEnabled;
        std::function<bool()> masterKeyAvailable;
        std::function<void(QWidget* window)> showEncryptionKey;
        std::function<void(QWidget* window)> showEncryptionKeyImportPrompt;
        // A journal window of its own for the journal, next to `beside`.
        std::function<void(QMJournal* journal, QWidget* beside)> openJournalWindow;
        QMXEditJournalViewController::Environment editSheet;
        QMXPrefsSelectiveSyncViewController::Environment selectiveSyncSheet;
    };
    static Environment defaultEnvironment();

    static QString prefItemIdentifier() { return QStringLiteral("QMXPrefsJournalsViewController"); }
    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();

    // The tallest the list grows before it scrolls.
    static constexpr int MaximumListHeight = 380;

    explicit QMXPrefsJournalsViewController(QObject* parent = nullptr);
    explicit QMXPrefsJournalsViewController(Environment environment, QObject* parent = nullptr);
    ~QMXPrefsJournalsViewController() override;

    platform::ManagedObjectContext* context() const { return m_context.get(); }
    const QList<QMJournal*>& journals() const { return m_journals; }
    QMJournal* selectedJournal() const { return m_selectedJournal; }
    QMJournal* journalForRow(int row) const;
    QMXJournalPickerCellView* cellViewAtIndex(int row) const;
    QMXJournalPickerRowView* rowViewAtIndex(int row) const;

    InteractionTableView* tableView() const;
    QLabel* visibleJournalCountTF() const { return m_visibleJournalCountTF; }
    QPushButton* selectiveSyncButton() const { return m_selectiveSyncButton; }
    QPushButton* showEncryptionKeyButton() const { return m_showEncryptionKeyButton; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* removeButton() const { return m_removeButton; }
    // The list's height as laid out now.
    int dynamicHeight() const { return m_dynamicHeight; }
    QMXEditJournalViewController* editSheet() const { return m_editSheet; }
    QMXPrefsSelectiveSyncViewController* selectiveSyncSheet() const { return m_selectiveSyncSheet; }

    // Actions.
    void createNewJournal();
    // The settings sheet for `journal` (of any context); none: a new journal.
    void editJournal(QMJournal* journal);
    void startEditingJournalAtRow(int row);
    void selectJournal(QMJournal* journal);
    void removeJournalAction();
    void clickedShowEncryptionKey();
    void openSelectiveSync();
    void popoutJournal(QMJournal* journal);

    // Drag and drop: only drags from this list are taken, always between rows.
    bool validateDrop(const QWidget* draggingSource) const;
    // Moves the journal of `journalURI` to drop row `row` (above that row);
    // false when it cannot be resolved or is not listed.
    bool acceptDrop(const QUrl& journalURI, int row);
    QUrl draggedURIForRow(int row) const;

    void updateAuxiliaryViews();
    void reloadJournals();

    bool interactionTableViewDidPressEnterOnRowAtIndex(InteractionTableView& table, int row) override;
    bool interactionTableViewDidDoubleClickRowAtIndex(InteractionTableView& table, int row) override;

    void didBecomeActive() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void updateSelectiveSyncStatus();
    void updateDynamicHeightConstraint();
    void updateShowEncryptionKeyButton();
    void selectionChanged();
    void saveContext();
    QWidget* paneWindow() const;

    Environment m_environment;
    std::unique_ptr<platform::ManagedObjectContext> m_context;
    platform::ObserverToken m_saveObserver;
    platform::ObserverToken m_keyObserver;
    QList<QMJournal*> m_journals;
    QMJournal* m_selectedJournal = nullptr;
    QMXPrefsJournalsListModel* m_model = nullptr;
    QMXPrefsJournalsTableView* m_tableView = nullptr;
    QLabel* m_visibleJournalCountTF = nullptr;
    QPushButton* m_selectiveSyncButton = nullptr;
    QPushButton* m_showEncryptionKeyButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    int m_dynamicHeight = 0;
    QPointer<QMXEditJournalViewController> m_editSheet;
    QPointer<QMXPrefsSelectiveSyncViewController> m_selectiveSyncSheet;
};
