/*
 * Table-driven check of which part of a placemark QMPlacemarkOnelineName picks as its one line.
 * Each case fills a blank placemark with a few competing parts and states the winner; one loop
 * runs them. Together the cases pin an order of preference, so a case that sets two parts fails if
 * their ranks are swapped.
 */
#include "QMCore/Places/Geocoding/QMPlacemarkOnelineName.h"

#include <gtest/gtest.h>

namespace {

TEST(QMPlacemarkOnelineNameTest, TakesTheFirstPresentPartInOrder)
{
    struct Case {
        const char* name;
        QMPlacemark placemark;
        std::optional<QString> expected;
    };
    // Gives each case a fresh placemark with just the parts it names set, so an unset part cannot
    // influence the result.
    auto make = [](auto fill) {
        QMPlacemark placemark;
        fill(placemark);
        return placemark;
    };
    const QList<Case> cases {
        { "nothing", QMPlacemark {}, std::nullopt },
        { "area of interest first", make([](QMPlacemark& p) {
              // With two areas the first entry wins, ahead of both name and locality.
              p.areasOfInterest = { QStringLiteral("Central Park"), QStringLiteral("Manhattan") };
              p.name = QStringLiteral("5th Ave");
              p.locality = QStringLiteral("New York");
          }),
          QStringLiteral("Central Park") },
        { "name before locality", make([](QMPlacemark& p) {
              p.name = QStringLiteral("Café Luna");
              p.locality = QStringLiteral("Lisbon");
          }),
          QStringLiteral("Café Luna") },
        { "a name that is the postal code gives the locality", make([](QMPlacemark& p) {
              // A name equal to the postal code is passed over while a locality is there: "10115"
              // yields to "Berlin".
              p.name = QStringLiteral("10115");
              p.postalCode = QStringLiteral("10115");
              p.locality = QStringLiteral("Berlin");
          }),
          QStringLiteral("Berlin") },
        { "inland water before sub-locality", make([](QMPlacemark& p) {
              p.inlandWater = QStringLiteral("Lake Geneva");
              p.subLocality = QStringLiteral("Ouchy");
          }),
          QStringLiteral("Lake Geneva") },
        { "sub-locality before locality", make([](QMPlacemark& p) {
              p.subLocality = QStringLiteral("Kreuzberg");
              p.locality = QStringLiteral("Berlin");
          }),
          QStringLiteral("Kreuzberg") },
        { "sub-administrative area before administrative area", make([](QMPlacemark& p) {
              p.subAdministrativeArea = QStringLiteral("Kings County");
              p.administrativeArea = QStringLiteral("NY");
          }),
          QStringLiteral("Kings County") },
        { "administrative area alone", make([](QMPlacemark& p) { p.administrativeArea = QStringLiteral("NY"); }),
          QStringLiteral("NY") },
        { "the postal-code name at last", make([](QMPlacemark& p) {
              // The same postal-code name is still better than no answer: with no locality it is
              // returned, even though a country is set.
              p.name = QStringLiteral("10115");
              p.postalCode = QStringLiteral("10115");
              p.country = QStringLiteral("Germany");
          }),
          QStringLiteral("10115") },
        { "an empty string counts as present", make([](QMPlacemark& p) {
              p.subLocality = QStringLiteral("");
              p.locality = QStringLiteral("Berlin");
          }),
          QStringLiteral("") },
    };
    for (const Case& testCase : cases) {
        // The expectation below is shared by all cases, so the trace is what tells which one
        // failed.
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(QMPlacemarkOnelineName(testCase.placemark), testCase.expected);
    }
}

} // namespace
