// The entry context menu as the application shows it on timeline rows, media cells and other
// places.
#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/model/Store/QMContextSaving.h"

#include <QWidget>

namespace {

// Finds the old menus as direct children of the owner, so it relies on each menu having been
// created with that owner as its parent. The new menu is normally among them already, hence the
// comparison.
void replaceMenu(QWidget* owner, ContextualEntryMenu* menu)
{
    // What the last menu started (sheets, popovers) may outlive it, so the
    // old menu goes only when a new one comes.
    for (ContextualEntryMenu* old : owner->findChildren<ContextualEntryMenu*>(Qt::FindDirectChildrenOnly)) {
        if (old != menu)
            old->deleteLater();
    }
}

// The common base of every menu here: it sets the link builder but no entries, which the caller
// adds. A missing context or owner gives null, and callers pass that on.
ContextualEntryMenu* makeMenuIn(platform::ManagedObjectContext* context, QWidget* owner, bool showCounts)
{
    if (!context || !owner)
        return nullptr;
    auto* menu = new ContextualEntryMenu(context, showCounts, owner);
    menu->setEntryIDToURLBlock(
        [](const QString& identifier) { return QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(identifier); });
    return menu;
}

ContextualEntryMenu* makeMenu(QMEntry* entry, QWidget* owner, bool showCounts)
{
    // A null entry becomes a null context, which makeMenuIn turns into a null menu.
    ContextualEntryMenu* menu = makeMenuIn(entry ? entry->managedObjectContext() : nullptr, owner, showCounts);
    if (menu)
        menu->setEntry(entry);
    return menu;
}

// Tries the kinds of selection in a fixed order: selected entries first, then an on-this-day date,
// then a day. Only a single selected entry gets the counts.
ContextualEntryMenu* makeToolbarMenu(QMFilteredEntriesResultsController& filter, QWidget* sender)
{
    const auto selection = QMFilteredEntriesSelection::selectionForFilter(filter);
    platform::ManagedObjectContext* main = filter.context();
    if (!selection || !main)
        return nullptr;
    const QSet<QMEntry*> selected = selection->selected();
    if (selected.size() == 1) {
        QMEntry* entry = *selected.begin();
        // The menu's counts and exports read the stored entry.
        if (platform::ManagedObjectContext* own = entry->managedObjectContext())
            saveIfPossible(*own);
        return makeMenu(entry, sender, true);
    }
    QList<QMEntry*> entries;
    // The date branches fetch from the filter's context and keep this value; selected entries
    // replace it with their own.
    platform::ManagedObjectContext* context = main;
    if (!selected.isEmpty()) {
        entries = QList<QMEntry*>(selected.begin(), selected.end());
        // The menu takes one context for all its entries, that of the first, and a set has no
        // defined order, so the selected entries are expected to share it. If it is null,
        // makeMenuIn returns no menu.
        context = entries.first()->managedObjectContext();
        if (context)
            saveIfPossible(*context);
    } else if (const auto onThisDay = selection->onThisDayDate()) {
        QMTodayEntriesManager manager(*main);
        // The stored day carries no time zone, so it is turned into a date in the system's zone
        // for the query, as in the day branch below.
        entries = manager.allEntriesFromAllYearsOnDay(onThisDay->dateIn(QTimeZone::systemTimeZone()));
    } else if (const auto day = selection->dayViewDate()) {
        const auto shown = filter.criteria()->journals();
        // No journals and an empty set of them are both passed on as no value, never as an empty
        // list.
        const std::optional<QList<QMJournal*>> journals = shown && !shown->isEmpty()
            ? std::optional(QList<QMJournal*>(shown->begin(), shown->end()))
            : std::nullopt;
        // A failed fetch leaves the menu without entries.
        if (const auto found = QMEntryQueries::entriesOnDay(day->dateIn(QTimeZone::systemTimeZone()), journals, *main))
            entries = found.value();
    } else {
        return nullptr;
    }
    ContextualEntryMenu* menu = makeMenuIn(context, sender, false);
    // The list may be empty, for example on a day without entries; the menu is still made and
    // shown.
    if (menu)
        menu->setEntries(entries);
    return menu;
}

// Shows `menu` (none: nothing) under `sender`, in place of the last one
// opened from it.
ContextualEntryMenu* popUpUnder(ContextualEntryMenu* menu, QWidget* sender)
{
    if (!menu)
        return nullptr;
    menu->setPositioningViewForPopups(sender);
    // Runs only once a new menu exists, so a click that yields none leaves the previous menu in
    // place.
    replaceMenu(sender, menu);
    // The point (0, height) is the sender's lower left corner: for a button 30 pixels high the
    // menu opens at (0, 30) from its top left.
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
    return menu;
}

} // namespace

// With A and B selected, a click on B gives both, while a click on C gives C alone. No clicked
// entry gives an empty list, whatever is selected.
QList<QMEntry*> QMXEntryContextMenuEntries(QMEntry* clicked, const QList<QMEntry*>& selection)
{
    if (!clicked)
        return {};
    return selection.contains(clicked) ? selection : QList<QMEntry*> { clicked };
}

ContextualEntryMenu* QMXMakeEntryContextMenu(
    QMEntry* clicked, const QList<QMEntry*>& selection, QWidget* owner, bool showCounts)
{
    ContextualEntryMenu* menu = makeMenu(clicked, owner, showCounts);
    if (!menu)
        return nullptr;
    // makeMenu has set the clicked entry alone; this widens the menu to the selection when the
    // click fell inside it.
    menu->setEntries(QMXEntryContextMenuEntries(clicked, selection));
    replaceMenu(owner, menu);
    return menu;
}

ContextualEntryMenu* QMXShowEntryMenuUnder(QMEntry* entry, QWidget* sender, bool showCounts)
{
    // A null sender makes makeMenu return null, and popUpUnder then returns before it uses the
    // sender.
    return popUpUnder(makeMenu(entry, sender, showCounts), sender);
}

ContextualEntryMenu* QMXShowToolbarEntryMenu(QMFilteredEntriesResultsController& filter, QWidget* sender)
{
    // makeToolbarMenu may save contexts and run queries before it needs the sender, so a null
    // sender is turned away first.
    return popUpUnder(sender ? makeToolbarMenu(filter, sender) : nullptr, sender);
}
