// The journal window's toolbar on a desktop whose theme lacks the icons:
// every button shows an icon, and New Entry (a plus), the entry menu (three
// dots), Filter and Search show the program's own, never the style's folder
// or file-dialog pictures, and the entry menu is never folded into the
// toolbar's overflow chevron at the default width, also with a large font. The
// icons grow with the desktop's font, also when it changes while the window
// is open, and have the pixels of a 2× screen at that size.

#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"
#include "Quillmark/Windows/QMXActionIcons.h"
#include "Quillmark/Windows/QMXMainWindow.h"
#include "QMXKit/Layout/QMXTextScale.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "platform/ui/WindowFrames.h"
#include "platform/ui/testing/DesktopLook.h"

#include <QApplication>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace journalwindowtest;

namespace {

// The icon theme and the font belong to the whole application, so a test that changes them
// directly keeps the old value and puts it back at its end.
class ToolbarIconsTest : public JournalWindowFixture { };

TEST_F(ToolbarIconsTest, buttons_show_our_icons_where_the_theme_has_none)
{
    const QString theme = QIcon::themeName();
    // Set before the controller is made, so the toolbar is built when the theme has no icons to
    // offer.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr, &context());
    controller.setSaveDefaultsOnClose(false);
    QToolBar* bar = controller.window()->toolbar();
    settle();

    int buttons = 0;
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        // Text-only buttons need no icon, and a hidden button with neither text nor icon is a mere
        // placeholder. A visible one with neither is still checked and fails. isVisibleTo() is
        // used because the test never shows the window, and isVisible() would be false for every
        // button.
        if (button->toolButtonStyle() == Qt::ToolButtonTextOnly
            || (button->text().isEmpty() && button->icon().isNull() && !button->isVisibleTo(bar)))
            continue;
        ++buttons;
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    }
    // Keeps the loop above from passing on a bar where it found hardly any buttons.
    EXPECT_GE(buttons, 5);

    // The expected icons must be drawn in the colour the toolbar uses, as the images are compared
    // pixel by pixel.
    const QColor text = QApplication::palette().color(QPalette::ButtonText);
    // Pictures a style can supply for folders and files. They change with the style, so they are
    // asked from the running one below.
    const QStyle::StandardPixmap generic[] = { QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogContentsView, QStyle::SP_DirIcon, QStyle::SP_FileIcon };
    struct Case {
        const char* label;
        const char* icon;
    };
    for (const Case& c : { Case { "New Entry", "list-add" }, Case { "Entry Menu", "view-more-horizontal" },
             Case { "Filter", "view-filter" }, Case { "Search", "edit-find" } }) {
        QToolButton* found = nullptr;
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            // Buttons are found by accessible name, as these show icons and not their names as
            // text.
            if (button->accessibleName() == QLatin1String(c.label))
                found = button;
        }
        ASSERT_NE(found, nullptr) << c.label;
        const QImage shown = found->icon().pixmap(24, 24).toImage();
        // Both sides are rendered at 24 by 24, since images of different sizes are never equal.
        EXPECT_EQ(shown, QMXFallbackActionIcon(QString::fromLatin1(c.icon), text).pixmap(24, 24).toImage()) << c.label;
        for (const QStyle::StandardPixmap pixmap : generic)
            EXPECT_NE(shown, QApplication::style()->standardIcon(pixmap).pixmap(24, 24).toImage()) << c.label;
    }
    controller.close();
    QIcon::setThemeName(theme);
    // The stored window frame is dropped, so a later test doesn't open its window at a size left
    // from here.
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

TEST_F(ToolbarIconsTest, the_entry_menu_and_new_entry_stay_in_the_bar_at_the_default_width)
{
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    // A usual font size and a large one; the larger font makes the bar's contents wider while the
    // window's width stays the same.
    for (const double points : { 10.0, 16.0 }) {
        // Declared before the controller, so it is destroyed after it and the font holds for the
        // window's whole life.
        const platform::uitest::DesktopLookScope look({ "font", false, points, 1 });
        MainWindowController controller(nullptr, &context());
        controller.setSaveDefaultsOnClose(false);
        QWidget* window = controller.window();
        // The size is set outright, so the result doesn't depend on a remembered frame.
        window->resize(QMXMainWindowDefaultWidth, QMXMainWindowDefaultHeight);
        window->show();
        settle();
        // One entry chosen: the entry menu and the date label are shown.
        controller.rootViewController()->selection()->selectEntries({ workEntries.first() });
        settle();
        // A second round, because work done in the first can queue more, such as a new layout
        // after a button appears.
        settle();
        QToolBar* bar = controller.window()->toolbar();
        QToolButton* more = nullptr;
        QToolButton* add = nullptr;
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (button->accessibleName() == QLatin1String("Entry Menu"))
                more = button;
            if (button->accessibleName() == QLatin1String("New Entry"))
                add = button;
        }
        ASSERT_TRUE(more && add) << points;
        // A button that QToolBar moves into its overflow is hidden, so isVisible() tells on a
        // shown window whether it was folded away.
        EXPECT_TRUE(more->isVisible()) << "the entry menu is folded away at " << points << " points";
        EXPECT_TRUE(add->isVisible()) << "New Entry is folded away at " << points << " points";
        // This is the object name Qt gives the toolbar's own extension button. A bar without one
        // has nothing folded away, so its absence passes.
        if (auto* chevron = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
            EXPECT_FALSE(chevron->isVisible()) << "the overflow chevron shows at " << points << " points";
        }
        EXPECT_LE(more->geometry().right(), bar->width()) << points;
        controller.close();
    }
    QIcon::setThemeName(theme);
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

TEST_F(ToolbarIconsTest, icons_grow_with_the_font_and_have_the_pixels_of_a_2x_screen)
{
    const QFont saved = QApplication::font();
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QFont font = saved;
    // The font is fixed at 10 points before the window is made, so the run doesn't depend on the
    // desktop's own size and the other cases have a known base.
    font.setPointSizeF(10);
    QApplication::setFont(font);
    QMXPrefs::s().setSelectedJournalIDs(std::nullopt);
    MainWindowController controller(nullptr, &context());
    controller.setSaveDefaultsOnClose(false);
    QToolBar* bar = controller.window()->toolbar();
    controller.window()->show();
    settle();
    // Measured once at 10 points and used as the base for all cases, so a style whose metric
    // follows the font can't raise the bar along the way.
    const int metric = bar->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, bar);

    // Points of the desktop font and the smallest icon side it asks for;
    // the window is made at the first and switched to the others.
    struct Case {
        double points;
        int side;
    };
    // For a metric of 24 the sides are 24, 38 (384 / 10, rounded down) and 48. They are lower
    // limits, so the rounding can only make the check milder.
    for (const Case& c : { Case { 10, metric }, Case { 16, metric * 16 / 10 }, Case { 20, metric * 2 } }) {
        font.setPointSizeF(c.points);
        // The same window stays open through all three cases, so this checks that existing buttons
        // follow the change, not just newly made ones.
        QApplication::setFont(font);
        settle();
        settle();
        int checked = 0;
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            // Only buttons without text are checked here. The switcher's segments carry a text
            // although they show just an icon, and have their own loop below.
            if (button->icon().isNull() || !button->isVisibleTo(bar) || !button->text().isEmpty())
                continue;
            ++checked;
            const QString name = button->accessibleName() + QStringLiteral(" at %1 points").arg(c.points);
            EXPECT_GE(button->iconSize().width(), c.side) << name.toStdString();
            EXPECT_EQ(button->iconSize(), QMXToolbarIconSize(bar)) << name.toStdString();
            // The button has to grow with its icon, or the larger picture would be cut off.
            EXPECT_GE(button->sizeHint().height(), button->iconSize().height()) << name.toStdString();
            // Asks for the icon at a device pixel ratio of 2, so the pixmap's width counts device
            // pixels: a side of 24 should give 48, and 47 still passes to allow for rounding.
            // QIcon doesn't enlarge plain pixmaps, so an icon holding just the 1× picture falls
            // short.
            const QPixmap sharp = button->icon().pixmap(button->iconSize(), 2.0);
            EXPECT_GE(sharp.width(), 2 * button->iconSize().width() - 1) << name.toStdString();
        }
        EXPECT_GE(checked, 4) << c.points; // side menu, filter, search, new entry
        // The switcher's pictures, smaller by design, grow too.
        int segments = 0;
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (button->text().isEmpty() || button->toolButtonStyle() != Qt::ToolButtonIconOnly)
                continue;
            ++segments;
            // An exact size, unlike the lower limit above: 18 scaled by the text size now in
            // force.
            EXPECT_EQ(button->iconSize().width(), QMXScaled(18)) << button->text().toStdString();
            EXPECT_GE(button->icon().pixmap(button->iconSize(), 2.0).width(), 2 * button->iconSize().width() - 1)
                << button->text().toStdString();
        }
        EXPECT_GE(segments, 1);
    }
    controller.close();
    // The font goes back after the window is closed, so that window doesn't have to lay itself out
    // once more.
    QApplication::setFont(saved);
    QIcon::setThemeName(theme);
    platform::WindowFrames::removeFrame(QMXMainWindowFrameDefaultsName);
}

} // namespace
