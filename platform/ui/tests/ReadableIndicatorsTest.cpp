// An unchecked check box drawn by the readable-indicator style over Fusion:
// in dark palettes (the GTK theme's Adwaita-dark among them) every side of
// its box stands out from the window at 3:1 on the rendered pixels; in a
// light palette it is drawn exactly as Fusion draws it.

#include "platform/ui/accessibility/ReadableIndicators.h"

#include "platform/ui/testing/DesktopLook.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>
#include <string>

#include <gtest/gtest.h>

using namespace platform::uitest;

namespace {

struct BoxCase {
    const char* name;
    DesktopLook look;
    bool edged; // the style draws an edge of its own
};

class ReadableIndicators : public ::testing::TestWithParam<BoxCase> { };

QImage drawn(QCheckBox& box)
{
    box.resize(box.sizeHint());
    return box.grab().toImage();
}

// The box's rectangle in the check box's pixels.
QRect indicatorOf(QCheckBox& box)
{
    QStyleOptionButton option;
    option.initFrom(&box);
    return box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
}

} // namespace

TEST_P(ReadableIndicators, an_unchecked_box_stands_out_from_its_window)
{
    const BoxCase& c = GetParam();
    const DesktopLookScope look(c.look);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    platform::ReadableIndicatorStyle readable(QStyleFactory::create(QStringLiteral("Fusion")));
    QCheckBox plain(QStringLiteral("Require a password"));
    plain.setStyle(fusion.get());
    QCheckBox box(QStringLiteral("Require a password"));
    box.setStyle(&readable);
    const QImage picture = drawn(box);
    const QRect indicator = indicatorOf(box);
    ASSERT_FALSE(indicator.isEmpty());

    if (!c.edged) {
        EXPECT_EQ(picture, drawn(plain)) << "a light palette's box is Fusion's own";
        return;
    }
    const QColor window = QApplication::palette().color(QPalette::Window);
    // Each side: the share of its pixels, one pixel in from the box's
    // rectangle at most, that reads at 3:1 on the window.
    const auto side = [&](QPoint from, QPoint step, int length) {
        int strong = 0;
        for (int i = 0; i < length; ++i) {
            const QPoint at = from + step * i;
            const QPoint inward = at + QPoint(step.y(), step.x());
            const double here = std::max(
                contrastRatio(picture.pixelColor(at), window), contrastRatio(picture.pixelColor(inward), window));
            strong += here >= 3.0 ? 1 : 0;
        }
        return double(strong) / length;
    };
    const QRect r = indicator.adjusted(0, 0, -1, -1);
    EXPECT_GE(side(r.topLeft(), QPoint(1, 0), r.width()), 0.8) << "top";
    EXPECT_GE(side(r.topLeft(), QPoint(0, 1), r.height()), 0.8) << "left";
    EXPECT_GE(side(r.bottomLeft(), QPoint(1, 0), r.width()), 0.8) << "bottom";
    EXPECT_GE(side(r.topRight(), QPoint(0, 1), r.height()), 0.8) << "right";
}

INSTANTIATE_TEST_SUITE_P(Looks, ReadableIndicators,
    ::testing::Values(BoxCase { "adwaita_dark", adwaitaDarkLook, true }, BoxCase { "dark", otherLooks[0], true },
        BoxCase { "light", lightLook, false }, BoxCase { "toolkit", toolkitLook, false }),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });
