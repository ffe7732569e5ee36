// Entry predicates, counts and lookups over a small store.

#include "core/entities/Entries/tests/QMEntryQueriesTestSupport.h"

#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <functional>

using namespace entryqueries;
using platform::Predicate;

namespace {

// The expected lists and counts of these tests rest on this small set: W1 and W2 in Work, H1 in
// Home, S1 in a hidden journal and T1 in the trash. Adding an entry or changing a date, tag or
// journal in SetUp shifts many of them at once.
class EntryPredicates : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& c = context();
        work = makeJournal(c, QStringLiteral("Work"), false, QStringLiteral("SYNC-WORK"));
        home = makeJournal(c, QStringLiteral("Home"), false, QStringLiteral("SYNC-HOME"));
        // Home stays visible but is left out of the today view and of "on this day". Queries
        // without a journal list must respect these flags, which keeps H1 out although it was also
        // written on a 29 February.
        home->setShouldBeIncludedInTodayViewValue(false);
        home->setShouldBeIncludedInOnThisDayValue(false);
        secret = makeJournal(c, QStringLiteral("Secret"), true, QStringLiteral("SYNC-SECRET"));
        // The trash is hidden too, and it is the one journal created without a sync identifier.
        trash = makeJournal(c, QStringLiteral("Trash"), true);
        trash->setIsTrashJournalValue(true);

        red = QMTag::createTagWithName(QStringLiteral("red"), c);
        blue = QMTag::createTagWithName(QStringLiteral("blue"), c);

        w1 = makeEntry(c, work, utc(2024, 2, 29), QStringLiteral("W1"));
        w1->setTags({ red, blue });
        // The only creation device set here, so W1 is both the one IFTTT entry and the one missing
        // from the query for entries without a device.
        w1->setCreationDevice(QStringLiteral("IFTTT"));
        w2 = makeEntry(c, work, utc(2023, 3, 1), QStringLiteral("W2"));
        w2->setTags({ red });
        h1 = makeEntry(c, home, utc(2020, 2, 29), QStringLiteral("H1"));
        s1 = makeEntry(c, secret, utc(2024, 2, 29), QStringLiteral("S1"));
        t1 = makeEntry(c, trash, utc(2022, 5, 5), QStringLiteral("T1"));
        // A trashed entry remembers where it came from. Lookups by the sync identifier of Home
        // find T1 through this link, although its journal is now the trash.
        t1->setRestorationJournal(home);
        // Saved so that counts and fetches run against stored rows. Tests that need pending
        // objects add their own afterwards.
        QMTestStore::save(c);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMTestStore store;
    // The pointers refer to objects managed by the context of the store. The fixture does not
    // delete them, and they must not be used once the store is gone.
    QMJournal* work = nullptr;
    QMJournal* home = nullptr;
    QMJournal* secret = nullptr;
    QMJournal* trash = nullptr;
    QMTag* red = nullptr;
    QMTag* blue = nullptr;
    QMEntry* w1 = nullptr;
    QMEntry* w2 = nullptr;
    QMEntry* h1 = nullptr;
    QMEntry* s1 = nullptr;
    QMEntry* t1 = nullptr;
};

TEST_F(EntryPredicates, select_the_expected_entries)
{
    // Expected identifiers are written in alphabetical order, because the comparison is between
    // lists and not sets.
    const QStringList all { "H1", "S1", "T1", "W1", "W2" };
    struct Case {
        const char* name;
        Predicate predicate;
        QStringList expected;
    };
    // A missing list and an empty one differ for journals: nullopt means the visible journals, an
    // empty list matches nothing. For tags, an empty set asks for nothing and so matches
    // everything, hidden and trashed entries included, whereas an empty set of participants
    // matches nothing. On 29 February, H1 drops out because of the flag of its journal and S1
    // because its journal is hidden. Of the dates around 1 March 2023, the start is inclusive, so
    // W2 matches, and the end is exclusive, so W2 does not.
    const QList<Case> cases {
        { "any journal of none is the visible ones", QMEntryQueries::predicateForInAnyJournal(std::nullopt),
            { "H1", "W1", "W2" } },
        { "any journal of an empty list is nothing", QMEntryQueries::predicateForInAnyJournal(QList<QMJournal*> {}),
            {} },
        { "any journal of a hidden one", QMEntryQueries::predicateForEntriesInJournals(QList<QMJournal*> { secret }),
            { "S1" } },
        { "all tags of none is everything", QMEntryQueries::predicateForHasAllTagsInSet({}), all },
        { "none of no tags is everything", QMEntryQueries::predicateForHasNoneTags({}), all },
        { "participants of none is nothing", QMEntryQueries::predicateForCreatedByParticipantInSet({}), {} },
        { "all tags", QMEntryQueries::predicateForHasAllTagsInSet({ red, blue }), { "W1" } },
        { "any tag", QMEntryQueries::predicateForHasAnyTagInSet({ blue }), { "W1" } },
        { "none of the tags", QMEntryQueries::predicateForHasNoneTags({ red }), { "H1", "S1", "T1" } },
        { "tagless in journals", QMEntryQueries::predicateForTaglessEntriesInJournals(QList<QMJournal*> { work, home }),
            { "H1" } },
        { "tag name", QMEntryQueries::predicateForIncludesTagName(QStringLiteral("blue"), std::nullopt), { "W1" } },
        { "IFTTT", QMEntryQueries::predicateForFromIFTTT(), { "W1" } },
        { "no creation device", QMEntryQueries::predicateForHasNoCreationDevice(), { "H1", "S1", "T1", "W2" } },
        { "excluded entries", QMEntryQueries::predicateForExcludedEntries({ w1, w2 }), { "H1", "S1", "T1" } },
        { "on this day of 29 February", QMEntryQueries::predicateForOnGregorianDayOfDate(utc(2028, 2, 29)), { "W1" } },
        { "same day", QMEntryQueries::predicateForInSameDayAsDate(utc(2023, 3, 1)), { "W2" } },
        { "trashed entry under its former journal",
            QMEntryQueries::predicateForUUID(QStringLiteral("T1"), QStringLiteral("SYNC-HOME")), { "T1" } },
        { "entry of another journal",
            QMEntryQueries::predicateForUUID(QStringLiteral("W1"), QStringLiteral("SYNC-HOME")), {} },
        { "several identifiers: those of the journal, the trashed one under its former journal",
            QMEntryQueries::predicateForUUIDs(
                { QStringLiteral("T1"), QStringLiteral("W1"), QStringLiteral("H1"), QStringLiteral("X9") },
                QStringLiteral("SYNC-HOME")),
            { "H1", "T1" } },
        { "no identifiers", QMEntryQueries::predicateForUUIDs({}, QStringLiteral("SYNC-HOME")), {} },
        { "entry of its own journal",
            QMEntryQueries::predicateForUUID(QStringLiteral("W1"), QStringLiteral("SYNC-WORK")), { "W1" } },
        { "creation date from a start only",
            QMEntryQueries::predicateForCreationDateBetweenStartDate(utc(2023, 3, 1), QDateTime()),
            { "S1", "W1", "W2" } },
        { "creation date before an end only, exclusive",
            QMEntryQueries::predicateForCreationDateBetweenStartDate(QDateTime(), utc(2023, 3, 1)), { "H1", "T1" } },
    };
    // The cases share one assertion, so the name is what identifies a failure. EXPECT lets the
    // remaining cases run.
    for (const Case& c : cases)
        EXPECT_EQ(matching(context(), c.predicate), c.expected) << c.name;
}

TEST_F(EntryPredicates, an_unbounded_date_range_is_no_condition_at_all)
{
    // The type is checked rather than the matches, since a comparison against two far-off dates
    // would select the same entries. Distant past and distant future count as open ends, just like
    // the invalid dates below.
    EXPECT_EQ(
        QMEntryQueries::predicateForCreationDateBetweenStartDate(QMDistantPast(), QMDistantFuture()).predicateType(),
        platform::PredicateType::True);
    EXPECT_EQ(QMEntryQueries::predicateForNormalizedDateBetweenStartDate(QDateTime(), QDateTime()).predicateType(),
        platform::PredicateType::True);
}

TEST_F(EntryPredicates, counts_and_a_failed_count_answers_zero)
{
    EXPECT_EQ(QMEntryQueries::countOfEntriesWithTag(red, std::nullopt, context()), 2u);
    EXPECT_EQ(QMEntryQueries::countOfEntriesWithTag(red, QList<QMJournal*> { home }, context()), 0u);
    // For this count an empty list means no limit, the opposite of the Home list above, which
    // leaves nothing: W1 and W2 both carry red and both are counted.
    EXPECT_EQ(QMEntryQueries::countOfEntriesWithTag(red, QList<QMJournal*> {}, context()), 2u);
    // H1, S1 and T1. Without a list this count does not leave out hidden journals or the trash.
    EXPECT_EQ(QMEntryQueries::countOfTaglessEntriesInJournals(std::nullopt, context()), 3u);
    EXPECT_EQ(QMEntryQueries::countOfEntriesInJournals({ work, secret }, context()), 3u);
    // No entry has been given a location at this point, so both Work entries count.
    EXPECT_EQ(QMEntryQueries::countOfEntriesWithNoLocationInJournals(QList<QMJournal*> { work }, context()), 2u);
    EXPECT_EQ(QMEntryQueries::countOfIFTTTEntriesInJournal(work, context()), 1u);
    EXPECT_EQ(QMEntryQueries::countOfIFTTTEntriesInJournal(home, context()), 0u);

    // A coordinator without any store cannot count.
    platform::PersistentStoreCoordinator storeless(QMTestStore::model());
    // The coordinator is built on the same model as the test store, so the entities are known and
    // only the store is absent. It is declared before the context, so it outlives the context that
    // points to it.
    QMManagedObjectContext orphan(platform::ManagedObjectContextConcurrencyType::MainQueue);
    orphan.setPersistentStoreCoordinator(&storeless);
    // The caller gets a plain number and cannot tell a failed count from one that found nothing.
    EXPECT_EQ(QMEntryQueries::countOfTaglessEntriesInJournals(std::nullopt, orphan), 0u);
    EXPECT_EQ(QMEntryQueries::countOfEntriesWithLocality(QStringLiteral("Paris"), std::nullopt, orphan), 0u);
    EXPECT_EQ(QMEntryQueries::countOfEntriesInJournals({}, orphan), 0u);
}

TEST_F(EntryPredicates, locality_counts_follow_the_location)
{
    auto* paris = QMLocation::insertInManagedObjectContext(&context());
    paris->setLocalityName(QStringLiteral("Paris"));
    // Both entries share one location object, in different journals, so the count follows the
    // place while the journal list narrows it from 2 to 1.
    w1->setLocation(paris);
    h1->setLocation(paris);
    QMTestStore::save(context());
    EXPECT_EQ(QMEntryQueries::countOfEntriesWithLocality(QStringLiteral("Paris"), std::nullopt, context()), 2u);
    EXPECT_EQ(
        QMEntryQueries::countOfEntriesWithLocality(QStringLiteral("Paris"), QList<QMJournal*> { home }, context()), 1u);
    // The second argument filters by location objects, not by name. Both entries are in visible
    // journals, so leaving out the journal list keeps them.
    EXPECT_EQ(
        matching(context(), QMEntryQueries::predicateForEntriesInJournals(std::nullopt, QList<QMLocation*> { paris })),
        (QStringList { "H1", "W1" }));
}

TEST_F(EntryPredicates, a_journal_list_limits_counts_and_only_the_tag_count_reads_an_empty_one_as_all)
{
    auto* paris = QMLocation::insertInManagedObjectContext(&context());
    paris->setLocalityName(QStringLiteral("Paris"));
    w1->setLocation(paris);
    h1->setLocation(paris);
    QMTestStore::save(context());

    using Journals = std::optional<QList<QMJournal*>>;
    using Count = std::function<quint64(const Journals&)>;
    // The three counts are wrapped in one signature, so the same journal lists can be run through
    // each of them. The lambdas capture by reference and must not outlive the test.
    const Count tagged = [&](const Journals& j) { return QMEntryQueries::countOfEntriesWithTag(red, j, context()); };
    const Count unplaced
        = [&](const Journals& j) { return QMEntryQueries::countOfEntriesWithNoLocationInJournals(j, context()); };
    const Count inParis = [&](const Journals& j) {
        return QMEntryQueries::countOfEntriesWithLocality(QStringLiteral("Paris"), j, context());
    };
    struct Case {
        const char* name;
        Count count;
        Journals journals;
        quint64 expected;
    };
    // With W1 and H1 placed in Paris, the entries without a location are W2, S1 and T1, which
    // gives 3 in total and 1 in Work. An empty list leaves the tag count at 2 but brings the other
    // two to 0, so callers cannot pass an empty list to all three and expect the same meaning.
    const QList<Case> cases {
        { "tag, no list", tagged, std::nullopt, 2 },
        { "tag, empty list", tagged, QList<QMJournal*> {}, 2 },
        { "tag, other journal", tagged, QList<QMJournal*> { home }, 0 },
        { "no location, no list", unplaced, std::nullopt, 3 },
        { "no location, empty list", unplaced, QList<QMJournal*> {}, 0 },
        { "no location, one journal", unplaced, QList<QMJournal*> { work }, 1 },
        { "locality, no list", inParis, std::nullopt, 2 },
        { "locality, empty list", inParis, QList<QMJournal*> {}, 0 },
        { "locality, one journal", inParis, QList<QMJournal*> { home }, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count(c.journals), c.expected) << c.name;
}

TEST_F(EntryPredicates, lookups_by_identifier_see_unsaved_inserts)
{
    // Not saved on purpose: the lookups have to find entries that so far exist only in the
    // context.
    QMEntry* fresh = makeEntry(context(), work, utc(2025, 1, 1), QStringLiteral("NEW"));
    EXPECT_EQ(QMEntryQueries::entryForUUID(QStringLiteral("NEW"), context()), fresh);
    EXPECT_EQ(QMEntryQueries::entryForUUID(QStringLiteral("NEW"), work), fresh);
    // The identifier exists, but in Work. A lookup limited to a journal answers null rather than
    // an entry from elsewhere.
    EXPECT_EQ(QMEntryQueries::entryForUUID(QStringLiteral("NEW"), home), nullptr);
    EXPECT_EQ(QMEntryQueries::entryForUUID(QStringLiteral("missing"), context()), nullptr);
    // Found by the sync identifier of its former journal, the same rule as in the predicate for a
    // single identifier.
    EXPECT_EQ(QMEntryQueries::entryForUUID(QStringLiteral("T1"), QStringLiteral("SYNC-HOME"), context()), t1);

    const std::optional<QList<QMEntry*>> newestFirst
        = QMEntryQueries::entriesForUUIDs(QStringList { "W2", "NEW", "W1", "H1" }, context());
    ASSERT_TRUE(newestFirst);
    // The result is ordered by date, newest first (2025, 2024, 2023, 2020), whatever the order of
    // the identifiers asked for.
    EXPECT_EQ(*newestFirst, (QList<QMEntry*> { fresh, w1, w2, h1 }));
    // Limited to Work, so H1 is dropped without an error and the rest keep the same order.
    EXPECT_EQ(QMEntryQueries::entriesForUUIDs(QStringList { "W2", "H1", "W1" }, work), (QList<QMEntry*> { w1, w2 }));
}

TEST_F(EntryPredicates, object_uris_resolve_only_to_live_entries_of_this_store)
{
    platform::PersistentStoreCoordinator& coordinator = store.coordinator();
    // The qualified call picks objectID from the base class. The URI is taken after SetUp has
    // saved, so it names a stored row.
    const QUrl w1URI = coordinator.URIRepresentation(w1->platform::ManagedObject::objectID());
    ASSERT_TRUE(w1URI.isValid());
    EXPECT_EQ(QMEntryQueries::existingEntryWithURL(w1URI, context()), w1);

    // A journal's URI names no entry.
    EXPECT_EQ(QMEntryQueries::existingEntryWithURL(
                  coordinator.URIRepresentation(work->platform::ManagedObject::objectID()), context()),
        nullptr);
    // The same row in another store, a row that does not exist, and junk.
    QUrl otherStore = w1URI;
    // The host part of the URI names the store. A fresh UUID there keeps the row the same but
    // makes it belong to a store this coordinator does not have.
    otherStore.setHost(QUuid::createUuid().toString(QUuid::WithoutBraces));
    EXPECT_EQ(QMEntryQueries::existingEntryWithURL(otherStore, context()), nullptr);
    QUrl noRow = w1URI;
    // The path holds the entity and the row, so this URI is well formed and of the right kind;
    // only the row is absent.
    noRow.setPath(QStringLiteral("/Entry/p999999"));
    EXPECT_EQ(QMEntryQueries::existingEntryWithURL(noRow, context()), nullptr);
    EXPECT_EQ(QMEntryQueries::existingEntryWithURL(QUrl(QStringLiteral("file:///etc/passwd")), context()), nullptr);

    // The deletion is not saved, so the row is still in the store. The lookup must also look at
    // the pending state and not return an entry about to go.
    context().deleteObject(w1);
    EXPECT_EQ(QMEntryQueries::existingEntryWithURL(w1URI, context()), nullptr);
}

TEST_F(EntryPredicates, entries_of_a_day)
{
    const QDateTime day = utc(2024, 2, 29);
    QMEntry* later = makeEntry(context(), work, utc(2024, 2, 29, 18), QStringLiteral("W3"));
    // On the same day but in Home, to show the difference between leaving out the list and naming
    // the journal.
    QMEntry* homeSameDay = makeEntry(context(), home, utc(2024, 2, 29, 9), QStringLiteral("H2"));

    QMResult<QList<QMEntry*>> today = QMEntryQueries::entriesOnDay(day, std::nullopt, context());
    ASSERT_TRUE(today.ok());
    EXPECT_EQ(*today, (QList<QMEntry*> { w1, later })); // oldest first; Home is not in the today view
    // An empty list gives an empty day and does not fall back to the journals of the today view.
    QMResult<QList<QMEntry*>> none = QMEntryQueries::entriesOnDay(day, QList<QMJournal*> {}, context());
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());
    // Naming a journal overrides its today view flag. H1 stays out, since a day here includes its
    // year and H1 is from 2020.
    QMResult<QList<QMEntry*>> ofHome = QMEntryQueries::entriesOnDay(day, QList<QMJournal*> { home }, context());
    ASSERT_TRUE(ofHome.ok());
    EXPECT_EQ(*ofHome, QList<QMEntry*> { homeSameDay });
    // The extra flag keeps only entries with media. None of the entries here has an attachment, so
    // W1 and W3 drop out.
    QMResult<QList<QMEntry*>> withMedia = QMEntryQueries::entriesOnDay(day, std::nullopt, true, context());
    ASSERT_TRUE(withMedia.ok());
    EXPECT_TRUE(withMedia->isEmpty());
}

TEST(EntryLegacyIdentifiers, convert_to_entry_uuids)
{
    // An MD5 digest has 16 bytes, or 32 hex digits, as many as a UUID without dashes. An old
    // identifier that is not a UUID is hashed into one this way.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash("ABC", QCryptographicHash::Md5).toHex());
    const QString dashed = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    struct Case {
        QString input;
        QString expected;
    };
    // Three kinds of input: "ABC" is hashed, a dashed UUID loses its dashes (36 characters become
    // 32), and a plain lowercase one is only put in upper case. The last two end as the same
    // identifier, so the spelling of a UUID does not matter.
    const QList<Case> cases {
        { QStringLiteral("ABC"), md5.toUpper() },
        { dashed, QStringLiteral("0F8FAD5BD9CB469FA16570867728950E") },
        { QStringLiteral("0f8fad5bd9cb469fa16570867728950e"), QStringLiteral("0F8FAD5BD9CB469FA16570867728950E") },
    };
    for (const Case& c : cases) {
        const std::optional<QMUUID> uuid = QMConvertLegacyIDToEntryUUID(c.input);
        // Checked before the dereference. As an ASSERT it ends the test at the first input that
        // cannot be converted.
        ASSERT_TRUE(uuid) << c.input.toStdString();
        EXPECT_EQ(uuid->UUIDString(), c.expected) << c.input.toStdString();
    }
    // The same input must give the same UUID each time, or an entry known by its old identifier
    // could not be found again.
    EXPECT_EQ(QMConvertLegacyIDToEntryUUID(QStringLiteral("ABC"))->UUIDString(),
        QMConvertLegacyIDToEntryUUID(QStringLiteral("ABC"))->UUIDString());
    // A null string gives no UUID at all, rather than a hash that all entries without an
    // identifier would share.
    EXPECT_FALSE(QMConvertLegacyIDToEntryUUID(QString()));
}

} // namespace
