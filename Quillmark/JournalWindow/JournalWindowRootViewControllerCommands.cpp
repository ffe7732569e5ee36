// Deleting, restoring and starring entries, and opening windows.

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/JournalWindow/JournalWindowManaging.h"
#include "Quillmark/JournalWindow/MainWindowController.h"

#include "QMXKit/Extensions/QMXResponderActions.h"
#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/EntryActions/QMXDeleteEntriesConfirmationAlert.h"

#include "QMCore/Criteria/QMFilteredEntriesCriteria.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Lists/QMFilteredEntriesResultsController.h"
#include "QMCore/ModelExtensions/TrashManager.h"
#include "QMCore/Localization/QMLocalizedString.h"
#include "QMCore/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Binds the command names to the handlers below. Some commands act on entries carried by the
// sender, others on the window's current selection, and the sender is ignored for those.
void JournalWindowRootViewController::registerEntryCommands()
{
    namespace A = QMXResponderActions;
    using platform::ActionSender;
    // The second argument is the permanently flag: false moves the entries to the trash, true
    // deletes them for good.
    registerAction(A::handleDeleteEntries, [this](const ActionSender& s) { handleDeleteEntries(QMXEntriesOfSender(s), false); });
    registerAction(A::handlePermanentlyDeletedEntries,
                   [this](const ActionSender& s) { handleDeleteEntries(QMXEntriesOfSender(s), true); });
    registerAction(A::handleDeleteSelectedEntries, [this](const ActionSender&) { handleDeleteSelectedEntries(false); });
    registerAction(A::handlePermanentlyDeletedSelectedEntries,
                   [this](const ActionSender&) { handleDeleteSelectedEntries(true); });
    registerAction(A::handlePermanentlyDeleteAllEntries, [this](const ActionSender&) { handlePermanentlyDeleteAllEntries(); });
    registerAction(A::handleRestoreEntries, [this](const ActionSender& s) { handleRestoreEntries(QMXEntriesOfSender(s)); });
    registerAction(A::handleRestoreSelectedEntries, [this](const ActionSender&) {
        // handleRestoreEntries does not check for an empty list itself, so an empty selection is
        // stopped here.
        if (const QList<QMEntry*> selected = selectedEntries(); !selected.isEmpty())
            handleRestoreEntries(selected);
    });
    registerAction(A::toggleFavoriteForSelectedEntries, [this](const ActionSender&) { toggleFavoriteForSelectedEntries(); });
    registerAction(A::handleNewWindowForJournal, [this](const ActionSender& s) {
        const auto* journal = s.value<QMJournal*>();
        // A sender without a journal becomes null, which opens the new window on all entries.
        handleNewWindowForJournal(journal ? *journal : nullptr);
    });
    registerAction(A::handleOpenEntryInNewWindow,
                   [this](const ActionSender& s) { handleOpenEntryInNewWindow(QMXEntryOfSender(s)); });
    registerAction(A::handleNewEntry, [this](const ActionSender&) { handleNewEntry(); });
    registerAction(A::handleNewEntryInSinglePane, [this](const ActionSender&) { handleNewEntry(); });
    registerAction(A::handleNewEntryInNewWindow, [this](const ActionSender&) { handleNewEntryInNewWindow(); });
    registerAction(A::handleNewEntryForDate, [this](const ActionSender& s) {
        // A sender that holds no date creates nothing, rather than an entry with a made-up date.
        if (const auto* date = s.value<QDateTime>())
            handleNewEntryForDate(*date);
    });
    registerAction(A::handleNewEntryForLocation, [this](const ActionSender& s) {
        // The test covers the type the sender holds, not the location itself: a sender holding a
        // null QMLocation pointer still reaches the handler, with null.
        if (const auto* location = s.value<QMLocation*>())
            handleNewEntryForLocation(*location);
    });
    registerAction(A::handleNewEntryForAudioDatas, [this](const ActionSender& s) {
        if (const auto* datas = s.value<QList<QByteArray>>())
            handleNewEntryForAudioDatas(*datas);
    });
    registerAction(A::handleNewEntryForProcessedImageDatas, [this](const ActionSender& s) {
        if (const auto* datas = s.value<QList<QByteArray>>())
            handleNewEntryForProcessedImageDatas(*datas);
    });
}

// ---- Deleting and restoring ----

void JournalWindowRootViewController::handleDeleteEntries(const QList<QMEntry*>& entries, bool permanently)
{
    // The confirmation is shown in this window, so nothing is deleted before the view is loaded
    // and placed in one. The check applies to the m_confirmDeletion path as well.
    QWidget* window = isViewLoaded() ? view()->window() : nullptr;
    if (!window || entries.isEmpty())
        return;
    // m_confirmDeletion, when set, replaces the kit's alert. The alert then plays no part, and the
    // code further down does the deleting, saving and logging itself.
    if (!m_confirmDeletion) {
        // The kit's confirmation asks (the trash once, permanent deletion
        // always) and deletes, telling the user of a failure.
        auto* alert = new QMXDeleteEntriesConfirmationAlert(entries, permanently, window);
        // True means the alert needed no question and is finished. Otherwise it must stay alive
        // until the user has answered, so its completion callback frees it, with deleteLater
        // because the alert may still be running at that moment.
        if (alert->performActionIfPossibleInWindow(window)) {
            alert->deleteLater();
            return;
        }
        alert->presentConfirmationInWindow(window, [alert](bool) { alert->deleteLater(); });
        return;
    }
    if (!m_confirmDeletion(entries, permanently))
        return;
    TrashManager trash;
    const QMStatus done = permanently ? trash.deleteEntries(entries) : trash.trashEntries(entries);
    // Returning before the save keeps a failed deletion from being written to the store by this
    // call.
    if (!done) {
        QMXLogError("Error deleting entries: %@", done.error().localizedDescription());
        return;
    }
    saveIfPossible(*m_filter->context());
}

void JournalWindowRootViewController::handleDeleteSelectedEntries(bool permanently)
{
    if (const QList<QMEntry*> selected = selectedEntries(); !selected.isEmpty())
        handleDeleteEntries(selected, permanently);
}

void JournalWindowRootViewController::handlePermanentlyDeleteAllEntries()
{
    // "All" means what the window's filter lists at this moment, not every entry in the store:
    // narrowing the filter narrows the deletion. Items whose object is not an entry are passed
    // over, and the usual confirmation still follows in handleDeleteEntries.
    QList<QMEntry*> listed;
    for (const QMFetchedResultsItem& item : m_filter->resultsWithSections(false)) {
        if (auto* entry = dynamic_cast<QMEntry*>(item.object()))
            listed.append(entry);
    }
    if (!listed.isEmpty())
        handleDeleteEntries(listed, true);
}

// Unlike deletion this asks nothing and needs no loaded view; a failure is only logged.
void JournalWindowRootViewController::handleRestoreEntries(const QList<QMEntry*>& entries)
{
    TrashManager trash;
    const QMStatus restored = trash.restoreEntries(entries);
    if (!restored)
        QMXLogError("Error restoring entry: %@", restored.error().localizedDescription());
}

// ---- Starring ----

void JournalWindowRootViewController::toggleFavoriteForSelectedEntries()
{
    const QList<QMEntry*> selected = selectedEntries();
    if (selected.isEmpty())
        return;
    // One unstarred entry is enough to star the whole selection. With starred, starred, unstarred
    // the result is true and all three end up starred; toggling again finds none unstarred, gives
    // false and clears all three.
    const bool star = std::any_of(selected.begin(), selected.end(), [](QMEntry* entry) { return !entry->starredValue(); });
    for (QMEntry* entry : selected)
        entry->setStarredValue(star);
    // Saved once after the loop, so the whole selection changes in a single save.
    saveIfPossible(*m_filter->context());
}

// ---- Windows ----

void JournalWindowRootViewController::handleNewWindowForJournal(QMJournal* journal)
{
    JournalWindowManaging* manager = JournalWindowManaging::shared();
    MainWindowController* controller = manager ? manager->addMainWindowController() : nullptr;
    if (!controller)
        return;
    if (const auto journals = m_filter->criteria()->journals(); journals && !journals->isEmpty()) {
        QSet<QMJournal*> mapped;
        platform::ManagedObjectContext* context = controller->context();
        for (QMJournal* shown : *journals) {
            // A managed object belongs to one context, so each journal is looked up by its ID in
            // the new window's context instead of being passed across. One that yields no journal
            // there is left out.
            if (auto* own = dynamic_cast<QMJournal*>(context ? context->objectWithID(shown->objectID()) : nullptr))
                mapped.insert(own);
        }
        controller->filter()->criteria()->setJournals(mapped);
    }
    // Placed before showWindow, so the window does not appear in one spot and then jump to
    // another.
    if (isViewLoaded() && view()->window())
        controller->placeWindowNextTo(view()->window());
    // An empty list stands for all entries. The journal may come from this window's context, since
    // setSelectedJournals maps it to the new window's own.
    controller->setSelectedJournals(journal ? QList<QMJournal*>{ journal } : QList<QMJournal*>());
    controller->showWindow();
}

void JournalWindowRootViewController::handleOpenEntryInNewWindow(QMEntry* entry)
{
    // This comes before the null check, so a null entry while nothing is displayed also compares
    // equal and sets reading mode.
    if (m_entryDisplayController && m_entryDisplayController->entry() == entry)
        m_entryDisplayController->setDisplayMode(QMXEntryDisplayModeReading);
    if (!entry)
        return;
    JournalWindowManaging* manager = JournalWindowManaging::shared();
    // The entry window opens for reading; false from the manager counts the same as having no
    // manager.
    if (manager && manager->showSinglePaneWindowForEntry(entry, QMXEntryDisplayModeReading))
        return;
    // Without entry windows the entry opens in this window's detail column.
    handleReadForEntry(entry);
}
