// The application's secondary text (notes, counts, dates in the palette's
// placeholder colour) drawn on a window in the palettes desktops give:
// Qt's own half-transparent text (#777777 on #EFEFEF) and a dark theme's,
// before and after the palette is switched while the label is shown. On
// the rendered pixels it reads at 4.5:1, and it stays a grey, not black.

#include "platform/ui/AppearanceFollower.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/testing/DesktopLook.h"
#include "platform/ui/testing/TextContrast.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

// A palette whose placeholder is the text at half strength, as Qt derives it.
QPalette withHalfTextPlaceholder(QPalette palette, const QColor& window)
{
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Window, window);
        QColor placeholder = palette.color(group, QPalette::WindowText);
        placeholder.setAlpha(128);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
    }
    return palette;
}

QPalette qtLight()
{
    return withHalfTextPlaceholder(lightDesktopPalette(), QColor(0xEF, 0xEF, 0xEF));
}

QPalette dark()
{
    return withHalfTextPlaceholder(darkDesktopPalette(), darkDesktopPalette().color(QPalette::Window));
}

struct SecondaryCase {
    const char* name;
    QPalette (*before)();
    QPalette (*after)(); // switched to once shown; none: stays
};

class SecondaryTextTest : public testing::TestWithParam<SecondaryCase> {
protected:
    void SetUp() override { m_saved = QApplication::palette(); }
    void TearDown() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_P(SecondaryTextTest, a_note_in_the_secondary_colour_reads_on_the_window)
{
    QApplication::setPalette(GetParam().before());
    platform::keepSecondaryTextReadable();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* note = new QLabel(QStringLiteral("Reminders appear while the helper runs in the tray. 12 entries"), &window);
    note->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(note);
    window.setAutoFillBackground(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (GetParam().after)
        QApplication::setPalette(GetParam().after());
    QCoreApplication::processEvents();

    const QImage picture = renderedAt(&window, 1, window.palette().color(QPalette::Window));
    const QList<TextRun> runs = textRunsIn(picture, QRect(note->mapTo(&window, QPoint(0, 0)), note->size()));
    ASSERT_FALSE(runs.isEmpty());
    for (const TextRun& run : runs)
        EXPECT_GE(run.ratio, 4.5) << describeRun(run).toStdString();
    // Still the secondary grey: weaker than the window's own text.
    const QPalette shown = QApplication::palette();
    EXPECT_LT(platform::contrastRatio(
                  platform::shownOn(shown.color(QPalette::PlaceholderText), shown.color(QPalette::Window)),
                  shown.color(QPalette::Window)),
        platform::contrastRatio(shown.color(QPalette::WindowText), shown.color(QPalette::Window)));
}

INSTANTIATE_TEST_SUITE_P(Palettes, SecondaryTextTest,
    testing::Values(SecondaryCase { "qt_light", &qtLight, nullptr }, SecondaryCase { "dark", &dark, nullptr },
        SecondaryCase { "light_switched_to_dark", &qtLight, &dark },
        SecondaryCase { "dark_switched_to_light", &dark, &qtLight }),
    [](const testing::TestParamInfo<SecondaryCase>& info) { return std::string(info.param.name); });

TEST(SecondaryText, a_readable_secondary_colour_is_left_as_it_is_and_the_disabled_one_stays_dim)
{
    QPalette palette = qtLight();
    const QPalette readable = platform::withReadableSecondaryText(palette);
    EXPECT_GE(platform::contrastRatio(platform::shownOn(readable.color(QPalette::Active, QPalette::PlaceholderText),
                                          QColor(0xEF, 0xEF, 0xEF)),
                  QColor(0xEF, 0xEF, 0xEF)),
        4.5);
    EXPECT_EQ(readable.color(QPalette::Disabled, QPalette::PlaceholderText),
        palette.color(QPalette::Disabled, QPalette::PlaceholderText));
    EXPECT_EQ(platform::withReadableSecondaryText(readable), readable);
}

} // namespace
