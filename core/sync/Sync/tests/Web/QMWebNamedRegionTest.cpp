// The synced content of a named region: its JSON, lenient fields, and how a
// received content updates a region.

#include "core/sync/WebRecords/Records/QMWebNamedRegion.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/model/SyncRecords/Coding/QMWebRecordCoders.h"
#include "core/sync/Sync/tests/QMRecordSyncTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A reply that cannot be decoded is reported as a non-fatal failure naming the JSON, and an empty
// content is returned. The loops below therefore go on to their next case instead of dereferencing
// a failed result.
QMWebNamedRegion readNamedRegion(const char* json)
{
    QMResult<QMWebNamedRegion> content = QMJuniperRecordJSONDecoder().decode<QMWebNamedRegion>(QByteArray(json));
    EXPECT_TRUE(content) << json;
    return content ? *content : QMWebNamedRegion();
}

// Compared as a whole element of the captured message list, so a change in wording or punctuation
// breaks the match.
const QString namedRegionIgnoredLine = QStringLiteral("Received named region record without full data; ignoring it.");

} // namespace

TEST(QMWebNamedRegion, json_leaves_out_missing_members)
{
    QMTestStore store;
    QMNamedRegion* region = QMNamedRegion::insert(store.mainContext(), QStringLiteral("Home"), { 51.5, -0.12 });
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(QMWebNamedRegion::fromSyncable(*region)),
        QByteArray(R"({"name":"Home","latitude":51.5,"longitude":-0.12})"));

    QMNamedRegion* unnamed = QMNamedRegion::insertInManagedObjectContext(&store.mainContext());
    unnamed->setLatitudeValue(1);
    unnamed->setLongitudeValue(2);
    // The name was never set, so its member is left out rather than written as null. The
    // coordinates 1 and 2 come out as 1.0 and 2.0, which shows that whole numbers keep their
    // floating-point form.
    EXPECT_EQ(*QMWebRecordJSONEncoder().encode(QMWebNamedRegion::fromSyncable(*unnamed)),
        QByteArray(R"({"latitude":1.0,"longitude":2.0})"));
}

TEST(QMWebNamedRegion, mistyped_fields_read_as_absent)
{
    // The flags say which fields must hold a value after reading. In the second case the name is a
    // number and the longitude is text, so both read as absent while latitude 2 beside them is
    // kept.
    const struct {
        const char* json;
        bool name, latitude, longitude;
    } cases[] = {
        { R"({"name":"Home","latitude":1,"longitude":2})", true, true, true },
        { R"({"name":3,"latitude":2,"longitude":"x"})", false, true, false },
        { R"({"latitude":"51.5","longitude":2})", false, false, true },
        { R"({"name":null})", false, false, false },
        { R"({})", false, false, false },
    };
    for (const auto& c : cases) {
        const QMWebNamedRegion content = readNamedRegion(c.json);
        EXPECT_EQ(content.name.hasValue(), c.name) << c.json;
        EXPECT_EQ(content.latitude.hasValue(), c.latitude) << c.json;
        EXPECT_EQ(content.longitude.hasValue(), c.longitude) << c.json;
    }
    // Leniency covers the members of an object, not the outermost value: an array fails the whole
    // decode.
    EXPECT_FALSE(QMJuniperRecordJSONDecoder().decode<QMWebNamedRegion>(QByteArray("[1,2]")));
}

TEST(QMWebNamedRegion, only_a_full_content_updates_a_region)
{
    recordsynctest::SyncLogging logging;
    QMTestStore store;
    QMNamedRegion* region = QMNamedRegion::insert(store.mainContext(), QStringLiteral("Home"), { 10, 20 });
    QMTestStore::save(store.mainContext());

    // The cases share one region and nothing resets it between them. The full content has to come
    // last, since it moves the region to Cottage, 11, 21, while the rows before it expect Home,
    // 10, 20.
    const struct {
        const char* json;
        const char* name;
        double latitude, longitude;
        bool ignored;
    } cases[] = {
        { R"({"name":"Cottage","latitude":10})", "Home", 10, 20, true },
        { R"({"latitude":11,"longitude":21})", "Home", 10, 20, true },
        { R"({"name":"Cottage","latitude":"11","longitude":21})", "Home", 10, 20, true },
        { R"({"name":"Cottage","latitude":11,"longitude":21})", "Cottage", 11, 21, false },
    };
    for (const auto& c : cases) {
        // Messages pile up over the loop, so the count taken here lets the check below see just
        // the lines this update logged.
        const int before = logging.messages().size();
        // In the third case latitude "11" is text and reads as absent. The content is then not
        // full, and even its valid name and longitude must not reach the region.
        readNamedRegion(c.json).update(*region);
        EXPECT_EQ(region->name(), QString::fromUtf8(c.name)) << c.json;
        EXPECT_EQ(region->latitudeValue(), c.latitude) << c.json;
        EXPECT_EQ(region->longitudeValue(), c.longitude) << c.json;
        EXPECT_EQ(logging.messages().mid(before).contains(namedRegionIgnoredLine), c.ignored) << c.json;
    }

    // The same values again change nothing at all.
    QMTestStore::save(store.mainContext());
    // The save just before empties the set of pending changes, so anything hasChanges reports here
    // was written by this update.
    readNamedRegion(R"({"name":"Cottage","latitude":11,"longitude":21})").update(*region);
    EXPECT_FALSE(region->hasChanges());

    // A NaN stored counts as different from anything.
    region->setLatitudeValue(std::nan(""));
    QMTestStore::save(store.mainContext());
    // Comparisons with NaN are false, so a test such as "differs by more than a tolerance" would
    // take NaN for unchanged and keep it. The update has to write 11 regardless.
    readNamedRegion(R"({"name":"Cottage","latitude":11,"longitude":21})").update(*region);
    EXPECT_EQ(region->latitudeValue(), 11);
}
