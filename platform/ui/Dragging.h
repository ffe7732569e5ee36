#pragma once
// Drags and drops. A drag started here offers its items (Pasteboard.h) as
// QMimeData; by default its items move within the application and are
// copied by other programs. Drop targets see a drop as DraggingInfo and
// implement DraggingDestination; DropTarget routes a widget's Qt drag events
// there.
//
// Main thread only.

#include "platform_ui_export.h"
#include "platform/ui/Pasteboard.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <optional>

class QDropEvent;
class QMimeData;
class QWidget;

namespace platform {

// What the source allows, by where the drop lands.
struct DragOperationMasks {
    Qt::DropActions withinApplication = Qt::MoveAction;
    Qt::DropActions outsideApplication = Qt::CopyAction;
};

class PLATFORM_UI_EXPORT DraggingSession {
public:
    // Drags the items from `source` (blocks until the drop or cancel, as Qt
    // drags do) and answers what the drop did; Qt::IgnoreAction when it was
    // cancelled or refused. `image` is the picture under the pointer.
    static Qt::DropAction begin(QWidget* source, const QList<PasteboardItem>& items, const QPixmap& image = {},
        const QPoint& hotSpot = {}, DragOperationMasks masks = {});
    // The drag this process is running; null when none.
    static const DraggingSession* current();

    QWidget* source() const { return m_source.data(); }
    const DragOperationMasks& masks() const { return m_masks; }

private:
    QPointer<QWidget> m_source;
    DragOperationMasks m_masks;
};

// Promised files offered with a drag's data (a fake in tests): a drop's
// pasteboard lists them and the file-promise type.
PLATFORM_UI_EXPORT void attachFilePromiseReceivers(
    QMimeData* data, std::vector<std::shared_ptr<FilePromiseReceiver>> receivers);

// A drop in progress, as the target sees it.
class PLATFORM_UI_EXPORT DraggingInfo {
public:
    // `event` is any of the drag enter, move and drop events; `target` the
    // widget it is for; `snapshot`, when given, the drag's contents as read
    // when it entered.
    DraggingInfo(QDropEvent* event, QWidget* target, const Pasteboard* snapshot = nullptr);

    // The drop's pasteboard, with any promised files.
    Pasteboard draggingPasteboard() const;
    QStringList types() const;
    // The widget the drag started from when it is in this process.
    QWidget* draggingSource() const;
    bool isFromThisApplication() const;
    // What the source allows here.
    Qt::DropActions draggingSourceOperationMask() const;
    // Where the pointer is, in the target's coordinates.
    QPoint draggingLocation() const;
    Qt::KeyboardModifiers modifiers() const;

    // Counted by the destination for the drag's badge.
    void setNumberOfValidItemsForDrop(int count) { m_validItems = count; }
    int numberOfValidItemsForDrop() const { return m_validItems; }

private:
    QDropEvent* m_event;
    QWidget* m_target;
    const Pasteboard* m_snapshot;
    int m_validItems = 0;
};

// The operation a destination may take: the wanted one when the source
// allows it, else the other the source allows (copy first), else none.
PLATFORM_UI_EXPORT Qt::DropAction allowedDropAction(Qt::DropAction wanted, Qt::DropActions sourceMask);

class PLATFORM_UI_EXPORT DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    // What a drop here would do; Qt::IgnoreAction refuses the drag.
    virtual Qt::DropAction draggingEntered(DraggingInfo& info) = 0;
    // By default what draggingEntered answered.
    virtual Qt::DropAction draggingUpdated(DraggingInfo& info);
    virtual void draggingExited() { }
    virtual bool prepareForDragOperation(DraggingInfo&) { return true; }
    // Takes the drop; false refuses it.
    virtual bool performDragOperation(DraggingInfo& info) = 0;
    // After a drop was taken or refused.
    virtual void draggingEnded() { }

private:
    friend class DropTarget;
    Qt::DropAction m_entered = Qt::IgnoreAction;
};

// Routes the drag events of a widget to a destination, for drags that
// offer one of the registered types (FilePromiseReceiver's types match
// drags with promised files). Owned by the widget.
class PLATFORM_UI_EXPORT DropTarget : public QObject {
    Q_OBJECT
public:
    static DropTarget* registerForDraggedTypes(
        QWidget* widget, DraggingDestination* destination, const QStringList& types);
    void setTypes(const QStringList& types) { m_types = types; }
    const QStringList& types() const { return m_types; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DropTarget(QWidget* widget, DraggingDestination* destination, const QStringList& types);
    bool offersRegisteredType(const DraggingInfo& info) const;

    QWidget* m_widget;
    DraggingDestination* m_destination;
    QStringList m_types;
    bool m_active = false;
    Qt::DropAction m_lastAction = Qt::IgnoreAction;
    // Read once when the drag enters: the contents do not change during a
    // drag, and an X11 source may no longer hand them over once dropped.
    std::optional<Pasteboard> m_contents;
};

} // namespace platform
