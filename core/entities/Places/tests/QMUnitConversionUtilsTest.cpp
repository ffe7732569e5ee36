// Temperature and wind-direction conversions.

#include "core/entities/Places/Weather/QMUnitConversionUtils.h"

#include <gtest/gtest.h>

// Pins the results of the unit conversions, including those for missing and out-of-range input. A
// missing temperature counts as 0 in its own scale: 0 °C gives 32 °F, and 0 °F gives (0 - 32) * 5
// / 9, about -17.78 °C. Bearings and compass names are checked in both directions, with north as
// the answer for input that fits no other name.
TEST(QMUnitConversionUtils, temperatures)
{
    EXPECT_DOUBLE_EQ(QMUnitConversionUtils::fahrenheitFromCelsius(100), 212);
    EXPECT_DOUBLE_EQ(QMUnitConversionUtils::fahrenheitFromCelsius(-40), -40);
    EXPECT_DOUBLE_EQ(QMUnitConversionUtils::fahrenheitFromCelsius(std::nullopt), 32);
    EXPECT_DOUBLE_EQ(QMUnitConversionUtils::celsiusFromFahrenheit(32), 0);
    EXPECT_DOUBLE_EQ(QMUnitConversionUtils::celsiusFromFahrenheit(212), 100);
    // Uses a tolerance because the expected value is a repeating decimal cut to seven places.
    EXPECT_NEAR(QMUnitConversionUtils::celsiusFromFahrenheit(std::nullopt), -17.7777778, 1e-6);
}

TEST(QMUnitConversionUtils, wind_bearings_to_compass_names)
{
    // Names lie 45 degrees apart, so the exact border between N and NE would be 22.5. The rows put
    // it at 23 instead: 22.9 is still N. Likewise 67 is NE and 68 is E. 1e30 fits no integer type,
    // so it must not be converted to one unchecked.
    const struct {
        std::optional<double> bearing;
        const char* name;
    } cases[] = {
        { -10, "N" },
        { std::nullopt, "N" },
        { 22, "N" },
        { 22.9, "N" },
        { 23, "NE" },
        { 67, "NE" },
        { 68, "E" },
        { 112, "E" },
        { 113, "SE" },
        { 157, "SE" },
        { 158, "S" },
        { 202, "S" },
        { 203, "SW" },
        { 247, "SW" },
        { 248, "W" },
        { 292, "W" },
        { 293, "NW" },
        { 337, "NW" },
        { 338, "N" },
        { 720, "N" },
        { 1e30, "N" },
    };
    // A failing row prints its bearing, with -1 for the missing one.
    for (const auto& c : cases)
        EXPECT_EQ(QMUnitConversionUtils::windDirectionFromWindBearing(c.bearing), QString::fromLatin1(c.name))
            << (c.bearing ? *c.bearing : -1);
}

TEST(QMUnitConversionUtils, compass_names_to_bearings)
{
    // Matching is exact: lower case, three-letter names and a null string give 0. That is also the
    // bearing of N, so a caller cannot tell an unknown name from north.
    const struct {
        QString name;
        qint32 bearing;
    } cases[] = {
        { QStringLiteral("N"), 0 },
        { QStringLiteral("NE"), 45 },
        { QStringLiteral("E"), 90 },
        { QStringLiteral("SE"), 135 },
        { QStringLiteral("S"), 180 },
        { QStringLiteral("SW"), 225 },
        { QStringLiteral("W"), 270 },
        { QStringLiteral("NW"), 315 },
        { QStringLiteral("nw"), 0 },
        { QStringLiteral("NNW"), 0 },
        { QString(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMUnitConversionUtils::windBearingFromWindDirection(c.name), c.bearing) << c.name.toStdString();
}
