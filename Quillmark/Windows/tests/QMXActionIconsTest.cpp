// The actions' own icons: each name of the set draws in the colour asked
// for (so a dark theme gets light icons), at every size; without a theme
// icon of the name an action gets ours, never an empty or generic one.

#include "Quillmark/Windows/QMXActionIcons.h"

#include <QGuiApplication>
#include <QImage>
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
    for (const char* wanted : { "edit-find", "view-filter", "list-add", "view-more-horizontal", "view-sidebar-left", "window-close" })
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
                                               std::abs(qGreen(it.key()) - colour.green()),
                                               std::abs(qBlue(it.key()) - colour.blue()) });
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
