// Popovers take the application's look and follow it; the switch attaches
// and drops the tracker; the looks are told apart.

#include "QMXKit/Popovers/QMXPopover.h"
#include "QMXKit/Popovers/QMXPopoverAppearance.h"

#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Tests how a look is read from a palette and how a popover takes it over. This helper builds
// palettes from one background and one text colour, used for windows and for text fields alike.
// The tests change the application's palette, which is shared by the whole process, so the fixture
// saves it first and puts it back afterwards. With vibrancy disabled a popover tracks that
// palette; with it enabled the popover keeps the look it had.
QPalette paletteWith(const QColor& window, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, window);
    palette.setColor(QPalette::Text, text);
    return palette;
}

class QMXPopoverAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { saved = QApplication::palette(); }
    void TearDown() override { QApplication::setPalette(saved); }
    QPalette saved;
};

// Both the darkness and the contrast of the two colours count: black on white is high contrast,
// while 0x20 grey on 0xef grey is the ordinary light look.
TEST_F(QMXPopoverAppearanceTest, looks_are_told_apart)
{
    const struct {
        QColor window, text;
        QMXAppearanceName name;
    } cases[] = {
        { QColor(0xef, 0xef, 0xef), QColor(0x20, 0x20, 0x20), QMXAppearanceName::Aqua },
        { QColor(0x2d, 0x2d, 0x2d), QColor(0xe0, 0xe0, 0xe0), QMXAppearanceName::DarkAqua },
        { Qt::white, Qt::black, QMXAppearanceName::HighContrastAqua },
        { Qt::black, Qt::white, QMXAppearanceName::HighContrastDarkAqua },
    };
    for (const auto& c : cases) {
        QLabel view;
        view.setPalette(paletteWith(c.window, c.text));
        EXPECT_EQ(QMXAppearanceNameForPalette(view.palette()), c.name);
        const bool dark = c.name == QMXAppearanceName::DarkAqua || c.name == QMXAppearanceName::HighContrastDarkAqua;
        EXPECT_EQ(QMXUsesDarkAppearance(&view), dark);
        EXPECT_EQ(QMXUsesHighContrast(&view),
            c.name == QMXAppearanceName::HighContrastAqua || c.name == QMXAppearanceName::HighContrastDarkAqua);
    }
}

TEST_F(QMXPopoverAppearanceTest, a_popover_without_vibrancy_follows_the_application_look)
{
    const QPalette dark = paletteWith(QColor(0x2d, 0x2d, 0x2d), QColor(0xe0, 0xe0, 0xe0));
    const QPalette light = paletteWith(QColor(0xf4, 0xf4, 0xf4), QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(dark);
    QWidget anchor;
    anchor.resize(100, 30);
    anchor.show();
    QMXPopover popover;
    auto* content = new platform::ViewController(&popover);
    content->setView(new QLabel(QStringLiteral("hello")));
    popover.setContentViewController(content);
    // Set before showing, so the popover opens in the application's dark look.
    QMXSetPopoverDisableVibrancy(&popover, true);
    EXPECT_TRUE(QMXPopoverDisableVibrancy(&popover));
    popover.show(QRect(), &anchor, platform::Popover::Edge::Bottom);
    EXPECT_TRUE(QMXUsesDarkAppearance(&popover));

    // The popover is still open here; it has to change with the application and not only on its
    // next showing.
    QApplication::setPalette(light);
    EXPECT_FALSE(QMXUsesDarkAppearance(&popover));

    QMXSetPopoverDisableVibrancy(&popover, false);
    EXPECT_FALSE(QMXPopoverDisableVibrancy(&popover));
    // The tracker is gone, so the popover stays light while the application turns dark.
    QApplication::setPalette(dark);
    // No longer followed.
    EXPECT_FALSE(QMXUsesDarkAppearance(&popover));
    // Attaching the tracker again takes up the current palette at once, without waiting for the
    // next change.
    QMXSetPopoverDisableVibrancy(&popover, true);
    EXPECT_TRUE(QMXPopoverDisableVibrancy(&popover));
    EXPECT_TRUE(QMXUsesDarkAppearance(&popover));
}

TEST_F(QMXPopoverAppearanceTest, drawing_code_runs_under_the_view_look)
{
    QLabel view;
    const QPalette dark = paletteWith(Qt::black, Qt::white);
    view.setPalette(dark);
    QColor inside;
    // The function runs before the call returns, since its result is read on the next line. The
    // view's palette holds only during that run; afterwards drawing uses the application's again.
    QMXWithEffectiveAppearance(&view, [&] { inside = QMXCurrentDrawingPalette().color(QPalette::Window); });
    EXPECT_EQ(inside, QColor(Qt::black));
    EXPECT_EQ(QMXCurrentDrawingPalette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

} // namespace
