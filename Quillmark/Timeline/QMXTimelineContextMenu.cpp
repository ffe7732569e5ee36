// The timeline's right click: the entry context menu for the selection, or for the clicked row's
// entry alone.
#include "Quillmark/Timeline/QMXTimelineContextMenu.h"

#include "Quillmark/EntryMenus/QMXEntryContextMenus.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/EntryActions/ContextualEntryMenu.h"

#include <QPointer>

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
