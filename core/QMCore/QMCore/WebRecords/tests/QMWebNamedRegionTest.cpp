// The synced form of a named region: its JSON and how a received record
// updates a region.

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Places/QMNamedRegion.h"
#include "QMCore/Store/tests/LogCapture.h"
#include "QMCore/WebRecords/QMWebNamedRegion.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Checks both directions of the record: what a stored region becomes as JSON, and when received
// JSON may change a stored region. Each test works on regions in the main context of its own
// QMTestStore. The first goes from region to record to JSON and back again. The second parses JSON
// and applies it to one saved region, whose state carries over from case to case.
TEST(QMWebNamedRegion, json_leaves_out_missing_members)
{
    QMTestStore store;
    QMNamedRegion* region = QMNamedRegion::insert(store.mainContext(), QStringLiteral("Home"), { 51.5, -0.12 });
    const nlohmann::json full = QMWebNamedRegion::fromNamedRegion(*region).toJSON();
    EXPECT_EQ(full, nlohmann::json::parse(R"({"name": "Home", "latitude": 51.5, "longitude": -0.12})"));

    QMNamedRegion* unnamed = QMNamedRegion::insertInManagedObjectContext(&store.mainContext());
    // Only the latitude is set, so name and longitude have to be absent from the JSON, not written
    // as null or 0.
    unnamed->setLatitudeValue(1);
    EXPECT_EQ(QMWebNamedRegion::fromNamedRegion(*unnamed).toJSON(), nlohmann::json::parse(R"({"latitude": 1.0})"));

    // A member of the wrong type reads as absent and does not spoil the rest: the name 3 and the
    // longitude "x" give nullopt, while the integer 2 is still taken as 2.0.
    const QMWebNamedRegion parsed
        = QMWebNamedRegion::fromJSON(nlohmann::json::parse(R"({"name": 3, "latitude": 2, "longitude": "x"})"));
    EXPECT_EQ(parsed.name, std::nullopt);
    EXPECT_EQ(parsed.latitude, 2.0);
    EXPECT_EQ(parsed.longitude, std::nullopt);
    EXPECT_EQ(QMWebNamedRegion::fromJSON(full).toJSON(), full);
}

TEST(QMWebNamedRegion, only_a_full_record_updates_a_region)
{
    QMTestStore store;
    QMNamedRegion* region = QMNamedRegion::insert(store.mainContext(), QStringLiteral("Home"), { 10, 20 });
    QMTestStore::save(store.mainContext());

    // The order of the rows matters: the two partial records must leave "Home", 10, 20 as saved,
    // and the full one comes last because it changes the region for good. The check after the loop
    // relies on the values it leaves.
    const struct {
        const char* json;
        const char* name;
        double latitude, longitude;
        bool ignored;
    } cases[] = {
        { R"({"name": "Cottage", "latitude": 10})", "Home", 10, 20, true },
        { R"({"latitude": 11, "longitude": 21})", "Home", 10, 20, true },
        { R"({"name": "Cottage", "latitude": 11, "longitude": 21})", "Cottage", 11, 21, false },
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that the messages looked at belong to this case alone.
        storeside::LogCapture log;
        QMWebNamedRegion::fromJSON(nlohmann::json::parse(c.json)).applyToNamedRegion(*region);
        EXPECT_EQ(region->name(), QString::fromUtf8(c.name)) << c.json;
        EXPECT_EQ(region->latitudeValue(), c.latitude) << c.json;
        EXPECT_EQ(region->longitudeValue(), c.longitude) << c.json;
        EXPECT_EQ(log.messages().contains(
                      QStringLiteral("Received named region record without full data; ignoring it.")),
                  c.ignored)
            << c.json;
    }

    // The same centre again: the coordinates are not touched.
    QMTestStore::save(store.mainContext());
    // The save just before starts a new round of change tracking, so a latitude among the changed
    // values could only come from this second application.
    QMWebNamedRegion::fromJSON(nlohmann::json::parse(R"({"name": "Cottage", "latitude": 11, "longitude": 21})"))
        .applyToNamedRegion(*region);
    EXPECT_FALSE(region->changedValues().contains(QStringLiteral("latitude")));
}

} // namespace
