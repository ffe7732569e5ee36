#pragma once
// The Templates pane of the Preferences window: the user's own templates
// with the number of entries made from each. From it a template is made,
// edited (button or double-click), removed without a question, copied from
// the gallery, its entries shown in the journal window, and a new entry made
// from it, which opens in its own window beside the Preferences window.
//
// The pane keeps its own main-queue context, "Template creation context",
// where new templates, edits and gallery copies are made and saved; the new
// entry is made in the store's main context.
//
// Main thread only.

#include "Quillmark/Templates/QMXTemplateGalleryWindowController.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QTableView;
class QMEntry;
class QMJournal;
class QMTemplate;
class QMXPrefsTemplatesModel;
class QMXTemplateEditorWindowController;

class PrefsTemplatesViewController : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    // What the pane takes from the application; tests give their own.
    struct Environment {
        // The pane's own context (made once, at creation).
        std::function<std::unique_ptr<platform::ManagedObjectContext>()> makeTemplateContext;
        // The store's main context; null without a data model.
        std::function<platform::ManagedObjectContext*()> mainContext;
        QMXTemplateGalleryWindowController::ServiceFactory serviceFactory;
        // The journals selected in the front journal window.
        std::function<QSet<QMJournal*>()> frontWindowJournals;
        // Shows the journal window of the default journal with these
        // entries' journals and the entries selected in its timeline.
        std::function<void(const QList<QMEntry*>&)> showEntries;
        // Opens the entry in its own window next to `beside`.
        std::function<void(QMEntry*, QWidget* beside)> openEntryWindow;
    };
    static Environment defaultEnvironment();

    static QString prefItemIdentifier() { return QStringLiteral("PrefsTemplatesViewController"); }
    static QString prefLocalizedDisplayName();
    static QIcon prefItemImageIcon();

    explicit PrefsTemplatesViewController(QObject* parent = nullptr);
    explicit PrefsTemplatesViewController(Environment environment, QObject* parent = nullptr);
    ~PrefsTemplatesViewController() override;

    platform::ManagedObjectContext& context() const { return *m_context; }
    const QList<QMTemplate*>& templates() const;
    QTableView* tableView() const { return m_tableView; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* viewEntriesButton() const { return m_viewEntriesButton; }
    QPushButton* removeButton() const { return m_removeButton; }
    QPushButton* newEntryButton() const { return m_newEntryButton; }
    QPushButton* newTemplateButton() const { return m_newTemplateButton; }
    QPushButton* galleryButton() const { return m_galleryButton; }
    QList<QPushButton*> templateActionButtons() const;
    QMenu* rowMenu() const { return m_rowMenu; }
    QAction* viewEntriesMenuItem() const { return m_viewEntriesMenuItem; }
    // The row a menu or double-click was made on; -1 outside the rows.
    int clickedRow() const { return m_clickedRow; }
    void setClickedRow(int row) { m_clickedRow = row; }
    QMXTemplateEditorWindowController* editorController() const { return m_editor.get(); }
    QMXTemplateGalleryWindowController* galleryController() const { return m_gallery.get(); }

    // Actions. `sender` decides the row: a button the selected one, a menu
    // item or the table the clicked one.
    void createNewTemplate();
    void editTemplate(QObject* sender);
    void removeTemplate(QObject* sender);
    void openGallery();
    void viewEntriesForTemplate(QObject* sender);
    void newEntryWithTemplate(QObject* sender);
    void openTemplateEditorWith(QMTemplate* aTemplate);
    void clicked(QMTemplate* aTemplate) { openTemplateEditorWith(aTemplate); }

    void updateTemplates();
    void updateButtonsBasedOnSelection();
    bool validateMenuItem(QAction* item) const;
    int getIndex(QObject* sender) const;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void objectsDidChange(const platform::Notification& notification);
    int selectedRow() const;
    void deselectAll();
    QWidget* preferencesWindow() const;
    QMJournal* journalForNewEntry(QMTemplate* source, platform::ManagedObjectContext& main) const;

    Environment m_environment;
    std::unique_ptr<platform::ManagedObjectContext> m_context;
    platform::ObserverToken m_merging;
    platform::ObserverToken m_changes;
    QMXPrefsTemplatesModel* m_model;
    QTableView* m_tableView = nullptr;
    QPushButton* m_newTemplateButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_viewEntriesButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_newEntryButton = nullptr;
    QPushButton* m_galleryButton = nullptr;
    QMenu* m_rowMenu = nullptr;
    QAction* m_editMenuItem = nullptr;
    QAction* m_viewEntriesMenuItem = nullptr;
    QAction* m_newEntryMenuItem = nullptr;
    QAction* m_removeMenuItem = nullptr;
    int m_clickedRow = -1;
    bool m_reloadQueued = false;
    std::unique_ptr<QMXTemplateEditorWindowController> m_editor;
    std::unique_ptr<QMXTemplateGalleryWindowController> m_gallery;
};
