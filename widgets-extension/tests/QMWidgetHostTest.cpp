// The widget host: placed widgets shown where they were, new ones at a free
// place, clicks handed to the desktop, reload requests from the session
// bus reaching the widgets of their kind, sizes changed in place, and the
// login item following whether any widget is placed.

#include "widgets-extension/QMDesktopWidgetWindow.h"
#include "widgets-extension/QMWidgetGalleryDialog.h"
#include "widgets-extension/QMWidgetHost.h"
#include "widgets-extension/QMWidgetTimelineRunner.h"

#include "widgets-extension/tests/QMWidgetHostTestSupport.h"

#include "widgets/QMWidgetCenter.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/foundation/Notifications/DistributedNotificationCenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace hosttest;
using namespace std::chrono_literals;

namespace {

const QString kA = QStringLiteral("kind.a");
const QString kB = QStringLiteral("kind.b");

class QMWidgetHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A suite named after the running test keeps the widgets placed by one test from showing
        // up in another.
        const QString suite = QStringLiteral("host-test-")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        defaults = platform::UserDefaults::suite(suite);
        // These callbacks hold the fixture's address. The host that gets them is a local of the
        // test body, so it is gone before the fixture is.
        environment.openLink = [this](const QString& link) { opened.append(link); };
        environment.openApplication = [this] { opened.append(QStringLiteral("application")); };
        environment.setStartsAtLogin = [this](bool starts) { startsAtLogin = starts; };
    }

    std::unique_ptr<QMWidgetHost> makeHost()
    {
        // Both kinds come in small and medium, the default of scriptedConfiguration(). Tests that
        // expect a refusal of the large size, or a disabled button for it, rest on that.
        return std::make_unique<QMWidgetHost>(
            QList<QMWidgetConfiguration> { scriptedConfiguration(kA, scriptA), scriptedConfiguration(kB, scriptB) },
            *defaults, environment);
    }

    std::shared_ptr<ScriptedTimeline> scriptA = std::make_shared<ScriptedTimeline>();
    std::shared_ptr<ScriptedTimeline> scriptB = std::make_shared<ScriptedTimeline>();
    std::shared_ptr<platform::UserDefaults> defaults;
    QMWidgetHost::Environment environment;
    // Links and the word "application" share one list, so a test sees what was opened and in which
    // order.
    QStringList opened;
    // Stays empty until the host first reports, which keeps "never told" apart from "told false".
    // An empty optional equals neither true nor false in the checks.
    std::optional<bool> startsAtLogin;
};

TEST_F(QMWidgetHostTest, widgets_come_back_where_they_were_and_new_ones_find_a_free_place)
{
    // Writes to the defaults before the host exists, as an earlier run would have left them.
    QMPlacedWidgets placed(*defaults);
    QMPlacedWidget kept = placed.add(kA, QMWidgetFamily::systemMedium);
    kept.position = QPoint(120, 80);
    placed.update(kept);
    // makeHost() offers only kind.a and kind.b, so this entry is stored but gets no window.
    placed.add(QStringLiteral("kind.gone"), QMWidgetFamily::systemSmall);

    auto host = makeHost();
    host->start();
    ASSERT_EQ(host->windows().size(), 1) << "a kind no longer offered is not shown";
    EXPECT_EQ(host->windows()[0]->pos(), QPoint(120, 80));
    EXPECT_EQ(startsAtLogin, true);

    QMDesktopWidgetWindow* added = host->addWidget(kB, QMWidgetFamily::systemSmall);
    ASSERT_TRUE(added);
    EXPECT_FALSE(added->frameGeometry().intersects(host->windows()[0]->frameGeometry()));
    EXPECT_TRUE(host->placedWidgets().placed(added->placement().identifier)->position) << "its place is kept at once";
    // Both refusals return null and must leave nothing behind: the count below stays at 2, the
    // restored widget and the one just added.
    EXPECT_FALSE(host->addWidget(kB, QMWidgetFamily::systemLarge)) << "a size the widget does not come in";
    EXPECT_FALSE(host->addWidget(QStringLiteral("kind.unknown"), QMWidgetFamily::systemSmall));
    EXPECT_EQ(host->windows().size(), 2);
}

TEST_F(QMWidgetHostTest, a_reload_request_on_the_bus_reaches_the_widgets_of_its_kind)
{
    auto host = makeHost();
    host->start();
    host->addWidget(kA, QMWidgetFamily::systemSmall);
    host->addWidget(kB, QMWidgetFamily::systemSmall);
    // Each widget asks for a timeline when it is added. Waiting for that first request means a
    // count going from 1 to 2 further down can come only from the bus.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return scriptA->requests == 1 && scriptB->requests == 1; }, 10s));

    auto& bus = platform::DistributedNotificationCenter::defaultCenter();
    ASSERT_TRUE(bus.isConnected()) << "the test runs on a private session bus";
    // Naming kind.b takes its count from 1 to 2 while kind.a stays at 1. The later request without
    // a kind takes them to 3 and 2.
    ASSERT_TRUE(bus.postNotification(QMWidgetReloadTimelinesNotification, { { QMWidgetReloadKindKey, kB } }));
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return scriptB->requests == 2; }, 10s));
    EXPECT_EQ(scriptA->requests, 1);
    ASSERT_TRUE(bus.postNotification(QMWidgetReloadTimelinesNotification, {}));
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return scriptA->requests == 2 && scriptB->requests == 3; }, 10s))
        << "no kind: every widget";
}

TEST_F(QMWidgetHostTest, clicks_open_the_link_under_the_pointer_or_the_widgets_own)
{
    // The entry's date is long past, so it is the current one as soon as the timeline arrives.
    scriptA->entries = { { at(0), QStringLiteral("now") } };
    auto host = makeHost();
    host->start();
    QMDesktopWidgetWindow* window = host->addWidget(kA, QMWidgetFamily::systemMedium);
    // A view carries its entry's name as object name, so "now" shows that the timeline's view has
    // taken the placeholder's position.
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return window->view() && window->view()->objectName() == QStringLiteral("now"); }, 10s));
    auto* part = window->view()->findChild<QWidget*>(QStringLiteral("part"));
    ASSERT_TRUE(part);
    // Both clicks go to the window, not to the part, so the window has to find the link under the
    // pointer. The part's centre is therefore mapped to window coordinates; the point (2, 2) lies
    // outside the part and falls back to the link of the whole widget.
    QTest::mouseClick(window, Qt::LeftButton, {}, part->mapTo(window, part->rect().center()));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(2, 2));
    // The parentheses around the list are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    EXPECT_EQ(opened,
        (QStringList { QStringLiteral("quillmark://open?part=now"), QStringLiteral("quillmark://open?widget=now") }));

    // The keyboard reaches the same links.
    part->setFocus();
    // The key goes to the window as well, and the focused part decides which link opens.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(opened.last(), QStringLiteral("quillmark://open?part=now"));
}

TEST_F(QMWidgetHostTest, a_held_key_opens_its_link_once_however_its_repeats_come)
{
    scriptA->entries = { { at(0), QStringLiteral("now") } };
    auto host = makeHost();
    host->start();
    QMDesktopWidgetWindow* window = host->addWidget(kA, QMWidgetFamily::systemMedium);
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return window->view() && window->view()->objectName() == QStringLiteral("now"); }, 10s));

    // One key event as the window system would report it: its type, its timestamp and whether it
    // is marked as a repeat.
    struct Key {
        QEvent::Type type;
        quint64 at;
        bool repeat = false;
    };
    struct Case {
        const char* name;
        int key;
        std::vector<Key> keys;
        // How many times the link must open. The type is the one QStringList takes for its count,
        // so the expected list can be built from it directly.
        qsizetype links;
    };
    const auto press = QEvent::KeyPress;
    const auto release = QEvent::KeyRelease;
    // A release and a press with equal timestamps continue one hold: 2500 with 2500 and 2540 with
    // 2540 make a single press lasting from 2000 to 2600, so one link. Release at 4100 and press
    // at 4400 differ, so two links. A timestamp of 0 means that no time is known; equal zeros must
    // not be joined, and both presses count.
    const Case cases[] = {
        { "repeats marked as such", Qt::Key_Return,
            { { press, 1000 }, { press, 1500, true }, { press, 1540, true }, { release, 1600 } }, 1 },
        // The X server's repeats: a release and a press of one moment each.
        { "repeats as release and press of one moment", Qt::Key_Return,
            { { press, 2000 }, { release, 2500 }, { press, 2500 }, { release, 2540 }, { press, 2540 },
                { release, 2600 } },
            1 },
        { "Space held", Qt::Key_Space, { { press, 3000 }, { release, 3500 }, { press, 3500 }, { release, 3600 } }, 1 },
        { "two presses", Qt::Key_Return, { { press, 4000 }, { release, 4100 }, { press, 4400 }, { release, 4500 } },
            2 },
        { "presses without a moment", Qt::Key_Return, { { press, 0 }, { release, 0 }, { press, 0 }, { release, 0 } },
            2 },
    };
    // The cases share one window and whatever it remembers of earlier keys. Each sequence
    // therefore ends with a release, so that no key is still held when the next case starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // With the focus on the window and not on the part, a key opens the widget's own link.
        window->setFocus();
        for (const Key& k : c.keys) {
            QKeyEvent event(k.type, c.key, Qt::NoModifier, QString(), k.repeat);
            // The QKeyEvent constructor used here takes no timestamp, so it is set before sending.
            // sendEvent() delivers before it returns, which is why the links can be checked right
            // after the loop.
            event.setTimestamp(k.at);
            QApplication::sendEvent(window, &event);
        }
        EXPECT_EQ(opened, QStringList(c.links, QStringLiteral("quillmark://open?widget=now")));
    }
}

TEST_F(QMWidgetHostTest, a_drag_moves_the_widget_and_its_place_is_kept)
{
    auto host = makeHost();
    host->start();
    QMDesktopWidgetWindow* window = host->addWidget(kA, QMWidgetFamily::systemSmall);
    const QString identifier = window->placement().identifier;
    window->move(300, 200);
    // The new place may reach the defaults only after the event loop has turned, so the check
    // waits for it instead of reading at once.
    ASSERT_TRUE(platform::runMainQueueUntil(
        [&] { return host->placedWidgets().placed(identifier)->position == QPoint(300, 200); }, 10s));
    EXPECT_TRUE(opened.isEmpty()) << "moving is no click";

    host->setFamily(identifier, QMWidgetFamily::systemMedium);
    // The window is looked up again by identifier, because a change of size may put another window
    // in its place. The old pointer is not used from here on.
    QMDesktopWidgetWindow* resized = host->window(identifier);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->pos(), QPoint(300, 200));
    EXPECT_EQ(resized->placement().family, QMWidgetFamily::systemMedium);
    // The new family has to be in the stored placement too, or the next start would bring the
    // widget back small.
    EXPECT_EQ(host->placedWidgets().placed(identifier)->family, QMWidgetFamily::systemMedium);
}

TEST_F(QMWidgetHostTest, removing_the_last_widget_ends_the_login_item_and_leaves_the_host_idle)
{
    auto host = makeHost();
    // The spy has to exist before start(), which already reports idle when nothing is placed.
    QSignalSpy idle(host.get(), &QMWidgetHost::idle);
    host->start();
    EXPECT_EQ(idle.count(), 1) << "nothing placed, no dialog";
    // The host reports false even though nothing was ever placed, so a login item left over from
    // earlier is ended as well.
    EXPECT_EQ(startsAtLogin, false);
    QMDesktopWidgetWindow* window = host->addWidget(kA, QMWidgetFamily::systemSmall);
    EXPECT_EQ(startsAtLogin, true);
    // Sends the window's own signal in place of a choice by the user. The checks follow without a
    // wait, so the host must drop the window, the stored entry and the login item before the emit
    // returns.
    emit window->removeRequested();
    EXPECT_EQ(startsAtLogin, false);
    EXPECT_TRUE(host->windows().isEmpty());
    EXPECT_TRUE(host->placedWidgets().all().isEmpty());
    EXPECT_EQ(idle.count(), 2);
}

TEST_F(QMWidgetHostTest, the_host_is_idle_only_without_a_widget_and_without_a_dialog)
{
    auto host = makeHost();
    host->start();
    EXPECT_TRUE(host->isIdle()) << "nothing placed, no dialog";
    // The guarded pointer turns null when the dialog is destroyed, which lets the test wait for
    // its end without touching a dead object.
    QPointer<QMWidgetGalleryDialog> gallery = host->showGallery();
    ASSERT_TRUE(gallery);
    EXPECT_FALSE(host->isIdle()) << "the gallery is open";
    // Made after start(), so the idle signal of the empty start is not counted and closing the
    // gallery has to bring exactly one.
    QSignalSpy idle(host.get(), &QMWidgetHost::idle);
    gallery->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery.isNull(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return idle.count() == 1; }));
    EXPECT_TRUE(host->isIdle());
    QMDesktopWidgetWindow* window = host->addWidget(kA, QMWidgetFamily::systemSmall);
    ASSERT_TRUE(window);
    EXPECT_FALSE(host->isIdle()) << "a widget is shown";
}

TEST_F(QMWidgetHostTest, the_gallery_adds_the_chosen_widget_in_the_chosen_size)
{
    auto host = makeHost();
    host->start();
    QMWidgetGalleryDialog* gallery = host->showGallery();
    ASSERT_TRUE(gallery);
    EXPECT_EQ(host->showGallery(), gallery) << "one gallery at a time";
    ASSERT_EQ(gallery->widgetList()->count(), 2);
    // Row 1 is kind.b, the second configuration given to the host. The buttons are indexed small,
    // medium, large, so [1] is medium and [2] is large.
    gallery->widgetList()->setCurrentRow(1);
    QRadioButton* medium = gallery->familyButtons()[1];
    EXPECT_TRUE(medium->isEnabled());
    EXPECT_FALSE(gallery->familyButtons()[2]->isEnabled()) << "the test widgets come in no large size";
    QTest::mouseClick(medium, Qt::LeftButton);
    EXPECT_EQ(gallery->chosenFamily(), QMWidgetFamily::systemMedium);
    ASSERT_TRUE(gallery->preview());
    gallery->accept();
    // accept() adds the widget before it returns; the check does not turn the event loop.
    ASSERT_EQ(host->windows().size(), 1);
    EXPECT_EQ(host->windows()[0]->placement().kind, kB);
    EXPECT_EQ(host->windows()[0]->placement().family, QMWidgetFamily::systemMedium);
}

TEST_F(QMWidgetHostTest, the_settings_change_a_placed_widgets_size)
{
    auto host = makeHost();
    host->start();
    // Keeps the identifier and not the window, since the window is asked for anew after the size
    // has changed.
    const QString identifier = host->addWidget(kA, QMWidgetFamily::systemSmall)->placement().identifier;
    QMWidgetGalleryDialog* settings = host->showSettings(identifier);
    ASSERT_TRUE(settings);
    // isVisibleTo() tells whether the list would show along with its dialog, so the answer does
    // not depend on the dialog being on screen.
    EXPECT_FALSE(settings->widgetList()->isVisibleTo(settings)) << "the kind is fixed";
    EXPECT_EQ(settings->chosenFamily(), QMWidgetFamily::systemSmall);
    settings->choose(kA, QMWidgetFamily::systemMedium);
    settings->accept();
    EXPECT_EQ(host->window(identifier)->placement().family, QMWidgetFamily::systemMedium);
}

TEST_F(QMWidgetHostTest, the_window_menu_offers_edit_remove_and_add)
{
    auto host = makeHost();
    host->start();
    QMDesktopWidgetWindow* window = host->addWidget(kA, QMWidgetFamily::systemSmall);
    QMenu* menu = window->makeMenu();
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // Separators are skipped, so the check fixes the entries and their order but not how they
        // are grouped.
        if (!action->isSeparator())
            texts.append(action->text());
    }
    EXPECT_EQ(texts,
        (QStringList {
            QStringLiteral("Edit Widget…"), QStringLiteral("Remove Widget"), QStringLiteral("Add Widget…") }));
    // The accessible name matches the kind because the scripted configuration uses the kind as its
    // display name.
    EXPECT_EQ(window->accessibleName(), kA);
}

TEST_F(QMWidgetHostTest, a_palette_change_draws_the_widget_again)
{
    scriptA->entries = { { at(0), QStringLiteral("now") } };
    auto host = makeHost();
    host->start();
    QMDesktopWidgetWindow* window = host->addWidget(kA, QMWidgetFamily::systemSmall);
    // Waits for a second view, so that drawing still under way from adding the widget is not taken
    // for an answer to the palette.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return scriptA->views >= 2; }, 10s));
    const int before = scriptA->views;
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    window->setPalette(dark);
    // setPalette() delivers its change event before it returns, so the count is final here.
    // Exactly one more view also shows that drawing again does not set off a further drawing.
    EXPECT_EQ(scriptA->views, before + 1);
}

} // namespace
