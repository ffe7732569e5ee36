// A journal window's entry commands: trashing, deleting, restoring, starring and opening windows.
#include "Quillmark/JournalWindow/QMXJournalWindowEntryCommands.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/entities/ModelExtensions/TrashManager.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Window.h"

// Runs a window's commands on entries and opens further windows. The commands for selected entries
// read the selection from the root controller and, for deleting and restoring, pass it to the
// command that takes a list, so both share one path. An empty selection changes nothing. The root
// is held by reference and not owned, so it must outlive this object.
QMXJournalWindowEntryCommands::QMXJournalWindowEntryCommands(JournalWindowRootViewController& root)
    : m_root(root)
{
}

// ---- Deleting and restoring ----

std::shared_ptr<TrashManager> QMXJournalWindowEntryCommands::trashManager() const
{
    // Edit > Undo of the window takes a trash or a restore back.
    const auto trash = std::make_shared<TrashManager>();
    // Without a loaded view, or in a window that is not a platform::Window, the manager is
    // returned with no undo manager set here.
    QWidget* shown = m_root.isViewLoaded() ? m_root.view()->window() : nullptr;
    if (auto* window = qobject_cast<platform::Window*>(shown))
        trash->setUndoManager(&window->undoManager());
    return trash;
}

// There are two paths. Without an installed confirmation the kit's alert both asks and deletes;
// with one, this method asks it, deletes through trashManager() and saves. An empty list, or a
// view that is not in a window, ends the command before any question is put.
void QMXJournalWindowEntryCommands::handleDeleteEntries(const QList<QMEntry*>& entries, bool permanently)
{
    QWidget* window = m_root.isViewLoaded() ? m_root.view()->window() : nullptr;
    if (!window || entries.isEmpty())
        return;
    if (!m_confirmDeletion) {
        // The kit's confirmation asks (the trash once, permanent deletion
        // always) and deletes, telling the user of a failure.
        auto* alert = new QMXDeleteEntriesConfirmationAlert(entries, permanently, window);
        // True means the alert is finished without a question, so it can go at once. Otherwise it
        // has to live until the user answers, and the callback releases it; deleteLater waits for
        // the event loop, so the alert is not destroyed while its own callback is still running.
        if (alert->performActionIfPossibleInWindow(window)) {
            alert->deleteLater();
            return;
        }
        alert->presentConfirmationInWindow(window, [alert](bool) { alert->deleteLater(); });
        return;
    }
    if (!m_confirmDeletion(entries, permanently))
        return;
    const std::shared_ptr<TrashManager> trash = trashManager();
    const QMStatus done = permanently ? trash->deleteEntries(entries) : trash->trashEntries(entries);
    // A failure is logged and returns before the save, so this command does not write a half-done
    // deletion.
    if (!done) {
        QMXLogError("Error deleting entries: %@", done.error().localizedDescription());
        return;
    }
    saveIfPossible(*m_root.filterController()->context());
}

void QMXJournalWindowEntryCommands::handleDeleteSelectedEntries(bool permanently)
{
    if (const QList<QMEntry*> selected = m_root.selectedEntries(); !selected.isEmpty())
        handleDeleteEntries(selected, permanently);
}

void QMXJournalWindowEntryCommands::handlePermanentlyDeleteAllEntries()
{
    QList<QMEntry*> listed;
    // The list is completed before anything is deleted, so the deletion cannot change the results
    // while they are being walked. Rows whose object is not an entry are skipped.
    for (const QMFetchedResultsItem& item : m_root.filterController()->resultsWithSections(false)) {
        if (auto* entry = dynamic_cast<QMEntry*>(item.object()))
            listed.append(entry);
    }
    if (!listed.isEmpty())
        handleDeleteEntries(listed, true);
}

void QMXJournalWindowEntryCommands::handleRestoreEntries(const QList<QMEntry*>& entries)
{
    const QMStatus restored = trashManager()->restoreEntries(entries);
    if (!restored)
        QMXLogError("Error restoring entry: %@", restored.error().localizedDescription());
}

void QMXJournalWindowEntryCommands::handleRestoreSelectedEntries()
{
    if (const QList<QMEntry*> selected = m_root.selectedEntries(); !selected.isEmpty())
        handleRestoreEntries(selected);
}

// ---- Starring ----

void QMXJournalWindowEntryCommands::toggleFavoriteForSelectedEntries()
{
    const QList<QMEntry*> selected = m_root.selectedEntries();
    if (selected.isEmpty())
        return;
    // Decided once before the loop, because the loop changes the values it reads. One unstarred
    // entry is enough: starred, unstarred, starred gives true and all three end up starred, while
    // three starred entries give false and all lose their star.
    const bool star
        = std::any_of(selected.begin(), selected.end(), [](QMEntry* entry) { return !entry->starredValue(); });
    for (QMEntry* entry : selected)
        entry->setStarredValue(star);
    saveIfPossible(*m_root.filterController()->context());
}

// ---- Windows ----

void QMXJournalWindowEntryCommands::handleNewWindowForJournal(QMJournal* journal)
{
    QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared();
    MainWindowController* controller = manager ? manager->addMainWindowController() : nullptr;
    if (!controller)
        return;
    if (const auto journals = m_root.filterController()->criteria()->journals(); journals && !journals->isEmpty()) {
        QSet<QMJournal*> mapped;
        platform::ManagedObjectContext* context = controller->context();
        // The filter's journals belong to this window's context, so each is looked up by object ID
        // in the new controller's context. One that is not found there is left out of the new
        // filter.
        for (QMJournal* shown : *journals) {
            if (auto* own = dynamic_cast<QMJournal*>(context ? context->objectWithID(shown->objectID()) : nullptr))
                mapped.insert(own);
        }
        controller->filter()->criteria()->setJournals(mapped);
    }
    // Placed before showWindow, so the window is already in position when it appears.
    if (m_root.isViewLoaded() && m_root.view()->window())
        controller->placeWindowNextTo(m_root.view()->window());
    controller->setSelectedJournals(journal ? QList<QMJournal*> { journal } : QList<QMJournal*>());
    controller->showWindow();
}

void QMXJournalWindowEntryCommands::handleOpenEntryInNewWindow(QMEntry* entry)
{
    // If this window's detail column shows the same entry, it leaves editing first, so the entry
    // is not being edited here when its own window opens.
    if (QMXEntryDisplayViewController* display = m_root.entryDisplayController(); display && display->entry() == entry)
        display->setDisplayMode(QMXEntryDisplayModeReading);
    if (!entry)
        return;
    QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared();
    if (manager && manager->showSinglePaneWindowForEntry(entry, QMXEntryDisplayModeReading))
        return;
    // Without entry windows the entry opens in this window's detail column.
    m_root.handleReadForEntry(entry);
}
