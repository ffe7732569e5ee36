// A journal window's imports: the open panel with format chooser, the preview sheet and the legacy
// migration sheet.
#include "Quillmark/Import/QMXMainWindowControllerImport.h"

#include "Quillmark/Errors/QMMPresentError.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Migration/QMXDataMigrationSheetController.h"
#include "Quillmark/Migration/QMXLegacyMigrationAdapters.h"

#include "core/services/Import/JournalImporter.h"
#include "core/services/Import/Quillmark1xImporter.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Process/HeapRetention.h"
#include "platform/ui/Alert.h"
#include "platform/ui/FileChoice.h"
#include "platform/ui/Window.h"

#include <QFileDialog>

namespace {

// Runs the imports of a journal window, from the choice of a source to the sheet that brings it
// in. A confirmed import panel queues its URL on the main queue; importFromURL then sends a
// Quillmark1xImporter to the migration path and other importers to an ImportSheetController, which
// reports back through the delegate methods. Both panels share m_openPanel, so a window shows one
// at a time. Migration sheets are built from the factories below, which all windows share. Late
// callbacks reach this object through a QPointer and skip it once it is deleted.
struct Factories {
    QMXMainWindowControllerImport::DefaultMigrationFactory defaultJournal
        = [] { return QMXLegacyMigrationOfDefaultJournal(); };
    QMXMainWindowControllerImport::URLMigrationFactory packageAtURL
        = [](const QUrl& url) { return QMXLegacyMigrationOfPackage(url); };
    QMXMainWindowControllerImport::LockPasswordStoreFactory lockPasswords
        = [] { return QMXApplicationLockPasswordStore(); };
};

Factories& factories()
{
    // Made on first use and kept until the process ends. Callers get the live set, so a change
    // made through the reference reaches the next migration in whichever window starts it.
    static Factories made;
    return made;
}

} // namespace

void QMXMainWindowControllerImport::setMigrationFactories(
    DefaultMigrationFactory defaultJournal, URLMigrationFactory packageAtURL, LockPasswordStoreFactory lockPasswords)
{
    // Starting again from the defaults makes an empty argument mean the application's own factory,
    // not the one set before. Passing only packageAtURL, for example, also undoes an earlier
    // defaultJournal. The factories are therefore never empty when an import calls them.
    factories() = Factories();
    if (defaultJournal)
        factories().defaultJournal = std::move(defaultJournal);
    if (packageAtURL)
        factories().packageAtURL = std::move(packageAtURL);
    if (lockPasswords)
        factories().lockPasswords = std::move(lockPasswords);
}

// The controller's children serve as the registry: a second call finds the object that the first
// one made. The controller owns it as its parent, so the reference must not be kept longer than
// the controller lives.
QMXMainWindowControllerImport& QMXMainWindowControllerImport::of(MainWindowController& controller)
{
    if (auto* existing = controller.findChild<QMXMainWindowControllerImport*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new QMXMainWindowControllerImport(controller);
}

QMXMainWindowControllerImport::QMXMainWindowControllerImport(MainWindowController& controller)
    : QObject(&controller)
    , m_controller(controller)
{
}

QMXMainWindowControllerImport::~QMXMainWindowControllerImport()
{
    // Deleted at once, not with deleteLater, because the sheet has this object as its delegate and
    // must not outlive it. With no sheet the pointer is null and the delete does nothing.
    delete m_importController.data();
}

// What both panels have in common. Callers add their own mode, filters or chooser, record the
// panel in m_openPanel and see to its deletion.
QFileDialog* QMXMainWindowControllerImport::makePanel(const QString& title, platform::FilePanelControls controls)
{
    QFileDialog* panel = platform::newFilePanel(m_controller.window(), title, controls);
    panel->setObjectName(QStringLiteral("ImportOpenPanel"));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setDirectory(QDir::homePath());
    return panel;
}

void QMXMainWindowControllerImport::showImportJournalOpenPanelWithDefaultImporter(
    std::optional<JournalImporterClass> importerClass)
{
    // The classic journal's panel sets m_openPanel too, so this command is ignored while either
    // panel is up.
    if (m_openPanel)
        return;
    // The format chooser goes in the panel.
    QFileDialog* panel = makePanel(
        QMMainLocalizedString(QStringLiteral("Import Journal"), QStringLiteral("Title of the import open panel")),
        platform::FilePanelControls::ours);
    auto* accessory = new ImportAccessoryViewController(panel, importerClass, panel);
    m_openPanel = panel;
    m_accessory = accessory;
    const QPointer<QMXMainWindowControllerImport> self(this);
    const bool begun = platform::SheetPresenter::beginSheet(
        panel, m_controller.window(), [self, panel, accessory](platform::ModalResponse response) {
            // The deletion waits for the event loop, so the panel's files and the chooser's
            // importer can still be read below. m_openPanel is cleared by hand because the panel
            // lives on for a moment and would block the next command.
            panel->deleteLater();
            if (self)
                self->m_openPanel = nullptr;
            if (!self || response != QDialog::Accepted || panel->selectedFiles().isEmpty())
                return;
            const QUrl url = QUrl::fromLocalFile(panel->selectedFiles().first());
            const std::shared_ptr<JournalImporter> importer = accessory->selectedImporter();
            // The import starts after this handler has returned, so the next sheet is not begun
            // from inside the panel's own completion. The window may close in between, hence the
            // second test of self.
            platform::DispatchQueue::main().async([self, url, importer] {
                if (self)
                    self->importFromURL(url, importer);
            });
        });
    // m_openPanel needs no clearing here: as a QPointer it turns null when the panel is deleted,
    // and the command works again.
    if (!begun)
        panel->deleteLater();
}

void QMXMainWindowControllerImport::importFromURL(const QUrl& url, const std::shared_ptr<JournalImporter>& importer)
{
    if (!importer)
        return;
    // The importer only marks the format in this case. The migration gets the URL through its own
    // factory, and the importer is not passed on.
    if (dynamic_cast<Quillmark1xImporter*>(importer.get())) {
        importFromQuillmarkClassicWithFileURL(url);
        return;
    }
    // An earlier preview gives way to the new one, so this object holds at most one.
    letGoOfImportController();
    auto* sheet = new ImportSheetController(m_controller.window());
    sheet->setDelegate(this);
    // The sheet's importers hold every parsed entry until it goes; their
    // freed pages go back then, off the main thread (a pass over a large
    // heap takes tens of milliseconds).
    QObject::connect(sheet, &QObject::destroyed, [] {
        platform::DispatchQueue::global(platform::QualityOfService::Utility).async([] { platform::returnFreedHeap(); });
    });
    m_importController = sheet;
    std::optional<QMError> error;
    // True leaves the sheet up until one of the delegate methods releases it. False ends it here,
    // with the sheet's own error if it gave one and the unrecognized format text if it did not.
    if (sheet->beginImportSheetForURL(url, importer->title(), m_controller.window(), &error))
        return;
    letGoOfImportController();
    QMMPresentError(error
            ? *error
            : QMMImportError(QMMainLocalizedString(QStringLiteral("Unrecognized file format")),
                QMMainLocalizedString(QStringLiteral("We couldn't import the file because we didn't recognize the file "
                                                     "format. You might want to try exporting the file again."))),
        m_controller.window());
}

void QMXMainWindowControllerImport::letGoOfImportController()
{
    // The delegate methods come here from within the sheet, so a direct delete would destroy an
    // object whose code is still running. Clearing the pointer right away makes importController()
    // null before the deletion happens.
    if (m_importController)
        m_importController->deleteLater();
    m_importController = nullptr;
}

void QMXMainWindowControllerImport::importSheetControllerDidFinish(ImportSheetController&)
{
    letGoOfImportController();
}

void QMXMainWindowControllerImport::importSheetControllerDidFailWithError(ImportSheetController&, const QMError& error)
{
    letGoOfImportController();
    QMMPresentError(error, m_controller.window());
}

void QMXMainWindowControllerImport::importFromQuillmarkClassic()
{
    // A null migration means that there is no default journal to offer; the alert then leads to
    // the file chooser.
    if (std::unique_ptr<QMXLegacyMigration> migration = factories().defaultJournal()) {
        presentMigrationJournalSheet(new QMXDataMigrationSheetController(
            std::move(migration), factories().lockPasswords(), m_controller.window()));
        return;
    }
    auto* alert = new platform::Alert(m_controller.window());
    alert->setObjectName(QStringLiteral("ClassicJournalNotFoundAlert"));
    alert->setMessageText(QMMainLocalizedString(QStringLiteral("Could not find the Quillmark Classic journal")));
    alert->setInformativeText(QMMainLocalizedString(QStringLiteral("Please choose the journal.")));
    alert->addButton(QMMainLocalizedString(QStringLiteral("Choose Journal")));
    alert->addButton(platform::Alert::cancelButtonTitle());
    const QPointer<QMXMainWindowControllerImport> self(this);
    alert->beginSheetModal(m_controller.window(), [self, alert](platform::ModalResponse response) {
        alert->deleteLater();
        if (self && response == platform::AlertFirstButtonReturn)
            self->importFromQuillmarkClassicViaFileChooser();
    });
}

void QMXMainWindowControllerImport::importFromQuillmarkClassicViaFileChooser()
{
    // The same guard as for the import panel, on the same pointer.
    if (m_openPanel)
        return;
    QFileDialog* panel = makePanel(QMMainLocalizedString(QStringLiteral("Import Quillmark Classic Journal"),
                                       QStringLiteral("Title of the legacy journal panel")),
        platform::FilePanelControls::none);
    // A legacy journal is a folder named "*.quillmark".
    panel->setFileMode(QFileDialog::Directory);
    panel->setNameFilters({ QStringLiteral("%1 (*.quillmark)").arg(Quillmark1xImporter::defaultTitle()) });
    m_openPanel = panel;
    const QPointer<QMXMainWindowControllerImport> self(this);
    const bool begun = platform::SheetPresenter::beginSheet(
        panel, m_controller.window(), [self, panel](platform::ModalResponse response) {
            panel->deleteLater();
            if (self)
                self->m_openPanel = nullptr;
            if (self && response == QDialog::Accepted && !panel->selectedFiles().isEmpty())
                self->importFromQuillmarkClassicWithFileURL(QUrl::fromLocalFile(panel->selectedFiles().first()));
        });
    if (!begun)
        panel->deleteLater();
}

void QMXMainWindowControllerImport::importFromQuillmarkClassicWithFileURL(const QUrl& url)
{
    const QPointer<QMXMainWindowControllerImport> self(this);
    // Queued so that a panel's handler can return before the migration sheet appears. The
    // factories are asked when the block runs, not when it is queued.
    platform::DispatchQueue::main().async([self, url] {
        if (!self)
            return;
        self->presentMigrationJournalSheet(new QMXDataMigrationSheetController(
            factories().packageAtURL(url), factories().lockPasswords(), self->m_controller.window()));
    });
}

void QMXMainWindowControllerImport::presentMigrationJournalSheet(
    QMXDataMigrationSheetController* sheet, MigrationCompletion completion)
{
    // The end of the migration deletes the sheet, so a caller hands it over here and must not
    // delete it.
    connect(sheet, &QMXDataMigrationSheetController::migrationDidEnd, sheet, &QObject::deleteLater);
    const QPointer<QMXDataMigrationSheetController> guarded(sheet);
    const QPointer<QMXMainWindowControllerImport> self(this);
    sheet->presentOverJournalWindowController(
        &m_controller, [self, guarded, completion = std::move(completion)](platform::ModalResponse response) {
            // A refused presentation never runs, so nothing else ends it.
            if (response == platform::ModalResponseContinue && guarded)
                guarded->deleteLater();
            // Only a finished migration changes the selection. If it yields no journal, the window
            // keeps the selection it had.
            if (response == platform::ModalResponseOK && self && guarded) {
                if (QMJournal* journal = guarded->importedJournal())
                    self->m_controller.setSelectedJournals({ journal });
            }
            // Runs for each response, even when this object is already gone, and only after the
            // selection has been changed.
            if (completion)
                completion(response);
        });
}
