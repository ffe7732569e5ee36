// The command router: untargeted commands reach the first taker, key sheets reach their window,
// menus validate, toolbars follow focus.
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A focusable widget that handles some commands, each enabled while its
// flag says so.
class RoutedView : public QWidget, public Responder {
public:
    explicit RoutedView(const QStringList& actions)
    {
        setFocusPolicy(Qt::StrongFocus);
        for (const QString& action : actions) {
            enabled[action] = true;
            registerAction(
                action, [this, action](const ActionSender&) { performed.append(action); },
                [this, action](QAction*) { return enabled.value(action); });
        }
    }
    QMap<QString, bool> enabled;
    QStringList performed;
};

class RoutedWindowController : public WindowController {
public:
    RoutedWindowController()
    {
        registerAction(QStringLiteral("importJournal:"), [this](const ActionSender&) { ++imports; });
    }
    int imports = 0;
};

struct RouterFixture {
    RoutedWindowController controller;
    RoutedView* left = nullptr;
    RoutedView* right = nullptr;

    RouterFixture()
    {
        auto* content = new QWidget;
        auto* layout = new QHBoxLayout(content);
        left = new RoutedView({ "bold:", "copy:" });
        right = new RoutedView({ "italic:" });
        layout->addWidget(left);
        layout->addWidget(right);
        controller.window()->setCentralWidget(content);
        controller.window()->resize(400, 300);
        controller.showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller.window()));
        left->setFocus();
    }
};

} // namespace

TEST(CommandRouter, an_untargeted_command_goes_to_the_first_responder_that_takes_it)
{
    RouterFixture fixture;
    CommandRouter& router = CommandRouter::shared();
    EXPECT_EQ(CommandRouter::keyWindow(), fixture.controller.window());
    EXPECT_TRUE(router.sendAction(QStringLiteral("bold:")));
    EXPECT_TRUE(router.sendAction(QStringLiteral("importJournal:")));
    EXPECT_FALSE(router.sendAction(QStringLiteral("italic:"))) << "the other view is not in the chain";
    EXPECT_EQ(fixture.left->performed, QStringList { "bold:" });
    EXPECT_EQ(fixture.controller.imports, 1);
    // A target gets the command whether it has the focus or not.
    EXPECT_TRUE(router.sendAction(QStringLiteral("italic:"), fixture.right));
    EXPECT_EQ(fixture.right->performed, QStringList { "italic:" });
    EXPECT_FALSE(router.sendAction(QStringLiteral("bold:"), fixture.right));
}

TEST(CommandRouter, a_sheet_that_is_key_still_reaches_its_windows_chain)
{
    RouterFixture fixture;
    auto* sheet = new Sheet;
    ASSERT_TRUE(sheet->beginSheet(fixture.controller.window()));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }));
    EXPECT_EQ(CommandRouter::keyWindow(), sheet);
    EXPECT_EQ(CommandRouter::mainWindow(), fixture.controller.window());
    EXPECT_TRUE(CommandRouter::shared().sendAction(QStringLiteral("importJournal:")));
    EXPECT_EQ(fixture.controller.imports, 1);
    sheet->endSheet(ModalResponseCancel);
    delete sheet;
}

TEST(CommandRouter, menus_validate_their_items_when_they_are_about_to_show)
{
    RouterFixture fixture;
    CommandRouter& router = CommandRouter::shared();
    QMenu menu;
    QAction* bold = CommandRouter::makeCommandAction(QStringLiteral("bold:"), QStringLiteral("Bold"), {}, &menu);
    QAction* copy = CommandRouter::makeCommandAction(QStringLiteral("copy:"), QStringLiteral("Copy"), {}, &menu);
    QAction* italic = CommandRouter::makeCommandAction(QStringLiteral("italic:"), QStringLiteral("Italic"), {}, &menu);
    QAction* plain = menu.addAction(QStringLiteral("Not a command"));
    menu.addActions({ bold, copy, italic });
    QMenu* submenu = menu.addMenu(QStringLiteral("More"));
    QAction* import
        = CommandRouter::makeCommandAction(QStringLiteral("importJournal:"), QStringLiteral("Import"), {}, submenu);
    submenu->addAction(import);
    plain->setEnabled(false);
    router.attachMenu(&menu);

    fixture.left->enabled[QStringLiteral("copy:")] = false;
    emit menu.aboutToShow();
    EXPECT_TRUE(bold->isEnabled());
    EXPECT_FALSE(copy->isEnabled()) << "its responder refuses it";
    EXPECT_FALSE(italic->isEnabled()) << "no one in the chain takes it";
    EXPECT_FALSE(plain->isEnabled()) << "other actions are left alone";
    emit submenu->aboutToShow();
    EXPECT_TRUE(import->isEnabled());

    // The focus moves: the next opening says so.
    fixture.right->setFocus();
    emit menu.aboutToShow();
    EXPECT_FALSE(bold->isEnabled());
    EXPECT_TRUE(italic->isEnabled());

    // Closed, the items take shortcuts again; a trigger validates first.
    emit menu.aboutToHide();
    EXPECT_TRUE(bold->isEnabled());
    bold->trigger();
    EXPECT_TRUE(fixture.left->performed.isEmpty()) << "not in the chain now: not sent";
    EXPECT_FALSE(bold->isEnabled());
    italic->trigger();
    EXPECT_EQ(fixture.right->performed, QStringList { "italic:" });
}

TEST(CommandRouter, toolbars_follow_the_focus_after_the_current_event)
{
    RouterFixture fixture;
    QToolBar* bar = fixture.controller.window()->toolbar();
    QAction* bold = CommandRouter::makeCommandAction(QStringLiteral("bold:"), QStringLiteral("Bold"), {}, bar);
    QAction* italic = CommandRouter::makeCommandAction(QStringLiteral("italic:"), QStringLiteral("Italic"), {}, bar);
    bar->addAction(bold);
    bar->addAction(italic);
    CommandRouter::shared().attachToolBar(bar);
    EXPECT_TRUE(bold->isEnabled());
    EXPECT_FALSE(italic->isEnabled());

    fixture.right->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return italic->isEnabled(); }));
    EXPECT_FALSE(bold->isEnabled());

    // A command's effect on what is enabled shows after it was sent.
    fixture.right->enabled[QStringLiteral("italic:")] = false;
    CommandRouter::shared().sendAction(QStringLiteral("italic:"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !italic->isEnabled(); }));
}
