// Drags and drops: starting a drag session with its items, the drop's dragging info, and routing a
// widget's drag events.
#include "platform/ui/Dragging.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace platform {

namespace {

// Returns a reference to the pointer itself, so begin can set and restore it.
const DraggingSession*& currentDraggingSession()
{
    static const DraggingSession* session = nullptr;
    return session;
}

// filePromisesOf casts on this name alone, so no other child of a drag's mime data may carry it.
const char* const promiseHolderName = "qm_filePromises";

// Carries the receivers as a child of the mime data, so they stay reachable from a drop event and
// are released along with the data.
class FilePromiseHolder : public QObject {
public:
    FilePromiseHolder(QObject* parent, std::vector<std::shared_ptr<FilePromiseReceiver>> receivers)
        : QObject(parent)
        , receivers(std::move(receivers))
    {
        setObjectName(QLatin1String(promiseHolderName));
    }
    std::vector<std::shared_ptr<FilePromiseReceiver>> receivers;
};

const FilePromiseHolder* filePromisesOf(const QMimeData* data)
{
    if (!data)
        return nullptr;
    for (QObject* child : data->children()) {
        if (child->objectName() == QLatin1String(promiseHolderName))
            return static_cast<const FilePromiseHolder*>(child);
    }
    return nullptr;
}

} // namespace

// Runs the whole drag: exec returns when it is over, with the action that was taken. The session
// lives on this stack frame, so current() is valid during the drag and must not be kept. With no
// source, or with both masks empty, the result is IgnoreAction.
Qt::DropAction DraggingSession::begin(QWidget* source, const QList<PasteboardItem>& items, const QPixmap& image,
    const QPoint& hotSpot, DragOperationMasks masks)
{
    if (!source)
        return Qt::IgnoreAction;
    DraggingSession session;
    session.m_source = source;
    session.m_masks = masks;
    auto* drag = new QDrag(source);
    drag->setMimeData(Pasteboard::mimeDataForItems(items));
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(hotSpot);
    }
    // Other programs take the default: what the source allows outside.
    const Qt::DropActions offered = masks.withinApplication | masks.outsideApplication;
    // Copy is preferred over move. With move allowed inside and copy outside, the drag offers both
    // and defaults to copy; draggingSourceOperationMask then limits drops in this application to
    // move.
    const Qt::DropAction preferred = masks.outsideApplication.testFlag(Qt::CopyAction) ? Qt::CopyAction
        : masks.outsideApplication.testFlag(Qt::MoveAction)                            ? Qt::MoveAction
                                                                                       : Qt::IgnoreAction;
    const DraggingSession* outer = currentDraggingSession();
    currentDraggingSession() = &session;
    const Qt::DropAction result = offered ? drag->exec(offered, preferred) : Qt::IgnoreAction;
    // Must happen before the session leaves scope, or current() would point at a dead object.
    // Putting back the previous pointer also keeps an enclosing session intact.
    currentDraggingSession() = outer;
    return result;
}

const DraggingSession* DraggingSession::current()
{
    return currentDraggingSession();
}

void attachFilePromiseReceivers(QMimeData* data, std::vector<std::shared_ptr<FilePromiseReceiver>> receivers)
{
    if (!data)
        return;
    // Keeps one holder per mime data: a second call replaces the receivers instead of adding to
    // them. Deleting null does nothing.
    delete filePromisesOf(data);
    new FilePromiseHolder(data, std::move(receivers));
}

// Stores plain pointers to the event and the snapshot, so an info is good only while its event is
// being handled.
DraggingInfo::DraggingInfo(QDropEvent* event, QWidget* target, const Pasteboard* snapshot)
    : m_event(event)
    , m_target(target)
    , m_snapshot(snapshot)
{
}

// Returns a copy of the snapshot when there is one. Otherwise it reads the event's mime data and
// adds the receivers attached to it.
Pasteboard DraggingInfo::draggingPasteboard() const
{
    if (m_snapshot)
        return *m_snapshot;
    Pasteboard pasteboard = Pasteboard::forDrag(m_event->mimeData());
    if (const FilePromiseHolder* holder = filePromisesOf(m_event->mimeData())) {
        for (const auto& receiver : holder->receivers)
            pasteboard.addFilePromiseReceiver(receiver);
    }
    return pasteboard;
}

QStringList DraggingInfo::types() const
{
    const Pasteboard pasteboard = draggingPasteboard();
    QStringList types = pasteboard.types();
    if (!pasteboard.filePromiseReceivers().empty())
        types += FilePromiseReceiver::readableDraggedTypes();
    return types;
}

QWidget* DraggingInfo::draggingSource() const
{
    return qobject_cast<QWidget*>(m_event->source());
}

// Asks for any source object, whereas draggingSource is also null for a source that is not a
// widget.
bool DraggingInfo::isFromThisApplication() const
{
    return m_event->source() != nullptr;
}

// The event reports the union of both masks, so for a drag started by begin the session's inner
// mask is used instead. Other drags fall back to what the event offers.
Qt::DropActions DraggingInfo::draggingSourceOperationMask() const
{
    if (isFromThisApplication()) {
        if (const DraggingSession* session = DraggingSession::current())
            return session->masks().withinApplication;
    }
    return m_event->possibleActions();
}

QPoint DraggingInfo::draggingLocation() const
{
    return m_event->position().toPoint();
}

Qt::KeyboardModifiers DraggingInfo::modifiers() const
{
    return m_event->modifiers();
}

// Keeps the wanted action if the source allows it, else falls back to copy, then move. Link wanted
// with copy and move allowed gives copy. IgnoreAction is a refusal and is never turned into
// something else.
Qt::DropAction allowedDropAction(Qt::DropAction wanted, Qt::DropActions sourceMask)
{
    if (wanted != Qt::IgnoreAction && sourceMask.testFlag(wanted))
        return wanted;
    if (wanted == Qt::IgnoreAction)
        return Qt::IgnoreAction;
    if (sourceMask.testFlag(Qt::CopyAction))
        return Qt::CopyAction;
    if (sourceMask.testFlag(Qt::MoveAction))
        return Qt::MoveAction;
    return Qt::IgnoreAction;
}

// By default the answer given on entering, which DropTarget stores in m_entered, holds for the
// whole drag.
Qt::DropAction DraggingDestination::draggingUpdated(DraggingInfo&)
{
    return m_entered;
}

DropTarget* DropTarget::registerForDraggedTypes(
    QWidget* widget, DraggingDestination* destination, const QStringList& types)
{
    if (!widget || !destination)
        return nullptr;
    // The new target is a child of the widget and is deleted with it.
    return new DropTarget(widget, destination, types);
}

DropTarget::DropTarget(QWidget* widget, DraggingDestination* destination, const QStringList& types)
    : QObject(widget)
    , m_widget(widget)
    , m_destination(destination)
    , m_types(types)
{
    // Without this Qt sends the widget no drag events for the filter to see.
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool DropTarget::offersRegisteredType(const DraggingInfo& info) const
{
    const QStringList offered = info.types();
    for (const QString& type : m_types) {
        if (offered.contains(type))
            return true;
    }
    return false;
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return QObject::eventFilter(watched, event);
    // The action is checked against what the drag can do at all and what
    // its source allows.
    const auto apply = [](QDropEvent* drop, const DraggingInfo& info, Qt::DropAction wanted) {
        const Qt::DropAction action
            = allowedDropAction(wanted, info.draggingSourceOperationMask() & drop->possibleActions());
        if (action == Qt::IgnoreAction) {
            drop->ignore();
            return;
        }
        drop->setDropAction(action);
        drop->accept();
    };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The contents are read once on entering; the moves and the drop reuse this snapshot.
        m_contents = DraggingInfo(drop, m_widget).draggingPasteboard();
        DraggingInfo info(drop, m_widget, &*m_contents);
        // Decides whether the destination hears of this drag at all. Without a registered type the
        // later moves and the drop are ignored here, and draggingExited is not called.
        m_active = offersRegisteredType(info);
        if (!m_active) {
            drop->ignore();
            return true;
        }
        m_destination->m_entered = m_destination->draggingEntered(info);
        // Holds the destination's own answer, before the masks are applied; a drop is judged by
        // the latest one.
        m_lastAction = m_destination->m_entered;
        apply(drop, info, m_lastAction);
        // Qt sends the moves and the drop only to a widget that took the
        // enter: a drag that comes in where nothing drops (a list's header)
        // stays this widget's, refused there, to be taken where it moves on.
        if (!drop->isAccepted()) {
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
        }
        return true;
    }
    case QEvent::DragMove: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!m_active) {
            drop->ignore();
            return true;
        }
        DraggingInfo info(drop, m_widget, m_contents ? &*m_contents : nullptr);
        // Asked on each move, so the answer can change with the position, even after the enter was
        // refused.
        m_lastAction = m_destination->draggingUpdated(info);
        apply(drop, info, m_lastAction);
        return true;
    }
    case QEvent::DragLeave:
        m_contents.reset();
        if (m_active) {
            m_active = false;
            m_destination->draggingExited();
        }
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!m_active) {
            drop->ignore();
            return true;
        }
        // The drag's state is cleared before the destination is called. The snapshot moves to a
        // local because info points into it until the drop is done.
        m_active = false;
        const std::optional<Pasteboard> contents = std::move(m_contents);
        // An optional that was moved from still holds a value, so it has to be emptied explicitly.
        m_contents.reset();
        DraggingInfo info(drop, m_widget, contents ? &*contents : nullptr);
        const Qt::DropAction action
            = allowedDropAction(m_lastAction, info.draggingSourceOperationMask() & drop->possibleActions());
        // The order matters: performDragOperation runs only if an action is allowed and
        // prepareForDragOperation agreed.
        const bool taken = action != Qt::IgnoreAction && m_destination->prepareForDragOperation(info)
            && m_destination->performDragOperation(info);
        if (taken) {
            drop->setDropAction(action);
            drop->accept();
        } else {
            drop->ignore();
        }
        // Called for a failed or refused drop too, so a destination can clean up here; a drag that
        // leaves gets draggingExited instead.
        m_destination->draggingEnded();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace platform
