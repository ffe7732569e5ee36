// View controllers: the view loaded once, appearing and disappearing with view, ancestors and
// window, deletion, and hiding callbacks.
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes each callback into `log` in the order it arrives, so a test can compare whole sequences,
// including callbacks that should not have come.
class LoggingViewController : public ViewController {
public:
    QStringList log;
    int loads = 0;

protected:
    QWidget* loadView() override
    {
        ++loads;
        auto* view = new QWidget;
        // The name lets a test tell this widget from a view made elsewhere.
        view->setObjectName(QStringLiteral("loaded"));
        return view;
    }
    void viewDidLoad() override { log.append(QStringLiteral("didLoad")); }
    void viewWillAppear() override { log.append(QStringLiteral("willAppear")); }
    void viewDidAppear() override { log.append(QStringLiteral("didAppear")); }
    void viewWillDisappear() override { log.append(QStringLiteral("willDisappear")); }
    void viewDidDisappear() override { log.append(QStringLiteral("didDisappear")); }
};

const QStringList appeared = { "willAppear", "didAppear" };
const QStringList disappeared = { "willDisappear", "didDisappear" };

// A window holding a container that holds the controller's view.
struct AppearanceFixture {
    // Members are destroyed in reverse order, so the controller goes first, while its view still
    // sits in the window.
    Window window;
    QWidget* container = new QWidget;
    LoggingViewController controller;

    AppearanceFixture()
    {
        window.setCentralWidget(container);
        auto* layout = new QVBoxLayout(container);
        layout->addWidget(controller.view());
        // Asking for the view has already logged "didLoad"; the tests start from an empty log.
        controller.log.clear();
        window.resize(300, 200);
    }
    // Reading also empties the log, so each check sees only what happened since the last one.
    QStringList take()
    {
        QStringList taken = controller.log;
        controller.log.clear();
        return taken;
    }
};

} // namespace

// Asking whether the view is loaded must not load it; the first call to view() does, and the
// second returns the same widget without another loadView().
TEST(ViewController, loads_its_view_once_on_first_use)
{
    LoggingViewController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    QWidget* view = controller.view();
    EXPECT_EQ(view->objectName(), QStringLiteral("loaded"));
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.loads, 1);
    EXPECT_EQ(controller.log, QStringList { "didLoad" });
    EXPECT_EQ(ViewController::forView(view), &controller);
    // Without a choice of its own, the controller offers its view as first responder.
    EXPECT_EQ(controller.initialFirstResponder(), view);
}

// The steps run on one fixture and build on each other, so their order matters. After "ancestor
// hidden" the view is already out of sight, so hiding it too gives nothing; showing the ancestor
// again gives nothing either, as the view itself is still hidden. Only showing the view completes
// the chain and gives the appearing pair.
TEST(ViewController, appears_and_disappears_with_its_view_its_ancestors_and_its_window)
{
    AppearanceFixture fixture;
    // Each step, and the callbacks it must give (none: the state holds).
    const struct {
        const char* step;
        std::function<void(AppearanceFixture&)> act;
        QStringList expected;
    } steps[] = {
        { "window shown", [](AppearanceFixture& f) { f.window.show(); }, appeared },
        { "shown again", [](AppearanceFixture& f) { f.window.show(); }, {} },
        { "view hidden", [](AppearanceFixture& f) { f.controller.view()->hide(); }, disappeared },
        { "view shown", [](AppearanceFixture& f) { f.controller.view()->show(); }, appeared },
        { "ancestor hidden", [](AppearanceFixture& f) { f.container->hide(); }, disappeared },
        { "view hidden behind a hidden ancestor", [](AppearanceFixture& f) { f.controller.view()->hide(); }, {} },
        { "ancestor shown, view still hidden", [](AppearanceFixture& f) { f.container->show(); }, {} },
        { "view shown", [](AppearanceFixture& f) { f.controller.view()->show(); }, appeared },
        { "window closed", [](AppearanceFixture& f) { f.window.close(); }, disappeared },
        { "window shown", [](AppearanceFixture& f) { f.window.show(); }, appeared },
        { "window hidden", [](AppearanceFixture& f) { f.window.hide(); }, disappeared },
    };
    for (const auto& step : steps) {
        step.act(fixture);
        // Taking the log here also clears it for the next step, even when this one fails.
        EXPECT_EQ(fixture.take(), step.expected) << step.step;
    }
}

TEST(ViewController, moving_the_view_out_of_a_shown_window_is_a_disappearance)
{
    AppearanceFixture fixture;
    fixture.window.show();
    fixture.take();
    QWidget elsewhere;
    // QWidget::setParent() hides the widget, and that is the disappearance.
    fixture.controller.view()->setParent(&elsewhere);
    EXPECT_EQ(fixture.take(), disappeared);
    elsewhere.show();
    // The view stays hidden after its move, so showing the new parent is not enough.
    fixture.controller.view()->show();
    EXPECT_EQ(fixture.take(), appeared);
    fixture.controller.view()->setParent(nullptr);
    EXPECT_EQ(fixture.take(), disappeared);
    // With no parent left, no other widget will delete the view, so the test does.
    delete fixture.controller.view();
}

// The controller outlives its view here and must end up in the disappeared state, with both
// callbacks given during the delete.
TEST(ViewController, a_view_deleted_while_shown_disappears_first)
{
    AppearanceFixture fixture;
    fixture.window.show();
    fixture.take();
    delete fixture.controller.view();
    EXPECT_EQ(fixture.take(), disappeared);
    EXPECT_FALSE(fixture.controller.isViewAppeared());
}

// The view is hidden from inside viewDidAppear, so the controller meets a new change while it is
// still reporting the last one. The disappearing pair must be neither lost nor mixed into the
// appearing one.
TEST(ViewController, a_callback_that_hides_the_view_is_followed_after_it_returns)
{
    class HidingController : public ViewController {
    public:
        QStringList log;

    protected:
        void viewWillAppear() override { log.append(QStringLiteral("willAppear")); }
        void viewDidAppear() override
        {
            log.append(QStringLiteral("didAppear"));
            view()->hide();
        }
        void viewWillDisappear() override { log.append(QStringLiteral("willDisappear")); }
        void viewDidDisappear() override { log.append(QStringLiteral("didDisappear")); }
    };
    // A plain QWidget: appearing does not depend on the platform's own Window class.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    HidingController controller;
    layout->addWidget(controller.view());
    window.show();
    // The test processes no events after show(), so all four callbacks must have come by the time
    // it returns.
    EXPECT_EQ(controller.log, (QStringList { "willAppear", "didAppear", "willDisappear", "didDisappear" }));
    EXPECT_FALSE(controller.isViewAppeared());
}
