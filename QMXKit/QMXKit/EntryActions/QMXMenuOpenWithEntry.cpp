// The Open In submenu: a new window, maps, or exported files opened in a chosen application.
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"

#include "QMXKit/EntryActions/ExportUtils.h"
#include "QMXKit/EntryActions/QMXDesktopHandoff.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithFile.h"
#include "QMXKit/EntryActions/QMXPhotoDownloadPromptManager.h"
#include "QMXKit/EntryActions/QMXPresswickPDFExporter.h"
#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Localization/QMXKitLocalizedString.h"

#include "core/foundation/Appearance/QMDelayedOperation.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Export/QMJSONExporter.h"
#include "core/services/Export/QMPlainTextExporter.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"
#include "platform/ui/CommandRouter.h"

#include <QApplication>
#include <QDir>

// Opens entries elsewhere: in a new window, on a map, or as an exported file handed to another
// application. The first three items look up the entries at the click and need exactly one, while
// the JSON, PDF and text submenus export the entries captured when the menu was first built. Each
// export passes the media download prompt, writes a temporary file and reports its URL through a
// completion, which the submenu supplies.
QMXMenuOpenWithEntry::QMXMenuOpenWithEntry(QWidget* parent)
    : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, [this] {
        menuNeedsUpdate();
        validateItems();
    });
}

QMXMenuOpenWithEntry* QMXMenuOpenWithEntry::openMenuForAllEntries(QWidget* parent)
{
    auto* menu = new QMXMenuOpenWithEntry(parent);
    // The fetch runs when the block is called, not when the menu is made. A missing data model or
    // a failed fetch gives an empty list.
    menu->setEntriesBlock([] {
        QList<QMEntry*> all;
        const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
        if (!model)
            return all;
        const auto fetched
            = model->mainContext().executeFetchRequest(QMEntryQueries::fetchRequestWithPredicate(std::nullopt, false));
        if (!fetched)
            return all;
        for (platform::ManagedObject* object : fetched->objects) {
            if (auto* entry = dynamic_cast<QMEntry*>(object))
                all.append(entry);
        }
        return all;
    });
    return menu;
}

// Sorts the entries for export before taking their IDs, so the JSON and text exporters receive
// them in export order.
QList<platform::ManagedObjectID> QMXMenuOpenWithEntry::entryIDs() const
{
    QList<platform::ManagedObjectID> ids;
    for (QMEntry* entry : ExportUtils::sortEntriesForExport(entries()))
        ids.append(entry->objectID());
    return ids;
}

void QMXMenuOpenWithEntry::menuNeedsUpdate()
{
    if (!actions().isEmpty())
        return;
    // Both lists are taken once and copied into the export callbacks, so those keep the entries of
    // the first opening. The entries block therefore has to be set before then.
    const QList<QMEntry*> captured = entries();
    const QList<platform::ManagedObjectID> ids = entryIDs();
    m_newWindow = addAction(
        QMXKitLocalizedString(QStringLiteral("New Window"), QStringLiteral("Opens the entry in a window of its own")),
        this, &QMXMenuOpenWithEntry::clickedOpenInNewWindow);
    // "Maps" is the journal window's pane, as the window calls it; the
    // desktop's own map program gets a name of its own.
    m_map = addAction(
        QMXKitLocalizedString(QStringLiteral("Maps"), QStringLiteral("Shows the entry on the journal's map")), this,
        &QMXMenuOpenWithEntry::openInMapItemClicked);
    m_mapsApplication = addAction(QMXKitLocalizedString(QStringLiteral("Map Application"),
                                      QStringLiteral("Shows the entry's place in the desktop's map application")),
        this, &QMXMenuOpenWithEntry::openInAppleMapsItemClicked);
    for (QAction* item : { m_newWindow, m_map, m_mapsApplication })
        item->setData(singleEntryTag);
    addSeparator();

    m_json = QMXMenuOpenWithFile::menuForJSON(this);
    m_json->setTitle(QMXKitLocalizedString(QStringLiteral("JSON")));
    // The submenu calls this when it needs a file. The exporter is created only after the prompt
    // lets the export go ahead.
    m_json->setProduceFile([this, captured, ids](QMXMenuOpenWithFile*, QMXMenuOpenWithFile::FileCompletion completion) {
        produceWithDownloadPrompt(captured,
            [ids, completion] { produceFileFromExporter(std::make_shared<QMJSONExporter>(ids), completion); });
    });
    m_pdf = QMXMenuOpenWithFile::menuForPDF(this);
    m_pdf->setTitle(QMXKitLocalizedString(QStringLiteral("PDF")));
    m_pdf->setProduceFile([this, captured](QMXMenuOpenWithFile*, QMXMenuOpenWithFile::FileCompletion completion) {
        produceWithDownloadPrompt(captured, [captured, completion] {
            const QMResult<QUrl> folder = tempDirectoryURL();
            if (!folder.ok())
                return;
            const QUrl file
                = QUrl::fromLocalFile(QDir(folder.value().toLocalFile()).filePath(QStringLiteral("Entries.pdf")));
            // The callback captures the exporter it belongs to, which keeps it alive until the
            // export has reported back; the local pointer is gone by then.
            auto exporter = std::make_shared<QMXPresswickPDFExporter>();
            exporter->exportEntries(
                captured, file, [exporter, file, completion](bool success, const std::optional<QMError>& error) {
                    if (!success && error) {
                        auto* alert = new platform::Alert(platform::CommandRouter::mainWindow());
                        alert->setMessageText(error->localizedDescription());
                        alert->displayForWindow(platform::CommandRouter::mainWindow());
                        return;
                    }
                    // The completion runs from the main queue one second later, not inside the
                    // exporter's callback, so file and completion are captured by value.
                    addOperationAfterDelay(
                        platform::OperationQueue::main(), 1.0, [file, completion] { completion(file); });
                });
        });
    });
    m_txt = QMXMenuOpenWithFile::menuForTXT(this);
    m_txt->setTitle(QMXKitLocalizedString(QStringLiteral("Plain Text / Markdown")));
    m_txt->setProduceFile([this, captured, ids](QMXMenuOpenWithFile*, QMXMenuOpenWithFile::FileCompletion completion) {
        produceWithDownloadPrompt(captured,
            [ids, completion] { produceFileFromExporter(std::make_shared<QMPlainTextExporter>(ids), completion); });
    });
    addMenu(m_json);
    addMenu(m_pdf);
    addMenu(m_txt);
}

// Only the items that act on a single entry are switched; the export submenus are left alone. The
// pointers are tested because the items do not exist before the menu is built.
void QMXMenuOpenWithEntry::validateItems()
{
    const bool one = entries().size() == 1;
    for (QAction* item : { m_newWindow, m_map, m_mapsApplication }) {
        if (item)
            item->setEnabled(one);
    }
}

// Without a data model there is no context for the prompt, so the file is produced at once. If the
// user does not proceed, produce is never called and neither is the completion inside it.
void QMXMenuOpenWithEntry::produceWithDownloadPrompt(const QList<QMEntry*>& captured, std::function<void()> produce)
{
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!model) {
        produce();
        return;
    }
    const auto prompt = QMXPhotoDownloadPromptManager::initWithMediaDownloadRequest(
        QMMediaDownloadRequest::userRequestForEntries(captured));
    prompt->showDownloadPromptWithContext(model->mainContext(), [produce](bool proceed) {
        if (proceed)
            produce();
    });
}

void QMXMenuOpenWithEntry::produceFileFromExporter(
    const std::shared_ptr<QMExporter>& exporter, FileCompletion completion)
{
    if (!completion || !exporter)
        return;
    // Must be set before the export starts: one file for all journals lets the first name below
    // stand for the whole result.
    exporter->setFilePerJournal(false);
    // Capturing the exporter keeps it alive during the export and lets the callback ask it which
    // files it wrote.
    exporter->exportToTemporaryFolder([exporter, completion](bool, const QUrl& folder) {
        QUrl file = folder;
        const QStringList names = exporter->journalFilesCreated();
        // The names are relative to the folder: "Journal.json" in /tmp/x becomes
        // /tmp/x/Journal.json. With no names, the folder itself is passed on.
        if (!names.isEmpty())
            file = QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(names.first()));
        completion(file);
    });
}

void QMXMenuOpenWithEntry::clickedOpenInNewWindow()
{
    const QList<QMEntry*> current = entries();
    if (current.isEmpty())
        return;
    // Takes the first entry only, which is the whole selection while validateItems keeps the item
    // disabled for any other count.
    platform::CommandRouter::shared().sendAction(
        QMXResponderActions::handleOpenEntryInNewWindow, nullptr, platform::ActionSender::withValue(current.first()));
}

void QMXMenuOpenWithEntry::openInMapItemClicked()
{
    const QList<QMEntry*> current = entries();
    if (current.isEmpty())
        return;
    platform::CommandRouter::shared().sendAction(
        QStringLiteral("handleShowLocationForEntry:"), nullptr, platform::ActionSender::withValue(current.first()));
}

// Returns an empty URL for a null entry or one without a location, which callers must test for.
QUrl QMXMenuOpenWithEntry::geoURLForEntry(QMEntry* entry)
{
    QMLocation* location = entry ? static_cast<QMLocation*>(entry->location()) : nullptr;
    if (!location)
        return {};
    const QMLocationCoordinate2D coordinate = location->coordinate();
    // Latitude comes first, in fixed notation with six decimals: 52.5 and 13.4 give
    // geo:52.500000,13.400000. The 'f' format keeps a tiny value such as 0.00001 from being
    // written with an exponent.
    return QUrl(QStringLiteral("geo:%1,%2").arg(coordinate.latitude, 0, 'f', 6).arg(coordinate.longitude, 0, 'f', 6));
}

void QMXMenuOpenWithEntry::openInAppleMapsItemClicked()
{
    const QList<QMEntry*> current = entries();
    const QUrl url = current.isEmpty() ? QUrl() : geoURLForEntry(current.first());
    // An empty URL means there is no entry or it has no location; nothing is opened then.
    if (!url.isEmpty())
        QMXOpenURL(url);
}
