// The preferences window: toolbar items in the given order, a new pane at
// each selection, the window sized to the pane with its top edge kept,
// opening by class or identifier, and hiding while locked.

#include "QMXKit/Locking/tests/TurnableLockingManager.h"
#include "QMXKit/PreferencesWindow/QMXPrefsAbstractVC.h"
#include "QMXKit/PreferencesWindow/QMXPrefsWC.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// A pane that keeps the base's class members except its display name.
class NamedTestPane : public QMXPrefsAbstractVC {
    Q_OBJECT
public:
    // A static function is not virtual, so it is reached only by code that names this type, as
    // QMXPrefPaneClass::of<NamedTestPane>() does.
    static QString prefLocalizedDisplayName() { return QStringLiteral("Named"); }
};

namespace prefs_wc_test {

// What the panes heard, in order ("made A", "active A", "resign A").
QStringList g_events;

// A pane whose view asks for `Size`.
class SizedPane : public QMXPrefsAbstractVC {
public:
    // A pane logs itself when constructed, before its view is loaded, so the list shows when the
    // class's factory ran relative to the other panes' messages.
    SizedPane(QString name, QSize size)
        : m_name(std::move(name))
        , m_size(size)
    {
        // This reads the member because the parameter was moved from in the initialiser list.
        g_events.append(QStringLiteral("made ") + m_name);
    }
    void didBecomeActive() override { g_events.append(QStringLiteral("active ") + m_name); }
    void willResignActive() override { g_events.append(QStringLiteral("resign ") + m_name); }

protected:
    // The view needs exactly `Size`: the filler's minimum size reaches the view's
    // minimumSizeHint() through the layout, and resizeWindowForPane() works from that. With the
    // layout's default margins the expected widths and heights in the tests would be off by the
    // margins.
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        // The name lets the click test tell which pane's view is in the window.
        view->setObjectName(m_name);
        auto* layout = new QVBoxLayout(view);
        auto* filler = new QWidget(view);
        filler->setMinimumSize(m_size);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(filler);
        return view;
    }

private:
    QString m_name;
    QSize m_size;
};

// Builds a class whose title derives from its identifier, so "Sync" shows as "Sync Pane" and the
// tests can tell the two apart. The lambdas capture by copy because they run long after the
// arguments are gone, and each call of `controller` makes another pane.
QMXPrefPaneClass paneClass(const QString& identifier, QSize size)
{
    QMXPrefPaneClass made;
    made.identifier = identifier;
    made.localizedDisplayName = [identifier] { return identifier + QStringLiteral(" Pane"); };
    made.controller = [identifier, size]() -> QMXPrefsAbstractVC* { return new SizedPane(identifier, size); };
    return made;
}

class QMXPrefsWCTest : public testing::Test {
protected:
    // The list is global to the process and compared whole, so events from an earlier test would
    // break the comparison.
    void SetUp() override { g_events.clear(); }

    // The sizes fall on both sides of the 600 minimum width: General (300) and Security (500) are
    // widened to it, while Sync (820) widens the window. The heights all differ, so a height left
    // over from another pane shows up.
    QList<QMXPrefPaneClass> threePanes() const
    {
        return { paneClass(QStringLiteral("General"), QSize(300, 200)),
            paneClass(QStringLiteral("Sync"), QSize(820, 400)),
            paneClass(QStringLiteral("Security"), QSize(500, 120)) };
    }

    // As a fixture member it outlives the controllers, which are locals of the test bodies and
    // hold a pointer to it.
    TurnableLockingManager lock;
};

} // namespace prefs_wc_test

using namespace prefs_wc_test;

TEST_F(QMXPrefsWCTest, the_toolbar_lists_the_panes_in_order_and_the_first_is_shown)
{
    QMXPrefsWC controller(threePanes(), &lock);
    // The first show loads the window, and windowDidLoad() selects the first item without any call
    // from here.
    controller.showWindow();
    EXPECT_EQ(controller.itemIdentifiers(), QStringList({ "General", "Sync", "Security" }));
    const QList<QAction*> items = controller.toolbar()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("Sync Pane"));
    EXPECT_EQ(controller.selectedItemIdentifier(), QStringLiteral("General"));
    ASSERT_NE(controller.activeVC(), nullptr);
    EXPECT_EQ(controller.activeVC()->prefsController(), &controller);
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("General Pane"));
    // One "made" only: windowDidLoad() checks the item and then selects it, but setChecked() does
    // not emit triggered(), so toolbarItemSelected() runs once.
    EXPECT_EQ(g_events, QStringList({ "made General", "active General" }));
}

TEST_F(QMXPrefsWCTest, every_selection_makes_a_new_pane_and_tells_the_old_one_first)
{
    QMXPrefsWC controller(threePanes(), &lock);
    controller.showWindow();
    QAction* sync = controller.toolbarItemForIdentifier(QStringLiteral("Sync"));
    sync->trigger();
    QPointer<QMXPrefsAbstractVC> first = controller.activeVC();
    // In an exclusive group, triggering the checked action leaves it checked and still emits
    // triggered(), so the selection runs again.
    sync->trigger();
    // Comparing addresses is sound here because the replaced pane is only queued for deletion, so
    // the new one cannot have been given its memory.
    EXPECT_NE(controller.activeVC(), first.data()) << "the same item selected twice makes a new pane";
    // deleteLater() waits for an event loop, and none runs in this test, so the deferred deletions
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a replaced pane is released";
    EXPECT_EQ(g_events,
        QStringList({ "made General", "active General", "resign General", "made Sync", "active Sync", "resign Sync",
            "made Sync", "active Sync" }));
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("Sync Pane"));
}

TEST_F(QMXPrefsWCTest, the_window_takes_the_panes_size_with_its_top_edge_kept)
{
    QMXPrefsWC controller(threePanes(), &lock);
    controller.showWindow();
    platform::Window* window = controller.window();
    // The top edge is read after this move, away from where the window opened, so keeping it
    // differs from centring the window again.
    window->move(120, 140);
    const int top = window->geometry().top();
    // The same size hint that resizeWindowForPane() adds to the pane's height.
    const int toolbar = controller.toolbar()->sizeHint().height();

    struct Case {
        const char* identifier;
        int width;
        int contentHeight;
    };
    // Narrow panes get the narrowest content; wider ones widen the window.
    const Case cases[] = { { "Sync", 820, 400 }, { "Security", 600, 120 }, { "General", 600, 200 } };
    // A screen narrower than the pane keeps the window on it.
    const int screenWidth = platform::WindowFrames::availableGeometryFor(window->frameGeometry()).width()
        - (window->frameGeometry().width() - window->geometry().width());
    // The order matters: Sync goes to max(600, 820) = 820, then Security must shrink back to
    // max(600, 500) = 600, since a selection does not keep the old width.
    for (const Case& step : cases) {
        controller.setCurrentItem(QString::fromLatin1(step.identifier));
        // Despite its name this is the content rectangle without the title bar, which is what the
        // pane's size is fitted to.
        const QRect frame = window->geometry();
        EXPECT_EQ(frame.width(), std::min(step.width, screenWidth)) << step.identifier;
        EXPECT_EQ(frame.height(), step.contentHeight + toolbar) << step.identifier;
        EXPECT_EQ(frame.top(), top) << step.identifier;
    }
}

TEST_F(QMXPrefsWCTest, the_whole_window_stays_on_the_screens_free_area)
{
    QMXPrefsWC controller(threePanes(), &lock);
    controller.showWindow();
    platform::Window* window = controller.window();
    const QRect available = platform::WindowFrames::availableGeometryFor(window->frameGeometry());
    ASSERT_FALSE(available.isEmpty());
    // Read before any move, while the window is still where its first fit put it. The comparison
    // allows one pixel for the rounding of centres.
    const QPoint opened = window->frameGeometry().center();
    EXPECT_LE(std::abs(opened.x() - available.center().x()), 1) << "a new window opens in the middle";

    struct Case {
        const char* identifier;
        QPoint moveTo;
    };
    // Above the top, past the bottom right, past the top left.
    const Case cases[] = { { "Sync", QPoint(available.left() + 10, available.top() - 80) },
        { "General", QPoint(available.right() - 100, available.bottom() - 50) },
        { "Sync", QPoint(available.left() - 300, available.top() - 300) } };
    for (const Case& step : cases) {
        // The move alone may leave the window partly off the free area; the selection that follows
        // fits it and brings it back.
        window->move(step.moveTo);
        controller.setCurrentItem(QString::fromLatin1(step.identifier));
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << step.identifier << " at " << step.moveTo.x() << "," << step.moveTo.y();
        EXPECT_GE(frame.top(), available.top()) << "the title bar is never above the top";
    }
}

// A pane whose status line is filled in once it is on screen, as the sync
// pane's is.
class LateTextPane : public QMXPrefsAbstractVC {
public:
    // Null until the view is loaded, then owned by the view as its child.
    QLabel* label = nullptr;

protected:
    QWidget* loadView() override
    {
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        auto* title = new QLabel(QStringLiteral("Status"), view);
        label = new QLabel(view);
        // Wrapping gives the layout a height that depends on its width, which is the
        // heightForWidth() branch of paneContentHeight().
        label->setWordWrap(true);
        layout->addWidget(title);
        layout->addWidget(label);
        layout->addStretch(1);
        return view;
    }
};

TEST_F(QMXPrefsWCTest, the_window_grows_when_a_shown_pane_needs_more_lines)
{
    QMXPrefPaneClass late;
    late.identifier = QStringLiteral("Late");
    late.localizedDisplayName = [] { return QStringLiteral("Late"); };
    late.controller = []() -> QMXPrefsAbstractVC* { return new LateTextPane; };
    QMXPrefsWC controller({ late }, &lock);
    controller.showWindow();
    // The pane has no Q_OBJECT macro, so qobject_cast would not work on it.
    auto* pane = dynamic_cast<LateTextPane*>(controller.activeVC());
    ASSERT_NE(pane, nullptr);
    const int before = controller.window()->height();

    const QString texts[] = { QStringLiteral("Short."),
        QStringLiteral("Not signed in. Your data will begin syncing once you sign in. ").repeated(6), QString() };
    for (const QString& text : texts) {
        pane->label->setText(text);
        // Setting the text posts a LayoutRequest, which the controller's event filter answers by
        // refitting the window. The second call delivers layout requests posted during the first.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const int needed = pane->label->heightForWidth(pane->label->width());
        EXPECT_GE(pane->label->height(), needed) << "clipped: " << text.size() << " characters";
        // Only the repeated sentence is longer than 100 characters; the other texts are checked
        // for clipping alone.
        if (text.size() > 100) {
            EXPECT_GT(controller.window()->height(), before) << "the window grows for the long text";
        }
    }
}

TEST_F(QMXPrefsWCTest, showing_by_class_switches_once_and_ignores_what_it_cannot_show)
{
    QMXPrefsWC controller(threePanes(), &lock);
    const QList<QMXPrefPaneClass> classes = threePanes();
    // The window is not loaded yet, so this first shows General and then switches to Security.
    controller.showForPrefPaneClass(classes.at(2));
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.selectedItemIdentifier(), QStringLiteral("Security"));
    QMXPrefsAbstractVC* shown = controller.activeVC();

    // This list is separate from the controller's own, so the match can only be by identifier.
    controller.showForPrefPaneClass(classes.at(2));
    EXPECT_EQ(controller.activeVC(), shown) << "the active pane is only brought forward";

    controller.setCurrentItem(QStringLiteral("Appearance"));
    controller.showForPrefPaneIdentifier(QStringLiteral("Appearance"));
    QMXPrefPaneClass nameless = paneClass(QString(), QSize(10, 10));
    // A null identifier passes the check for the pane already shown, then is logged and dropped
    // before setCurrentItem().
    controller.showForPrefPaneClass(nameless);
    EXPECT_EQ(controller.activeVC(), shown) << "unknown and nameless classes leave the pane";

    controller.showForPrefPaneIdentifier(QStringLiteral("Sync"));
    EXPECT_EQ(controller.selectedItemIdentifier(), QStringLiteral("Sync"));
}

TEST_F(QMXPrefsWCTest, clicking_a_toolbar_button_switches_the_pane)
{
    QMXPrefsWC controller(threePanes(), &lock);
    controller.showWindow();
    auto* button = qobject_cast<QToolButton*>(
        controller.toolbar()->widgetForAction(controller.toolbarItemForIdentifier(QStringLiteral("Security"))));
    ASSERT_NE(button, nullptr);
    // A real click covers the path from the button through the action's triggered() signal, which
    // setCurrentItem() bypasses.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(controller.selectedItemIdentifier(), QStringLiteral("Security"));
    ASSERT_NE(controller.activeVC(), nullptr);
    EXPECT_EQ(controller.activeVC()->view()->objectName(), QStringLiteral("Security"));
    EXPECT_EQ(controller.window()->centralWidget(), controller.activeVC()->view());
}

TEST_F(QMXPrefsWCTest, a_later_class_with_the_same_identifier_wins)
{
    QList<QMXPrefPaneClass> classes = threePanes();
    // The bar now has two "Sync" items. The first is selected, but the identifier map holds the
    // index inserted last, 3, so the pane made is the 700 wide one, not the 820 one.
    classes.append(paneClass(QStringLiteral("Sync"), QSize(700, 50)));
    QMXPrefsWC controller(classes, &lock);
    ASSERT_NE(controller.vcClassForIdentifier(QStringLiteral("Sync")), nullptr);
    controller.showForPrefPaneIdentifier(QStringLiteral("Sync"));
    EXPECT_EQ(controller.window()->geometry().width(), 700);
}

TEST_F(QMXPrefsWCTest, default_class_members_come_from_the_class)
{
    const QMXPrefPaneClass named = QMXPrefPaneClass::of<NamedTestPane>();
    EXPECT_EQ(named.identifier, QStringLiteral("NamedTestPane"));
    EXPECT_EQ(named.displayName(), QStringLiteral("Named"));
    EXPECT_TRUE(named.icon().isNull());
    // No window controller takes this pane, so the test owns it.
    std::unique_ptr<QMXPrefsAbstractVC> pane(named.controller());
    EXPECT_NE(dynamic_cast<NamedTestPane*>(pane.get()), nullptr);
    const QMXPrefPaneClass base = QMXPrefPaneClass::of<QMXPrefsAbstractVC>();
    EXPECT_EQ(base.identifier, QStringLiteral("QMXPrefsAbstractVC"));
    EXPECT_TRUE(base.displayName().isEmpty());
    EXPECT_FALSE(base.displayName().isNull());
}

TEST_F(QMXPrefsWCTest, the_lock_hides_an_open_window_and_the_unlock_brings_it_back)
{
    QMXPrefsWC controller(threePanes(), &lock);
    controller.showWindow();
    lock.setLocked(true);
    // Checked with no event processing in between, so the window must follow the lock within
    // setLocked() itself.
    EXPECT_FALSE(controller.window()->isVisible());
    controller.showForPrefPaneIdentifier(QStringLiteral("Sync"));
    EXPECT_FALSE(controller.window()->isVisible()) << "nothing opens the window while locked";
    lock.setLocked(false);
    EXPECT_TRUE(controller.window()->isVisible());

    controller.close();
    lock.setLocked(true);
    lock.setLocked(false);
    EXPECT_FALSE(controller.window()->isVisible()) << "a closed window stays closed";
}

TEST_F(QMXPrefsWCTest, a_window_first_loaded_while_locked_stays_hidden)
{
    lock.setLocked(true);
    QMXPrefsWC controller(threePanes(), &lock);
    controller.showWindow();
    EXPECT_FALSE(controller.window()->isVisible());
    // Loading selects the first pane whether or not the window may be shown.
    EXPECT_NE(controller.activeVC(), nullptr) << "the first pane is there for the unlock";
}

TEST_F(QMXPrefsWCTest, the_shared_controller_is_the_one_set_last)
{
    EXPECT_EQ(QMXPrefsWC::shared(), nullptr);
    {
        // The inner scope destroys the controller while it is still installed; the shared pointer
        // is a QPointer, so it becomes null by itself.
        QMXPrefsWC first(threePanes(), &lock);
        QMXPrefsWC::setShared(&first);
        EXPECT_EQ(QMXPrefsWC::shared(), &first);
    }
    EXPECT_EQ(QMXPrefsWC::shared(), nullptr) << "a destroyed controller is not handed out";
}

#include "QMXPrefsWCTest.moc"
