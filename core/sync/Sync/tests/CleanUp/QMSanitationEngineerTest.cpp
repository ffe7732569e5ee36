// The sanitation engineer: orphans deleted by the save that makes them, other coordinators, private
// contexts and tagless entries.
#include "core/sync/Sync/CleanUp/QMSanitationEngineer.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Entry/QMEntryReference.h"
#include "core/entities/EntryContext/QMMusic.h"
#include "core/entities/EntryContext/QMUserActivity.h"
#include "core/entities/EntryContext/QMVisit.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMLocation.h"
#include "core/entities/Places/Weather/QMWeather.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"
#include "core/entities/Tags/QMTag.h"

#include <gtest/gtest.h>

#include <functional>

using platform::FetchRequest;
using platform::ManagedObjectContext;

namespace {

// A failed count fails the test and also returns -1, a value no expected count here equals, so the
// comparison in the caller fails too instead of passing on a stale 0.
qint64 countOf(ManagedObjectContext& context, const QString& entityName)
{
    FetchRequest request;
    request.entityName = entityName;
    const QMResult<qint64> counted = context.countForFetchRequest(request);
    EXPECT_TRUE(counted.ok());
    return counted ? *counted : -1;
}

// Each call inserts a journal of its own and puts the new entry in it, so two calls give two
// entries in two journals. Nothing is saved here: the caller's next save writes both, and that is
// the save the engineer sees.
QMEntry* newEntry(ManagedObjectContext& context)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Journal"));
    QMEntry* entry = QMEntry::insertInManagedObjectContext(&context);
    entry->setJournal(journal);
    return entry;
}

QMTag* newTag(ManagedObjectContext& context, const QString& name)
{
    return QMTag::createTagWithName(name, context);
}

// A book that includes (or excludes) `tag` in its selection; made by entity
// name, as books sit above the sync code.
void addToNewBook(ManagedObjectContext& context, QMTag* tag, const QString& tagKey)
{
    // The assertion below returns from this helper alone, not from the calling test, which then
    // goes on without a book. `tagKey` must name a to-many relationship of the book; the callers
    // use "tags" and "excludeTags".
    platform::ManagedObject* book = context.insertNewObjectForEntityForName(QStringLiteral("Book"));
    ASSERT_NE(book, nullptr);
    book->addObject(tagKey, tag);
}

// Stops the engineer even when an assertion leaves the test early, so that
// no later test's saves are watched.
struct Collecting {
    // Holds only a reference to the engineer, so declare it after the engineer and the store.
    // Locals are destroyed in reverse order, which makes the stop run while both still exist.
    Collecting(QMSanitationEngineer& engineer, platform::PersistentStoreCoordinator& coordinator)
        : engineer(engineer)
    {
        engineer.beginCollectingGarbage(coordinator);
    }
    ~Collecting() { engineer.stopCollectingGarbage(); }
    QMSanitationEngineer& engineer;
};

// One row of the table. `label` only names the row in a failure trace, while `entityName` is what
// gets counted; they differ where one entity has several ways of being held, as with "Location of
// a visit".
struct InsertCase {
    const char* label;
    QString entityName;
    // Inserts one object of the entity, tied to `owner` unless it is null.
    std::function<void(ManagedObjectContext&, QMEntry* owner)> insert;
    // The expected outcome as well as an input: true passes the entry to `insert` and expects one
    // object after the save, false passes null and expects none. The rows held by something other
    // than an entry set it to true and ignore the entry they are given.
    bool owned;
};

// Eight entities give an orphaned and an owned row each, EntryReference gives one row, and three
// more are appended by hand: 8 * 2 + 1 + 3 = 20 rows.
QList<InsertCase> insertCases()
{
    QList<InsertCase> cases;
    // Both rows of an entity share one `insert`, which therefore has to cope with a null owner.
    const auto add
        = [&](const char* entity, std::function<void(ManagedObjectContext&, QMEntry*)> insert, bool ownedToo = true) {
              cases.append({ entity, QString::fromLatin1(entity), insert, false });
              if (ownedToo)
                  cases.append({ entity, QString::fromLatin1(entity), insert, true });
          };
    add("Location", [](ManagedObjectContext& context, QMEntry* owner) {
        QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
        // This adds to a to-many set from the location's side, so a null owner has to be skipped;
        // the to-one setters below can take null as it is and leave the object without an entry.
        if (owner)
            location->entriesSet().add(owner);
    });
    add("Tag", [](ManagedObjectContext& context, QMEntry* owner) {
        QMTag* tag = newTag(context, QStringLiteral("walks"));
        if (owner)
            owner->addTagsObject(tag);
    });
    add("Weather", [](ManagedObjectContext& context, QMEntry* owner) {
        QMWeather::insertInManagedObjectContext(&context)->setEntry(owner);
    });
    add("Music", [](ManagedObjectContext& context, QMEntry* owner) {
        QMMusic::insertInManagedObjectContext(&context)->setEntry(owner);
    });
    add("UserActivity", [](ManagedObjectContext& context, QMEntry* owner) {
        QMUserActivity::insertInManagedObjectContext(&context)->setEntry(owner);
    });
    add("PhotoThumbnail", [](ManagedObjectContext& context, QMEntry* owner) {
        QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
        // A thumbnail hangs on an attachment rather than on an entry, so the owned row needs the
        // chain thumbnail, photo, entry. The orphaned row makes no photo at all.
        if (owner) {
            QMPhoto* photo = QMPhoto::insertInManagedObjectContext(&context);
            photo->setEntry(owner);
            thumbnail->setAttachment(photo);
        }
    });
    add("RemoteMoment", [](ManagedObjectContext& context, QMEntry* owner) {
        QMRemoteMoment* moment = QMRemoteMoment::insertInManagedObjectContext(&context);
        // The moment is held through a remote entry, which must itself be tied to the entry: by
        // the RemoteEntry row below, one without an entry is an orphan and goes in the same save.
        if (owner) {
            QMRemoteEntry* remote = QMRemoteEntry::insertInManagedObjectContext(&context);
            remote->setEntry(owner);
            moment->setEntry(remote);
        }
    });
    // Only the orphan: an entry's own save keeps just the references its text links.
    add(
        "EntryReference",
        [](ManagedObjectContext& context, QMEntry* owner) {
            QMEntryReference::insertInManagedObjectContext(&context)->setReferencingEntry(owner);
        },
        false);
    add("RemoteEntry", [](ManagedObjectContext& context, QMEntry* owner) {
        QMRemoteEntry::insertInManagedObjectContext(&context)->setEntry(owner);
    });
    // Not orphans although nothing of an entry holds them.
    cases.append({ "Location of a visit", QStringLiteral("Location"),
        [](ManagedObjectContext& context, QMEntry*) {
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
            QMVisit::insertInManagedObjectContext(&context)->setLocation(location);
        },
        true });
    cases.append({ "Location of an attachment", QStringLiteral("Location"),
        [](ManagedObjectContext& context, QMEntry*) {
            // The photo gets no entry on purpose: the location has to stay because an attachment
            // refers to it, whether or not that attachment belongs to an entry.
            QMLocation* location = QMLocation::insertInManagedObjectContext(&context);
            QMPhoto::insertInManagedObjectContext(&context)->setLocation(location);
        },
        true });
    cases.append({ "Tag a book excludes", QStringLiteral("Tag"),
        [](ManagedObjectContext& context, QMEntry*) {
            // Being excluded by a book counts as use just as being included does. Here no entry
            // has the tag, so the book's "excludeTags" is all that keeps it.
            addToNewBook(context, newTag(context, QStringLiteral("private")), QStringLiteral("excludeTags"));
        },
        true });
    return cases;
}

} // namespace

TEST(SanitationEngineerTest, a_save_deletes_the_orphans_it_inserts_and_keeps_the_owned)
{
    for (const InsertCase& row : insertCases()) {
        SCOPED_TRACE(std::string(row.label) + (row.owned ? " owned" : " orphaned"));
        // A fresh store for each row, so that the counts start from zero and the absolute 0 and 1
        // below hold.
        QMTestStore store;
        QMSanitationEngineer engineer;
        Collecting collecting(engineer, store.coordinator());
        ManagedObjectContext& context = store.mainContext();
        // Made for the orphaned rows too, so the Entry count is 1 in either case and shows that
        // the clean-up leaves the entry itself alone.
        QMEntry* owner = newEntry(context);
        row.insert(context, row.owned ? owner : nullptr);
        QMTestStore::save(context);
        EXPECT_EQ(countOf(context, row.entityName), row.owned ? 1 : 0);
        EXPECT_EQ(countOf(context, QStringLiteral("Entry")), 1);
    }
}

TEST(SanitationEngineerTest, orphans_made_by_an_update_go_in_that_save)
{
    QMTestStore store;
    QMSanitationEngineer engineer;
    Collecting collecting(engineer, store.coordinator());
    ManagedObjectContext& context = store.mainContext();
    QMEntry* first = newEntry(context);
    QMEntry* second = newEntry(context);
    QMTag* lonely = newTag(context, QStringLiteral("lonely"));
    QMTag* shared = newTag(context, QStringLiteral("shared"));
    first->addTagsObject(lonely);
    first->addTagsObject(shared);
    second->addTagsObject(shared);
    QMWeather* weather = QMWeather::insertInManagedObjectContext(&context);
    weather->setEntry(first);
    QMLocation* visited = QMLocation::insertInManagedObjectContext(&context);
    visited->entriesSet().add(first);
    QMVisit::insertInManagedObjectContext(&context)->setLocation(visited);
    QMTestStore::save(context);
    // Everything is still held at the first save, so the watched save must have removed neither
    // tag. Without this check the second half could pass on a tag that was already gone.
    ASSERT_EQ(countOf(context, QStringLiteral("Tag")), 2);

    // After these four changes `lonely` has no entry and the weather has none, while `shared`
    // still has the second entry and the location still has its visit. The objects are only
    // updated, not inserted, so this covers the other way an orphan comes about.
    first->removeTagsObject(lonely);
    first->removeTagsObject(shared);
    weather->setEntry(nullptr);
    visited->entriesSet().remove(first);
    QMTestStore::save(context);

    EXPECT_EQ(QMTag::existingTagWithName(QStringLiteral("lonely"), context), nullptr);
    EXPECT_NE(QMTag::existingTagWithName(QStringLiteral("shared"), context), nullptr);
    EXPECT_EQ(countOf(context, QStringLiteral("Weather")), 0);
    // Its visit still holds it.
    EXPECT_EQ(countOf(context, QStringLiteral("Location")), 1);
}

TEST(SanitationEngineerTest, an_orphan_no_save_touches_stays)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    // Saved before the engineer begins, so no watched save has this orphan among its changes.
    QMPhotoThumbnail::insertInManagedObjectContext(&context);
    QMTestStore::save(context);

    QMSanitationEngineer engineer;
    Collecting collecting(engineer, store.coordinator());
    newEntry(context);
    QMTestStore::save(context);
    // The watched save inserts only an entry and its journal. The thumbnail outlives both that
    // save and the clean-up done on beginning, which is about tags.
    EXPECT_EQ(countOf(context, QStringLiteral("PhotoThumbnail")), 1);
}

TEST(SanitationEngineerTest, saves_on_another_coordinator_are_left_alone)
{
    QMTestStore watched;
    QMTestStore other;
    QMSanitationEngineer engineer;
    Collecting collecting(engineer, watched.coordinator());
    // Beginning again keeps the first coordinator.
    engineer.beginCollectingGarbage(other.coordinator());
    EXPECT_EQ(engineer.persistentStoreCoordinator(), &watched.coordinator());

    for (QMTestStore* store : { &watched, &other })
        QMWeather::insertInManagedObjectContext(&store->mainContext());
    QMTestStore::save(other.mainContext());
    // The same orphan in the watched store does go, which shows that the engineer was working and
    // that the other store's weather stayed because of its coordinator.
    QMTestStore::save(watched.mainContext());
    EXPECT_EQ(countOf(other.mainContext(), QStringLiteral("Weather")), 1);
    EXPECT_EQ(countOf(watched.mainContext(), QStringLiteral("Weather")), 0);
}

TEST(SanitationEngineerTest, a_private_context_on_the_coordinator_is_watched_too)
{
    QMTestStore store;
    QMSanitationEngineer engineer;
    Collecting collecting(engineer, store.coordinator());
    std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
    // A private-queue context may be used only on its own queue, so the insert, the save and the
    // count all run inside the block. The wait is what makes capturing locals by reference sound.
    context->performAndWait([&] {
        QMMusic::insertInManagedObjectContext(context.get());
        QMTestStore::save(*context);
        EXPECT_EQ(countOf(*context, QStringLiteral("Music")), 0);
    });
}

// As an import's batches do: each save adds an entry to a tag that already
// has many. The tag is kept, and the save reads none of its other entries.
TEST(SanitationEngineerTest, a_tag_an_inserted_entry_holds_stays_without_its_other_entries_read)
{
    QMTestStore store;
    QMSanitationEngineer engineer;
    Collecting collecting(engineer, store.coordinator());
    ManagedObjectContext& main = store.mainContext();
    QMTag* walks = newTag(main, QStringLiteral("walks"));
    // This entry supplies the journal and carries no tag, but it counts towards the total at the
    // end.
    QMJournal* journal = newEntry(main)->journal();
    for (int i = 0; i < 300; ++i) {
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main);
        entry->setJournal(journal);
        entry->addTagsObject(walks);
    }
    QMTestStore::save(main);
    // Taken after the save, when the IDs are permanent. The batch context needs IDs because
    // managed objects must not be passed from one context to another.
    const platform::ManagedObjectID tagID = walks->objectID();
    const platform::ManagedObjectID journalID = journal->objectID();

    std::unique_ptr<QMManagedObjectContext> batch = store.newPrivateContext();
    batch->performAndWait([&] {
        auto* tag = dynamic_cast<QMTag*>(*batch->existingObjectWithID(tagID));
        auto* owner = dynamic_cast<QMJournal*>(*batch->existingObjectWithID(journalID));
        // Inside the lambda a failed assertion leaves only the lambda; the test body carries on
        // after the block.
        ASSERT_NE(tag, nullptr);
        ASSERT_NE(owner, nullptr);
        QMEntry* entry = QMEntry::insertInManagedObjectContext(batch.get());
        entry->setJournal(owner);
        entry->addTagsObject(tag);
        QMTestStore::save(*batch);
        // The registered objects show what the context has loaded. Only the entry inserted here
        // should be among them; had the save walked the tag's entries, the 300 stored ones would
        // be registered too and the count would be 301.
        qsizetype entriesHere = 0;
        for (platform::ManagedObject* object : batch->registeredObjects())
            entriesHere += object->entity()->name() == QLatin1String("Entry") ? 1 : 0;
        EXPECT_EQ(entriesHere, 1) << "the tag's stored entries were read";
        EXPECT_EQ(countOf(*batch, QStringLiteral("Tag")), 1);
        // 1 entry from the helper, 300 from the loop and 1 from the batch make 302.
        EXPECT_EQ(countOf(*batch, QStringLiteral("Entry")), 302);
    });
}

TEST(SanitationEngineerTest, starting_deletes_the_tags_without_entries)
{
    QMTestStore store;
    // The tags are saved before an engineer exists, so no save can have removed them and only
    // beginning can. "used" is held by an entry and "in a book" by a book; the other three have
    // neither.
    ManagedObjectContext& context = store.mainContext();
    for (const char* name : { "one", "two", "three" })
        newTag(context, QString::fromLatin1(name));
    newEntry(context)->addTagsObject(newTag(context, QStringLiteral("used")));
    addToNewBook(context, newTag(context, QStringLiteral("in a book")), QStringLiteral("tags"));
    QMTestStore::save(context);

    QMSanitationEngineer engineer;
    engineer.beginCollectingGarbage(store.coordinator());
    EXPECT_TRUE(engineer.isCollecting());
    // Stopping waits for the clean-up that starting began.
    engineer.stopCollectingGarbage();
    EXPECT_FALSE(engineer.isCollecting());
    EXPECT_EQ(engineer.persistentStoreCoordinator(), nullptr);

    QStringList left;
    for (QMTag* tag : QMTag::tagsSortedByNameInContext(context))
        left.append(tag->name());
    // The list comes sorted by name, so the order of the expected names matters.
    EXPECT_EQ(left, QStringList({ QStringLiteral("in a book"), QStringLiteral("used") }));
}

TEST(SanitationEngineerTest, a_stopped_engineer_leaves_saves_alone_until_begun_again)
{
    QMTestStore store;
    ManagedObjectContext& context = store.mainContext();
    QMSanitationEngineer engineer;
    engineer.beginCollectingGarbage(store.coordinator());
    engineer.stopCollectingGarbage();
    // Two orphans made while the engineer is stopped: the weather shows that the save was not
    // watched, and the tag is there for the clean-up of the next beginning.
    QMWeather::insertInManagedObjectContext(&context);
    newTag(context, QStringLiteral("stale"));
    QMTestStore::save(context);
    EXPECT_EQ(countOf(context, QStringLiteral("Weather")), 1);

    {
        // The empty scope is enough: its start begins the tag clean-up and its end stops the
        // engineer, which waits for that clean-up, so the count below cannot run too early.
        Collecting collecting(engineer, store.coordinator());
    }
    EXPECT_EQ(countOf(context, QStringLiteral("Tag")), 0);
}
