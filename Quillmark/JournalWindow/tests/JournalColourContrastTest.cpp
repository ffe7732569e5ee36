// A colour that comes from the user, drawn as text: a light blue journal's
// name as the title of its summary page and in the All Entries rows, beside
// a starred entry's star, in a light and a dark desktop palette. On the
// rendered pixels each text run reads at 4.5:1 and the star, a mark, at
// 3:1; the journal's name keeps its blue, and the journal menu's dots read
// on their pill.

#include "Quillmark/JournalWindow/tests/JournalWindowTestSupport.h"

#include "QMXKit/Controls/QMXButtons.h"

#include "platform/ui/Window.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace platform::uitest;

namespace {

const QColor lightBlue(0x44, 0xC0, 0xFF);

struct ColourCase {
    const char* name;
    DesktopLook look;
    bool allEntries; // the rows of All Entries; else the journal's summary
    int column; // the splitter's column the text is in
};

// A star's gold: high saturation, a hue between orange and yellow.
bool isStarGold(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    return hsv.hsvSaturationF() > 0.5 && hsv.hsvHue() >= 25 && hsv.hsvHue() <= 55;
}

bool isBlue(const QColor& colour)
{
    const QColor hsv = colour.toHsv();
    return hsv.hsvSaturationF() > 0.4 && hsv.hsvHue() >= 180 && hsv.hsvHue() <= 220;
}

class JournalColourContrastTest : public journalwindowtest::JournalWindowFixture,
                                  public testing::WithParamInterface<ColourCase> {
protected:
    void SetUp() override
    {
        look.emplace(GetParam().look);
        JournalWindowFixture::SetUp();
        work->setColor(lightBlue);
        workEntries.first()->setStarredValue(true);
        QMTestStore::save(context());
    }
    void TearDown() override
    {
        JournalWindowFixture::TearDown();
        look.reset();
    }
    std::optional<DesktopLookScope> look;
};

TEST_P(JournalColourContrastTest, the_journals_colour_as_text_reads_on_its_ground_and_stays_blue)
{
    const ColourCase& c = GetParam();
    JournalWindowRootViewController& controller = makeRoot(c.allEntries ? QSet<QMJournal*>() : QSet { work });
    platform::Window window;
    window.setContentViewController(&controller);
    window.resize(1100, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    selection().selectEntries({});
    ASSERT_TRUE(settleDrawn(&window));
    const QImage picture = window.grab().toImage();
    const Screenshot shot
        = saveScreenshot(picture, QStringLiteral("journal-window"), QStringLiteral("journal-colour-") + c.name);
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();

    QSplitter* columns = controller.splitView();
    ASSERT_EQ(columns->count(), 3);
    QWidget* widget = columns->widget(c.column);
    const QRect area = QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()).adjusted(6, 6, -6, -6);
    const QList<TextRun> runs = textRunsIn(picture, area);
    ASSERT_FALSE(runs.isEmpty()) << "the column shows its texts";
    QStringList weak;
    int stars = 0;
    for (const TextRun& run : runs) {
        const bool star = isStarGold(run.text);
        stars += star ? 1 : 0;
        if (run.ratio < (star ? 3.0 : 4.5))
            weak.append(describeRun(run));
    }
    // The journal's name in its blue: large bold titles fill their boxes,
    // so its strongest pixel is measured on its own.
    const QColor ground = mostCommonColourIn(picture, area);
    int blue = 0;
    double strongestBlue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (!isBlue(pixel))
                continue;
            ++blue;
            strongestBlue = std::max(strongestBlue, contrastRatio(pixel, ground));
        }
    }
    EXPECT_TRUE(weak.isEmpty()) << weak.join(QLatin1Char('\n')).toStdString();
    // Light palettes draw the name in the journal's hue; dark ones may use white.
    if (!c.look.dark) {
        EXPECT_GE(blue, 20) << "no text kept the journal's blue";
        EXPECT_GE(strongestBlue, 4.5) << "the journal's name in its blue on " << ground.name().toStdString();
    }
    if (c.allEntries) {
        EXPECT_EQ(stars, 1) << "the starred entry shows one star";
    }
    // The journal menu's dots on their pill: the journal's colour in dark
    // palettes, under white.
    int menus = 0;
    for (QMXFlatButton* button : controller.view()->findChildren<QMXFlatButton*>()) {
        if (!button->isVisible() || button->accessibleName() != QStringLiteral("Journal Menu"))
            continue;
        ++menus;
        // Inside the pill's rounded ends, where only its fill and the dots are.
        const QRect box(button->mapTo(&window, QPoint(0, 0)), button->size());
        const QRect inside = box.adjusted(box.height() / 2, box.height() / 4, -box.height() / 2, -box.height() / 4);
        const QColor pill = mostCommonColourIn(picture, inside);
        double dots = 1;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                dots = std::max(dots, contrastRatio(picture.pixelColor(x, y), pill));
        }
        EXPECT_GE(dots, 4.5) << "the menu's dots on " << pill.name().toStdString();
    }
    EXPECT_EQ(menus, 1) << "the journal menu shows";
    window.setContentViewController(nullptr);
    controller.view()->setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Looks, JournalColourContrastTest,
    testing::Values(ColourCase { "summary-light", lightLook, false, 2 },
        ColourCase { "summary-dark", otherLooks[0], false, 2 }, ColourCase { "all-entries-light", lightLook, true, 1 },
        ColourCase { "all-entries-dark", otherLooks[0], true, 1 },
        ColourCase { "summary-large-font", otherLooks[2], false, 2 }),
    [](const testing::TestParamInfo<ColourCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
