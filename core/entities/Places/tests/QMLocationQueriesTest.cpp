// Location queries: the unique-location predicate, unique places with entry
// counts, saved places by label, places near a coordinate or a location,
// and the place search.

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QSet>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Fills a file store with locations and entries and checks which of them the location queries
// return. Helpers insert into the main context without saving, so tests save before they run the
// queries that read the store. Locations with the same five names count as one place wherever they
// lie, which is why many tests add twins at different coordinates. Results are compared as sets
// unless their order is part of the rule. The final test works differently: it uses a private
// context and replaces the shared details lookup row by row.
class QMLocationQueriesTest : public ::testing::Test {
protected:
    // A null string leaves its name unset, which the unique-location predicate treats as nil.
    // Leave an argument out to get that; an empty but non-null string would be stored as a value.
    QMLocation* place(const QString& placeName, const QString& locality = {}, const QString& label = {},
        QMLocationCoordinate2D at = {})
    {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context());
        // The coordinate is written in every case, so a place made without one lies at 0, 0.
        location->setLatitudeValue(at.latitude);
        location->setLongitudeValue(at.longitude);
        if (!placeName.isNull())
            location->setPlaceName(placeName);
        if (!locality.isNull())
            location->setLocalityName(locality);
        if (!label.isNull())
            location->setUserLabel(label);
        return location;
    }

    // The entry goes into the visible journal of the fixture unless another is given. A null
    // location makes an entry without a place.
    QMEntry* entryAt(QMLocation* location, QMJournal* inJournal = nullptr)
    {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&context());
        entry->setJournal(inJournal ? inJournal : journal);
        entry->setLocation(location);
        return entry;
    }

    // The counts by place name (locations of one place are interchangeable).
    static QMap<QString, qint64> countsByName(const QMLocation::PlaceCounts& counts)
    {
        // Keys have the form name/label, as in "Pier/Work", or "Pier/" without a label. The
        // locality is not part of the key, so two places that differ only there would overwrite
        // each other.
        QMap<QString, qint64> byName;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            byName.insert(it.key()->placeName() + QLatin1Char('/') + it.key()->userLabel(), it.value());
        return byName;
    }

    QMManagedObjectContext& context() { return store.mainContext(); }
    void save() { QMTestStore::save(context()); }

    void SetUp() override
    {
        // The journal is marked visible outright, because a query without a set of journals counts
        // the entries of visible journals only.
        journal = QMJournal::insertInManagedObjectContext(&context());
        journal->setHiddenValue(false);
    }

    // Grouped counting needs a file store.
    QMTestStore store { testsupport::makeScratchDirectory(QStringLiteral("places")) + QStringLiteral("/q.sqlite") };
    QMJournal* journal = nullptr;
};

TEST(QMLocationUniquePredicate, missing_names_are_nil_clauses)
{
    using platform::Expression;
    // Only the place name is given. The other four must still appear as comparisons with nil, or a
    // "Pier" that has a locality would match as well.
    const std::optional<platform::Predicate> predicate
        = QMLocation::uniqueLocationPredicate(QStringLiteral("Pier"), {}, {}, {}, {});
    ASSERT_TRUE(predicate);
    EXPECT_EQ(*predicate,
        Expression::keyPath(QStringLiteral("placeName")).equalTo(QStringLiteral("Pier"))
            && Expression::keyPath(QStringLiteral("localityName")).equalTo(Expression())
            && Expression::keyPath(QStringLiteral("administrativeArea")).equalTo(Expression())
            && Expression::keyPath(QStringLiteral("country")).equalTo(Expression())
            && Expression::keyPath(QStringLiteral("userLabel")).equalTo(Expression()));
    // With no name at all there is no predicate; five nil clauses would match every nameless
    // location.
    EXPECT_FALSE(QMLocation::uniqueLocationPredicate({}, {}, {}, {}, {}));
}

TEST_F(QMLocationQueriesTest, locations_matching_compare_all_five_names)
{
    // The first two share all five names and differ only in coordinate, so they match each other.
    // The next two differ by a label and by a missing locality, and each must stay out.
    QMLocation* a = place(QStringLiteral("Pier"), QStringLiteral("SF"));
    QMLocation* b = place(QStringLiteral("Pier"), QStringLiteral("SF"), {}, { 5, 5 });
    place(QStringLiteral("Pier"), QStringLiteral("SF"), QStringLiteral("Work"));
    place(QStringLiteral("Pier"));
    QMLocation* nameless = place({});
    save();
    const QList<QMLocation*> matching = QMLocation::locationsMatching(a, context());
    EXPECT_EQ(QSet<QMLocation*>(matching.cbegin(), matching.cend()), (QSet<QMLocation*> { a, b }));
    // The nameless location does not even find itself, since it has no predicate to search with.
    EXPECT_TRUE(QMLocation::locationsMatching(nameless, context()).isEmpty());
}

TEST_F(QMLocationQueriesTest, unique_places_group_by_names_and_count_entries)
{
    // These two form one place despite their coordinates, while the same names with the label
    // "Work" form another.
    QMLocation* pierA = place(QStringLiteral("Pier"), QStringLiteral("SF"));
    QMLocation* pierB = place(QStringLiteral("Pier"), QStringLiteral("SF"), {}, { 1, 1 });
    QMLocation* pierWork = place(QStringLiteral("Pier"), QStringLiteral("SF"), QStringLiteral("Work"));
    QMLocation* bare = place({});
    entryAt(pierA);
    entryAt(pierB);
    entryAt(pierB);
    entryAt(pierWork);
    entryAt(bare);
    // An entry without a location must not turn up in the counts, not even under the nameless
    // place.
    entryAt(nullptr);
    QMJournal* hidden = QMJournal::insertInManagedObjectContext(&context());
    hidden->setHiddenValue(true);
    entryAt(pierA, hidden);
    save();

    const QMLocation::PlaceCounts all = QMLocation::uniqueLocationsWithEntryPredicate(std::nullopt, context());
    // "Pier/" adds up to 4: one entry at pierA, two at pierB and the hidden journal's one at
    // pierA. Without an entry predicate, hidden journals count too.
    EXPECT_EQ(countsByName(all),
        (QMap<QString, qint64> {
            { QStringLiteral("Pier/"), 4 }, { QStringLiteral("Pier/Work"), 1 }, { QStringLiteral("/"), 1 } }));
    // Each key must belong to the context that was asked, so callers can go on using the locations
    // there.
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        EXPECT_EQ(it.key()->managedObjectContext(), &context());

    // Visible journals only: the hidden journal's entry is not counted.
    const QMLocation::PlaceCounts visible = QMLocation::uniqueLocationsInJournals(std::nullopt, context());
    EXPECT_EQ(countsByName(visible).value(QStringLiteral("Pier/")), 3);
    // An empty set is not the same as no set: it names no journals and so finds no places, while
    // no set stands for the visible journals.
    EXPECT_TRUE(QMLocation::uniqueLocationsInJournals(QSet<platform::ManagedObjectID> {}, context()).isEmpty());
    // Naming a hidden journal outright does include it, and only its single entry at pierA is
    // counted.
    const QMLocation::PlaceCounts ofHidden
        = QMLocation::uniqueLocationsInJournals(QSet<platform::ManagedObjectID> { hidden->objectID() }, context());
    EXPECT_EQ(countsByName(ofHidden), (QMap<QString, qint64> { { QStringLiteral("Pier/"), 1 } }));

    // A region around (1, 1) holds only pierB; its place counts its own entries.
    const QMLocation::PlaceCounts inRegion = QMLocation::uniqueLocations(
        std::nullopt, std::nullopt, MKCoordinateRegion { { 1, 1 }, { 0.5, 0.5 } }, context());
    // pierA at 0, 0 lies outside the region, so its entries are not added although it shares all
    // names with pierB. That leaves 2 and not 4.
    EXPECT_EQ(inRegion, (QMLocation::PlaceCounts { { pierB, 2 } }));
}

TEST_F(QMLocationQueriesTest, an_in_memory_store_has_no_unique_places)
{
    // The location has a name and an entry, so the same data in a file store would give one place.
    // In memory the result is empty.
    QMTestStore memory;
    QMLocation* location = QMLocation::insertInManagedObjectContext(&memory.mainContext());
    location->setPlaceName(QStringLiteral("Pier"));
    QMEntry::insertInManagedObjectContext(&memory.mainContext())->setLocation(location);
    QMTestStore::save(memory.mainContext());
    EXPECT_TRUE(QMLocation::uniqueLocationsWithEntryPredicate(std::nullopt, memory.mainContext()).isEmpty());
}

TEST_F(QMLocationQueriesTest, city_names_match_by_their_beginning_folded)
{
    // Every city gets an entry, since places are counted by entries. "Pisan" and "Hasan" contain
    // "san", but not at the beginning, while "Sán Martín" matches once case and accents are
    // folded.
    for (const char* city : { "San Diego", "Sán Martín", "SAN JOSE", "Pisan", "Hasan" })
        entryAt(place(QString::fromUtf8(city), QString::fromUtf8(city)));
    save();
    QSet<QString> found;
    const QMLocation::PlaceCounts counts
        = QMLocation::uniqueLocationsMatchingCityName(QStringLiteral("san"), context());
    for (QMLocation* location : counts.keys())
        found.insert(location->localityName());
    EXPECT_EQ(found,
        (QSet<QString> { QStringLiteral("San Diego"), QString::fromUtf8("Sán Martín"), QStringLiteral("SAN JOSE") }));
}

TEST_F(QMLocationQueriesTest, saved_places_by_label)
{
    // Three locations have a label and two have none. Only the labelled ones are saved places, so
    // the list and the count below both give 3 of 5.
    QMLocation* home = place({}, {}, QStringLiteral("Home"));
    QMLocation* gym = place({}, {}, QStringLiteral("Gym"));
    place({}, {}, QString::fromUtf8("Bäckerei"));
    place(QStringLiteral("Unlabelled"));
    place(QStringLiteral("Unlabelled 2"), QStringLiteral("Lyon"));
    save();
    EXPECT_EQ(QMLocation::placeWithName(QStringLiteral("Home"), context()), home);
    // The plain lookup is exact, so "HOME" misses "Home". The variant below that ignores case
    // finds it, and ignores accents too: "backerei" finds "Bäckerei".
    EXPECT_EQ(QMLocation::placeWithName(QStringLiteral("HOME"), context()), nullptr);
    EXPECT_EQ(QMLocation::placeWithNameIgnoringCase(QStringLiteral("HOME"), context()), home);
    EXPECT_NE(QMLocation::placeWithNameIgnoringCase(QStringLiteral("backerei"), context()), nullptr);
    // The city lookup goes by locality and needs no label, as the location in Lyon has none.
    EXPECT_NE(QMLocation::cityWithNameIgnoringCase(QStringLiteral("LYON"), context()), nullptr);
    const QList<QMLocation*> named
        = QMLocation::placesWithNames({ QStringLiteral("Home"), QStringLiteral("Gym") }, context());
    EXPECT_EQ(QSet<QMLocation*>(named.cbegin(), named.cend()), (QSet<QMLocation*> { home, gym }));
    EXPECT_EQ(QMLocation::allPlacesInContext(context()).size(), 3);
    EXPECT_EQ(QMLocation::placeCountInContext(context()), 3);

    // There is no lookup by distance: the entry gets the given location.
    EXPECT_EQ(QMLocation::placeNearestCoordinate({ 0, 0 }, std::nullopt, context()), nullptr);
    EXPECT_TRUE(QMLocation::placesWithNearCoordinate({ 0, 0 }, 100, std::nullopt, context()).isEmpty());
    QMLocation* given = place(QStringLiteral("Given"));
    QMEntry* entry = entryAt(nullptr);
    // No place near the given one is looked for, so the entry ends up with exactly the location
    // passed in.
    QMLocation::assignPlaceNearLocationIfAvailable(entry, given, false, context());
    EXPECT_EQ(entry->location(), given);
}

TEST_F(QMLocationQueriesTest, search_finds_each_unique_place_once)
{
    // The two corner cafés share their names and differ in address and coordinate. Both addresses
    // match the search, yet together they are one unique place.
    QMLocation* cafe = place(QStringLiteral("Corner"));
    cafe->setAddress(QStringLiteral("1 Cafe Street"));
    QMLocation* sameCafe = place(QStringLiteral("Corner"), {}, {}, { 3, 3 });
    sameCafe->setAddress(QStringLiteral("3 Cafe Street"));
    QMLocation* labelled = place({}, {}, QString::fromUtf8("Café du Monde"));
    place(QStringLiteral("Tea House"));
    save();
    // The accent is folded: "café" finds "1 Cafe Street" through the address and "Café du Monde"
    // through the label.
    const QList<QMLocation*> found = QMLocation::search(QString::fromUtf8("café"), context());
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains(labelled));
    // Either twin may stand for the place, but not both; comparing the two answers with != is true
    // for exactly one.
    EXPECT_TRUE(found.contains(cafe) != found.contains(sameCafe));
    EXPECT_TRUE(QMLocation::search(QStringLiteral("nowhere"), context()).isEmpty());
}

TEST_F(QMLocationQueriesTest, near_a_coordinate_and_near_a_location)
{
    const QMLocationCoordinate2D centre { 40, -74 };
    // Latitude offsets of about 100, 200 and 600 m (111,030 m per degree here).
    QMLocation* origin = place(QStringLiteral("Origin"), {}, {}, centre);
    QMLocation* north200 = place(QStringLiteral("N200"), {}, {}, { 40.0018, -74 });
    // The sum is 39.9991, which is 0.0009 degrees south of the centre: 0.0009 times 111,030 gives
    // about 100 m.
    QMLocation* south100 = place(QStringLiteral("S100"), {}, {}, { 39.0 + 0.9991, -74 });
    QMLocation* far = place(QStringLiteral("Far"), {}, {}, { 40.0054, -74 });
    // About 11 m from the centre but without an entry, so it shows the difference between the two
    // region queries.
    QMLocation* noEntries = place(QStringLiteral("Lonely"), {}, {}, { 40.0001, -74 });
    for (QMLocation* location : { origin, north200, south100, far })
        entryAt(location);
    save();

    // Here 1000 is the full width of the region, so it reaches 500 m to each side: 200 m north is
    // inside and 600 m is not.
    const QList<QMLocation*> within = QMLocation::locationsNearCoordinateRegion(centre, 1000, context());
    EXPECT_EQ(QSet<QMLocation*>(within.cbegin(), within.cend()),
        (QSet<QMLocation*> { origin, north200, south100, noEntries }));
    const QList<QMLocation*> withEntries
        = QMLocation::locationsWithEntriesNearCoordinateRegion(centre, 1000, context());
    EXPECT_EQ(QSet<QMLocation*>(withEntries.cbegin(), withEntries.cend()),
        (QSet<QMLocation*> { origin, north200, south100 }));

    // Up to 500 m each way, nearest first.
    EXPECT_EQ(QMLocation::uniqueLocationsNearLocation(origin, 500, std::nullopt, context()),
        (QList<QMLocation*> { origin, south100, north200 }));
}

} // namespace

namespace {

TEST_F(QMLocationQueriesTest, locations_by_the_journals_of_their_entries)
{
    // One journal with entries of its own and one without any, next to the fixture's journal.
    QMJournal* other = QMJournal::insertInManagedObjectContext(&context());
    QMJournal* empty = QMJournal::insertInManagedObjectContext(&context());
    QMLocation* ours = place(QStringLiteral("Ours"));
    QMLocation* theirs = place(QStringLiteral("Theirs"));
    QMLocation* shared = place(QStringLiteral("Shared"));
    place(QStringLiteral("Unused"));
    entryAt(ours);
    entryAt(theirs, other);
    // This location has an entry in both journals, so either journal alone must be enough to find
    // it.
    entryAt(shared);
    entryAt(shared, other);
    save();

    // Runs the predicate through a real fetch, so the test also covers how the store evaluates it.
    // The check on the result matters for rows that expect nothing: a failed fetch gives an empty
    // set too.
    const auto names = [&](const platform::Predicate& predicate) {
        const auto result = context().executeFetchRequest(QMLocation::fetchRequestWithPredicate(predicate));
        EXPECT_TRUE(result.ok());
        QSet<QString> found;
        if (result.ok()) {
            for (platform::ManagedObject* object : result->objects)
                found.insert(dynamic_cast<QMLocation*>(object)->placeName());
        }
        return found;
    };
    const struct {
        const char* label;
        // Without a value there is no limit by journal, while an empty set allows none. The table
        // covers sets, and the check after the loop covers the missing value.
        std::optional<QSet<QMJournal*>> journals;
        QSet<QString> expected;
    } cases[] = {
        { "one journal", QSet<QMJournal*> { journal }, { "Ours", "Shared" } },
        { "two journals", QSet<QMJournal*> { journal, other }, { "Ours", "Theirs", "Shared" } },
        { "a journal without entries", QSet<QMJournal*> { empty }, {} },
        { "an empty set", QSet<QMJournal*> {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(QMLocation::predicateForInAnyJournalWithJournals(c.journals)), c.expected) << c.label;

    // No set: every location with an entry, whatever its journal.
    EXPECT_EQ(names(QMLocation::predicateForInAnyJournalWithJournals(std::nullopt)),
        (QSet<QString> { "Ours", "Theirs", "Shared" }));
}

TEST(QMLocationDetailsWait, waiting_for_details_gets_the_answer_or_none)
{
    QMTestStore store;
    // The context is held here for the whole test, because the location used in every row belongs
    // to it.
    std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
    QMLocation* location = nullptr;
    // An object of a private context is created and changed on that context's own queue. The call
    // waits, so the pointer is set when it returns.
    context->performAndWait([&] {
        location = QMLocation::insertInManagedObjectContext(context.get());
        location->setLatitudeValue(48.85);
        location->setLongitudeValue(2.35);
    });
    // This object is what the answering lookup hands out, so the result can be compared with it
    // directly.
    const QMDetachedObject paris = QMLocation::locationForCLLocation(QMLocationFix::withCoordinate(48.85, 2.35));
    ASSERT_TRUE(paris);

    const struct {
        const char* label;
        QMLocation::DetailsLookup lookup;
        bool answered;
    } cases[] = {
        { "answered from another thread",
            [&](const QMLocationCoordinate2D& at, std::function<void(QMDetachedObject)> done) {
                // The lookup must be asked for the location's own coordinate, not just be called.
                EXPECT_DOUBLE_EQ(at.latitude, 48.85);
                // The thread is detached and may outlive this call, so it takes the completion and
                // the answer by value and refers to no local variable.
                std::thread([done = std::move(done), paris] { done(paris); }).detach();
            },
            true },
        { "answered none",
            [](const QMLocationCoordinate2D&, std::function<void(QMDetachedObject)> done) { done(nullptr); }, false },
        // A service that drops the request must not leave the caller waiting.
        { "dropped", [](const QMLocationCoordinate2D&, std::function<void(QMDetachedObject)>) {}, false },
        { "no service", {}, false },
    };
    for (const auto& c : cases) {
        // The lookup is shared by all locations, and each row replaces the one before.
        QMLocation::setDetailsLookup(c.lookup);
        std::future<QMDetachedObject> answer = location->fetchDetails();
        // The limit turns a wait that would never end into a failed test; get alone would block
        // for good on a future that is never filled.
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready) << c.label;
        const QMDetachedObject got = answer.get();
        EXPECT_EQ(got == paris, c.answered) << c.label;
        // A dropped request, a missing service and an answer of none all look the same to the
        // caller: a ready future that holds null.
        EXPECT_EQ(got != nullptr, c.answered) << c.label;
    }
    // The first row's lookup holds on to locals of this test, so none may stay registered after it
    // ends.
    QMLocation::setDetailsLookup({});
}

} // namespace
