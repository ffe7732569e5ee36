// The actions' own icons: each name of the set draws in the colour asked
// for (so a dark theme gets light icons), at every size; without a theme
// icon of the name an action gets ours, never an empty or generic one.

#include "Quillmark/Windows/QMXActionIcons.h"
#include "Quillmark/Windows/QMXTintedSvgIconEngine.h"

#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The colours of the icon's strongly covered pixels at `size` (rounded to
// steps of 8, as edge pixels carry rounding), counted.
QMap<QRgb, int> inkOf(const QIcon& icon, int size)
{
    QMap<QRgb, int> ink;
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) >= 160)
                ++ink[qRgb((qRed(pixel) + 4) / 8 * 8, (qGreen(pixel) + 4) / 8 * 8, (qBlue(pixel) + 4) / 8 * 8)];
        }
    }
    return ink;
}

QRgb rounded(const QColor& colour)
{
    return qRgb((colour.red() + 4) / 8 * 8, (colour.green() + 4) / 8 * 8, (colour.blue() + 4) / 8 * 8);
}

} // namespace

TEST(QMXActionIcons, every_icon_of_the_set_draws_in_the_asked_colour_at_each_size)
{
    const QStringList names = QMXFallbackActionIconNames();
    for (const char* wanted :
        { "edit-find", "view-filter", "list-add", "view-more-horizontal", "view-sidebar-left", "window-close" })
        EXPECT_TRUE(names.contains(QString::fromLatin1(wanted))) << wanted;
    for (const QColor& colour : { QColor(0x23, 0x26, 0x27), QColor(0xEE, 0xEE, 0xEE) }) {
        for (const QString& name : names) {
            const QIcon icon = QMXFallbackActionIcon(name, colour);
            ASSERT_FALSE(icon.isNull()) << name.toStdString();
            for (const int size : { 16, 24, 48 }) {
                const QMap<QRgb, int> ink = inkOf(icon, size);
                ASSERT_FALSE(ink.isEmpty()) << name.toStdString() << " at " << size;
                EXPECT_TRUE(ink.contains(rounded(colour)))
                    << name.toStdString() << " at " << size << " is not drawn in " << colour.name().toStdString();
                for (auto it = ink.cbegin(); it != ink.cend(); ++it) {
                    const int off = std::max({ std::abs(qRed(it.key()) - colour.red()),
                        std::abs(qGreen(it.key()) - colour.green()), std::abs(qBlue(it.key()) - colour.blue()) });
                    EXPECT_LE(off, 32) << name.toStdString() << " draws in the colour, not another";
                }
            }
        }
    }
    EXPECT_TRUE(QMXFallbackActionIcon(QStringLiteral("no-such-icon"), Qt::black).isNull());
}

TEST(QMXActionIcons, without_a_theme_icon_an_action_gets_ours_in_the_button_text_colour)
{
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    const QColor text = QGuiApplication::palette().color(QPalette::ButtonText);
    for (const QString& name : QMXFallbackActionIconNames()) {
        const QIcon icon = QMXActionIcon(name);
        EXPECT_EQ(icon.pixmap(24, 24).toImage(), QMXFallbackActionIcon(name, text).pixmap(24, 24).toImage())
            << name.toStdString();
    }
    QIcon::setThemeName(theme);
}

TEST(QMXActionIcons, one_icon_per_name_and_colour_is_shared)
{
    const QIcon first = QMXFallbackActionIcon(QStringLiteral("edit-find"), Qt::black);
    EXPECT_EQ(QMXFallbackActionIcon(QStringLiteral("edit-find"), Qt::black).cacheKey(), first.cacheKey());
    EXPECT_NE(QMXFallbackActionIcon(QStringLiteral("edit-find"), Qt::white).cacheKey(), first.cacheKey());
    EXPECT_NE(QMXFallbackActionIcon(QStringLiteral("list-add"), Qt::black).cacheKey(), first.cacheKey());
}

TEST(QMXTintedSvgIconEngine, draws_each_size_when_first_asked_and_keeps_it)
{
    QFile file(QStringLiteral(":/icons/actions/edit-find.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray svg = file.readAll();
    svg.replace("currentColor", "#102030");
    auto* engine = new QMXTintedSvgIconEngine(svg);
    const QIcon icon(engine); // owns the engine
    EXPECT_EQ(engine->drawnPictures(), 0);
    // Any size comes out at its own pixels, not a neighbour scaled.
    for (const int side : { 20, 24, 37 }) {
        const QPixmap picture = icon.pixmap(side, side);
        EXPECT_EQ(picture.size(), QSize(side, side)) << side;
        EXPECT_TRUE(inkOf(icon, side).contains(rounded(QColor(0x10, 0x20, 0x30)))) << side;
    }
    const int drawn = engine->drawnPictures();
    EXPECT_EQ(drawn, 3);
    icon.pixmap(24, 24);
    EXPECT_EQ(engine->drawnPictures(), drawn);
    // The disabled look is the style's, not the normal picture again.
    EXPECT_NE(icon.pixmap(24, 24, QIcon::Disabled).toImage(), icon.pixmap(24, 24).toImage());
}

TEST(QMXTintedSvgIconEngine, paints_centred_in_its_rectangle_on_a_2x_device)
{
    const QIcon icon = QMXFallbackActionIcon(QStringLiteral("list-add"), QColor(0xEE, 0xEE, 0xEE));
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::transparent);
    {
        QPainter painter(&target);
        icon.paint(&painter, QRect(4, 4, 24, 24));
    }
    // Drawn over the 48 device pixels of the rectangle, nothing outside it.
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (qAlpha(target.pixel(x, y)) < 160)
                continue;
            const bool inside = x >= 8 && x < 56 && y >= 8 && y < 56;
            ++(inside ? inkInside : inkOutside);
        }
    }
    EXPECT_GT(inkInside, 40);
    EXPECT_EQ(inkOutside, 0);
    // Centred in the rectangle's device pixels (32, 32), as a picture
    // drawn for 1x pixels and placed unscaled would not be.
    double sumX = 0, sumY = 0;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (qAlpha(target.pixel(x, y)) >= 160) {
                sumX += x + 0.5;
                sumY += y + 0.5;
            }
        }
    }
    EXPECT_NEAR(sumX / inkInside, 32.0, 3.0);
    EXPECT_NEAR(sumY / inkInside, 32.0, 3.0);
}
