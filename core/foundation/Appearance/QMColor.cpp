// Colours from byte components and packed hexadecimal values, and back to packed values and hex
// strings, all in sRGB.
#include "core/foundation/Appearance/QMColor.h"

#include "core/foundation/Text/QMHexDigits.h"

#include <algorithm>
#include <cmath>

namespace {

QColor fromUnit(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

// Clamping comes first because converting a negative float to an unsigned integer is undefined. A
// component of 0.5 gives 127.5 and so 127 here, where hexString rounds to 128.
uint32_t truncated(float component)
{
    return uint32_t(std::clamp(component, 0.0f, 1.0f) * 255.0f) & 0xFF;
}

} // namespace

QColor RGB(int red, int green, int blue)
{
    return fromUnit(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}

QColor RGBA(int red, int green, int blue, double alpha)
{
    return fromUnit(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

QColor RGBHex(uint32_t value)
{
    // The two-argument overload reads RRGGBB; the one-argument form would take the low byte, blue,
    // for alpha.
    return RGBAHex(uint64_t(value & 0xFFFFFF), 1.0);
}

QColor RGBAHex(uint64_t value)
{
    // 0x44C0FF80 gives red 0x44, green 0xC0, blue 0xFF and alpha 128/255, about 0.5.
    return fromUnit(((value >> 24) & 0xFF) / 255.0, ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
        (value & 0xFF) / 255.0);
}

QColor RGBAHex(uint64_t value, double alpha)
{
    return fromUnit(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha);
}

std::optional<QColor> colorInRGBSpace(const QColor& color)
{
    // toRgb() hands an invalid colour back still invalid, so it has to be caught here.
    if (!color.isValid())
        return std::nullopt;
    return color.toRgb();
}

uint32_t rgbHex(const QColor& color)
{
    // The shift drops the alpha byte; the 0 of an invalid colour stays 0, the same value as black.
    return rgbaHex(color) >> 8;
}

uint32_t rgbaHex(const QColor& color)
{
    const std::optional<QColor> rgb = colorInRGBSpace(color);
    if (!rgb)
        return 0;
    return truncated(rgb->redF()) << 24 | truncated(rgb->greenF()) << 16 | truncated(rgb->blueF()) << 8
        | truncated(rgb->alphaF());
}

QString hexString(const QColor& color)
{
    // An invalid colour is not refused here: its components are 0, which gives "000000".
    const QColor rgb = color.toRgb();
    const auto rounded = [](float component) { return unsigned(std::lround(double(component) * 255.0)) & 0xFF; };
    return QString::asprintf("%02X%02X%02X", rounded(rgb.redF()), rounded(rgb.greenF()), rounded(rgb.blueF()));
}

std::optional<QColor> colorWithHexColor(const QString& hexColor)
{
    QStringView digits(hexColor);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    uint64_t value = 0;
    for (const QChar character : digits) {
        const int digit = qm_hexDigitValue(character);
        // Tested before the shift, while the top four bits can still be seen: sixteen digits fit,
        // a further one is refused unless the digits before it include enough leading zeros.
        if (digit < 0 || value > (UINT64_MAX >> 4))
            return std::nullopt;
        value = value << 4 | uint64_t(digit);
    }
    return RGBHex(uint32_t(value & 0xFFFFFF));
}
