// Book queries: excluded entries, tag rules, non-repeating random photos, start and end date
// fallbacks and selection tag predicates.
#include "core/services/Books/QMBookStats.h"
#include "core/services/Books/tests/QMBookStatsFixture.h"

#include <QSet>

using QMBookQueriesTest = QMBookStatsFixture;

namespace {

// Turns entries into a set of identifiers, so that a comparison ignores the order in which a query
// returned them.
QSet<platform::ManagedObjectID> idsOf(const QList<QMEntry*>& entries)
{
    QSet<platform::ManagedObjectID> ids;
    for (QMEntry* entry : entries)
        ids.insert(entry->platform::ManagedObject::objectID());
    return ids;
}

} // namespace

// The fixture book matches three entries: the two of 5 March and the one of 10 April. One is then
// excluded, so the plain request must give two and the including one all three.
TEST_F(QMBookQueriesTest, entry_requests_leave_out_excluded_entries_only_when_asked)
{
    QMBook* book = travelBook2021();
    book->setExcludedEntries({ march5Evening });
    const auto ids = context().executeFetchRequest(QMBookStats::entryFetchRequestForBook(book));
    ASSERT_TRUE(ids.ok());
    EXPECT_EQ(ids->objectIDs, (QList<platform::ManagedObjectID> { march5Morning->objectID(), april10->objectID() }))
        << "oldest first, without the excluded entry";
    // This request hands back the objects themselves, while the plain one above is read through
    // its identifiers.
    const auto objects
        = context().executeFetchRequest(QMBookStats::entryFetchRequestForBookIncludingExcludedEntries(book));
    ASSERT_TRUE(objects.ok());
    EXPECT_EQ(objects->objects.size(), 3);

    // The six are all the entries that SetUp makes, including the Work entry and the one tagged
    // "skip".
    const auto every = context().executeFetchRequest(QMBookStats::entryFetchRequestForBook(nullptr));
    ASSERT_TRUE(every.ok());
    EXPECT_EQ(every->objectIDs.size(), 6) << "without a book every entry";
}

// With family and food set and "match all" off, the entry request and the photo predicates accept
// either tag, but getPhotosForBook and calculateAllEntriesStartAndEndDate require both. Only the
// morning of 5 March carries both.
TEST_F(QMBookQueriesTest, tag_rules_differ_between_queries)
{
    QMBook* book = travelBook2021();
    book->setTags({ family, food });
    book->setMatchAllTagsValue(false);
    const auto ids = context().executeFetchRequest(QMBookStats::entryFetchRequestForBook(book));
    ASSERT_TRUE(ids.ok());
    EXPECT_EQ(QSet<platform::ManagedObjectID>(ids->objectIDs.begin(), ids->objectIDs.end()),
        idsOf({ march5Morning, march5Evening, april10 }));

    platform::FetchRequest photos;
    photos.entityName = QStringLiteral("Attachment");
    photos.predicate = QMBookStats::predicateForBookPhotos(*book);
    // The three are two photos of the morning entry and one of 10 April. A failed count becomes
    // -1, which can never equal the expected number.
    EXPECT_EQ(context().countForFetchRequest(photos).valueOr(-1), 3) << "any tag; the audio is no visual medium";
    // Only the April photo was made with hasData false.
    photos.predicate = QMBookStats::predicateForBookAttachmentsMissingFullResolutionData(*book);
    EXPECT_EQ(context().countForFetchRequest(photos).valueOr(-1), 1);

    // Every tag is required here, whatever the book says.
    const QList<QMPhoto*> picked = QMBookStats::getPhotosForBook(book, 10);
    // Both tags are required, so the April photo drops out and the two of the morning remain,
    // although ten were asked for.
    ASSERT_EQ(picked.size(), 2);
    const auto [start, end] = QMBookStats::calculateAllEntriesStartAndEndDate(*book);
    EXPECT_EQ(start, march5Morning->valueForKey(QStringLiteral("normalizedGMTDate")).toDateTime());
    EXPECT_EQ(end, start) << "only one entry carries both tags; dates of the selection are not applied";
}

// Asking for fewer photos than match gives one photo for each digest, even if that falls short of
// the number asked for. Asking for as many as match gives them all.
TEST_F(QMBookQueriesTest, random_photos_never_repeat_a_digest)
{
    QMBook* book = QMBook::insertInManagedObjectContext(&context());
    book->setJournals({ work });
    for (const char* md5 : { "a", "a", "a", "b", "c" }) {
        QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context());
        photo->setEntry(workMarch7);
        // The letter is repeated 32 times to fill a digest of the usual length, so the three "a"
        // photos share one digest.
        photo->setMd5(QString(32, QLatin1Char(md5[0])));
        photo->setHasDataValue(true);
    }
    QMTestStore::save(context());
    // Six photos match (with the fixture's own); five distinct digests.
    for (int run = 0; run < 5; ++run) {
        // Five of six matching photos are asked for. The digests are a, b, c and the fixture's own
        // 3s, so four photos come back, not five. The loop repeats because the choice is random
        // and one lucky run would prove little.
        const QList<QMPhoto*> picked = QMBookStats::getPhotosForBook(book, 5);
        QSet<QString> digests;
        for (QMPhoto* photo : picked) {
            digests.insert(photo->md5());
            EXPECT_EQ(photo->entry(), nullptr) << "copies belong to no entry";
            EXPECT_TRUE(photo->objectID().isTemporaryID()) << "copies are new and unsaved";
        }
        EXPECT_EQ(picked.size(), 4) << "the shared digest is taken once";
        EXPECT_EQ(digests.size(), picked.size());
    }
    EXPECT_EQ(QMBookStats::getPhotosForBook(book, 6).size(), 6) << "enough for all: every photo, duplicates too";
    EXPECT_TRUE(QMBookStats::getPhotosForBook(book, 0).isEmpty());
    EXPECT_TRUE(QMBookStats::getPhotosForBook(nullptr, 3).isEmpty());
    // The copies handed out above were inserted but not saved; the rollback drops them from the
    // context.
    context().rollback();
}

// A journal without entries gives the current time for both dates. With entries, the dates are
// those of the oldest and the newest.
TEST_F(QMBookQueriesTest, start_and_end_dates_fall_back_to_now_without_entries)
{
    QMBook* book = QMBook::insertInManagedObjectContext(&context());
    QMJournal* empty = QMJournal::insertInManagedObjectContext(&context());
    book->setJournals({ empty });
    QMTestStore::save(context());
    // Taken before the call, so a fallback to the current time can only be equal or later.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto [start, end] = QMBookStats::calculateAllEntriesStartAndEndDate(*book);
    EXPECT_GE(start, before);
    EXPECT_GE(end, before);

    // The book has no tags and no date selection, so the whole journal counts, from 31 December
    // 2020 to 1 May 2021.
    book->setJournals({ travel });
    const auto [first, last] = QMBookStats::calculateAllEntriesStartAndEndDate(*book);
    EXPECT_EQ(first, december2020->valueForKey(QStringLiteral("normalizedGMTDate")).toDateTime());
    EXPECT_EQ(last, may1->valueForKey(QStringLiteral("normalizedGMTDate")).toDateTime());
}

// Both 5 March entries lie in the range and carry family and food between them. The tag "skip" is
// used only on 1 May, outside the range, and must not be found.
TEST_F(QMBookQueriesTest, tag_predicate_of_a_selection_finds_tags_used_in_its_ranges)
{
    const QMBookDateSelection march2021(utc(2021, 3, 1, 0), utc(2021, 4, 1, 0));
    platform::FetchRequest tags = QMTag::fetchRequest();
    tags.predicate = march2021.entryTagsPredicate({ travel->objectID() });
    const auto found = context().executeFetchRequest(tags);
    ASSERT_TRUE(found.ok());
    QStringList names;
    for (platform::ManagedObject* tag : found->objects)
        names.append(dynamic_cast<QMTag*>(tag)->name());
    // The request sets no sort order, so the names are sorted before they are compared with a
    // fixed list.
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("family"), QStringLiteral("food") }));
}
