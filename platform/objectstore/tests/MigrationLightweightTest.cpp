// Lightweight migration on addPersistentStore: a store of an earlier model
// version is brought to the coordinator's model in place, keeping every
// object's key and data; what cannot be inferred fails with 134110 and
// leaves the file byte for byte as it was.

#include "StoreTestSupport.h"
#include "MigrationTestSupport.h"
#include "fixtures/migration/MigrationModels.h"

#include "platform/objectstore/migration/MigrationErrors.h"
#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/tests/ErrorExpectations.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

using namespace platform;
using namespace migrationtest;
using namespace storetest;

namespace {

// Wraps an object ID in a QVariant, the form in which a row's value map carries a to-one
// relationship. Written and expected values both go through it, so they compare as the same type.
QVariant objectValue(const ManagedObjectID& id)
{
    return QVariant::fromValue(id);
}

// The objects of a v1 journal store, by role.
struct JournalV1Store {
    QString path;
    QString storeUUID;
    // These are the permanent IDs handed out by the save, not the temporary ones used to build it.
    // They stay at their defaults when the store cannot be built, which is why each test checks
    // first.isValid() before going on.
    ManagedObjectID home, work;
    ManagedObjectID first, second, third;
    ManagedObjectID tagA, tagB;
    ManagedObjectID readerOne, readerTwo, readerThree;
    ManagedObjectID weather;
    // Taken while the store is still open under v1, so that a test can compare it with the URI the
    // migrated store gives for the same object.
    QUrl firstURI;
};

// Builds the store in a single save under the v1 model, then translates the temporary IDs into
// permanent ones. GoogleTest's ASSERT macros need a void function, so failures here are recorded
// with EXPECT and end in an early return of a partly filled struct. The coordinator is local, so a
// test opens the file through one of its own.
JournalV1Store makeJournalV1Store(const QString& label)
{
    JournalV1Store s;
    s.path = newStorePath(label);
    PersistentStoreCoordinator coordinator(model(migrationfixtures::journalV1));
    auto store = addStore(coordinator, s.path);
    if (!store)
        return s;
    SaveRequest request;
    // Temporary IDs let the rows of one request point at each other before any key exists: first
    // names weather as its weather, and weather names first as its entry.
    const auto t = [](const char* entity) { return ManagedObjectID::temporary(QString::fromLatin1(entity)); };
    const ManagedObjectID home = t("Journal"), work = t("Journal");
    const ManagedObjectID first = t("Entry"), second = t("Entry"), third = t("Entry");
    const ManagedObjectID tagA = t("Tag"), tagB = t("Tag");
    const ManagedObjectID r1 = t("Reader"), r2 = t("Reader"), r3 = t("Reader");
    const ManagedObjectID weather = t("Weather");
    // The numbers are picked so that each conversion shows: flag 2 is neither 0 nor 1, the levels
    // 3.9 and -2.5 have fractions on both sides of zero, and the rating 100000 does not fit 16
    // bits. The third entry leaves most attributes unset, so nulls are migrated too.
    request.inserted = {
        { home, 0, { { "name", QStringLiteral("Home") }, { "color", qint64(3) } } },
        { work, 0, { { "name", QStringLiteral("Work") } } },
        { first, 0,
            { { "title", QStringLiteral("First") }, { "mood", QStringLiteral("happy") }, { "rating", qint64(7) },
                { "score", qint64(42) }, { "flag", qint64(2) }, { "level", 3.9 }, { "journal", objectValue(home) },
                { "weather", objectValue(weather) } } },
        { second, 0,
            { { "title", QStringLiteral("Second") }, { "body", QStringLiteral("text") }, { "rating", qint64(100000) },
                { "score", qint64(-1) }, { "flag", qint64(0) }, { "level", -2.5 }, { "journal", objectValue(home) } } },
        { third, 0, { { "body", QStringLiteral("b") }, { "journal", objectValue(work) } } },
        { tagA, 0, { { "name", QStringLiteral("a") } } },
        { tagB, 0, { { "name", QStringLiteral("b") } } },
        { r1, 0, { { "name", QStringLiteral("r1") }, { "journal", objectValue(home) } } },
        { r2, 0, { { "name", QStringLiteral("r2") }, { "journal", objectValue(home) } } },
        { r3, 0, { { "name", QStringLiteral("r3") }, { "journal", objectValue(work) } } },
        { weather, 0, { { "summary", QStringLiteral("rain") }, { "entry", objectValue(first) } } },
    };
    // To-many relationships are given here rather than in the row values. tagB is linked to both
    // first and second, so reading its entries from the tag's side must give two objects. Both
    // entries already name home as their journal above; the last change adds their positions.
    request.relationshipChanges = {
        { first, QStringLiteral("tags"), { tagA, tagB }, {}, {} },
        { second, QStringLiteral("tags"), { tagB }, {}, {} },
        // Positions opposite to the key order, so a lost order shows.
        { home, QStringLiteral("entries"), {}, {}, { second, first } },
    };
    QMResult<SaveResult> saved = coordinator.executeSave(request);
    EXPECT_TRUE(saved.ok()) << (saved.ok() ? "" : saved.error().description().toStdString());
    if (!saved)
        return s;
    const auto id = [&](const ManagedObjectID& temporary) { return saved->permanentIDs.value(temporary); };
    s.home = id(home), s.work = id(work);
    s.first = id(first), s.second = id(second), s.third = id(third);
    s.tagA = id(tagA), s.tagB = id(tagB);
    s.readerOne = id(r1), s.readerTwo = id(r2), s.readerThree = id(r3);
    s.weather = id(weather);
    s.storeUUID = store->identifier();
    s.firstURI = coordinator.URIRepresentation(s.first);
    // An entry of the application's own in the store metadata, so a test can see that migration
    // carries over more than the rows and the model hash.
    EXPECT_TRUE(coordinator.setMetadata({ { "appSetting", QStringLiteral("kept") } }, store).ok());
    return s;
}

// IDs as a coordinator of another version names them.
ManagedObjectID same(const ManagedObjectID& id, const std::shared_ptr<PersistentStore>& store)
{
    // Entity name and primary key come from the old ID, the store identifier from the store as now
    // opened. A lookup through such an ID therefore succeeds only if migration kept the object's
    // entity and key.
    return ManagedObjectID::permanent(id.entityName(), id.primaryKey(), store->identifier());
}

// Keeps the order of the result, so a comparison also checks positions. A failed fetch gives an
// empty list, and since the callers expect at least one key, the error shows up as a mismatch.
QList<qint64> destinationKeysOf(const QMResult<QList<ManagedObjectID>>& ids)
{
    QList<qint64> keys;
    if (ids)
        for (const ManagedObjectID& id : *ids)
            keys.append(id.primaryKey());
    return keys;
}

} // namespace

TEST(MigrationLightweight, v1_store_opens_under_v2_with_every_kind_of_change_applied_and_keys_kept)
{
    const JournalV1Store v1 = makeJournalV1Store("lightweight");
    ASSERT_TRUE(v1.first.isValid());

    // The first model is the one the store must end up in; the list holds the models from which
    // the store's present version can be recognised.
    PersistentStoreCoordinator coordinator(
        model(migrationfixtures::journalV2), { model(migrationfixtures::journalV1) });
    auto store = addStore(coordinator, v1.path, kMigrate);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->identifier(), v1.storeUUID);
    // The URI is built from the rebuilt ID by the v2 coordinator and must equal the one saved
    // under v1. A changed store identifier, entity name or key would break references kept outside
    // the store.
    EXPECT_EQ(coordinator.URIRepresentation(same(v1.first, store)), v1.firstURI);
    const QVariantMap metadata = coordinator.metadataForPersistentStore(store);
    EXPECT_EQ(metadata.value("appSetting"), QVariant(QStringLiteral("kept")));
    // The recorded hash must now be that of v2. With the old hash left in place, the file would
    // still be taken for a v1 store the next time it is opened.
    EXPECT_EQ(metadata.value(QMStoreModelVersionHashKey), QVariant(coordinator.managedObjectModel().versionHash()));

    // The id is the one from v1 and is translated in the loop below. The values must list each
    // stored property, null ones included, because their number is compared as well.
    struct Expected {
        ManagedObjectID id;
        QHash<QString, QVariant> values;
    };
    const ManagedObjectID home = same(v1.home, store);
    // Fractions are cut towards zero: level 3.9 becomes 3 and -2.5 becomes -2, not -3. An integer
    // flag becomes true for 2 and false for 0. A null stays null where no default applies, so the
    // third entry has no score rather than 0, while wordCount, which no v1 row has, reads 0 for
    // all three entries.
    const QList<Expected> expected {
        // Renamed (title -> headline), null body filled with the default,
        // new attributes, numbers converted, removed and new relationships.
        { v1.first,
            { { "headline", QStringLiteral("First") }, { "body", QStringLiteral("") }, { "rating", qint64(7) },
                { "score", 42.0 }, { "flag", true }, { "level", qint64(3) }, { "wordCount", qint64(0) },
                { "subtitle", QVariant() }, { "journal", objectValue(home) }, { "place", QVariant() } } },
        { v1.second,
            { { "headline", QStringLiteral("Second") }, { "body", QStringLiteral("text") },
                { "rating", qint64(100000) }, { "score", -1.0 }, { "flag", false }, { "level", qint64(-2) },
                { "wordCount", qint64(0) }, { "subtitle", QVariant() }, { "journal", objectValue(home) },
                { "place", QVariant() } } },
        { v1.third,
            { { "headline", QVariant() }, { "body", QStringLiteral("b") }, { "rating", QVariant() },
                { "score", QVariant() }, { "flag", QVariant() }, { "level", QVariant() }, { "wordCount", qint64(0) },
                { "subtitle", QVariant() }, { "journal", objectValue(same(v1.work, store)) },
                { "place", QVariant() } } },
        { v1.home, { { "name", QStringLiteral("Home") }, { "color", qint64(3) } } },
        { v1.tagA, { { "name", QStringLiteral("a") } } },
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id.description().toStdString());
        const RowSnapshot row = rowOf(coordinator, same(e.id, store));
        ASSERT_TRUE(row.objectID.isValid());
        EXPECT_EQ(row.objectID.entityName(), e.id.entityName());
        // The loop after this looks up expected names only and would miss a leftover. The count
        // catches v1 properties such as mood or weather that were not dropped from the row.
        EXPECT_EQ(row.values.keys().size(), e.values.size()) << "stored properties of the new version only";
        for (auto it = e.values.begin(); it != e.values.end(); ++it)
            EXPECT_EQ(row.values.value(it.key()), it.value()) << it.key().toStdString();
    }

    // Relationships: renamed many-to-many, ordered one-to-many with its
    // positions, one-to-many become many-to-many.
    EXPECT_EQ(destinationKeysOf(coordinator.destinationObjectIDs(same(v1.first, store), "labels")),
        (QList<qint64> { v1.tagA.primaryKey(), v1.tagB.primaryKey() }));
    EXPECT_EQ(destinationKeysOf(coordinator.destinationObjectIDs(same(v1.tagB, store), "entries")),
        (QList<qint64> { v1.first.primaryKey(), v1.second.primaryKey() }));
    // Second comes before first, as the v1 save placed them. Reading them back in key order would
    // give first before second and fail here.
    EXPECT_EQ(destinationKeysOf(coordinator.destinationObjectIDs(home, "entries")),
        (QList<qint64> { v1.second.primaryKey(), v1.first.primaryKey() }));
    // In v1 readerOne and readerTwo each named home as their single journal, and readerThree named
    // work. Those references must now appear as links of the many-to-many relationship.
    EXPECT_EQ(destinationKeysOf(coordinator.destinationObjectIDs(home, "followers")),
        (QList<qint64> { v1.readerOne.primaryKey(), v1.readerTwo.primaryKey() }));
    // Seen from the reader, the single v1 "journal" has become a list "journals" holding that one
    // object.
    EXPECT_EQ(destinationKeysOf(coordinator.destinationObjectIDs(same(v1.readerThree, store), "journals")),
        (QList<qint64> { v1.work.primaryKey() }));

    // New objects get keys above the old ones; new entities work.
    const ManagedObjectID fresh = insertRow(coordinator, "Entry", { { "headline", QStringLiteral("new") } });
    // The third entry is the last one in the v1 request. If the key counter started afresh after
    // migration, a new entry could take the key of an old one and be reached through its URI.
    EXPECT_GT(fresh.primaryKey(), v1.third.primaryKey());
    const ManagedObjectID smart = insertRow(coordinator, "SmartTag", { { "name", QStringLiteral("s") } });
    // SmartTag is new in v2, yet its key has to be above those of the old tags, because its rows
    // are also found as Tag rows, as the count below shows.
    EXPECT_GT(smart.primaryKey(), v1.tagB.primaryKey());
    EXPECT_TRUE(insertRow(coordinator, "Place", { { "name", QStringLiteral("p") } }).isValid());
    // The count for Tag takes in sub-entities: tagA, tagB and the new SmartTag make 3.
    RowFetch tags;
    tags.entityName = "Tag";
    tags.resultType = FetchResultType::Count;
    QMResult<FetchResult> counted = coordinator.fetchRows(tags);
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted->count, 3);
}

TEST(MigrationLightweight, store_two_versions_old_migrates_straight_to_the_current_version)
{
    const JournalV1Store v1 = makeJournalV1Store("two-versions");
    ASSERT_TRUE(v1.first.isValid());
    // Both earlier models are on offer, and the store has to be matched with v1, the one it was
    // written in, and not simply with the latest.
    PersistentStoreCoordinator coordinator(model(migrationfixtures::journalV3),
        { model(migrationfixtures::journalV1), model(migrationfixtures::journalV2) });
    auto store = addStore(coordinator, v1.path, kMigrate);
    ASSERT_TRUE(store);
    const RowSnapshot home = rowOf(coordinator, same(v1.home, store));
    EXPECT_EQ(home.values.value("name"), QVariant(QStringLiteral("Home")));
    // No v1 row carries sortOrder, so the 5 cannot come from the old data. The headline below is
    // the v1 title, which shows that the rename is still followed when v2 is skipped.
    EXPECT_EQ(home.values.value("sortOrder"), QVariant(qint64(5)));
    const RowSnapshot first = rowOf(coordinator, same(v1.first, store));
    EXPECT_EQ(first.values.value("headline"), QVariant(QStringLiteral("First")));
    EXPECT_EQ(first.values.value("flag"), QVariant(true));
    EXPECT_EQ(destinationKeysOf(coordinator.destinationObjectIDs(same(v1.first, store), "labels")),
        (QList<qint64> { v1.tagA.primaryKey(), v1.tagB.primaryKey() }));

    // The same store reopened: nothing left to migrate.
    ASSERT_TRUE(coordinator.removePersistentStore(store).ok());
    // This coordinator has no source models and the store is added without kMigrate, so opening
    // succeeds only if the file is already a v3 store.
    PersistentStoreCoordinator again(model(migrationfixtures::journalV3));
    EXPECT_TRUE(addStore(again, v1.path));
}

TEST(MigrationLightweight, a_v2_store_migrates_to_v3_keeping_its_v2_renames)
{
    const JournalV1Store v1 = makeJournalV1Store("v2-to-v3");
    ASSERT_TRUE(v1.first.isValid());
    {
        // The block ends the life of the v2 coordinator before the v3 one opens the same file.
        PersistentStoreCoordinator v2(model(migrationfixtures::journalV2), { model(migrationfixtures::journalV1) });
        ASSERT_TRUE(addStore(v2, v1.path, kMigrate));
    }
    // Only v2 is offered as a source, so this step works only if the one before really left a v2
    // store behind.
    PersistentStoreCoordinator v3(model(migrationfixtures::journalV3), { model(migrationfixtures::journalV2) });
    auto store = addStore(v3, v1.path, kMigrate);
    ASSERT_TRUE(store);
    // In the v2 store the value already sits under "headline". The step to v3 has to find it there
    // and not look for the v1 name "title".
    EXPECT_EQ(rowOf(v3, same(v1.first, store)).values.value("headline"), QVariant(QStringLiteral("First")));
    EXPECT_EQ(destinationKeysOf(v3.destinationObjectIDs(same(v1.home, store), "followers")),
        (QList<qint64> { v1.readerOne.primaryKey(), v1.readerTwo.primaryKey() }));
}

TEST(MigrationLightweight, mismatching_store_is_refused_and_left_unchanged_without_a_usable_migration)
{
    struct Case {
        const char* name;
        QVariantMap options;
        QList<ManagedObjectModel> sources;
        int code;
    };
    // The expected codes tell two situations apart. Without the migration option, or without a
    // source model that fits the store, the result is a version mismatch. In the last case the v1
    // model is found but no mapping may be inferred, so the migration itself fails.
    const QList<Case> cases {
        { "no migration option", {}, { model(migrationfixtures::journalV1) },
            NSPersistentStoreIncompatibleVersionHashError },
        { "no source model matches", kMigrate, { model(migrationfixtures::journalV3) },
            NSPersistentStoreIncompatibleVersionHashError },
        { "inference not allowed", { { NSMigratePersistentStoresAutomaticallyOption, true } },
            { model(migrationfixtures::journalV1) }, NSMigrationError },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalV1Store v1 = makeJournalV1Store("refused");
        ASSERT_TRUE(v1.first.isValid());
        // Each case has a fresh store, and the hash is taken before the v2 coordinator touches the
        // file, so a change can be put down to the one refused attempt.
        const QByteArray before = fileHash(v1.path);
        PersistentStoreCoordinator coordinator(model(migrationfixtures::journalV2), c.sources);
        QMResult<std::shared_ptr<PersistentStore>> added
            = coordinator.addPersistentStore(SQLiteStoreType, v1.path, c.options);
        ASSERT_FALSE(added.ok());
        EXPECT_EQ(added.error().domain(), QMCocoaErrorDomain);
        EXPECT_EQ(added.error().code(), c.code);
        EXPECT_EQ(fileHash(v1.path), before);
        // Opened only after the hashes were compared, so that anything this coordinator does to
        // the file cannot disturb the comparison.
        PersistentStoreCoordinator old(model(migrationfixtures::journalV1));
        EXPECT_TRUE(addStore(old, v1.path)) << "still a v1 store";
    }
}

TEST(MigrationLightweight, failed_migration_reports_the_cause_and_leaves_the_file_byte_for_byte_unchanged)
{
    // Each destination differs from v1 in one way the store's rows cannot
    // follow; the failure may only show after rows were copied.
    QByteArray withNewMandatory(migrationfixtures::journalV1);
    withNewMandatory.replace(R"({"name": "mood", "type": "string"},)",
        R"({"name": "mood", "type": "string"}, {"name": "words", "type": "integer64", "optional": false},)");
    // The first entry was saved without a body, so its row has nothing to put into the property
    // once it is mandatory.
    QByteArray withMandatoryBody(migrationfixtures::journalV1);
    withMandatoryBody.replace(
        R"({"name": "body", "type": "string"},)", R"({"name": "body", "type": "string", "optional": false},)");
    // A 16-bit integer ends at 32767. The first entry's rating of 7 would fit, the second entry's
    // 100000 does not, so the outcome depends on the rows and not on the change of type alone.
    QByteArray withNarrowRating(migrationfixtures::journalV1);
    withNarrowRating.replace(
        R"({"name": "rating", "type": "integer32"},)", R"({"name": "rating", "type": "integer16"},)");
    // Unlike the narrowed rating, this change has no inferred conversion at all, hence the
    // inference code instead of a validation code.
    QByteArray withTextScore(migrationfixtures::journalV1);
    withTextScore.replace(R"({"name": "score", "type": "integer32"},)", R"({"name": "score", "type": "string"},)");
    // Leaves out toMany, which makes followers a to-one relationship. Home has two followers in
    // the store, and one reference could not hold both.
    QByteArray withToManyJournal(migrationfixtures::journalV1);
    withToManyJournal.replace(R"({"name": "followers", "destination": "Reader", "inverse": "journal", "toMany": true})",
        R"({"name": "followers", "destination": "Reader", "inverse": "journal"})");

    // The outer error is the same for all cases, so a case lists only what the underlying error
    // has to say: its domain and code, and the entity and property at fault.
    struct Case {
        const char* name;
        QByteArray destination;
        QString underlyingDomain;
        int underlyingCode;
        QString entity;
        QString property;
    };
    const QList<Case> cases {
        { "new non-optional attribute without default", withNewMandatory, QMCocoaErrorDomain,
            NSValidationMissingMandatoryPropertyError, "Entry", "words" },
        { "attribute made non-optional while rows hold null", withMandatoryBody, QMCocoaErrorDomain,
            NSValidationMissingMandatoryPropertyError, "Entry", "body" },
        { "narrowed number out of range", withNarrowRating, QMCocoaErrorDomain, NSValidationNumberTooLargeError,
            "Entry", "rating" },
        { "number becomes text", withTextScore, QMCocoaErrorDomain, NSInferredMappingModelError, "Entry", "score" },
        { "to-many becomes to-one", withToManyJournal, QMCocoaErrorDomain, NSInferredMappingModelError, "Journal",
            "followers" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalV1Store v1 = makeJournalV1Store("failed");
        ASSERT_TRUE(v1.first.isValid());
        const QByteArray before = fileHash(v1.path);
        PersistentStoreCoordinator coordinator(
            model(c.destination.constData()), { model(migrationfixtures::journalV1) });
        QMResult<std::shared_ptr<PersistentStore>> added
            = coordinator.addPersistentStore(SQLiteStoreType, v1.path, kMigrate);
        ASSERT_FALSE(added.ok());
        EXPECT_TRUE(added.error().is(QMCocoaErrorDomain, NSMigrationError))
            << added.error().description().toStdString();
        // The outer error says only that migration failed; the reason is in the underlying one.
        // The optional is asserted first because the lines after it dereference it.
        const std::optional<QMError> underlying = added.error().underlyingError();
        ASSERT_TRUE(underlying);
        EXPECT_EQ(underlying->domain(), c.underlyingDomain) << underlying->description().toStdString();
        EXPECT_EQ(underlying->code(), c.underlyingCode) << underlying->description().toStdString();
        EXPECT_EQ(underlying->userInfo().value(MigrationEntityKey), QVariant(c.entity));
        EXPECT_EQ(underlying->userInfo().value(MigrationPropertyKey), QVariant(c.property));
        EXPECT_EQ(fileHash(v1.path), before);
        PersistentStoreCoordinator old(model(migrationfixtures::journalV1));
        EXPECT_TRUE(addStore(old, v1.path)) << "still a v1 store";
    }
}

TEST(MigrationLightweight, a_new_mandatory_attribute_without_default_is_fine_when_no_row_needs_it)
{
    // The changed entity is Weather, which gains a mandatory "code" with no default. The same kind
    // of change to Entry, which has rows, is refused in the test above.
    QByteArray withNewMandatory(migrationfixtures::journalV1);
    withNewMandatory.replace(R"({"name": "summary", "type": "string"})",
        R"({"name": "summary", "type": "string"}, {"name": "code", "type": "string", "optional": false})");
    const JournalV1Store v1 = makeJournalV1Store("empty-entity");
    ASSERT_TRUE(v1.first.isValid());
    {
        PersistentStoreCoordinator old(model(migrationfixtures::journalV1));
        ASSERT_TRUE(addStore(old, v1.path));
        // Only the entity name is set, which takes in the single weather row of the store and
        // leaves the entity empty.
        BatchDeleteRequest weathers;
        weathers.entityName = "Weather";
        ASSERT_TRUE(old.executeBatchDelete(weathers).ok());
    }
    PersistentStoreCoordinator coordinator(
        model(withNewMandatory.constData()), { model(migrationfixtures::journalV1) });
    // Success shows that a missing mandatory value is judged by the rows to be migrated and not by
    // the model alone.
    EXPECT_TRUE(addStore(coordinator, v1.path, kMigrate));
}

TEST(MigrationLightweight, entities_moving_into_another_tree_fail_with_the_destination_root_entity)
{
    const QString path = newStorePath("tree-move");
    {
        PersistentStoreCoordinator v1(model(migrationfixtures::attachmentsV1));
        ASSERT_TRUE(addStore(v1, path));
        const ManagedObjectID entry = insertRow(v1, "Entry", { { "title", QStringLiteral("e") } });
        // One photo is enough to put a row into a tree that has to move; the store holds no audio.
        insertRow(v1, "Photo", { { "identifier", QStringLiteral("p") }, { "entry", objectValue(entry) } });
    }
    const QByteArray before = fileHash(path);
    PersistentStoreCoordinator v2(model(migrationfixtures::attachmentsV2), { model(migrationfixtures::attachmentsV1) });
    QMResult<std::shared_ptr<PersistentStore>> added = v2.addPersistentStore(SQLiteStoreType, path, kMigrate);
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().domain(), QMCocoaErrorDomain);
    EXPECT_EQ(added.error().code(), NSMigrationError);
    const std::optional<QMError> underlying = added.error().underlyingError();
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->userInfo().value(DestinationRootEntityKey), QVariant(QStringLiteral("Attachment")));
    // Audio and Photo both end up below Attachment, and either may be reported as the tree that
    // moved, so the check does not depend on the order in which entities are visited.
    const QString sourceRoot = underlying->userInfo().value(SourceRootEntityKey).toString();
    EXPECT_TRUE(sourceRoot == QLatin1String("Audio") || sourceRoot == QLatin1String("Photo"))
        << sourceRoot.toStdString();
    EXPECT_EQ(fileHash(path), before);
}

TEST(ModelFileRenaming, renaming_identifier_is_read_and_does_not_change_the_version_hash)
{
    // The two models differ only in their renaming identifiers, so a difference between the hashes
    // below could have no other cause.
    const ManagedObjectModel renamed = model(R"json({"format": 1, "entities": [
        {"name": "Entry",
         "attributes": [{"name": "headline", "type": "string", "renamingIdentifier": "title"}],
         "relationships": [{"name": "labels", "destination": "Entry", "toMany": true, "renamingIdentifier": "tags"}]}]})json");
    const ManagedObjectModel plain = model(R"json({"format": 1, "entities": [
        {"name": "Entry",
         "attributes": [{"name": "headline", "type": "string"}],
         "relationships": [{"name": "labels", "destination": "Entry", "toMany": true}]}]})json");
    const EntityDescription* entry = renamed.entityNamed("Entry");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->attributeNamed("headline")->renamingIdentifier(), QStringLiteral("title"));
    EXPECT_EQ(entry->relationshipNamed("labels")->renamingIdentifier(), QStringLiteral("tags"));
    EXPECT_EQ(plain.entityNamed("Entry")->attributeNamed("headline")->renamingIdentifier(), QString());
    // The hash decides whether a store fits a model. If the identifier counted, adding a rename
    // hint to a model would turn its existing stores into stores of another version.
    EXPECT_EQ(renamed.versionHash(), plain.versionHash());

    // A value of the wrong type is reported as a format error. Passing over it would lose the
    // rename without notice, and with it the link to the old data.
    const QMResult<ManagedObjectModel> wrongType = modelFromJSON(R"json({"format": 1, "entities": [
        {"name": "Entry", "attributes": [{"name": "a", "type": "string", "renamingIdentifier": 3}]}]})json");
    EXPECT_TRUE(storetest::failedWith(wrongType, ObjectStoreErrorDomain, ModelFileFormatError));
}
