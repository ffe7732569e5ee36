// Dragging: destinations see only their types, refused drops take nothing, a drag that comes in
// where nothing drops is still taken where it moves on to, allowed operations, and promised files.
#include "platform/ui/Dragging.h"

#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Drives Qt drag events into widgets registered with a DropTarget, and checks both what the
// destination was told and how the widget answered. The destinations are recorders: they log the
// calls they get, and their answers are set or computed by the test. A simple drag goes through
// dragOnto, which sends enter, move and then a drop or a leave, while the half-height case sends
// its events one by one. Because a recorder keeps its log between drags, a test that reuses one
// clears the log before it compares it again.
class RecordingDestination : public DraggingDestination {
public:
    Qt::DropAction answer = Qt::CopyAction;
    bool take = true;
    QStringList log;
    QList<QUrl> dropped;
    size_t promises = 0;

    Qt::DropAction draggingEntered(DraggingInfo& info) override
    {
        log << QStringLiteral("entered");
        // The events are built by hand and no QDrag runs in this process, so the drag has to count
        // as coming from elsewhere.
        EXPECT_FALSE(info.isFromThisApplication());
        return answer;
    }
    void draggingExited() override { log << QStringLiteral("exited"); }
    // Reads the pasteboard before answering, so `dropped` and `promises` are filled even when
    // `take` is false and the drop is refused.
    bool performDragOperation(DraggingInfo& info) override
    {
        log << QStringLiteral("perform");
        dropped = info.draggingPasteboard().fileURLs();
        promises = info.draggingPasteboard().filePromiseReceivers().size();
        return take;
    }
    void draggingEnded() override { log << QStringLiteral("ended"); }
};

// Counts as a promise on the pasteboard but never delivers: receivePromisedFiles ignores its
// folder, executor and reader, so no file is written and no callback runs.
class FakePromise : public FilePromiseReceiver {
public:
    QStringList fileTypes() const override { return { TypeIdentifier::JPEG }; }
    QStringList fileNames() const override { return { QStringLiteral("IMG_1.jpg") }; }
    void receivePromisedFiles(const QString&, Executor, Reader) override { }
};

// Sends a drag over the widget and drops it; answers the drop's action
// (Qt::IgnoreAction when it was refused).
Qt::DropAction dragOnto(QWidget* widget, QMimeData* data, Qt::DropActions offered, bool drop = true)
{
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A refused enter ends the drag here. No move, leave or drop follows, so a destination that
    // was never asked keeps an empty log.
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // A drag that leaves returns IgnoreAction just like a refused one, so a caller passing `drop`
    // as false has to read the destination's log to tell them apart.
    if (!drop) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(widget, &leave);
        return Qt::IgnoreAction;
    }
    // Sent whether or not the move was accepted, so a destination that answered IgnoreAction must
    // also be passed over at the drop itself.
    QDropEvent dropEvent(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &dropEvent);
    // A drop event carries a default action from its construction on, so dropAction() says
    // something about the answer only once the event is accepted.
    return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
}

} // namespace

TEST(Dragging, a_destination_sees_only_drags_of_its_types)
{
    QWidget widget;
    RecordingDestination destination;
    DropTarget::registerForDraggedTypes(&widget, &destination, { TypeIdentifier::FileURL });
    EXPECT_TRUE(widget.acceptDrops());

    // Plain text offers no file URL, the only registered type, so the destination must not even
    // hear of the drag.
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    EXPECT_EQ(dragOnto(&widget, &text, Qt::CopyAction), Qt::IgnoreAction);
    EXPECT_TRUE(destination.log.isEmpty());

    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")) });
    // The source offers copy and move. The recorder answers with its default, CopyAction, and that
    // is the action the drop reports.
    EXPECT_EQ(dragOnto(&widget, &files, Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    EXPECT_EQ(destination.log, (QStringList { "entered", "perform", "ended" }));
    EXPECT_EQ(destination.dropped, QList<QUrl> { QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")) });

    destination.log.clear();
    dragOnto(&widget, &files, Qt::CopyAction, false);
    // Leaving gives "exited" and no "ended", while the completed drop above gave "ended" and no
    // "exited".
    EXPECT_EQ(destination.log, (QStringList { "entered", "exited" }));
}

TEST(Dragging, a_refused_drop_or_an_operation_the_source_does_not_allow_takes_nothing)
{
    QWidget widget;
    RecordingDestination destination;
    DropTarget::registerForDraggedTypes(&widget, &destination, { TypeIdentifier::FileURL });
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")) });

    // The enter is still answered with a copy here; only performDragOperation says no. The drop
    // comes back as ignored, yet "ended" must still arrive last.
    destination.take = false;
    EXPECT_EQ(dragOnto(&widget, &files, Qt::CopyAction), Qt::IgnoreAction);
    EXPECT_EQ(destination.log.last(), QStringLiteral("ended"));

    destination.take = true;
    destination.answer = Qt::IgnoreAction;
    // The drop before this one logged a "perform", which would make the check below fail.
    destination.log.clear();
    EXPECT_EQ(dragOnto(&widget, &files, Qt::CopyAction), Qt::IgnoreAction);
    EXPECT_FALSE(destination.log.contains(QStringLiteral("perform")));

    // A move asked of a source that only copies becomes a copy.
    destination.answer = Qt::MoveAction;
    // `take` is still true from above, so only the action is in question: MoveAction is wanted,
    // the mask holds CopyAction alone, and the drop reports CopyAction.
    EXPECT_EQ(dragOnto(&widget, &files, Qt::CopyAction), Qt::CopyAction);
}

// Takes drops on its lower half only, as a list takes them on its rows.
class LowerHalfDestination : public DraggingDestination {
public:
    // Must match the height the test gives its widget, since answerAt splits the widget at half of
    // this value.
    int height = 100;
    QStringList log;
    Qt::DropAction draggingEntered(DraggingInfo& info) override { return answerAt(info, "entered"); }
    Qt::DropAction draggingUpdated(DraggingInfo& info) override { return answerAt(info, "updated"); }
    bool performDragOperation(DraggingInfo& info) override
    {
        log << QStringLiteral("perform at %1").arg(info.draggingLocation().y());
        return true;
    }

private:
    Qt::DropAction answerAt(DraggingInfo& info, const char* what)
    {
        log << QStringLiteral("%1 at %2").arg(QLatin1String(what)).arg(info.draggingLocation().y());
        // With a height of 100 the border is 50: y = 10 is refused, y = 80 is taken, and y = 50
        // itself already counts as the lower half.
        return info.draggingLocation().y() >= height / 2 ? Qt::CopyAction : Qt::IgnoreAction;
    }
};

TEST(Dragging, a_drag_that_comes_in_where_nothing_drops_is_taken_where_it_moves_on_to)
{
    QWidget widget;
    widget.resize(100, 100);
    LowerHalfDestination destination;
    DropTarget::registerForDraggedTypes(&widget, &destination, { TypeIdentifier::FileURL });
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")) });

    // Sent as Qt sends a drag from another program: through the application,
    // which hands the moves and the drop to the widget that took the enter.
    const QPoint above(10, 10);
    const QPoint below(10, 80);
    QDragEnterEvent enter(above, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    // Same point as the enter, so the destination is asked again where it refuses. This move has
    // to be refused without ending the drag for the moves after it.
    QDragMoveEvent refused(above, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &refused);
    EXPECT_FALSE(refused.isAccepted()) << "taken where nothing drops";
    QDragMoveEvent taken(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &taken);
    EXPECT_TRUE(taken.isAccepted()) << "the drag was lost once it came in where nothing drops";
    EXPECT_EQ(taken.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(below), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // One enter, one update per move, and the drop's own position in the perform. The drop adds no
    // further update, and crossing into the lower half does not count as a new enter.
    EXPECT_EQ(destination.log, (QStringList { "entered at 10", "updated at 10", "updated at 80", "perform at 80" }));
}

TEST(Dragging, the_allowed_operation_is_the_wanted_one_or_else_a_copy)
{
    // A wanted action that is in the mask wins. Otherwise another offered one stands in: a copy
    // for a move, and a move where the source offers nothing else. An empty mask gives
    // IgnoreAction, and a wanted IgnoreAction stays so even when a copy is offered.
    const struct {
        Qt::DropAction wanted;
        Qt::DropActions mask;
        Qt::DropAction expected;
    } cases[] = {
        { Qt::MoveAction, Qt::MoveAction | Qt::CopyAction, Qt::MoveAction },
        { Qt::MoveAction, Qt::CopyAction, Qt::CopyAction },
        { Qt::CopyAction, Qt::MoveAction, Qt::MoveAction },
        { Qt::CopyAction, {}, Qt::IgnoreAction },
        { Qt::IgnoreAction, Qt::CopyAction, Qt::IgnoreAction },
    };
    for (const auto& c : cases)
        EXPECT_EQ(allowedDropAction(c.wanted, c.mask), c.expected) << int(c.wanted) << " " << c.mask.toInt();
}

TEST(Dragging, promised_files_reach_the_drop_and_announce_their_type)
{
    QWidget widget;
    RecordingDestination destination;
    DropTarget::registerForDraggedTypes(&widget, &destination, FilePromiseReceiver::readableDraggedTypes());
    QMimeData promised;
    // Has to happen before the drag is sent, because the widget is registered for promise types
    // only and the enter is accepted by what the data announces.
    attachFilePromiseReceivers(&promised, { std::make_shared<FakePromise>(), std::make_shared<FakePromise>() });
    EXPECT_EQ(dragOnto(&widget, &promised, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(destination.promises, 2u);
    // Promises are not URLs: the two receivers are counted while the list of dropped files stays
    // empty.
    EXPECT_TRUE(destination.dropped.isEmpty());
}
