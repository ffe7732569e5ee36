// The context menu of journals: new entry, settings, sort order, own window, export and open-in.
#include "Quillmark/JournalWindow/QMXContextualJournalMenu.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryEvents/QMXEntryEventMonitor.h"
#include "Quillmark/EntryEvents/QMXJournalTemplate.h"
#include "Quillmark/EntryEvents/QMXNewEntryTracking.h"
#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"
#include "Quillmark/JournalWindow/QMXSortJournalMenu.h"
#include "Quillmark/Preferences/QMXPreferencePanes.h"
#include "Quillmark/Preferences/QMXPrefsJournalsViewController.h"

#include "QMXKit/EntryActions/QMXMenuExportEntry.h"
#include "QMXKit/EntryActions/QMXMenuOpenWithEntry.h"

#include "QMXKit/Logging/QMXLog.h"
#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/text/Mnemonics.h"

#include <QPointer>

// Builds the whole menu for a set of journals in its constructor, then carries out the chosen
// commands. The context comes from one journal of the set, and the entries are fetched through it
// once, so entries made later are not in the list that the open-in submenu and the export of
// several journals use. An empty set leaves the context null, and the commands that need a context
// return early on that. New entries and new windows both ask standsForAllJournals() whether the
// set is the full one.
QMXContextualJournalMenu::QMXContextualJournalMenu(const QSet<QMJournal*>& journals, QWidget* parent)
    : QMenu(parent)
    , m_journals(journals)
{
    if (!m_journals.isEmpty())
        m_context = (*m_journals.begin())->managedObjectContext();
    if (m_context) {
        // The predicate takes a list, so the set is copied into one. A failed fetch leaves
        // m_entries empty, and the menu is built all the same.
        const QList<QMJournal*> list(m_journals.begin(), m_journals.end());
        const auto fetched = m_context->executeFetchRequest(
            QMEntryQueries::fetchRequestWithPredicate(QMEntryQueries::predicateForInAnyJournal(list)));
        if (fetched) {
            for (platform::ManagedObject* object : fetched->objects) {
                if (auto* entry = dynamic_cast<QMEntry*>(object))
                    m_entries.append(entry);
            }
        }
    }

    m_newEntry
        = addAction(QMMainLocalizedString(QStringLiteral("New Entry"), QStringLiteral("Title for new entry menu item")),
            this, [this] { handleAddEntry(); });
    addSeparator();
    m_journalSettings = addAction(
        QMMainLocalizedString(QStringLiteral("Journal Settings"), QStringLiteral("Title for edit journal menu item")),
        this, [this] { handleEditJournal(); });
    // One sort mode stands for one journal; several journals have none.
    if (m_journals.size() == 1) {
        m_sortMenu = new QMXSortJournalMenu(*m_journals.begin(), this);
        m_sortMenu->setTitle(QMMainLocalizedString(
            QStringLiteral("Sort By"), QStringLiteral("Title for options on how to sort entries in timeline")));
        addMenu(m_sortMenu);
    }
    addSeparator();
    m_openInNewWindow = addAction(QMMainLocalizedString(QStringLiteral("Open in New Window"),
                                      QStringLiteral("Title for item to open journal in a new window")),
        this, [this] { handleOpenJournalInNewWindow(); });
    addSeparator();
    addExportAndOpenWith();
    platform::keepMenuMnemonics(this);
}

void QMXContextualJournalMenu::addExportAndOpenWith()
{
    const QString exportTitle
        = QMMainLocalizedString(QStringLiteral("Export"), QStringLiteral("Title for export menu item"));
    // One journal is exported as a journal, several as a list of entries filtered now. With no
    // journal neither branch runs, m_exportMenu stays null and the disabled item below takes its
    // place.
    if (m_journals.size() == 1)
        m_exportMenu = QMXMenuExportEntry::exportMenuForJournal(*m_journals.begin(), this);
    else if (m_journals.size() > 1 && m_context)
        m_exportMenu = QMXMenuExportEntry::exportMenuForEntries(entriesOutsideTrash(), this);
    if (m_exportMenu) {
        m_exportMenu->setTitle(exportTitle);
        m_exportItem = addMenu(m_exportMenu);
    } else {
        // Nothing to export: the item stays, without a submenu.
        m_exportItem = addAction(exportTitle);
        m_exportItem->setEnabled(false);
    }
    m_openWithMenu = new QMXMenuOpenWithEntry(this);
    m_openWithMenu->setTitle(
        QMMainLocalizedString(QStringLiteral("Open In..."), QStringLiteral("Title for Open In menu item")));
    // The block reads the entries when it is called, not when it is set. The guarded pointer makes
    // it answer with an empty list once this menu is gone. Unlike the export of several journals,
    // this list keeps the entries in the Trash.
    const QPointer<QMXContextualJournalMenu> self(this);
    m_openWithMenu->setEntriesBlock([self] { return self ? self->entries() : QList<QMEntry*>(); });
    addMenu(m_openWithMenu);
}

QList<QMEntry*> QMXContextualJournalMenu::entriesOutsideTrash() const
{
    QList<QMEntry*> kept;
    for (QMEntry* entry : m_entries) {
        // An entry without a journal is dropped as well. Of three entries, one in a normal
        // journal, one in the Trash and one with no journal, just the first is kept.
        QMJournal* journal = entry->journal();
        if (journal && !journal->isTrashJournalValue())
            kept.append(entry);
    }
    return kept;
}

void QMXContextualJournalMenu::handleEditJournal()
{
    if (m_journals.size() == 1)
        QMXShowJournalSettings(*m_journals.begin());
    else
        QMXShowPreferencesWindow(QMXPrefsJournalsViewController::prefItemIdentifier());
}

bool QMXContextualJournalMenu::standsForAllJournals() const
{
    // Decided by number: with four visible journals a set of four stands for all, a set of three
    // does not.
    return m_context && m_journals.size() == QMJournal::allVisibleJournalsInContext(*m_context).size();
}

QMJournal* QMXContextualJournalMenu::journalForNewEntry() const
{
    if (!m_context)
        return nullptr;
    // This test comes before the single-journal case, so when just one journal is visible, its own
    // menu also yields the default journal.
    if (standsForAllJournals())
        return QMJournal::defaultJournalInContext(*m_context);
    // The set cannot be empty here, because a non-null context was taken from one of its journals.
    // A QSet has no defined order, so which of several journals comes first is not fixed.
    return *m_journals.begin();
}

QMEntry* QMXContextualJournalMenu::handleAddEntry()
{
    if (!m_context)
        return nullptr;
    QMEntry* entry = QMEntry::insertInManagedObjectContext(m_context);
    QMXLogInfo("Creating new entry %@ in ContextualJournalMenu.handleAddEntry",
        entry->uuid().isEmpty() ? QStringLiteral("(nil)") : entry->uuid());
    // The journal is set before the template is applied, since the template call is handed nothing
    // but the entry and can learn the journal only from it.
    entry->setJournal(journalForNewEntry());
    QMXApplyJournalTemplate(entry);
    if (QMXPrefs::s().addLocationAutomatically())
        entry->fetchCurrentLocationAndWeather(QDateTime(), {});
    // A failed save leaves the entry to the editor's next save.
    (void)m_context->save();
    QMXTrackNewEntry(entry, true);
    QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared();
    // Without a window manager, or without a default controller in the second branch, no editor
    // opens, but the entry still exists, is reported below and is returned.
    if (QMXPrefs::s().shouldOpenEntryInNewWindow()) {
        if (manager)
            manager->showSinglePaneWindowForEntry(entry, QMXEntryDisplayModeEditing);
    } else if (MainWindowController* controller = manager ? manager->defaultController() : nullptr) {
        controller->rootViewController()->handleEditForEntry(entry);
    }
    QMXEntryEventMonitor::entryCreated(entry, QMXEntrySource::handleAddEntry);
    return entry;
}

void QMXContextualJournalMenu::handleOpenJournalInNewWindow()
{
    if (m_journals.isEmpty() || !m_context)
        return;
    QWidget* keyWindow = platform::CommandRouter::keyWindow();
    QMXJournalWindowManaging* manager = QMXJournalWindowManaging::shared();
    if (!keyWindow || !manager)
        return;
    // The list stays empty when the set stands for all journals, which a journal window reads as
    // all entries. With five visible journals, five chosen give an empty list and two give a list
    // of two. The size test for one journal comes first, so a single journal is named even if it
    // is the only visible one.
    QList<QMJournal*> journals;
    if (m_journals.size() == 1)
        journals = { *m_journals.begin() };
    else if (!standsForAllJournals())
        journals = QList<QMJournal*>(m_journals.begin(), m_journals.end());
    if (MainWindowController* controller = manager->addNewSinglePaneWindowNextToWindow(keyWindow, journals)) {
        // Hidden before showWindow(), so the window does not first appear with its sidebar.
        if (QWidget* sidebar = controller->rootViewController()->sideMenuSplitViewItem())
            sidebar->hide();
        controller->showWindow();
        controller->clearEntrySelection();
    }
}
