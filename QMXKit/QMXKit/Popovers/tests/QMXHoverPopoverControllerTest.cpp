// Hover popovers: opening at once or after the delay, leaving before the
// delay, one popover at a time, disabling and enabling, keeping open, a view
// outside any window, re-associating a view, the pointer's own events, and
// the pointer around the window's activation.

#include "QMXKit/Popovers/QMXHoverPopoverController.h"

#include "platform/ui/testing/FakeUiClock.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Checks when hover popovers open, wait and close, with delays run on a fake clock so that no test
// sleeps. Associating a content view with a label in the fixture's window gives a model, and
// model->popover() is null while nothing is open. Most tests call mouseEntered and mouseExited on
// the controller directly. Those about event routing and window activation send real Enter and
// Leave events to the label, and skip themselves where the platform activates no window.
class QMXHoverPopoverControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget** view : { &a, &b }) {
            *view = new QLabel(QStringLiteral("field"), &window);
            layout->addWidget(*view);
        }
        window.resize(200, 100);
        window.show();
        // Set before a model exists, so that each delay in these tests is measured on the fake
        // clock.
        controller.clock = &fakeClock;
    }

    // Associating does not hand over the content, so the fixture keeps the label in contents for
    // the length of the test.
    QMXHoverPopoverModel* modelWithContent(QWidget* view)
    {
        auto* content = new QLabel(QStringLiteral("details"));
        contents.emplace_back(content);
        return controller.associatePopoverContent(content, view);
    }

    // A model without a popover counts as not shown, which lets tests ask at any point in the
    // cycle.
    static bool shown(const QMXHoverPopoverModel* model) { return model->popover() && model->popover()->isShown(); }

    QWidget window;
    // Both labels are children of the window, which deletes them.
    QWidget* a = nullptr;
    QWidget* b = nullptr;
    platform::uitest::FakeUiClock fakeClock;
    // Declared after the clock it points to, so it is destroyed before that clock.
    QMXHoverPopoverController controller;
    // As the last member this goes first, before the controller and the window. Qt takes a deleted
    // widget out of its parent, so a label still inside a popover is not deleted twice.
    std::vector<std::unique_ptr<QWidget>> contents;
};

TEST_F(QMXHoverPopoverControllerTest, opens_at_once_or_after_its_delay_and_leaving_early_cancels)
{
    QMXHoverPopoverModel* now = modelWithContent(a);
    controller.mouseEntered(now);
    EXPECT_TRUE(shown(now));
    controller.mouseExited(now);
    EXPECT_FALSE(now->popover());

    // Set before the second association, because the new model takes its delay from the controller
    // at that point.
    controller.secondsToDelayPopover = 0.3;
    QMXHoverPopoverModel* later = modelWithContent(b);
    EXPECT_DOUBLE_EQ(later->secondsToDelayPopover, 0.3);
    controller.mouseEntered(later);
    EXPECT_FALSE(later->popover());
    // During the delay the model already counts as opening although it has no popover yet.
    EXPECT_TRUE(later->isOpenOrOpening());
    fakeClock.advance(std::chrono::milliseconds(200));
    controller.mouseExited(later);
    // The pointer left after 200 of the 300 milliseconds. Another 500 passes the mark, so an
    // opening that had not been cancelled would show up here.
    fakeClock.advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(later->popover());
    EXPECT_FALSE(later->isOpenOrOpening());

    // Entering again starts a full new delay: the 200 milliseconds from the first visit do not
    // count, and 300 are needed.
    controller.mouseEntered(later);
    fakeClock.advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(shown(later));
}

TEST_F(QMXHoverPopoverControllerTest, entering_another_view_closes_the_first_unless_shown_together)
{
    QMXHoverPopoverModel* first = modelWithContent(a);
    QMXHoverPopoverModel* second = modelWithContent(b);
    controller.mouseEntered(first);
    // No exit is sent for the first view; entering the second is enough to close its popover.
    controller.mouseEntered(second);
    EXPECT_FALSE(first->popover());
    EXPECT_TRUE(shown(second));

    controller.simultaneouslyShowPopovers = true;
    controller.mouseEntered(first);
    EXPECT_TRUE(shown(first));
    EXPECT_TRUE(shown(second));
}

TEST_F(QMXHoverPopoverControllerTest, disabling_puts_openings_off_until_enabled_again)
{
    QMXHoverPopoverModel* first = modelWithContent(a);
    QMXHoverPopoverModel* second = modelWithContent(b);
    controller.mouseEntered(first);
    // Disabling closes the open popover and remembers its model, since the pointer is still over
    // the view.
    controller.setDisable(true);
    EXPECT_FALSE(first->popover());
    ASSERT_EQ(controller.differedModels().size(), 1);

    // A view entered and left again while disabled puts nothing off.
    controller.mouseExited(first);
    controller.mouseEntered(second);
    controller.mouseExited(second);
    EXPECT_TRUE(controller.differedModels().isEmpty());
    controller.mouseEntered(second);
    EXPECT_FALSE(second->popover());
    // Enabling opens what is still put off. The second view qualifies because the pointer entered
    // and stayed; the first was left meanwhile and stays closed.
    controller.setDisable(false);
    EXPECT_TRUE(shown(second));
    EXPECT_FALSE(first->popover());
    EXPECT_TRUE(controller.differedModels().isEmpty());
    // The same value again does nothing.
    controller.setDisable(false);
    EXPECT_TRUE(shown(second));
}

TEST_F(QMXHoverPopoverControllerTest, keep_open_survives_leaving_and_ends_with_a_close)
{
    QMXHoverPopoverModel* model = modelWithContent(a);
    controller.setKeepOpen(true);
    controller.mouseEntered(model);
    controller.mouseExited(model);
    ASSERT_TRUE(shown(model));
    // Transient behaviour lets a click elsewhere close the popover, which is needed once leaving
    // the view no longer does.
    EXPECT_EQ(model->popover()->behavior(), platform::Popover::Behavior::Transient);
    // The popover closing by itself (a click elsewhere) ends keep-open.
    model->popover()->close();
    // Gives the event loop a turn, so the end of keep-open need not happen inside close itself.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.keepOpen());
    EXPECT_FALSE(model->popover());
}

TEST_F(QMXHoverPopoverControllerTest, a_view_outside_a_window_or_a_refusal_shows_nothing)
{
    // Has no parent and is never shown, so a popover would have no visible window to attach to.
    QLabel loose(QStringLiteral("loose"));
    QMXHoverPopoverModel* outside = modelWithContent(&loose);
    controller.mouseEntered(outside);
    EXPECT_FALSE(outside->popover());

    QMXHoverPopoverModel* refused = modelWithContent(a);
    int asked = 0;
    // Answers for this one model just before opening. The counter shows it was asked once, so the
    // refusal and not some earlier check kept the popover away.
    refused->shouldOpen = [&](QMXHoverPopoverModel*) {
        ++asked;
        return false;
    };
    controller.mouseEntered(refused);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(refused->popover());
}

TEST_F(QMXHoverPopoverControllerTest, reassociating_a_view_makes_a_new_model_that_answers_its_events)
{
    QMXHoverPopoverModel* old = modelWithContent(a);
    QMXHoverPopoverModel* fresh = modelWithContent(a);
    // The earlier model stays registered for the same view, but only the newest one answers its
    // events.
    EXPECT_EQ(controller.models().size(), 2);
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    if (!window.isActiveWindow())
        GTEST_SKIP() << "this platform makes no window active";
    // Sent to the view and not to the controller, because which of the two models answers is the
    // point of the test.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(a, &enter);
    EXPECT_TRUE(shown(fresh));
    EXPECT_FALSE(old->popover());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(a, &leave);
    EXPECT_FALSE(fresh->popover());

    controller.removeTrackingAreaForModel(fresh);
    EXPECT_EQ(controller.models().size(), 1);
    // The removed model can still be read at this point, and it no longer points at the view.
    EXPECT_EQ(fresh->trackingView, nullptr);
    QApplication::sendEvent(a, &enter);
    // With the newer model gone, the older one answers the view's events again.
    EXPECT_TRUE(shown(old));
}

// The pointer entering before the window is active (a window manager
// activates a window after its first events) and the window losing the
// activation while a popover is open.
TEST_F(QMXHoverPopoverControllerTest, the_pointer_around_the_activation_opens_on_activation_and_closes_on_leaving)
{
    QWidget other;
    other.resize(50, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    if (!other.isActiveWindow() || window.isActiveWindow())
        GTEST_SKIP() << "this platform makes no window active";
    QMXHoverPopoverModel* model = modelWithContent(a);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);

    QApplication::sendEvent(a, &enter);
    EXPECT_FALSE(model->popover()) << "not while another window is active";
    // No second Enter is sent: the controller has to remember that the pointer is already over the
    // view.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    EXPECT_TRUE(shown(model)) << "the pointer rests on the view as the window becomes active";

    // Losing the activation must not make the controller deaf to Leave, or the popover would stay
    // open behind another window.
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window.isActiveWindow());
    QApplication::sendEvent(a, &leave);
    EXPECT_FALSE(model->popover()) << "the popover stays after the pointer left";

    // Entered and left while inactive: the activation opens nothing.
    QApplication::sendEvent(a, &enter);
    QApplication::sendEvent(a, &leave);
    QApplication::setActiveWindow(&window);
    EXPECT_FALSE(model->popover());
    // Nor does an activation after a popover the pointer opened and closed.
    QApplication::sendEvent(a, &enter);
    ASSERT_TRUE(shown(model));
    // No Leave follows, so the pointer still rests on the view. Activation opens only what was
    // held back while inactive, not a popover that was already opened and closed.
    controller.closeAll();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&window);
    EXPECT_FALSE(model->popover());
}

// The content view is the caller's: one shared view serves every panel's
// popover, so closing a popover (and deleting it) leaves the view for the
// next opening.
TEST_F(QMXHoverPopoverControllerTest, a_closed_popover_leaves_its_content_view_for_the_next_opening)
{
    // QPointer turns null when the label is deleted, which makes its survival visible below.
    QPointer<QLabel> shared = new QLabel(QStringLiteral("shared details"));
    QMXHoverPopoverModel* model = controller.associatePopoverContent(shared, a);
    // Two rounds cover both ways of closing, by the pointer leaving and by the popover itself. The
    // second round also proves that the view can be shown again.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        controller.mouseEntered(model);
        ASSERT_TRUE(shown(model));
        EXPECT_EQ(shared ? shared->window() : nullptr, model->popover()->popoverWindow()) << "the content is shown";
        QPointer<platform::Popover> closed = model->popover();
        if (opening == 1)
            controller.mouseExited(model);
        else
            model->popover()->close(); // closed by itself
        // Objects given to deleteLater go only when their DeferredDelete event is handled. Sending
        // those events now carries out a pending deletion before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(closed) << "the popover itself goes";
        ASSERT_TRUE(shared) << "the content view went with the popover";
        EXPECT_EQ(model->contentView, shared.data());
        EXPECT_FALSE(shared->isVisible());
    }
    controller.removeTrackingAreaForModel(model);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shared) << "nor does the model's end take it";
    // Neither the controller nor a popover deletes the view, so the test does.
    delete shared.data();
}

} // namespace
