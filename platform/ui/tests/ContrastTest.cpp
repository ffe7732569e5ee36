// Colours moved until they read: a readable colour stays as it is, a weak
// one moves away from its backgrounds (darker on light, lighter on dark)
// until every background reaches the ratio; a fill under white text darkens
// and keeps its hue.

#include "platform/ui/Contrast.h"

#include <gtest/gtest.h>

using platform::contrastRatio;

TEST(Contrast, readable_colours_stay_and_weak_ones_move_until_every_background_reads)
{
    struct Case {
        const char* name;
        QColor wanted;
        QList<QColor> backgrounds;
        bool unchanged;
        bool lighter;
    };
    const Case cases[] = {
        { "dark text on white", QColor(0x22, 0x22, 0x22), { Qt::white }, true, false },
        { "grey on white", QColor(0x80, 0x89, 0x8F), { Qt::white }, false, false },
        { "grey on a dark base", QColor(0x6B, 0x74, 0x79), { QColor(0x3D, 0x3D, 0x3D) }, false, true },
        { "#222 on #3D3D3D", QColor(0x22, 0x22, 0x22), { QColor(0x3D, 0x3D, 0x3D) }, false, true },
        { "two dark fills", QColor(0x90, 0x90, 0x90), { QColor(0x2E, 0x2E, 0x2E), QColor(0x4A, 0x4A, 0x4A) }, false,
            true },
        // The toolkit's own placeholder: half-transparent black, #7F7F7F on white.
        { "half-transparent black on white", QColor(0, 0, 0, 128), { Qt::white }, false, false },
        { "half-transparent white on a dark base", QColor(255, 255, 255, 96), { QColor(0x3D, 0x3D, 0x3D) }, false,
            true },
        { "half-transparent black, dark enough", QColor(0, 0, 0, 220), { Qt::white }, true, false },
        // The toolkit's palette: #777777 on its #EFEFEF window and a white base.
        { "half-transparent black on the toolkit's window", QColor(0, 0, 0, 128),
            { QColor(0xEF, 0xEF, 0xEF), Qt::white }, false, false },
    };
    for (const Case& c : cases) {
        const QColor result = platform::readableOn(c.wanted, c.backgrounds);
        // What the reader sees: the result as it shows on its ground, in the
        // 8-bit pixels it is painted in.
        const QColor shown = QColor::fromRgb(platform::shownOn(result, c.backgrounds.front()).rgb());
        for (const QColor& background : c.backgrounds)
            EXPECT_GE(contrastRatio(shown, background), 4.5) << c.name;
        EXPECT_EQ(result == c.wanted, c.unchanged) << c.name;
        if (!c.unchanged) {
            EXPECT_EQ(shown.lightnessF() > platform::shownOn(c.wanted, c.backgrounds.front()).lightnessF(), c.lighter)
                << c.name;
        }
    }
}

TEST(Contrast, a_light_journal_colour_darkens_under_white_text_and_keeps_its_hue)
{
    const QColor sky(0x44, 0xC0, 0xFF);
    ASSERT_LT(contrastRatio(sky, Qt::white), 4.5);
    const QColor fill = platform::fillUnder(sky, Qt::white);
    EXPECT_GE(contrastRatio(fill, Qt::white), 4.5);
    EXPECT_NEAR(fill.hslHueF(), sky.hslHueF(), 0.01);
    const QColor navy(0x1D, 0x3A, 0x6B);
    EXPECT_EQ(platform::fillUnder(navy, Qt::white), navy) << "already readable";
}
