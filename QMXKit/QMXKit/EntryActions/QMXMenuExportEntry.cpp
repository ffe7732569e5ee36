// The Export submenu: "JSON", "PDF" and "Plain Text / Markdown", each running the export sheet.
#include "QMXKit/EntryActions/QMXMenuExportEntry.h"

#include "QMXKit/EntryActions/ExportUtils.h"

#include "core/entities/Journals/QMJournal.h"

#include "platform/ui/CommandRouter.h"

// Offers one item per export format and passes the chosen format to a stored block, which decides
// what is exported. The static makers differ only in that block: a journal, a fixed list of
// entries, entries asked for at the click, or the caller's own exporter. Items are added on the
// first opening, and the block can be replaced later because it is read at the click.
QMXMenuExportEntry::QMXMenuExportEntry(QWidget* parent)
    : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, &QMXMenuExportEntry::menuNeedsUpdate);
}

// The window is held by a QPointer, so one that has been destroyed falls back to the main window
// just like one never set.
QWidget* QMXMenuExportEntry::targetWindow() const
{
    return m_targetWindow ? m_targetWindow.data() : platform::CommandRouter::mainWindow();
}

QMXMenuExportEntry* QMXMenuExportEntry::exportMenuForJournal(QMJournal* journal, QWidget* parent)
{
    auto* menu = new QMXMenuExportEntry(parent);
    // The menu arrives as an argument, so its target window is looked up when a format is chosen
    // and may be set after this returns.
    menu->setRunExporterBlock([journal](QMXMenuExportEntry* menu, QMXExportFormat format) {
        ExportUtils::runExportSheetForWindow(menu->targetWindow(), journal, format);
    });
    return menu;
}

QMXMenuExportEntry* QMXMenuExportEntry::exportMenuForEntries(const QList<QMEntry*>& entries, QWidget* parent)
{
    auto* menu = new QMXMenuExportEntry(parent);
    menu->setRunExporterBlock([entries](QMXMenuExportEntry* menu, QMXExportFormat format) {
        ExportUtils::runExportSheetForWindow(menu->targetWindow(), entries, QString(), false, format);
    });
    return menu;
}

QMXMenuExportEntry* QMXMenuExportEntry::exportMenuWithEntriesBlock(EntriesBlock block, QWidget* parent)
{
    auto* menu = new QMXMenuExportEntry(parent);
    menu->setRunExporterBlock([block = std::move(block)](QMXMenuExportEntry* menu, QMXExportFormat format) {
        // An empty block yields an empty list, and the sheet is still run with it.
        const QList<QMEntry*> entries = block ? block(menu) : QList<QMEntry*>();
        ExportUtils::runExportSheetForWindow(menu->targetWindow(), entries, QString(), false, format);
    });
    return menu;
}

QMXMenuExportEntry* QMXMenuExportEntry::exportMenuWithExportBlock(RunExporterBlock block, QWidget* parent)
{
    auto* menu = new QMXMenuExportEntry(parent);
    menu->setRunExporterBlock(std::move(block));
    return menu;
}

void QMXMenuExportEntry::menuNeedsUpdate()
{
    if (!actions().isEmpty())
        return;
    for (QMXExportFormat format : QMXAllExportFormats()) {
        QAction* item = addAction(QMXExportMenuTitle(format));
        item->setData(int(format));
        connect(item, &QAction::triggered, this, [this, item] { itemSelected(item); });
    }
}

QAction* QMXMenuExportEntry::itemForFormat(QMXExportFormat format) const
{
    for (QAction* item : actions()) {
        // Missing data would read as 0 through toInt(), so validity is checked too, lest it match
        // a format of that value.
        if (item->data().toInt() == int(format) && item->data().isValid())
            return item;
    }
    return nullptr;
}

void QMXMenuExportEntry::itemSelected(QAction* item)
{
    // Without a block a choice does nothing.
    if (!m_runExporterBlock || !item || !item->data().isValid())
        return;
    m_runExporterBlock(this, QMXExportFormat(item->data().toInt()));
}
