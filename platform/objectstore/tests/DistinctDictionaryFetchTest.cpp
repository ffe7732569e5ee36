// Dictionary fetches with distinct results: rows whose fetched values are
// all equal come back once, in the order of the sort descriptors.

#include "ContextTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

const ManagedObjectModel& calendarModel()
{
    // Parsed on the first call and kept for the rest of the program, so the returned reference
    // stays good for every test that uses it.
    static const ManagedObjectModel model = testgraph::loadModel(R"json({
  "format": 1,
  "name": "Calendar",
  "entities": [
    {"name": "Entry",
     "attributes": [
       {"name": "title", "type": "string"},
       {"name": "gregorianYear", "type": "integer16"},
       {"name": "gregorianMonth", "type": "integer16"},
       {"name": "gregorianDay", "type": "integer16"}]}
  ]
})json");
    return model;
}

class DistinctDictionaryFetch : public contexttest::ContextTest {
protected:
    DistinctDictionaryFetch()
        : ContextTest(calendarModel())
    {
    }

    // Stores 14 entries: eleven for 2024, two of them without month and day, and three for 2023.
    void SetUp() override
    {
        ContextTest::SetUp();
        auto setup = newContext();
        // year, month, day: several entries on some days, and the same
        // days in another year.
        const int days[][3] = {
            { 2024, 3, 14 },
            { 2024, 1, 2 },
            { 2024, 3, 14 },
            { 2024, 1, 2 },
            { 2024, 1, 2 },
            { 2024, 12, 1 },
            { 2024, 1, 30 },
            { 2024, 3, 1 },
            { 2023, 1, 2 },
            { 2023, 6, 6 },
            { 2023, 6, 6 },
            { 2024, 12, 1 },
        };
        int n = 0;
        for (const auto& d : days) {
            ManagedObject* e = setup->insertNewObjectForEntityForName("Entry");
            // The number makes each title unique, so a fetch that includes titles finds no two of
            // these rows equal.
            e->setValueForKey("title", QStringLiteral("entry %1").arg(++n));
            e->setValueForKey("gregorianYear", d[0]);
            e->setValueForKey("gregorianMonth", d[1]);
            e->setValueForKey("gregorianDay", d[2]);
        }
        // A day not known: equal to another unknown day.
        for (int i = 0; i < 2; ++i) {
            ManagedObject* e = setup->insertNewObjectForEntityForName("Entry");
            e->setValueForKey("gregorianYear", 2024);
        }
        saveOrFail(*setup);
    }

    // "month/day" per dictionary, "-" for a missing value.
    QStringList days(const FetchRequest& request)
    {
        auto context = newContext();
        QMResult<FetchRequestResult> result = context->executeFetchRequest(request);
        // The error is read only when the fetch failed; the empty text stands in otherwise.
        EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description().toStdString());
        QStringList out;
        if (!result.ok())
            return out;
        for (const QVariantMap& row : result->dictionaries) {
            // Tests for the key and not for a null value: an unknown or unfetched property is
            // expected to be absent from the dictionary.
            auto part
                = [&](const char* key) { return row.contains(key) ? row.value(key).toString() : QStringLiteral("-"); };
            out.append(part("gregorianMonth") + QLatin1Char('/') + part("gregorianDay"));
        }
        EXPECT_EQ(result->count, out.size());
        return out;
    }

    static FetchRequest daysOf(int year, bool distinct)
    {
        FetchRequest request;
        request.entityName = "Entry";
        request.predicate = Expression::keyPath("gregorianYear").equalTo(year);
        request.resultType = FetchRequestResultType::Dictionaries;
        // Day is listed before month while the sort goes by month first, so a result ordered by
        // the fetched properties would not match.
        request.propertiesToFetch = { "gregorianDay", "gregorianMonth" };
        request.sortDescriptors = { { "gregorianMonth", true }, { "gregorianDay", true } };
        request.returnsDistinctResults = distinct;
        return request;
    }
};

TEST_F(DistinctDictionaryFetch, equal_rows_appear_once_in_sort_order)
{
    FetchRequest descending = daysOf(2024, true);
    descending.sortDescriptors = { { "gregorianMonth", false }, { "gregorianDay", false } };
    FetchRequest limited = daysOf(2024, true);
    limited.fetchLimit = 3;
    // The distinct days are -/-, 1/2, 1/30, 3/1, 3/14, 12/1; skipping one and taking three gives
    // 1/2, 1/30, 3/1. Counted on the plain rows, the same window would hold -/-, 1/2, 1/2.
    limited.fetchOffset = 1;
    FetchRequest monthsOnly = daysOf(2024, true);
    // The sort still names the day, which is no longer fetched. It must not split the months:
    // January has days 2 and 30 but comes back once.
    monthsOnly.propertiesToFetch = { "gregorianMonth" };
    FetchRequest withTitles = daysOf(2023, true);
    // Both entries of 6/6 in 2023 have titles of their own, "entry 10" and "entry 11", so both
    // remain.
    withTitles.propertiesToFetch = { "gregorianDay", "gregorianMonth", "title" };

    // Unknown days sort before known ones, so "-/-" leads the ascending lists and ends the
    // descending one.
    const struct {
        const char* name;
        FetchRequest request;
        QStringList expected;
    } cases[] = {
        { "not distinct: every entry", daysOf(2024, false),
            { "-/-", "-/-", "1/2", "1/2", "1/2", "1/30", "3/1", "3/14", "3/14", "12/1", "12/1" } },
        { "distinct days of 2024", daysOf(2024, true), { "-/-", "1/2", "1/30", "3/1", "3/14", "12/1" } },
        { "distinct days of 2023", daysOf(2023, true), { "1/2", "6/6" } },
        { "a year without entries", daysOf(2022, true), {} },
        { "descending", descending, { "12/1", "3/14", "3/1", "1/30", "1/2", "-/-" } },
        { "offset and limit count distinct rows", limited, { "1/2", "1/30", "3/1" } },
        { "distinct over the fetched values only", monthsOnly, { "-/-", "1/-", "3/-", "12/-" } },
        { "an extra differing value keeps rows apart", withTitles, { "1/2", "6/6", "6/6" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(days(c.request), c.expected) << c.name;
}

} // namespace
