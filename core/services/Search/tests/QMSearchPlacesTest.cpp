// The place lookups the search uses: places by prefix with their entry
// counts, and named regions by name.

#include "QMEntrySearchFixture.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Records/QMNamedRegion.h"

using QMSearchPlacesTest = QMEntrySearchFixture;

// The search prefix is lower case while the addresses say "12 Main", so this also holds that case
// is ignored.
TEST_F(QMSearchPlacesTest, locations_with_prefix_count_the_entries_of_each_place)
{
    // A place no entry is at is not one of them.
    QMLocation::insertInManagedObjectContext(&context())->setAddress(QStringLiteral("12 Main Road"));
    // Saved before the lookup, so that the place is left out for having no entries and not for
    // being unsaved.
    QMTestStore::save(context());
    const QHash<QMLocation*, qint64> found
        = QMLocation::locationsWithPrefix(QStringLiteral("12 main"), QMLocationAttributes::address(), context());
    // The counts are entries per place: two are at L1 and one is at L2.
    const QHash<QMLocation*, qint64> expected { { locations.value(QStringLiteral("L1")), 2 },
        { locations.value(QStringLiteral("L2")), 1 } };
    EXPECT_EQ(found, expected);
    // The same prefix against another attribute finds nothing: only the attribute passed is
    // compared, not the whole address record.
    EXPECT_TRUE(
        QMLocation::locationsWithPrefix(QStringLiteral("12 main"), QMLocationAttributes::localityName(), context())
            .isEmpty());
}

TEST_F(QMSearchPlacesTest, locations_with_prefix_answer_nothing_for_an_in_memory_store)
{
    QMTestStore memory;
    QMLocation* location = QMLocation::insertInManagedObjectContext(&memory.mainContext());
    location->setAddress(QStringLiteral("12 Main Street"));
    // With an entry at the place and a matching address, only the kind of store can explain the
    // empty answer.
    QMEntry::insertInManagedObjectContext(&memory.mainContext())->setLocation(location);
    QMTestStore::save(memory.mainContext());
    EXPECT_TRUE(
        QMLocation::locationsWithPrefix(QStringLiteral("12"), QMLocationAttributes::address(), memory.mainContext())
            .isEmpty());
}

TEST_F(QMSearchPlacesTest, named_region_by_name_ignores_case_and_diacritics_only)
{
    // Case and accents are folded on both sides, but the whole name must match: "Cafe" is only a
    // beginning, a trailing space counts, and "%" is no wildcard.
    const struct {
        const char* name;
        bool found;
    } cases[] = { { "Café Central", true }, { "cafe central", true }, { "CAFÉ CENTRAL", true }, { "Cafe", false },
        { "Café Central ", false }, { "%", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMNamedRegion* region = QMNamedRegion::placeWithNameIgnoringCase(QString::fromUtf8(c.name), context());
        EXPECT_EQ(region != nullptr, c.found);
    }
}
