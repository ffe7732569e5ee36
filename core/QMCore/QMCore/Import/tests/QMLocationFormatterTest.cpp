// Locations as text: components from specific to general, the GPS
// fallback, address and locality strings.

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Import/QMLocationFormatter.h"
#include "QMCore/Places/QMLocation.h"

#include <gtest/gtest.h>

namespace {

class QMLocationFormatterTest : public ::testing::Test {
protected:
    QMLocation* location(std::initializer_list<std::pair<const char*, const char*>> names,
                         std::optional<QMLocationCoordinate2D> at = QMLocationCoordinate2D{ 37.7749, -122.4194 })
    {
        QMLocation* made = QMLocation::insertInManagedObjectContext(&store.mainContext());
        if (at) {
            made->setLatitudeValue(at->latitude);
            made->setLongitudeValue(at->longitude);
        }
        for (const auto& [key, value] : names)
            made->setValueForKey(QString::fromLatin1(key), QString::fromUtf8(value));
        return made;
    }

    QMTestStore store;
    QMLocationFormatter formatter;
};

TEST_F(QMLocationFormatterTest, components_run_from_specific_to_general)
{
    const struct {
        std::initializer_list<std::pair<const char*, const char*>> names;
        const char* local;
        const char* context;
    } cases[] = {
        { { { "placeName", "Pier 39" }, { "localityName", "San Francisco" }, { "administrativeArea", "CA" },
            { "country", "USA" } },
          "Pier 39", "San Francisco, CA, USA" },
        { { { "address", "1 Main St" }, { "localityName", "Springfield" } }, "1 Main St", "Springfield" },
        { { { "userLabel", "Home" }, { "placeName", "Pier 39" }, { "localityName", "San Francisco" } }, "Home",
          "San Francisco" },
        // A postcode alone is no name while there is another.
        { { { "placeName", "94133" }, { "localityName", "San Francisco" } }, "San Francisco", "37.77° N, 122.42° W" },
        { { { "placeName", "94133" } }, "94133", "37.77° N, 122.42° W" },
        // A repeated name is given once.
        { { { "localityName", "Berlin" }, { "administrativeArea", "Berlin" }, { "country", "Germany" } }, "Berlin",
          "Germany" },
        { {}, "37.77° N, 122.42° W", "37.77° N, 122.42° W" },
    };
    for (const auto& c : cases) {
        QMLocation* made = location(c.names);
        EXPECT_EQ(formatter.localLocationStringForLocation(made), QString::fromUtf8(c.local));
        EXPECT_EQ(formatter.contextStringForLocation(made), QString::fromUtf8(c.context));
    }
    QMLocationFormatter names;
    names.setShouldExcludeCoordinates(true);
    EXPECT_TRUE(names.localLocationStringForLocation(location({})).isNull());
}

TEST_F(QMLocationFormatterTest, address_and_locality_strings)
{
    QMLocation* full = location({ { "address", "1 Main St" }, { "placeName", "Shop" }, { "localityName", "Town" },
                                  { "administrativeArea", "State" }, { "country", "Land" } });
    EXPECT_EQ(formatter.addressStringForLocation(full), QStringLiteral("1 Main St, Town, State, Land"));
    EXPECT_EQ(formatter.localityStringForLocation(full), QStringLiteral("Town, State"));

    QMLocation* noAddress = location({ { "placeName", "Shop" }, { "country", "Land" } });
    EXPECT_EQ(formatter.addressStringForLocation(noAddress), QStringLiteral("Shop, Land"));
    EXPECT_EQ(formatter.localityStringForLocation(noAddress), QStringLiteral(""));

    EXPECT_EQ(formatter.addressStringForLocation(location({})), QStringLiteral("37.77° N, 122.42° W"));
    const QString none = formatter.addressStringForLocation(location({}, std::nullopt));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull());
}

} // namespace
