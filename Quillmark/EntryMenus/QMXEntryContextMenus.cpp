#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"

#include "Quillmark/Links/QMXQuillmarkURLDispatcher.h"
#include "Quillmark/Media/QMXMediaCollectionView.h"
#include "Quillmark/Media/QMXMediaDataSource.h"
#include "Quillmark/Media/QMXMediaViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Entries/QMEntry.h"

#include <QPointer>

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

} // namespace

QList<QMEntry*> QMXEntryContextMenuEntries(QMEntry* clicked, const QList<QMEntry*>& selection)
{
    if (!clicked)
        return {};
    return selection.contains(clicked) ? selection : QList<QMEntry*> { clicked };
}

ContextualEntryMenu* QMXMakeEntryContextMenu(QMEntry* clicked, const QList<QMEntry*>& selection, QWidget* owner, bool showCounts)
{
    platform::ManagedObjectContext* context = clicked ? clicked->managedObjectContext() : nullptr;
    if (!context || !owner)
        return nullptr;
    auto* menu = new ContextualEntryMenu(context, showCounts, owner);
    menu->setEntry(clicked);
    menu->setEntries(QMXEntryContextMenuEntries(clicked, selection));
    menu->setEntryIDToURLBlock([](const QString& identifier) { return QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(identifier); });
    replaceMenu(owner, menu);
    return menu;
}

ContextualEntryMenu* QMXShowTimelineContextMenu(QMXTimeLineViewController& timeline, const QPoint& point)
{
    InteractionTableView* table = timeline.table();
    QMXTimelineModel* model = timeline.model();
    if (!table || !model)
        return nullptr;
    const QModelIndex index = table->indexAt(point);
    QMEntry* clicked = index.isValid() ? model->entryAtRow(index.row()) : nullptr;
    if (!clicked)
        return nullptr;
    ContextualEntryMenu* menu = QMXMakeEntryContextMenu(clicked, timeline.currentlySelectedEntriesInTable(), table);
    if (!menu)
        return nullptr;
    menu->popup(table->viewport()->mapToGlobal(point));
    return menu;
}

void QMXInstallTimelineContextMenu(QMXTimeLineViewController& timeline)
{
    InteractionTableView* table = timeline.table();
    if (!table)
        return;
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    const QPointer<QMXTimeLineViewController> weak(&timeline);
    QObject::connect(table, &QWidget::customContextMenuRequested, table, [weak](const QPoint& point) {
        if (weak)
            QMXShowTimelineContextMenu(*weak, point);
    });
}

ContextualEntryMenu* QMXShowMediaContextMenu(QMXMediaViewController& media, const QPoint& point)
{
    QMXMediaCollectionView* view = media.collectionView();
    QMXMediaDataSource* source = media.mediaDataSource();
    if (!view || !source)
        return nullptr;
    const std::optional<int> item = view->itemAtViewportPoint(point);
    QMAttachment* attachment = item ? source->attachmentForIndexPath(*item) : nullptr;
    QMEntry* entry = attachment ? attachment->entry() : nullptr;
    if (!entry)
        return nullptr;
    ContextualEntryMenu* menu = QMXMakeEntryContextMenu(entry, { entry }, view);
    if (!menu)
        return nullptr;
    menu->popup(view->viewport()->mapToGlobal(point));
    return menu;
}

void QMXInstallMediaContextMenu(QMXMediaViewController& media)
{
    QMXMediaCollectionView* view = media.collectionView();
    if (!view)
        return;
    view->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    const QPointer<QMXMediaViewController> weak(&media);
    QObject::connect(view->viewport(), &QWidget::customContextMenuRequested, view, [weak](const QPoint& point) {
        if (weak)
            QMXShowMediaContextMenu(*weak, point);
    });
}

ContextualEntryMenu* QMXShowToolbarEntryMenu(const QList<QMEntry*>& selected, QWidget* sender)
{
    QMEntry* entry = selected.value(0);
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    if (!context || !sender)
        return nullptr;
    auto* menu = new ContextualEntryMenu(context, false, sender);
    menu->setEntry(entry);
    menu->setEntryIDToURLBlock([](const QString& identifier) { return QMXQuillmarkURLDispatcher::urlForViewingEntryWithID(identifier); });
    menu->setPositioningViewForPopups(sender);
    replaceMenu(sender, menu);
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
    return menu;
}
