// Visit data: the timestamp fallback, records without dates, and test documents read whole or not
// at all.
#include "core/entities/EntryContext/QMVisitData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// The JSON texts below spell out this same instant, so a change to the number needs the matching
// change in those strings.
const QDateTime kVisitDataArrival = QDateTime::fromSecsSinceEpoch(1'622'536'200, Qt::UTC); // 2021-06-01T08:30:00Z

TEST(QMVisitData, the_timestamp_is_the_departure_else_the_arrival_else_now)
{
    // Taken before the first record is built. The row without dates falls back to the current
    // time, which can't be known exactly, so it is checked as not earlier than this.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const struct {
        const char* name;
        std::optional<QDateTime> arrival, departure;
        // Also selects the check in the loop: a value is compared exactly, an empty one against
        // the time taken above.
        std::optional<QDateTime> timestamp; // none: now
    } cases[] = {
        { "both", kVisitDataArrival, kVisitDataArrival.addSecs(600), kVisitDataArrival.addSecs(600) },
        { "arrival only", kVisitDataArrival, std::nullopt, kVisitDataArrival },
        { "departure only", std::nullopt, kVisitDataArrival, kVisitDataArrival },
        { "neither", std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 47.5 and 8.25 have exact binary forms, so the coordinates can be compared with plain
        // equality.
        const QMVisitData data(c.arrival, c.departure, { 47.5, 8.25 }, 20);
        if (c.timestamp)
            EXPECT_EQ(data.timestamp, *c.timestamp);
        else
            EXPECT_GE(data.timestamp, before);
        EXPECT_EQ(data.latitude, 47.5);
        EXPECT_EQ(data.longitude, 8.25);
        EXPECT_EQ(data.horizontalAccuracy, 20);
    }
    // A default record has neither date and a latitude of zero rather than an unset one.
    const QMVisitData empty;
    EXPECT_FALSE(empty.arrivalDate || empty.departureDate);
    EXPECT_EQ(empty.latitude, 0);
}

TEST(QMVisitData, a_record_without_dates_encodes_without_their_keys_and_reads_back)
{
    QMVisitData data(std::nullopt, std::nullopt, { 1.5, -2.25 }, 7);
    // The constructor had no date to use and took the current time; a fixed timestamp is needed
    // for the exact text expected below.
    data.timestamp = kVisitDataArrival;
    const nlohmann::json object = data.jsonObject();
    // An absent date is left out of the object altogether, not written as null. The reader accepts
    // both forms, as the two-record document below shows.
    EXPECT_FALSE(object.contains("arrivalDate"));
    EXPECT_FALSE(object.contains("departureDate"));
    // A missing key would yield the empty default and fail the comparison instead of throwing.
    EXPECT_EQ(object.value("timestamp", std::string()), "2021-06-01T08:30:00Z");
    const std::optional<QMVisitData> back = QMVisitData::fromJSONObject(object);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->arrivalDate || back->departureDate);
    EXPECT_EQ(back->timestamp, kVisitDataArrival);
    EXPECT_EQ(back->longitude, -2.25);

    // The counterpart with both dates set, 60 seconds apart, shows that arrival and departure each
    // come back under their own key and are not swapped.
    const QMVisitData full(kVisitDataArrival, kVisitDataArrival.addSecs(60), { 1, 2 }, 3);
    const std::optional<QMVisitData> fullBack = QMVisitData::fromJSONObject(full.jsonObject());
    ASSERT_TRUE(fullBack.has_value());
    EXPECT_EQ(fullBack->arrivalDate, kVisitDataArrival);
    EXPECT_EQ(fullBack->departureDate, kVisitDataArrival.addSecs(60));
}

TEST(QMVisitData, test_documents_read_whole_or_not_at_all)
{
    // One bad record discards its whole document: the second row holds a valid record followed by
    // one without a timestamp and expects 0, not 1. A wrong type, an unreadable date, an object in
    // place of the array and broken JSON give the same empty list.
    const struct {
        const char* name;
        const char* document;
        int count;
    } cases[] = {
        { "two records", R"([
            {"arrivalDate": "2021-06-01T08:30:00Z", "departureDate": null, "timestamp": "2021-06-01T08:30:00Z",
             "latitude": 47.1, "longitude": 8.2, "horizontalAccuracy": 10},
            {"timestamp": "2021-06-01T09:00:00Z", "latitude": 0, "longitude": 0, "horizontalAccuracy": 0}])",
            2 },
        { "one lacks its timestamp", R"([
            {"timestamp": "2021-06-01T09:00:00Z", "latitude": 0, "longitude": 0, "horizontalAccuracy": 0},
            {"latitude": 0, "longitude": 0, "horizontalAccuracy": 0}])",
            0 },
        { "a number as text",
            R"([{"timestamp": "2021-06-01T09:00:00Z", "latitude": "0", "longitude": 0, "horizontalAccuracy": 0}])", 0 },
        { "a date that does not read",
            R"([{"arrivalDate": "June", "timestamp": "2021-06-01T09:00:00Z", "latitude": 0, "longitude": 0, "horizontalAccuracy": 0}])",
            0 },
        { "a single object",
            R"({"timestamp": "2021-06-01T09:00:00Z", "latitude": 0, "longitude": 0, "horizontalAccuracy": 0})", 0 },
        { "not JSON", "[", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QMVisitData> visits = QMVisitData::visitsFromTestJSONData(QByteArray(c.document));
        EXPECT_EQ(visits.size(), c.count);
    }
    // Reads the first row again by index, so the two-record document has to stay at the top of the
    // table.
    const QList<QMVisitData> visits = QMVisitData::visitsFromTestJSONData(QByteArray(cases[0].document));
    // Stops the test on a wrong size, before the list is indexed below.
    ASSERT_EQ(visits.size(), 2);
    EXPECT_EQ(visits[0].arrivalDate, kVisitDataArrival);
    // The document writes this departure as null, which reads as no date, just like a key that is
    // not there.
    EXPECT_FALSE(visits[0].departureDate.has_value());
    EXPECT_EQ(visits[0].latitude, 47.1);
}

} // namespace
