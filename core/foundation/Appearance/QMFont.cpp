// Font lookups by name and weight, the weight scale mapped to Qt weights, and other weights of a
// given font.
#include "core/foundation/Appearance/QMFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <array>
#include <cmath>
#include <utility>

// Finds the two named points around the weight and interpolates linearly between them, so the
// table must stay sorted by its first value. Weights outside the scale take the end values 1 and
// 1000.
int qtFontWeight(double weight)
{
    // The named weights of the -1…1 scale and their Qt counterparts; values
    // between them are interpolated.
    static constexpr std::array<std::pair<double, double>, 11> points { {
        { -1.0, 1 },
        { -0.8, QFont::Thin },
        { -0.6, QFont::ExtraLight },
        { -0.4, QFont::Light },
        { 0.0, QFont::Normal },
        { 0.23, QFont::Medium },
        { 0.3, QFont::DemiBold },
        { 0.4, QFont::Bold },
        { 0.56, QFont::ExtraBold },
        { 0.62, QFont::Black },
        { 1.0, 1000 },
    } };
    // NaN fails every comparison below and would otherwise come out as 1000, the heaviest weight.
    if (std::isnan(weight))
        return QFont::Normal;
    if (weight <= points.front().first)
        return int(points.front().second);
    for (size_t i = 1; i < points.size(); ++i) {
        const auto [x1, y1] = points[i];
        if (weight <= x1) {
            const auto [x0, y0] = points[i - 1];
            // For 0.1, between 0.0 (400) and 0.23 (500), this is 400 + 100 * 0.1 / 0.23, rounded
            // to 443.
            return int(std::lround(y0 + (y1 - y0) * (weight - x0) / (x1 - x0)));
        }
    }
    return int(points.back().second);
}

QFont withWeight(const QFont& font, double weight)
{
    // Starts from a default font instead of a copy, so a style name set on the original is not
    // carried over; Qt would let it override the weight.
    QFont result;
    const QString family = font.family();
    if (!family.isEmpty())
        result.setFamily(family);
    // A font sized in pixels reports a point size of -1, so only the unit that was set is carried
    // over.
    if (font.pointSizeF() > 0)
        result.setPointSizeF(font.pointSizeF());
    else if (font.pixelSize() > 0)
        result.setPixelSize(font.pixelSize());
    result.setItalic(font.italic());
    result.setStretch(font.stretch());
    result.setWeight(QFont::Weight(qtFontWeight(weight)));
    return result;
}

std::optional<QFont> font(const QString& name, double size)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || size <= 0)
        return std::nullopt;
    // Handled before the family check, since this name stands for whatever general font the
    // platform reports.
    if (name == QMSystemFontName) {
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPointSizeF(size);
        return system;
    }
    if (!QFontDatabase::hasFamily(name))
        return std::nullopt;
    QFont result(name);
    result.setPointSizeF(size);
    return result;
}

std::optional<QFont> fontWithName(const QString& name, double fontSize)
{
    return font(name, fontSize);
}

bool haveFontSystem()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::optional<QString> serifFontFamily(const QFont& plain)
{
    if (!haveFontSystem())
        return std::nullopt;
    QFont serif(QStringLiteral("serif"));
    serif.setStyleHint(QFont::Serif);
    // A font sized in pixels has no point size to pass on; 12 stands in, as only the family of the
    // match is used.
    serif.setPointSizeF(plain.pointSizeF() > 0 ? plain.pointSizeF() : 12);
    // Without a serif family the matcher falls back to the system's own.
    const QString family = QFontInfo(serif).family();
    if (family.isEmpty() || family == QFontInfo(plain).family())
        return std::nullopt;
    return family;
}

QFont systemFontOfSize(double size)
{
    QFont result;
    if (haveFontSystem()) {
        if (auto system = font(QMSystemFontName, size))
            result = *system;
    }
    // Needed for the default font; a system font found above already has this size.
    result.setPointSizeF(size);
    return result;
}
