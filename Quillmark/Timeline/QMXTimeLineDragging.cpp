// The timeline as a drag source: the selected entries leave as their
// pasteboard items (the store's object address and the entry's text), which
// a journal of the sidebar moves or copies them by, and which other programs
// read as text.

#include "Quillmark/Timeline/QMXTimeLineViewController.h"

#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMPasteboardItem.h"

#include "platform/ui/Dragging.h"

#include <QPixmap>

namespace {

platform::PasteboardItem platformItem(const QMPasteboardItem& core)
{
    platform::PasteboardItem item;
    for (const QString& type : core.types()) {
        if (const std::optional<QByteArray> data = core.dataForType(type))
            item.setData(*data, type);
    }
    return item;
}

} // namespace

QList<platform::PasteboardItem> QMXTimeLineViewController::pasteboardItemsForDraggedRows() const
{
    QList<platform::PasteboardItem> items;
    for (QMEntry* entry : currentlySelectedEntriesInTable())
        items.append(platformItem(entry->pasteboardItem()));
    return items;
}

bool QMXTimeLineViewController::interactionTableViewStartDrag(InteractionTableView& table, Qt::DropActions)
{
    const QList<platform::PasteboardItem> items = pasteboardItemsForDraggedRows();
    // A header row or an empty selection drags nothing.
    if (items.isEmpty())
        return true;
    QPixmap image;
    const QModelIndex current = table.currentIndex();
    if (current.isValid())
        image = table.viewport()->grab(table.visualRect(current));
    // Entries move between journals here and are copied by other programs;
    // links and deletion by the receiver are never offered.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    platform::DraggingSession::begin(
        table.viewport(), items, image, QPoint(image.width() / 4, image.height() / 2), { offered, offered });
    return true;
}
