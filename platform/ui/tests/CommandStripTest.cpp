// The command strip: off by default, inner bars at the proxy, dropped bars made again, enabled
// buttons, and popover bars.
#include "platform/ui/CommandStrip.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/TouchBar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform;

namespace {

std::shared_ptr<TouchBar> barOf(const QStringList& identifiers)
{
    auto bar = std::make_shared<TouchBar>();
    std::vector<std::shared_ptr<TouchBarItem>> items;
    for (const QString& identifier : identifiers) {
        if (identifier != TouchBar::OtherItemsProxy && identifier != TouchBar::FlexibleSpace)
            items.push_back(CustomTouchBarItem::callbackButton(identifier, identifier, {}, [] {}));
    }
    bar->setTemplateItems(std::move(items));
    bar->setDefaultItemIdentifiers(identifiers);
    return bar;
}

// A focusable view offering a bar and handling one command.
class BarView : public QWidget, public Responder {
public:
    explicit BarView(std::function<std::shared_ptr<TouchBar>()> make)
        : m_make(std::move(make))
    {
        setFocusPolicy(Qt::StrongFocus);
        registerAction(QStringLiteral("doBold:"), [this](const ActionSender&) { ++bolds; });
    }
    int bolds = 0;
    int builds = 0;

protected:
    std::shared_ptr<TouchBar> makeTouchBar() override
    {
        ++builds;
        return m_make();
    }

private:
    std::function<std::shared_ptr<TouchBar>()> m_make;
};

class BarController : public ViewController {
public:
    std::function<std::shared_ptr<TouchBar>()> make;

protected:
    std::shared_ptr<TouchBar> makeTouchBar() override { return make ? make() : nullptr; }
};

struct StripFixture {
    Window window;
    BarController root;
    BarView* editor;
    QWidget* plain;

    explicit StripFixture(std::function<std::shared_ptr<TouchBar>()> editorBar)
    {
        root.make = [] {
            return barOf({ "new-entry", TouchBar::OtherItemsProxy, TouchBar::FlexibleSpace, "switcher" });
        };
        auto* view = new QWidget;
        auto* layout = new QVBoxLayout(view);
        editor = new BarView(std::move(editorBar));
        plain = new QWidget;
        plain->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(editor);
        layout->addWidget(plain);
        root.setView(view);
        window.setContentViewController(&root);
        window.setCommandStripShown(true);
        window.show();
        editor->setFocus();
        window.commandStrip()->updateNow();
    }
};

} // namespace

TEST(CommandStrip, is_off_unless_a_window_or_the_application_turns_it_on)
{
    Window window;
    EXPECT_FALSE(window.isCommandStripShown());
    window.show();
    EXPECT_FALSE(window.findChild<CommandStrip*>() && window.findChild<CommandStrip*>()->isVisible());
    Window::setCommandStripShownByDefault(true);
    Window shown;
    Window::setCommandStripShownByDefault(false);
    shown.show();
    EXPECT_TRUE(shown.isCommandStripShown());
    EXPECT_TRUE(shown.commandStrip()->isVisible());
}

TEST(CommandStrip, the_outer_bar_shows_the_inner_bars_at_its_proxy)
{
    StripFixture fixture([] { return barOf({ "bold", "header", TouchBar::OtherItemsProxy }); });
    CommandStrip* strip = fixture.window.commandStrip();
    EXPECT_EQ(strip->shownIdentifiers(),
        (QStringList { "new-entry", "bold", "header", TouchBar::FlexibleSpace, "switcher" }));
    ASSERT_NE(strip->shownItem(QStringLiteral("bold")), nullptr);
    EXPECT_TRUE(strip->shownItem(QStringLiteral("bold"))->view()->isVisible());

    // The focus leaves the editor: its items go.
    fixture.plain->setFocus();
    strip->updateNow();
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList { "new-entry", TouchBar::FlexibleSpace, "switcher" }));
}

TEST(CommandStrip, an_outer_bar_without_a_proxy_hides_the_inner_ones)
{
    StripFixture fixture([] { return barOf({ "bold" }); });
    fixture.root.make = [] { return barOf({ "only-this" }); };
    fixture.root.setTouchBar(nullptr);
    CommandStrip* strip = fixture.window.commandStrip();
    strip->updateNow();
    EXPECT_EQ(strip->shownIdentifiers(), QStringList { "only-this" });
}

TEST(CommandStrip, a_dropped_bar_is_made_again_and_every_strip_updates)
{
    int generation = 0;
    StripFixture fixture([&] { return barOf({ QStringLiteral("gen%1").arg(++generation) }); });
    CommandStrip* strip = fixture.window.commandStrip();
    EXPECT_TRUE(strip->shownIdentifiers().contains(QStringLiteral("gen1")));
    fixture.editor->setTouchBar(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->shownIdentifiers().contains(QStringLiteral("gen2")); }));
    EXPECT_EQ(fixture.editor->builds, 2);
}

TEST(CommandStrip, command_buttons_are_enabled_only_while_someone_takes_their_command)
{
    StripFixture fixture([] {
        auto bar = std::make_shared<TouchBar>();
        bar->setTemplateItems({ CustomTouchBarItem::commandButton(
                                    QStringLiteral("bold"), QStringLiteral("Bold"), {}, QStringLiteral("doBold:")),
            CustomTouchBarItem::commandButton(
                QStringLiteral("tags"), QStringLiteral("Tags"), {}, QStringLiteral("showTagEditor:")) });
        bar->setDefaultItemIdentifiers({ QStringLiteral("bold"), QStringLiteral("tags") });
        return bar;
    });
    fixture.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fixture.window));
    CommandStrip* strip = fixture.window.commandStrip();
    strip->updateNow();
    auto* bold = qobject_cast<QToolButton*>(strip->shownItem(QStringLiteral("bold"))->view());
    auto* tags = qobject_cast<QToolButton*>(strip->shownItem(QStringLiteral("tags"))->view());
    ASSERT_TRUE(bold && tags);
    EXPECT_TRUE(bold->isEnabled());
    EXPECT_FALSE(tags->isEnabled()) << "no responder shows the tag editor";
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_EQ(fixture.editor->bolds, 1);
}

TEST(CommandStrip, a_popover_item_shows_its_bar_in_place_until_dismissed)
{
    std::shared_ptr<PopoverTouchBarItem> popover;
    StripFixture fixture([&] {
        popover = std::make_shared<PopoverTouchBarItem>(QStringLiteral("markdown"));
        popover->setCollapsedLabel(QStringLiteral("Aa"));
        popover->setPopoverTouchBar(barOf({ "bold", "italic", "quote" }));
        auto bar = std::make_shared<TouchBar>();
        bar->setTemplateItems({ popover });
        bar->setDefaultItemIdentifiers({ QStringLiteral("markdown") });
        return bar;
    });
    CommandStrip* strip = fixture.window.commandStrip();
    auto* collapsed = qobject_cast<QToolButton*>(popover->view());
    ASSERT_NE(collapsed, nullptr);
    EXPECT_EQ(collapsed->text(), QStringLiteral("Aa"));
    QTest::mouseClick(collapsed, Qt::LeftButton);
    EXPECT_TRUE(popover->isPopoverShown());
    EXPECT_EQ(strip->openPopoverItem(), popover.get());
    EXPECT_EQ(strip->shownIdentifiers(), (QStringList { "bold", "italic", "quote" }));
    auto* close = strip->findChild<QToolButton*>(QStringLiteral("qm_commandStripClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(popover->isPopoverShown());
    EXPECT_TRUE(strip->shownIdentifiers().contains(QStringLiteral("markdown")));
}
