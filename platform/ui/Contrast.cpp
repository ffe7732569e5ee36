// Contrast ratios from relative luminance, and a colour moved lighter or darker until it reads on
// every background.
#include "platform/ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Turns an sRGB channel from 0 to 1 into linear light; 0.5 becomes about 0.214.
double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Weighted sum of the linear channels. The weights add up to 1, so black gives 0 and white gives
// 1. Alpha is ignored, which is why readableOn flattens translucent colours first.
double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double worstRatio(const QColor& colour, const QList<QColor>& backgrounds)
{
    // 21 is the highest ratio there is, so any background can lower it.
    double worst = 21;
    for (const QColor& background : backgrounds)
        worst = std::min(worst, contrastRatio(colour, background));
    return worst;
}

// `colour` with its HSL lightness set to `lightness`, as the 8-bit colour
// it is painted in: measured finer, a colour just at the ratio fell under it
// once painted.
QColor shifted(const QColor& colour, double lightness)
{
    const QColor hsl = colour.toHsl();
    return QColor::fromRgba(
        QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(std::clamp(lightness, 0.0, 1.0)), hsl.alphaF())
            .rgba());
}

} // namespace

QColor shownOn(const QColor& colour, const QColor& ground)
{
    const QColor rgb = colour.toRgb();
    if (rgb.alpha() == 255)
        return rgb;
    const QColor under = ground.toRgb();
    const double a = rgb.alphaF();
    const auto mix = [a](double top, double bottom) { return top * a + bottom * (1 - a); };
    return QColor::fromRgbF(float(mix(rgb.redF(), under.redF())), float(mix(rgb.greenF(), under.greenF())),
        float(mix(rgb.blueF(), under.blueF())));
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero and sets the
// range: white on black is 1.05 / 0.05 = 21.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& given, const QList<QColor>& backgrounds, double minimum)
{
    if (backgrounds.isEmpty())
        return given;
    // Half-transparent text reads as the colour it makes on its ground.
    const QColor wanted = shownOn(given, backgrounds.front());
    if (worstRatio(wanted, backgrounds) >= minimum)
        return given;
    double average = 0;
    for (const QColor& background : backgrounds)
        average += luminance(background);
    average /= backgrounds.size();
    // Near 0.18 black and white do about equally well: black gives 0.23 / 0.05 = 4.6, white 1.05 /
    // 0.23, about 4.57. Above it darker has more room, below it lighter.
    const double direction = average > 0.18 ? -1 : 1;
    const double start = wanted.toHsl().lightnessF();
    // Fifty steps of 0.02 span the whole lightness range, so any start reaches the end; shifted
    // clamps what goes past it. From 0.6 downward, black comes at step 30.
    for (int step = 1; step <= 50; ++step) {
        const QColor candidate = shifted(wanted, start + direction * step * 0.02);
        if (worstRatio(candidate, backgrounds) >= minimum)
            return candidate;
    }
    // The extreme can still miss the minimum, for instance when the backgrounds differ widely or a
    // very high ratio is asked for.
    return direction < 0 ? QColor(Qt::black) : QColor(Qt::white);
}

// Works like readableOn, but the text's luminance picks the direction: light text darkens the
// fill. An invalid fill comes back unchanged.
QColor fillUnder(const QColor& fill, const QColor& text, double minimum)
{
    if (!fill.isValid() || contrastRatio(fill, text) >= minimum)
        return fill;
    const double direction = luminance(text) > 0.18 ? -1 : 1;
    const double start = fill.toHsl().lightnessF();
    for (int step = 1; step <= 50; ++step) {
        const QColor candidate = shifted(fill, start + direction * step * 0.02);
        if (contrastRatio(candidate, text) >= minimum)
            return candidate;
    }
    return shifted(fill, direction < 0 ? 0 : 1);
}

QPalette withReadableSecondaryText(const QPalette& palette)
{
    QPalette readable = palette;
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        const QColor secondary = palette.color(group, QPalette::PlaceholderText);
        // The window colour comes first, so translucent secondary text is flattened on it before
        // both backgrounds are measured.
        const QColor moved = readableOn(
            secondary, { palette.color(group, QPalette::Window), palette.color(group, QPalette::Base) }, 4.5);
        if (moved != secondary)
            readable.setColor(group, QPalette::PlaceholderText, moved);
    }
    return readable;
}

} // namespace platform
