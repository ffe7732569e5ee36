#pragma once
// Media dropped on an entry's row of the timeline becomes attachments of
// that entry: the drag is taken over an entry row when it carries at least
// one image, audio, video or PDF (the badge counts them), the row is
// marked while the drag is over it, and a drop reads the contents and
// hands them to the kit's attachment handler with the drag-and-drop media
// source, its sheets on the timeline's window (or the program's first
// window when the timeline has left its own).
//
// Main thread only.

#include "QMXKit/Pasteboard/QMXPasteboardResult.h"

#include "platform/ui/Dragging.h"

#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractItemView;
class QMEntry;
class QMXWaitForPromiseDragSheetController;
class QWidget;

class QMXTimelineDropTarget : public platform::DraggingDestination {
public:
    // `entryAt` gives the entry of a viewport point's row; none for a
    // header or an empty spot.
    QMXTimelineDropTarget(QAbstractItemView* table, std::function<QMEntry*(const QPoint&)> entryAt);

    // The row under the drag, while one is over an entry row.
    QPersistentModelIndex dropRow() const { return m_dropRow; }
    // Runs when the marked row changes (to repaint it).
    std::function<void()> dropRowChanged;

    // Each counts for every kind of attachment an item can give.
    static int countOfAttachableItems(const platform::Pasteboard& pasteboard);
    // Hands the contents to the attachment handler for `entry`, its sheets
    // on `window`, else on the program's first window; with no window at
    // all nothing happens.
    static void insertAttachmentPasteboardResults(const QList<QMXPasteboardResult>& results, const QString& mediaSource,
        std::shared_ptr<QMXWaitForPromiseDragSheetController> progressController, QMEntry* entry, QWidget* window);

    Qt::DropAction draggingEntered(platform::DraggingInfo& info) override;
    Qt::DropAction draggingUpdated(platform::DraggingInfo& info) override;
    void draggingExited() override { setDropRow({}); }
    bool performDragOperation(platform::DraggingInfo& info) override;
    void draggingEnded() override { setDropRow({}); }

private:
    Qt::DropAction operationFor(platform::DraggingInfo& info);
    void setDropRow(const QPersistentModelIndex& row);

    QPointer<QAbstractItemView> m_table;
    std::function<QMEntry*(const QPoint&)> m_entryAt;
    QPersistentModelIndex m_dropRow;
};
