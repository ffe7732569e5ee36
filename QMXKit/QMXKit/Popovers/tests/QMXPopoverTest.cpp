// The base popover's show and close blocks and focus, and the customizable segue's placement and
// behaviour.
#include "QMXKit/Popovers/QMXPopover.h"

#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Exercises the base popover's blocks and focus, and the segue that presents a controller in a
// popover. This controller supplies a single text field and names it as first responder, so a test
// can see where keyboard focus lands. FocusPopover differs from the base class only in wanting
// that focus. The controllers live on the stack and are declared before the popovers that show
// them.
class FieldController : public platform::ViewController {
public:
    // Null until loadView has run, so initialFirstResponder returns null before the view is built.
    QLineEdit* field = nullptr;
    QWidget* initialFirstResponder() override { return field; }

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        field = new QLineEdit;
        layout->addWidget(field);
        return view;
    }
};

class FocusPopover : public QMXPopover {
public:
    bool wantsKeyboardFocus() const override { return true; }
};

} // namespace

TEST(QMXPopover, blocks_hear_showing_and_closing_and_focus_goes_only_to_a_popover_that_wants_it)
{
    QWidget anchor;
    anchor.resize(200, 100);
    // Holds the focus before a popover opens, so focus found in the popover's field must have been
    // moved there by showing it.
    QLineEdit outside(&anchor);
    anchor.show();
    anchor.activateWindow();
    outside.setFocus();
    QApplication::processEvents();

    const struct {
        bool wantsFocus;
        bool fieldFocused;
    } cases[] = { { false, false }, { true, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wantsFocus);
        // Declared before the popover and so destroyed after it: the popover never outlives its
        // content controller.
        FieldController content;
        std::unique_ptr<QMXPopover> popover
            = c.wantsFocus ? std::make_unique<FocusPopover>() : std::make_unique<QMXPopover>();
        QStringList events;
        // Records "?" if the block is handed some popover other than the one being shown, which
        // would fail the comparison below.
        popover->willShowBlock = [&](QMXPopover* p) { events.append(p == popover.get() ? "will" : "?"); };
        popover->didShowBlock = [&](QMXPopover*) { events.append("did"); };
        popover->didCloseBlock = [&](QMXPopover*) { events.append("closed"); };
        popover->setContentViewController(&content);
        popover->show(QRect(), &anchor, platform::Popover::Edge::Bottom);
        QApplication::processEvents();
        EXPECT_EQ(events, (QStringList { "will", "did" }));
        // Wanting keyboard focus is what makes the popover accept first responder; the base class
        // declines.
        EXPECT_EQ(popover->acceptsFirstResponder(), c.fieldFocused);
        if (c.fieldFocused) {
            EXPECT_TRUE(content.field->hasFocus());
        }
        popover->close();
        // No events are processed after close, so the close block has to run before close returns.
        EXPECT_EQ(events, (QStringList { "will", "did", "closed" }));
    }

    // Without blocks nothing happens beyond showing and closing.
    FieldController content;
    QMXPopover plain;
    plain.setContentViewController(&content);
    plain.show(QRect(), &anchor, platform::Popover::Edge::Bottom);
    EXPECT_TRUE(plain.isShown());
    plain.close();
    EXPECT_FALSE(plain.isShown());
}

TEST(QMXCustomizablePopoverSegue, points_at_the_whole_source_view_on_the_right_and_is_transient)
{
    platform::ViewController source;
    source.view()->resize(120, 80);
    source.view()->show();
    FieldController destination;
    // Left with its defaults: no presentation element, so the popover is placed against the
    // source's whole view.
    QMXCustomizablePopoverSegue segue(&source, &destination);
    EXPECT_EQ(segue.popoverBehavior, platform::Popover::Behavior::Transient);
    EXPECT_EQ(segue.preferredEdge, platform::Popover::Edge::Right);
    QMXPopover* popover = segue.perform();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(popover->positioningView(), source.view());
    EXPECT_EQ(popover->contentViewController(), &destination);
    EXPECT_EQ(popover->behavior(), platform::Popover::Behavior::Transient);
    // The same destination is presented again below, so the first popover is closed beforehand.
    popover->close();

    // A chosen anchor and edge.
    auto* button = new QWidget(source.view());
    button->setGeometry(10, 10, 20, 20);
    button->show();
    QMXCustomizablePopoverSegue tagged(&source, &destination);
    // A presentation element takes the place of the source view as anchor. It, the edge and the
    // behaviour must be set before perform, which builds and shows the popover.
    tagged.presentationElement = button;
    tagged.preferredEdge = platform::Popover::Edge::Bottom;
    tagged.popoverBehavior = platform::Popover::Behavior::Semitransient;
    QMXPopover* second = tagged.perform();
    EXPECT_EQ(second->positioningView(), button);
    EXPECT_EQ(second->behavior(), platform::Popover::Behavior::Semitransient);
    second->close();
}
