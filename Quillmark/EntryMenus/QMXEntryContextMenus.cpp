#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "QMCore/Entries/Entry/QMEntry.h"

#include <QWidget>

namespace {

void replaceMenu(QWidget* owner, ContextualEntryMenu* menu)
{
    // What the last menu started (sheets, popovers) may outlive it, so the
    // old menu goes only when a new one comes.
    for (ContextualEntryMenu* old : owner->findChildren<ContextualEntryMenu*>(Qt::FindDirectChildrenOnly)) {
        if (old != menu)
            old->deleteLater();
    }
}

ContextualEntryMenu* makeMenu(QMEntry* entry, QWidget* owner, bool showCounts)
{
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    if (!context || !owner)
        return nullptr;
    auto* menu = new ContextualEntryMenu(context, showCounts, owner);
    menu->setEntry(entry);
    menu->setEntryIDToURLBlock([](const QString& identifier) { return QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(identifier); });
    return menu;
}

} // namespace

QList<QMEntry*> QMXEntryContextMenuEntries(QMEntry* clicked, const QList<QMEntry*>& selection)
{
    if (!clicked)
        return {};
    return selection.contains(clicked) ? selection : QList<QMEntry*> { clicked };
}

ContextualEntryMenu* QMXMakeEntryContextMenu(QMEntry* clicked, const QList<QMEntry*>& selection, QWidget* owner, bool showCounts)
{
    ContextualEntryMenu* menu = makeMenu(clicked, owner, showCounts);
    if (!menu)
        return nullptr;
    menu->setEntries(QMXEntryContextMenuEntries(clicked, selection));
    replaceMenu(owner, menu);
    return menu;
}

ContextualEntryMenu* QMXShowEntryMenuUnder(QMEntry* entry, QWidget* sender, bool showCounts)
{
    ContextualEntryMenu* menu = makeMenu(entry, sender, showCounts);
    if (!menu)
        return nullptr;
    menu->setPositioningViewForPopups(sender);
    replaceMenu(sender, menu);
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
    return menu;
}

ContextualEntryMenu* QMXShowToolbarEntryMenu(const QList<QMEntry*>& selected, QWidget* sender)
{
    return QMXShowEntryMenuUnder(selected.value(0), sender, false);
}
