// The File > Export items of every menu bar: "JSON…", "PDF…" and "CSV…" over entries outside the
// Trash.

#include "Quillmark/Shell/QMXExportWiring.h"

#include "Quillmark/Export/QMXExportFiles.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/Shell/QMXMainMenu.h"

#include "QMXKit/EntryActions/ExportUtils.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/ui/Alert.h"
#include "platform/ui/FileChoice.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>

// The builder keeps its own copy of `current` and hands it on to addItems for the menu it is
// given. No controller is looked up here, so installing needs no journal window to exist yet.
void QMXExportWiring::install(std::function<MainWindowController*()> current)
{
    QMXMainMenu::setExportMenuBuilder([current](QMenu* menu) { addItems(menu, current); });
}

// Each handler copies `current`, because the reference parameter need not outlive this call while
// the items do. The controller is asked for only when an item is chosen; an empty `current` gives
// null, which the export methods answer by doing nothing. `menu` is the context of the
// connections, so they end with it.
void QMXExportWiring::addItems(QMenu* menu, const std::function<MainWindowController*()>& current)
{
    // These items take every entry outside the Trash, not the window's
    // selection (its own menu exports that): a first line that cannot be
    // chosen says so.
    QAction* scope = menu->addAction(QMMainLocalizedString(QStringLiteral("All Entries")));
    // Object names stay the same in every language, unlike the translated titles, so an item can
    // be found by them.
    scope->setObjectName(QStringLiteral("QuillmarkExportScope"));
    scope->setEnabled(false);
    menu->addSeparator();
    // The journal formats first, as the entry menu's export submenu lists
    // them; CSV stays last.
    QAction* json = menu->addAction(QMCoreLocalizedString(QStringLiteral("JSON…"), QStringLiteral("Export menu item")));
    json->setObjectName(QStringLiteral("QuillmarkExportJSON"));
    QObject::connect(json, &QAction::triggered, menu,
        [current] { exportWithSheet(current ? current() : nullptr, QMXExportFormat::json); });
    QAction* pdf = menu->addAction(QMCoreLocalizedString(QStringLiteral("PDF…"), QStringLiteral("Export menu item")));
    pdf->setObjectName(QStringLiteral("QuillmarkExportPDF"));
    QObject::connect(pdf, &QAction::triggered, menu,
        [current] { exportWithSheet(current ? current() : nullptr, QMXExportFormat::pdf); });
    QAction* text
        = menu->addAction(QMCoreLocalizedString(QStringLiteral("Plain Text…"), QStringLiteral("Export menu item")));
    text->setObjectName(QStringLiteral("QuillmarkExportPlainText"));
    QObject::connect(text, &QAction::triggered, menu,
        [current] { exportEntries(current ? current() : nullptr, Format::plainText); });
    QAction* page
        = menu->addAction(QMCoreLocalizedString(QStringLiteral("HTML Page…"), QStringLiteral("Export menu item")));
    page->setObjectName(QStringLiteral("QuillmarkExportHTMLPage"));
    QObject::connect(
        page, &QAction::triggered, menu, [current] { exportEntries(current ? current() : nullptr, Format::htmlPage); });
    QAction* csv = menu->addAction(QMCoreLocalizedString(QStringLiteral("CSV…"), QStringLiteral("Export menu item")));
    csv->setObjectName(QStringLiteral("QuillmarkExportCSV"));
    QObject::connect(csv, &QAction::triggered, menu, [current] { exportCSV(current ? current() : nullptr); });
}

void QMXExportWiring::exportCSV(MainWindowController* controller)
{
    exportWithSheet(controller, QMXExportFormat::csv);
}

// Does nothing without a controller or its context. With no entries outside the Trash the sheet
// still runs, on an empty list.
void QMXExportWiring::exportWithSheet(MainWindowController* controller, QMXExportFormat format)
{
    if (!controller || !controller->context())
        return;
    QList<QMEntry*> entries;
    platform::ManagedObjectContext& context = *controller->context();
    // The IDs are resolved in the controller's own context; the cast drops a null object or one
    // that is not a QMEntry.
    for (const platform::ManagedObjectID& id : QMXExportFiles::entryIDsOutsideTrash(context)) {
        if (auto* entry = dynamic_cast<QMEntry*>(context.objectWithID(id)))
            entries.append(entry);
    }
    // One file per journal; the sheet adds the archive's extension.
    ExportUtils::runExportSheetForWindow(controller->window(), entries, ExportUtils::suggestedFileName(), true, format);
}

// The order matters: trimming comes first, so " .. " is caught by the check below as "..", and
// blanks alone count as empty. "Work/Home" becomes "Work-Home".
QString QMXExportWiring::fileBaseName(const QString& name)
{
    QString base = name.trimmed();
    // A journal's name may hold characters a file name cannot.
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    // "." and ".." name directories, so they cannot serve as file names.
    if (base.isEmpty() || base == u"." || base == u"..")
        base = QStringLiteral("Quillmark");
    return base;
}

// "Trips/May" gives "Trips-May.txt" for plainText and "Trips-May.html" for htmlPage.
QString QMXExportWiring::suggestedFileName(const QString& name, Format format)
{
    return fileBaseName(name) + (format == Format::plainText ? QStringLiteral(".txt") : QStringLiteral(".html"));
}

// Returns while the panel is still open; the writing happens in the callback. The entries are
// fixed before the panel opens, so one added while the user picks a file is not in the export.
void QMXExportWiring::exportEntries(MainWindowController* controller, Format format)
{
    if (!controller || !controller->context())
        return;
    QWidget* window = controller->window();
    const QList<platform::ManagedObjectID> ids = QMXExportFiles::entryIDsOutsideTrash(*controller->context());

    QFileDialog* dialog = platform::newFilePanel(window);
    // Nobody here waits for the panel or deletes it, so it frees itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowTitle(QMCoreLocalizedString(QStringLiteral("Export"), QStringLiteral("Export save panel title")));
    dialog->setNameFilter(
        format == Format::plainText ? QStringLiteral("Plain text (*.txt)") : QStringLiteral("HTML page (*.html)"));
    // Completes a name the user types without an extension.
    dialog->setDefaultSuffix(format == Format::plainText ? QStringLiteral("txt") : QStringLiteral("html"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(suggestedFileName(ExportUtils::suggestedFileName(), format));
    platform::ManagedObjectContext* context = controller->context();
    // The window may be destroyed before the export ends. The guarded pointer then turns null and
    // a failure goes untold, as there is nothing left to attach the alert to.
    QPointer<QWidget> owner(window);
    const QString title = QMMainLocalizedString(QStringLiteral("All Entries"));
    // Captured by value, since this method's locals are gone by the time a file is chosen.
    platform::onFileChosen(dialog, dialog, [context, ids, format, owner, title](const QString& path) {
        const QMXExportFiles::Completion done = [owner](bool success, const QString& failure) {
            if (success || !owner)
                return;
            // On the heap because the sheet outlasts this callback. deleteLater frees it from the
            // event loop, not in the middle of its own completion handler.
            auto* alert = new platform::Alert(owner);
            alert->setMessageText(
                QMCoreLocalizedString(QStringLiteral("Export Failed"), QStringLiteral("Alert title")));
            alert->setInformativeText(failure);
            alert->beginSheetModal(owner, [alert](platform::ModalResponse) { alert->deleteLater(); });
        };
        if (format == Format::plainText)
            QMXExportFiles::writePlainText(ids, path, done);
        else
            QMXExportFiles::writeHTMLPage(context, ids, path, title, done);
    });
    // Unlike exec(), open() returns at once, so the callback has to be in place before it.
    dialog->open();
}
