// The timeline's named colours in light and dark, the text ones kept readable on the list's base
// colour.
#include "Quillmark/Timeline/QMXTimelineColors.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/foundation/Appearance/QMSystemAppearance.h"

#include "platform/ui/Contrast.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>

namespace {

struct NamedColor {
    QColor light;
    QColor dark;
    bool text; // kept readable on the list's base colour
};

const QHash<QString, NamedColor>& timelineColors()
{
    static const QHash<QString, NamedColor> colors {
        { QStringLiteral("TimelineSeparatorColor"), { RGBAHex(0xE3E6E8FF), RGBAHex(0xFFFFFF1F), false } },
        { QStringLiteral("TimelineHoverColor"), { RGBAHex(0xECEFF1FF), RGBAHex(0xFFFFFF14), false } },
        { QStringLiteral("TimelineConcealBackground"), { RGBAHex(0xF2F4F5F5), RGBAHex(0x2A2A2AF5), false } },
        { QStringLiteral("MetadataText"), { RGBHex(0x80898F), RGBHex(0xA3ABB0), true } },
        { QStringLiteral("CharcoalText"), { RGBHex(0x333B40), RGBHex(0xE0E0E0), true } },
        { QStringLiteral("TimelineSecondaryText"), { RGBHex(0x6B7479), RGBHex(0xAAB2B7), true } },
        { QStringLiteral("EntryFooterTextColor"), { RGBHex(0x6B7479), RGBHex(0xAAB2B7), true } },
        { QStringLiteral("FavoriteHeartColor"), { RGBHex(0xB3261E), RGBHex(0xFF7B72), true } },
        { QStringLiteral("MetadataButtonColor"), { RGBHex(0x394146), RGBHex(0xD3D9DC), true } },
    };
    return colors;
}

} // namespace

QColor QMXTimelineColorNamed(const QString& name)
{
    return QMXTimelineColorNamed(name, QGuiApplication::palette());
}

QColor QMXTimelineColorNamed(const QString& name, const QPalette& palette)
{
    const auto found = timelineColors().constFind(name);
    if (found == timelineColors().constEnd())
        return {};
    const QColor colour = qm_paletteIsDark(palette) ? found->dark : found->light;
    if (!found->text)
        return colour;
    // Rows lie on the list's base, headers on the window colour.
    // 5:1, so that small antialiased text still reads at 4.5:1 as drawn.
    return platform::readableOn(colour, { palette.color(QPalette::Base), palette.color(QPalette::Window) }, 5.0);
}
