// The main menu's journal and window lists, refilled each time their menu opens.
#include "Quillmark/Shell/QMXJournalMenuLists.h"

#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXJournalTemplate.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Controls/QMXJournalListMenuPopulator.h"
#include "QMXKit/Foundation/QMXExportedIdentifiers.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/text/Mnemonics.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace {

// The journal windows are few; a window item holds its window weakly and
// finds its controller again when chosen, so an item of a closed window
// does nothing.
void showJournalWindowOf(QWidget* window, QMXWindowManager& manager)
{
    if (!window)
        return;
    for (QMXManagedJournalWindow* controller : manager.journalWindowControllers()) {
        if (controller->window() == window) {
            controller->showWindow();
            return;
        }
    }
}

} // namespace

bool QMXJournalMenuLists::placeJournalItemsInMenu(
    QMenu* menu, QAction* afterItem, platform::ManagedObjectContext* context, QMXWindowManager& manager)
{
    if (!context)
        return false;
    QMXJournalListMenuPopulator populator;
    QPointer<QMXWindowManager> guarded(&manager);
    return populator.placeJournalItemsInMenu(menu, afterItem, context, [guarded](QMJournal* journal) {
        if (guarded)
            openJournal(journal, *guarded);
    });
}

bool QMXJournalMenuLists::placeJournalsInMenu(
    QMenu* menu, QAction* afterItem, platform::ManagedObjectContext* context, QMXWindowManager& manager)
{
    if (!context)
        return false;
    QMXJournalListMenuPopulator populator;
    QPointer<QMXWindowManager> guarded(&manager);
    return populator.placeJournalItemsInMenu(menu, afterItem, context, [guarded, context](QMJournal* journal) {
        if (guarded)
            openEntryInJournal(journal, *context, *guarded);
    });
}

bool QMXJournalMenuLists::placeJournalWindowsInMenu(QMenu* menu, QAction* afterItem, QMXWindowManager& manager)
{
    if (!menu)
        return false;
    for (QAction* item : menu->actions()) {
        if (QMXMenuItemTag(item) == QMXJournalWindowMenuItemTag) {
            menu->removeAction(item);
            item->deleteLater();
        }
    }
    const QList<QAction*> items = menu->actions();
    const qsizetype start = afterItem ? items.indexOf(afterItem) + 1 : 0;
    QAction* before = start < items.size() ? items.at(start) : nullptr;
    const QList<QMXManagedJournalWindow*> controllers = manager.journalWindowControllers();
    QPointer<QMXWindowManager> guarded(&manager);
    for (QMXManagedJournalWindow* controller : controllers) {
        QWidget* window = controller->window();
        auto* item = new QAction(window ? platform::titleShowing(window->windowTitle()) : QString(), menu);
        QMXSetMenuItemTag(item, int(QMXJournalWindowMenuItemTag));
        item->setCheckable(true);
        item->setChecked(window && window == QApplication::activeWindow());
        QPointer<QWidget> weakWindow(window);
        QObject::connect(item, &QAction::triggered, item, [guarded, weakWindow] {
            if (guarded)
                showJournalWindowOf(weakWindow.data(), *guarded);
        });
        menu->insertAction(before, item);
    }
    return !controllers.isEmpty();
}

void QMXJournalMenuLists::openJournal(QMJournal* journal, QMXWindowManager& manager)
{
    if (!journal)
        return;
    if (QMXManagedJournalWindow* shown = manager.controllerForSelectedJournal(journal)) {
        shown->showWindow();
        return;
    }
    if (QWidget* key = QApplication::activeWindow()) {
        if (QMXManagedJournalWindow* made = manager.addNewSinglePaneWindowNextToWindow(key, { journal }))
            made->showWindow();
        return;
    }
    manager.showWindowForJournal(journal);
}

QMEntry* QMXJournalMenuLists::openEntryInJournal(
    QMJournal* journal, platform::ManagedObjectContext& context, QMXWindowManager& manager)
{
    if (!journal)
        return nullptr;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    QMXLogInfo("Creating new entry in WindowRootViewController.handleNewEntryInNewWindow");
    if (QMXPrefs::sharedPrefs().addLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    entry->setJournal(journal);
    QMXApplyJournalTemplate(entry);
    // A failed save leaves the entry to the editor's next save.
    (void)context.save();
    QMXTrackNewEntry(entry, true);
    QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::handleNewEntryInNewWindow);
    if (QMXManagedEntryWindow* window = manager.showSinglePaneWindowForEntry(entry))
        window->showWindow();
    return entry;
}
