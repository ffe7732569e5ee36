// Media dropped on a timeline row: counting attachable items, marking the row under the drag, and
// adding the contents to that entry.
#include "Quillmark/Timeline/QMXTimelineDropTarget.h"

#include "QMXKit/EditController/QMXEntryEditViewController.h"
#include "QMXKit/MediaViews/QMXPasteboardAttachmentHandler.h"
#include "QMXKit/Pasteboard/QMXPasteboardContentRetriever.h"
#include "QMXKit/Pasteboard/QMXPasteboardItemReading.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/foundation/Types/QMLoggedMediaSource.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QAbstractItemView>
#include <QApplication>

QMXTimelineDropTarget::QMXTimelineDropTarget(QAbstractItemView* table, std::function<QMEntry*(const QPoint&)> entryAt)
    : m_table(table)
    , m_entryAt(std::move(entryAt))
{
}

int QMXTimelineDropTarget::countOfAttachableItems(const platform::Pasteboard& pasteboard)
{
    int count = 0;
    for (const platform::PasteboardItem& item : pasteboard.items()) {
        count += QMXPasteboardItemReading::hasRetrievableImage(item) ? 1 : 0;
        count += QMXPasteboardItemReading::hasRetrievableAudio(item) ? 1 : 0;
        count += QMXPasteboardItemReading::hasRetrievableVideo(item) ? 1 : 0;
        count += QMXPasteboardItemReading::hasRetrievablePDF(item) ? 1 : 0;
    }
    return count;
}

void QMXTimelineDropTarget::setDropRow(const QPersistentModelIndex& row)
{
    if (row == m_dropRow)
        return;
    m_dropRow = row;
    if (dropRowChanged)
        dropRowChanged();
}

Qt::DropAction QMXTimelineDropTarget::operationFor(platform::DraggingInfo& info)
{
    QMEntry* entry = m_table && m_entryAt ? m_entryAt(info.draggingLocation()) : nullptr;
    if (!entry || entry->inTrashJournal()) {
        setDropRow({});
        return Qt::IgnoreAction;
    }
    const int count = countOfAttachableItems(info.draggingPasteboard());
    if (count == 0) {
        setDropRow({});
        return Qt::IgnoreAction;
    }
    info.setNumberOfValidItemsForDrop(count);
    setDropRow(QPersistentModelIndex(m_table->indexAt(info.draggingLocation())));
    const Qt::DropActions mask = info.draggingSourceOperationMask();
    if (mask & Qt::CopyAction)
        return Qt::CopyAction;
    if (mask & Qt::MoveAction)
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

Qt::DropAction QMXTimelineDropTarget::draggingEntered(platform::DraggingInfo& info)
{
    return operationFor(info);
}

Qt::DropAction QMXTimelineDropTarget::draggingUpdated(platform::DraggingInfo& info)
{
    // The pointer may have moved to another row.
    return operationFor(info);
}

bool QMXTimelineDropTarget::performDragOperation(platform::DraggingInfo& info)
{
    QMEntry* entry = m_table && m_entryAt ? m_entryAt(info.draggingLocation()) : nullptr;
    if (!entry)
        return false;
    // Read now: the drag's data is gone once the drop returns.
    std::shared_ptr<QMXPasteboardContentRetriever> retriever = QMXPasteboardContentRetriever::make(info);
    QPointer<QWidget> window = m_table ? m_table->window() : nullptr;
    retriever->progressSheetWindow = window;
    const QPointer<QAbstractItemView> table = m_table;
    const QString uuid = entry->uuid();
    platform::DispatchQueue::main().async([retriever, window, table, entry, uuid] {
        retriever->retrieveContents([window, table, entry, uuid](const QList<QMXPasteboardResult>& results,
                                        const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet) {
            // The entry may have gone while the files arrived.
            const bool alive = entry && entry->managedObjectContext() && !entry->isDeleted() && entry->uuid() == uuid;
            if (results.isEmpty() || !alive) {
                if (sheet)
                    sheet->dismissSheet();
                return;
            }
            insertAttachmentPasteboardResults(
                results, QMLoggedMediaSource::dragAndDrop(), sheet, entry, table ? table->window() : window.data());
        });
    });
    platform::NotificationCenter::defaultCenter().post(
        QMXTimelineDidAddPhotoNotificationName, nullptr, { { QStringLiteral("entryUUID"), uuid } });
    return true;
}

void QMXTimelineDropTarget::insertAttachmentPasteboardResults(const QList<QMXPasteboardResult>& results,
    const QString& mediaSource, std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController,
    QMEntry* entry, QWidget* window)
{
    QWidget* host = window && window->isVisible() ? window : nullptr;
    if (!host) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* candidate : windows) {
            if (candidate->isWindow() && candidate->isVisible()) {
                host = candidate;
                break;
            }
        }
    }
    if (!host || !entry)
        return;
    QMXPasteboardAttachmentHandler::make(host, entry)
        ->insertAttachmentPasteboardResults(results, mediaSource, std::move(progressController));
}
