#pragma once
// The imports a journal window runs: the import open panel with its format
// chooser, the preview sheet of a text file, and the legacy journal's
// migration sheet, found without a panel or chosen in one. One per journal
// window, made on first use as a child of its controller.
//
// Main thread only.

#include "Quillmark/Import/ImportAccessoryViewController.h"
#include "Quillmark/Import/ImportSheetController.h"

#include "platform/ui/FileChoice.h"
#include "platform/ui/ModalResponse.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class MainWindowController;
#include <QFileDialog>
class QMXDataMigrationSheetController;
class QMXLegacyMigration;
class QMXLockPasswordStore;

class QMXMainWindowControllerImport : public QObject, public ImportSheetControllerDelegate {
    Q_OBJECT
public:
    using MigrationCompletion = std::function<void(platform::ModalResponse response)>;

    static QMXMainWindowControllerImport& of(MainWindowController& controller);
    ~QMXMainWindowControllerImport() override;

    // "Import Journal": a file panel with the format chooser as a sheet on
    // the window; a confirmed file goes to importFromURL.
    void showImportJournalOpenPanelWithDefaultImporter(std::optional<JournalImporterClass> importerClass);
    // A legacy package goes to the migration sheet, any other format to the
    // preview sheet; a file no importer reads is reported.
    void importFromURL(const QUrl& url, const std::shared_ptr<JournalImporter>& importer);
    // The legacy application's own journal, else an offer to choose it.
    void importFromQuillmarkClassic();
    void importFromQuillmarkClassicViaFileChooser();
    void importFromQuillmarkClassicWithFileURL(const QUrl& url);
    // Presents the sheet; on 1 the imported journal is selected in the
    // window, then `completion` (optional) gets the response.
    void presentMigrationJournalSheet(QMXDataMigrationSheetController* sheet, MigrationCompletion completion = {});

    ImportSheetController* importController() const { return m_importController; }
    // The panel on the window now, if any.
    QFileDialog* openPanel() const { return m_openPanel; }
    ImportAccessoryViewController* accessory() const { return m_accessory; }

    void importSheetControllerDidFinish(ImportSheetController& sheet) override;
    void importSheetControllerDidFailWithError(ImportSheetController& sheet, const QMError& error) override;

    // Where migrations and the lock's password store come from; the
    // application's (QMXLegacyMigrationAdapters.h) until set.
    using DefaultMigrationFactory = std::function<std::unique_ptr<QMXLegacyMigration>()>;
    using URLMigrationFactory = std::function<std::unique_ptr<QMXLegacyMigration>(const QUrl& url)>;
    using LockPasswordStoreFactory = std::function<std::shared_ptr<QMXLockPasswordStore>()>;
    static void setMigrationFactories(DefaultMigrationFactory defaultJournal, URLMigrationFactory packageAtURL,
        LockPasswordStoreFactory lockPasswords);

private:
    explicit QMXMainWindowControllerImport(MainWindowController& controller);
    QFileDialog* makePanel(const QString& title, platform::FilePanelControls controls);
    void letGoOfImportController();

    MainWindowController& m_controller;
    QPointer<ImportSheetController> m_importController;
    QPointer<QFileDialog> m_openPanel;
    QPointer<ImportAccessoryViewController> m_accessory;
};
