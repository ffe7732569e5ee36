// Destructive menu items as drawn: in a light and a dark palette the marked
// item's text is red and reads at 4.5:1 on the menu, an unmarked item and a
// disabled marked one keep the menu's own colours.

#include "QMXKit/Controls/QMXDestructiveMenuItems.h"

#include "platform/ui/testing/PalettedTest.h"
#include "platform/ui/testing/TextContrast.h"

#include <QAction>
#include <QImage>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// Whether the colour is a red: its red well above its green and blue.
bool isRed(const QColor& colour)
{
    return colour.red() > colour.green() + 70 && colour.red() > colour.blue() + 70;
}

class QMXDestructiveMenuItems : public PalettedTest { };

TEST_P(QMXDestructiveMenuItems, a_marked_item_is_drawn_in_a_readable_red_and_the_others_as_before)
{
    QMXMenuWithDestructiveItems menu;
    QAction* keep = menu.addAction(QStringLiteral("Keep Everything"));
    QAction* remove = menu.addAction(QStringLiteral("Delete Everything"));
    QMXMarkDestructive(remove);
    QAction* unavailable = menu.addAction(QStringLiteral("Delete Nothing Here"));
    QMXMarkDestructive(unavailable);
    unavailable->setEnabled(false);
    EXPECT_TRUE(QMXIsDestructive(remove));
    EXPECT_FALSE(QMXIsDestructive(keep));
    menu.adjustSize();
    const QImage picture = menu.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();

    const struct {
        QAction* item;
        bool red;
    } cases[] = { { keep, false }, { remove, true }, { unavailable, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->text().toStdString());
        const QRect area = menu.actionGeometry(c.item);
        const QList<TextRun> runs = textRunsIn(picture, QRect(area.topLeft() * ratio, area.size() * ratio));
        ASSERT_FALSE(runs.isEmpty()) << "the item shows its title";
        for (const TextRun& run : runs) {
            EXPECT_EQ(isRed(run.text), c.red) << describeRun(run).toStdString();
            if (c.item->isEnabled()) {
                EXPECT_GE(run.ratio, 4.5) << describeRun(run).toStdString();
            }
        }
    }
    EXPECT_TRUE(isRed(QMXDestructiveTextColour(menu.palette())));
}

INSTANTIATE_TEST_SUITE_P(Palettes, QMXDestructiveMenuItems,
    testing::Values(PaletteChoice { "light", &lightDesktopPalette }, PaletteChoice { "dark", &darkDesktopPalette }),
    paletteCaseName);

} // namespace
