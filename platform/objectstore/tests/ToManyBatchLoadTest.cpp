// Loading a to-many relationship of many objects in one query
// (ManagedObjectContext::loadToManyOfObjects): every object must read the
// members it reads when each relationship loads on its own, for every way
// a relationship is stored and with the context's unsaved changes, while
// the store is asked once per entity instead of once per object.

#include "ContextTestSupport.h"
#include "TestGraph.h"

#include <QSet>

#include <algorithm>

using namespace platform;
using namespace contexttest;

namespace {

const ManagedObjectModel& batchModel()
{
    // Loaded on the first call and shared from then on. The relationships of Album differ in how
    // they are kept: pages and steps have a to-one inverse, tags is to-many on both sides, and
    // stickers and items have no inverse. Steps and stickers are ordered. Items points at an
    // abstract entity, so its members are Photo or Audio objects.
    static const ManagedObjectModel model = testgraph::loadModel(R"json({
  "format": 1,
  "name": "Batches",
  "entities": [
    {"name": "Album", "attributes": [{"name": "title", "type": "string"}],
     "relationships": [
       {"name": "pages", "destination": "Page", "inverse": "album", "toMany": true},
       {"name": "steps", "destination": "Page", "inverse": "stepAlbum", "toMany": true, "ordered": true},
       {"name": "tags", "destination": "Tag", "inverse": "albums", "toMany": true},
       {"name": "stickers", "destination": "Sticker", "toMany": true, "ordered": true},
       {"name": "items", "destination": "Item", "toMany": true}]},
    {"name": "Scrapbook", "parent": "Album", "attributes": [{"name": "glue", "type": "string"}]},
    {"name": "Page", "attributes": [{"name": "number", "type": "integer32"}],
     "relationships": [
       {"name": "album", "destination": "Album", "inverse": "pages"},
       {"name": "stepAlbum", "destination": "Album", "inverse": "steps"}]},
    {"name": "Tag", "attributes": [{"name": "number", "type": "integer32"}],
     "relationships": [{"name": "albums", "destination": "Album", "inverse": "tags", "toMany": true}]},
    {"name": "Sticker", "attributes": [{"name": "number", "type": "integer32"}]},
    {"name": "Item", "abstract": true, "attributes": [{"name": "number", "type": "integer32"}]},
    {"name": "Photo", "parent": "Item"},
    {"name": "Audio", "parent": "Item"}
  ]
})json");
    return model;
}

const QStringList kRelationships { "pages", "steps", "tags", "stickers", "items" };
// Titles are sorted as text, so this must stay at 10 or below: "a10" would sort before "a2", and
// the tests find albums by position.
constexpr int kAlbums = 6;

class ToManyBatchLoadTest : public ContextTest {
protected:
    ToManyBatchLoadTest()
        : ContextTest(batchModel())
    {
    }

    void SetUp() override
    {
        ContextTest::SetUp();
        auto setup = newContext();
        int number = 0;
        // One counter serves all entities, so a number identifies a single member of any kind.
        // Tags get 0 to 3, stickers 4 to 9, and pages and items the numbers from 10 up.
        const auto numbered = [&](const char* entity) {
            ManagedObject* object = setup->insertNewObjectForEntityForName(entity);
            object->setValueForKey("number", number++);
            return object;
        };
        // Tags and stickers are small pools shared between albums, whereas pages and items are
        // made anew for each album. The batch load thus meets members with several owners as well
        // as members with one.
        QList<ManagedObject*> tags, stickers;
        for (int i = 0; i < 4; ++i)
            tags.append(numbered("Tag"));
        for (int i = 0; i < 6; ++i)
            stickers.append(numbered("Sticker"));
        for (int a = 0; a < kAlbums; ++a) {
            // The last two are of the sub-entity, so the sources span two entities.
            ManagedObject* album = setup->insertNewObjectForEntityForName(a < 4 ? "Album" : "Scrapbook");
            album->setValueForKey("title", QStringLiteral("a%1").arg(a));
            // Album 0 has no members at all; the others 1 to 5 of each.
            const int count = a == 0 ? 0 : 1 + (a * 3) % 5;
            for (int m = 0; m < count; ++m) {
                numbered("Page")->setValueForKey("album", QVariant::fromValue(album));
                // Each new step goes first, so the stored order is not the order made.
                album->insertObject("steps", numbered("Page"), 0);
                // The index wraps around the pool: album 3 takes tags 3, 0, 1, 2 and 3 again, so
                // its fifth call adds a tag it already has.
                album->addObject("tags", tags.at((a + m) % tags.size()));
                // Inserting at the front reverses the order: album 1 takes stickers 2, 3, 4 and 5
                // and ends up holding them as 5, 4, 3, 2. With six stickers and at most five
                // members, no album gets the same one twice.
                album->insertObject("stickers", stickers.at((a * 2 + m) % stickers.size()), 0);
                album->addObject("items", numbered(m % 2 ? "Photo" : "Audio"));
            }
        }
        saveOrFail(*setup);
    }

    // Fetches the albums in title order, scrapbooks included, so that position i is album i. The
    // objects come back filled, not as faults, which keeps their own rows out of the row counts
    // taken later. Failures are reported with EXPECT because the ASSERT macros need a function
    // that returns void.
    QList<ManagedObject*> albums(ManagedObjectContext& context, int expected = kAlbums)
    {
        FetchRequest request;
        request.entityName = "Album";
        request.sortDescriptors = { { "title", true, false } };
        request.returnsObjectsAsFaults = false;
        QMResult<FetchRequestResult> fetched = context.executeFetchRequest(request);
        EXPECT_TRUE(fetched.ok());
        EXPECT_EQ(fetched.ok() ? fetched->objects.size() : 0, expected);
        return fetched.ok() ? fetched->objects : QList<ManagedObject*>();
    }

    // The members' numbers, in the relationship's order.
    static QList<int> numbers(ManagedObject* album, const QString& relationship)
    {
        QList<int> found;
        for (ManagedObject* member : album->objectsForKey(relationship))
            found.append(member->valueForKey("number").toInt());
        return found;
    }
};

TEST_F(ToManyBatchLoadTest, every_object_reads_the_members_it_reads_alone_after_one_query_per_entity)
{
    for (const QString& relationship : kRelationships) {
        SCOPED_TRACE(relationship.toStdString());
        auto alone = newContext();
        QList<QList<int>> expected;
        QSet<int> distinctMembers;
        // No batch call is made in this context, so each relationship loads by itself when it is
        // read. That makes these lists the reference for the batched context.
        for (ManagedObject* album : albums(*alone)) {
            expected.append(numbers(album, relationship));
            for (int number : expected.last())
                distinctMembers.insert(number);
        }
        // Album 0 sorts first and has no members. The batch must leave it with an empty
        // relationship, not one that still has to be loaded.
        ASSERT_TRUE(expected.first().isEmpty());
        // Every tag of the pool of four, more of the other kinds.
        ASSERT_GE(distinctMembers.size(), 4);

        auto batched = newContext();
        const QList<ManagedObject*> objects = albums(*batched);
        // The counters belong to the coordinator and also include the work of the other context,
        // so only differences mean anything.
        const qint64 queriesBefore = coordinator.destinationQueryCount();
        ASSERT_TRUE(batched->loadToManyOfObjects(objects, relationship).ok());
        // Albums and scrapbooks: one query each.
        EXPECT_EQ(coordinator.destinationQueryCount() - queriesBefore, 2);

        // The members come as faults that load together, on the first read.
        const qint64 rowsBefore = coordinator.loadedRowCount();
        // Album 1 is used because album 0 has no first member. Reading one value must load the
        // members of all six albums: for pages that is 15 rows, not just the 4 of album 1. A tag
        // shared by several albums counts once, so tags give 4 rows.
        objects.at(1)->objectsForKey(relationship).first()->valueForKey("number");
        EXPECT_EQ(coordinator.loadedRowCount() - rowsBefore, distinctMembers.size());

        QList<QList<int>> read;
        for (ManagedObject* album : objects)
            read.append(numbers(album, relationship));
        // The nested lists are compared in order, which is what checks steps and stickers. The
        // unchanged counts below then show that reading every album asked the store for nothing
        // more.
        EXPECT_EQ(read, expected);
        EXPECT_EQ(coordinator.destinationQueryCount() - queriesBefore, 2);
        EXPECT_EQ(coordinator.loadedRowCount() - rowsBefore, distinctMembers.size());
    }
}

TEST_F(ToManyBatchLoadTest, unsaved_changes_read_the_same_as_when_each_relationship_loads_alone)
{
    // Applied alike in both contexts before any to-many is read, except
    // album 0's pages, read and changed first.
    const auto change = [&](ManagedObjectContext& context, QList<ManagedObject*>& objects) {
        // Stored numbers end at 54, so pages numbered from 1000 cannot be confused with saved
        // ones.
        const auto page = [&](int number) {
            ManagedObject* made = context.insertNewObjectForEntityForName("Page");
            made->setValueForKey("number", number);
            return made;
        };
        objects.at(0)->addObject("pages", page(1000));
        // Set from the page's side while the pages of album 1 are still unread, so the batch load
        // has to add this page to the stored ones.
        page(1001)->setValueForKey("album", QVariant::fromValue(objects.at(1)));
        FetchRequest request;
        request.entityName = "Page";
        // Sorting by number makes both contexts choose the same pages to move and delete below.
        request.sortDescriptors = { { "number", true, false } };
        QMResult<FetchRequestResult> pages = context.executeFetchRequest(request);
        ASSERT_TRUE(pages.ok());
        QList<ManagedObject*> ofAlbum2, ofAlbum3;
        for (ManagedObject* p : pages->objects) {
            // Pages that were made as steps have no album and fall through both branches. The
            // pointer comparison relies on a context having one object for each stored album.
            ManagedObject* owner = p->objectForKey("album");
            if (owner == objects.at(2))
                ofAlbum2.append(p);
            else if (owner == objects.at(3))
                ofAlbum3.append(p);
        }
        ASSERT_GE(ofAlbum2.size(), 1);
        ASSERT_GE(ofAlbum3.size(), 2);
        // Album 2 goes from 2 pages to 1. Album 3 gains this page and loses one of its own, so it
        // stays at 5. The store still has the old owners, so the loaded rows have to be corrected
        // by both edits.
        ofAlbum2.first()->setValueForKey("album", QVariant::fromValue(objects.at(3)));
        context.deleteObject(ofAlbum3.at(1));
        // This album has no row in the store yet, but it is passed to the batch load with the
        // others and must still read page 1002.
        ManagedObject* fresh = context.insertNewObjectForEntityForName("Album");
        fresh->setValueForKey("title", QStringLiteral("new"));
        page(1002)->setValueForKey("album", QVariant::fromValue(fresh));
        objects.append(fresh);
    };

    auto alone = newContext();
    QList<ManagedObject*> aloneAlbums = albums(*alone);
    change(*alone, aloneAlbums);
    auto batched = newContext();
    QList<ManagedObject*> batchedAlbums = albums(*batched);
    change(*batched, batchedAlbums);
    ASSERT_TRUE(batched->loadToManyOfObjects(batchedAlbums, "pages").ok());

    ASSERT_EQ(batchedAlbums.size(), aloneAlbums.size());
    for (qsizetype i = 0; i < aloneAlbums.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(numbers(batchedAlbums.at(i), "pages"), numbers(aloneAlbums.at(i), "pages"));
    }
    // The comparison above would also hold if both contexts lost the same change, so the added
    // pages are looked for by number.
    EXPECT_TRUE(numbers(batchedAlbums.at(0), "pages").contains(1000));
    EXPECT_TRUE(numbers(batchedAlbums.at(1), "pages").contains(1001));

    // What the batched context saves is what the other holds (by key
    // once saved, so compared as sets; "new" sorts last among the titles).
    saveOrFail(*batched);
    auto after = newContext();
    QList<ManagedObject*> saved = albums(*after, kAlbums + 1);
    ASSERT_EQ(saved.size(), aloneAlbums.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        QList<int> stored = numbers(saved.at(i), "pages");
        QList<int> held = numbers(aloneAlbums.at(i), "pages");
        std::sort(stored.begin(), stored.end());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(stored, held) << i;
    }
}

TEST_F(ToManyBatchLoadTest, a_child_context_leaves_the_loading_to_its_parent)
{
    auto parent = newContext();
    QList<QList<int>> expected;
    for (ManagedObject* album : albums(*parent))
        expected.append(numbers(album, "tags"));
    // The parent is declared first and so is destroyed after the child that points to it.
    ManagedObjectContext child(ManagedObjectContextConcurrencyType::MainQueue);
    child.setParentContext(parent.get());
    const QList<ManagedObject*> objects = albums(child);
    // Taken after the child's own album fetch, so that only the batch load and the reads that
    // follow are measured.
    const qint64 queriesBefore = coordinator.destinationQueryCount();
    ASSERT_TRUE(child.loadToManyOfObjects(objects, "tags").ok());
    QList<QList<int>> read;
    for (ManagedObject* album : objects)
        read.append(numbers(album, "tags"));
    EXPECT_EQ(read, expected);
    // The parent had every relationship loaded already.
    EXPECT_EQ(coordinator.destinationQueryCount(), queriesBefore);
}

} // namespace
