// Fonts: the weight scale in Qt weights, other weights keeping family, size and style, and lookups
// with and without a GUI application.
#include "core/foundation/Appearance/QMFont.h"

#include "core/foundation/Appearance/tests/AppearanceTestSupport.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>

TEST(QMFont, weight_scale_maps_to_qt_weights)
{
    const struct {
        double weight;
        int expected;
    } cases[] = {
        { -2.0, 1 },
        { -0.4, QFont::Light },
        { 0.0, QFont::Normal },
        { 0.23, QFont::Medium },
        { 0.4, QFont::Bold },
        { 0.62, QFont::Black },
        { 1.0, 1000 },
        { 5.0, 1000 },
        { -0.2, 350 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtFontWeight(c.weight), c.expected) << c.weight;
}

TEST(QMFont, another_weight_keeps_family_size_and_style)
{
    QFont bold(QStringLiteral("DejaVu Sans"));
    bold.setPointSizeF(13.5);
    bold.setWeight(QFont::Bold);
    bold.setItalic(true);
    bold.setStyleName(QStringLiteral("Bold Oblique"));

    const QFont light = withWeight(bold, -0.4);
    EXPECT_EQ(light.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(light.pointSizeF(), 13.5);
    EXPECT_EQ(light.weight(), QFont::Light);
    EXPECT_TRUE(light.italic());
    EXPECT_TRUE(light.styleName().isEmpty()); // the face is chosen by family and traits
}

TEST(QMFont, without_a_gui_application_nothing_is_found)
{
    ASSERT_EQ(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_FALSE(font(QMSystemFontName, 12).has_value());
}

namespace {

// Runs in a child process: makes a GUI application and returns how many
// checks failed.
int fontChecksInGuiApplication()
{
    return appearancetest::failedChecksInGuiApplication([](const appearancetest::GuiCheck& check) {
        const auto system = font(QMSystemFontName, 17);
        check(system.has_value(), "system font found");
        check(system && system->pointSizeF() == 17, "system font size");
        check(!font(QStringLiteral("No Such Font Family 123"), 12).has_value(), "unknown font absent");
        const auto dejavu = fontWithName(QStringLiteral("DejaVu Sans"), 11);
        check(dejavu && dejavu->family() == QStringLiteral("DejaVu Sans") && dejavu->pointSizeF() == 11,
            "installed family found");
        if (dejavu) {
            QFont bold = *dejavu;
            bold.setWeight(QFont::Bold);
            const QFont light = withWeight(bold, -0.4);
            check(QFontInfo(light).family() == QStringLiteral("DejaVu Sans"), "same family resolved");
            check(light.pointSizeF() == 11 && std::abs(QFontInfo(light).pointSizeF() - 11) < 1, "same size resolved");
            check(QFontInfo(light).weight() < QFont::Bold, "lighter face resolved");
        }
    });
}

} // namespace

// The font system needs a GUI application, which this test program does not
// have; the lookups are checked in a child process that makes one.
TEST(QMFontDeathTest, lookups_in_a_gui_application)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::_Exit(fontChecksInGuiApplication()), ::testing::ExitedWithCode(0), "");
}
