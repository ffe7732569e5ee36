// Explicit migration into a new file through a mapping model, then replacing
// the store with it: the way a store whose separate attachment entities
// become sub-entities of one "Attachment" root is brought forward after
// lightweight migration refused it.

#include "StoreTestSupport.h"
#include "MigrationTestSupport.h"
#include "fixtures/migration/MigrationModels.h"

#include "platform/objectstore/ObjectStoreError.h"
#include "platform/objectstore/migration/MappingModel.h"
#include "platform/objectstore/migration/MigrationErrors.h"
#include "platform/objectstore/migration/MigrationManager.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace platform;
using namespace migrationtest;
using namespace storetest;

namespace {

struct AttachmentStore {
    QString path;
    // The identifier the store was created with. It has to outlive the replacement of the file,
    // because object URIs depend on it.
    QString uuid;
    ManagedObjectID entryOne, entryTwo;
    // audioSilent is the recording saved without an identifier; the migration below is expected to
    // leave it out.
    ManagedObjectID photoOne, photoTwo, audioOne, audioTwo, audioSilent;
    QUrl photoOneURI;
};

// Photos and audios numbered independently (separate tables), so their
// keys collide once they share the Attachment table.
AttachmentStore makeAttachmentStore(const QString& label)
{
    AttachmentStore s;
    s.path = newStorePath(label);
    PersistentStoreCoordinator v1(model(migrationfixtures::attachmentsV1));
    auto store = addStore(v1, s.path);
    // A helper that returns a value cannot use ASSERT, so it gives back a struct with only the
    // path set, and the tests notice through an ID that is not valid.
    if (!store)
        return s;
    s.uuid = store->identifier();
    const auto object = [](const ManagedObjectID& id) { return QVariant::fromValue(id); };
    s.entryOne = insertRow(v1, "Entry", { { "title", QStringLiteral("one") } });
    s.entryTwo = insertRow(v1, "Entry", { { "title", QStringLiteral("two") } });
    // In entry one photos and audio alternate: p1 has order 0, a1 order 1 and p2 order 2. Once
    // audio is moved behind the photos the values are 0, 2 and 101, which makes the effect of the
    // mapping visible.
    s.photoOne = insertRow(v1, "Photo",
        { { "identifier", QStringLiteral("p1") }, { "width", qint64(640) }, { "order", qint64(0) },
            { "entry", object(s.entryOne) } });
    s.photoTwo = insertRow(v1, "Photo",
        { { "identifier", QStringLiteral("p2") }, { "width", qint64(800) }, { "order", qint64(2) },
            { "entry", object(s.entryOne) } });
    s.audioOne = insertRow(v1, "Audio",
        { { "identifier", QStringLiteral("a1") }, { "duration", 1.5 }, { "order", qint64(1) },
            { "entry", object(s.entryOne) } });
    s.audioTwo = insertRow(v1, "Audio",
        { { "identifier", QStringLiteral("a2") }, { "duration", 9.0 }, { "order", qint64(0) },
            { "entry", object(s.entryTwo) } });
    // Neither identifier nor order is set here. Of the five attachments in the store this is the
    // one SkipUnidentifiedAudio drops, so four arrive in the new file.
    s.audioSilent = insertRow(v1, "Audio", { { "duration", 0.0 }, { "entry", object(s.entryTwo) } });
    // Taken under v1, to be resolved later by a coordinator of the current model after the file
    // has been replaced.
    s.photoOneURI = v1.URIRepresentation(s.photoOne);
    return s;
}

// Drops audio recordings without identifier (a case a plain entity mapping
// cannot express); the rest go through the default.
class SkipUnidentifiedAudio : public EntityMigrationPolicy {
public:
    QMStatus createDestinationInstances(
        const MigrationObject& source, const EntityMapping& mapping, MigrationManager& manager) override
    {
        // A missing, null or empty identifier turns into an empty string, so one test covers all
        // three. Returning an empty status reports success without creating anything, and the
        // migration goes on with the next object.
        if (source.values.value("identifier").toString().isEmpty())
            return {};
        return EntityMigrationPolicy::createDestinationInstances(source, mapping, manager);
    }
};

// Builds the mapping from the first attachment model to the second. Source names come from the
// former, destination names from the latter. Passing true makes audio keep its keys as well, which
// the failing test uses to provoke a collision.
MappingModel combineAttachments(bool audioKeepsKeys = false)
{
    EntityMapping entries;
    entries.name = "EntryToEntry";
    entries.sourceEntityName = "Entry";
    entries.destinationEntityName = "Entry";
    // Entries stay in a table of their own, so their keys can be kept. The tests count on this
    // when they build entry IDs from the v1 keys.
    entries.keepsSourcePrimaryKey = true;
    entries.attributeMappings = { { "title", ValueExpression::keyPath("title") } };

    EntityMapping photos;
    photos.name = "PhotoToPhoto";
    photos.sourceEntityName = "Photo";
    photos.destinationEntityName = "Photo";
    // Photos and audio share one table afterwards, and their v1 keys overlap, so only one of them
    // can keep its keys. Photos do, which keeps photo URIs working.
    photos.keepsSourcePrimaryKey = true;
    // The name on the left is the destination attribute, the key path reads from the source
    // object. This is how the v1 "order" becomes "orderInEntry".
    photos.attributeMappings = { { "identifier", ValueExpression::keyPath("identifier") },
        { "width", ValueExpression::keyPath("width") }, { "orderInEntry", ValueExpression::keyPath("order") } };
    // Only the attachment's side of the relationship is mapped. The entry mapping does not mention
    // attachments, yet the tests find them there through the inverse.
    photos.relationshipMappings = { { "entry", ValueExpression::keyPath("entry") } };

    EntityMapping audios;
    audios.name = "AudioToAudio";
    audios.sourceEntityName = "Audio";
    audios.destinationEntityName = "Audio";
    // False by default, so that recordings get new keys instead of running into those of the
    // photos.
    audios.keepsSourcePrimaryKey = audioKeepsKeys;
    audios.attributeMappings = { { "identifier", ValueExpression::keyPath("identifier") },
        { "duration", ValueExpression::keyPath("duration") },
        // Audio comes after the photos of its entry.
        { "orderInEntry", ValueExpression::function([](const MigrationObject& source, MigrationManager&) {
             return QMResult<QVariant>(QVariant(source.values.value("order").toLongLong() + 100));
         }) } };
    audios.relationshipMappings = { { "entry", ValueExpression::keyPath("entry") } };
    // The policy is set for audio alone; entries and photos are migrated without one of their own.
    audios.policy = std::make_shared<SkipUnidentifiedAudio>();

    MappingModel mapping;
    // The failing test changes the photo mapping through index 1, so the order of this list must
    // not change without changing that test too.
    mapping.entityMappings = { entries, photos, audios };
    return mapping;
}

// Gives the members of an entry as strings such as "Audio:a1". The entity name is included to show
// that a member comes back as its own sub-entity and not as Attachment. Sorting makes the result
// independent of the order in which the relationship returns its objects.
QStringList identifiersOf(PersistentStoreCoordinator& coordinator, const ManagedObjectID& entry)
{
    QStringList identifiers;
    QMResult<QList<ManagedObjectID>> members = coordinator.destinationObjectIDs(entry, "attachments");
    EXPECT_TRUE(members.ok());
    if (!members)
        return identifiers;
    for (const ManagedObjectID& id : *members)
        identifiers.append(
            id.entityName() + QLatin1Char(':') + rowOf(coordinator, id).values.value("identifier").toString());
    identifiers.sort();
    return identifiers;
}

} // namespace

TEST(MigrationMapping, combined_attachments_store_is_migrated_into_a_new_file_replaced_and_opened_as_current)
{
    const AttachmentStore v1 = makeAttachmentStore("combine");
    ASSERT_TRUE(v1.audioTwo.isValid());
    // The way forward has two steps: the mapping model takes the store from pre to post, and
    // lightweight migration takes it from post to current when the replaced file is opened.
    const ManagedObjectModel pre = model(migrationfixtures::attachmentsV1);
    const ManagedObjectModel post = model(migrationfixtures::attachmentsV2);
    const ManagedObjectModel current = model(migrationfixtures::attachmentsV3);

    // Lightweight migration refuses, naming the Attachment tree.
    PersistentStoreCoordinator coordinator(current, { pre, post });
    QMResult<std::shared_ptr<PersistentStore>> refused
        = coordinator.addPersistentStore(SQLiteStoreType, v1.path, kMigrate);
    ASSERT_FALSE(refused.ok());
    ASSERT_TRUE(refused.error().is(QMCocoaErrorDomain, NSMigrationError));
    ASSERT_TRUE(refused.error().underlyingError());
    EXPECT_EQ(refused.error().underlyingError()->userInfo().value(DestinationRootEntityKey),
        QVariant(QStringLiteral("Attachment")));

    // Explicit migration into a new file; the source stays as it was.
    const QByteArray sourceBefore = fileHash(v1.path);
    const QString temporary = QFileInfo(v1.path).absolutePath() + "/Quillmark_1.tmp";
    MigrationManager manager(pre, post);
    QMStatus migrated
        = manager.migrateStore(v1.path, SQLiteStoreType, {}, combineAttachments(), temporary, SQLiteStoreType, {});
    ASSERT_TRUE(migrated.ok()) << migrated.error().description().toStdString();
    EXPECT_EQ(fileHash(v1.path), sourceBefore);
    // Reads the metadata straight from the file, without adding the store to a coordinator. The
    // new file must be in the post model, not yet in the current one.
    QMResult<QVariantMap> newMetadata
        = PersistentStoreCoordinator::metadataForPersistentStoreOfType(SQLiteStoreType, temporary);
    ASSERT_TRUE(newMetadata.ok());
    EXPECT_TRUE(isConfigurationCompatibleWithStoreMetadata(post, *newMetadata));

    // The store to be replaced comes first, the file that takes its place second. The coordinator
    // does not hold the store at this point, since adding it was refused.
    ASSERT_TRUE(coordinator.replacePersistentStore(v1.path, temporary).ok());
    // The file is now a store of the post model, so kMigrate is still needed for the remaining
    // step to the current model.
    auto store = addStore(coordinator, v1.path, kMigrate);
    ASSERT_TRUE(store);

    // Same store UUID and keys where the mapping kept them: URIs still work.
    EXPECT_EQ(store->identifier(), v1.uuid);
    // A URI from before the migration leads to the same photo only if the store identifier, the
    // entity name and the photo's key have all stayed the same.
    const std::optional<ManagedObjectID> photo = coordinator.managedObjectIDForURIRepresentation(v1.photoOneURI);
    ASSERT_TRUE(photo);
    EXPECT_EQ(rowOf(coordinator, *photo).values.value("identifier"), QVariant(QStringLiteral("p1")));

    const ManagedObjectID entryOne = ManagedObjectID::permanent("Entry", v1.entryOne.primaryKey());
    const ManagedObjectID entryTwo = ManagedObjectID::permanent("Entry", v1.entryTwo.primaryKey());
    EXPECT_EQ(identifiersOf(coordinator, entryOne), (QStringList { "Audio:a1", "Photo:p1", "Photo:p2" }));
    // Entry two had two recordings; audioSilent is gone and a2 remains.
    EXPECT_EQ(identifiersOf(coordinator, entryTwo), (QStringList { "Audio:a2" }));
    // No mapping sets starred, so the false comes from the models and not from the old data.
    EXPECT_EQ(rowOf(coordinator, entryOne).values.value("starred"), QVariant(false));

    RowFetch all;
    // Fetching the abstract root returns the rows of its sub-entities: two photos and two
    // recordings.
    all.entityName = "Attachment";
    QMResult<FetchResult> attachments = coordinator.fetchRows(all);
    ASSERT_TRUE(attachments.ok());
    ASSERT_EQ(attachments->snapshots.size(), 4);
    // Collects the keys across both kinds of attachment. If a recording shared a key with a photo,
    // the set would hold fewer than the four rows.
    QSet<qint64> keys;
    for (const RowSnapshot& row : attachments->snapshots) {
        keys.insert(row.objectID.primaryKey());
        const QString identifier = row.values.value("identifier").toString();
        SCOPED_TRACE(identifier.toStdString());
        // One object of each kind is looked at closely: p2 keeps its order of 2, while a1 goes
        // from 1 to 101.
        if (identifier == "p2") {
            EXPECT_EQ(row.values.value("width"), QVariant(qint64(800)));
            EXPECT_EQ(row.values.value("orderInEntry"), QVariant(qint64(2)));
        } else if (identifier == "a1") {
            EXPECT_EQ(row.values.value("duration"), QVariant(1.5));
            EXPECT_EQ(row.values.value("orderInEntry"), QVariant(qint64(101)));
        }
    }
    EXPECT_EQ(keys.size(), 4) << "one table, distinct keys";

    // New objects continue above every kept key.
    const ManagedObjectID fresh = insertRow(
        coordinator, "Photo", { { "identifier", QStringLiteral("new") }, { "entry", QVariant::fromValue(entryTwo) } });
    EXPECT_FALSE(keys.contains(fresh.primaryKey()));
    // The assertion on four rows above also ensures that the set is not empty, so the result of
    // max_element can be dereferenced.
    EXPECT_GT(fresh.primaryKey(), *std::max_element(keys.begin(), keys.end()));
}

TEST(MigrationMapping, failing_migration_removes_the_new_file_and_leaves_the_source_alone)
{
    const AttachmentStore v1 = makeAttachmentStore("combine-fails");
    ASSERT_TRUE(v1.audioTwo.isValid());
    const QByteArray before = fileHash(v1.path);
    const QString directory = QFileInfo(v1.path).absolutePath();

    MappingModel unknownEntity = combineAttachments();
    // Index 1 is the photo mapping. Its destination becomes the abstract root, of which no object
    // can be created.
    unknownEntity.entityMappings[1].destinationEntityName = "Attachment"; // abstract

    struct Case {
        const char* name;
        MappingModel mapping;
        PersistentStoreErrorCode code;
    };
    // With true, photos and audio both ask for their old keys in the shared table, where the
    // overlapping ones can be given out only once. The second mapping goes wrong for another
    // reason but must end in the same code.
    const QList<Case> cases {
        { "photos and audios both keep their colliding keys", combineAttachments(true), NSMigrationError },
        { "objects of an abstract entity", unknownEntity, NSMigrationError },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to a name of its own, fail_1.tmp and then fail_2.tmp, so a file left
        // behind by one cannot influence the check of the next.
        const QString temporary = directory + QStringLiteral("/fail_%1.tmp").arg(++round);
        MigrationManager manager(model(migrationfixtures::attachmentsV1), model(migrationfixtures::attachmentsV2));
        QMStatus migrated
            = manager.migrateStore(v1.path, SQLiteStoreType, {}, c.mapping, temporary, SQLiteStoreType, {});
        ASSERT_FALSE(migrated.ok());
        EXPECT_TRUE(migrated.error().is(QMCocoaErrorDomain, c.code)) << migrated.error().description().toStdString();
        // No half-written store may remain, since a caller could otherwise take it for a finished
        // one and put it in place of the original.
        EXPECT_FALSE(QFileInfo::exists(temporary));
        EXPECT_EQ(fileHash(v1.path), before);
    }

    // A store of another model is refused before anything is written.
    const QString temporary = directory + "/wrong-model.tmp";
    // The store is in the first model but this manager expects the second as its source. The empty
    // mapping is enough, because the version is refused before the mapping matters.
    MigrationManager wrong(model(migrationfixtures::attachmentsV2), model(migrationfixtures::attachmentsV3));
    QMStatus migrated
        = wrong.migrateStore(v1.path, SQLiteStoreType, {}, MappingModel {}, temporary, SQLiteStoreType, {});
    ASSERT_FALSE(migrated.ok());
    EXPECT_TRUE(migrated.error().is(QMCocoaErrorDomain, NSPersistentStoreIncompatibleVersionHashError));
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST(MigrationModelVersions, versioned_model_directory_loads_every_version_and_finds_a_stores_version)
{
    const QString directory = testsupport::makeScratchDirectory("versions") + "/Attachments.qmmodeld";
    ASSERT_TRUE(QDir().mkpath(directory));
    // An ASSERT inside the lambda leaves only the lambda, not the test. The file is closed when
    // the lambda ends, so its content is on disk before the directory is read. Opening with
    // WriteOnly truncates, which allows VersionInfo.json to be rewritten below.
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(directory + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    write("2019-01-pre-attachment.json", migrationfixtures::attachmentsV1);
    write("2019-01-post-attachment.json", migrationfixtures::attachmentsV2);
    write("2024-05.json", migrationfixtures::attachmentsV3);
    // Names the current version by its file name without the extension. This file describes the
    // directory and is not counted as a model, so three models are expected.
    write("VersionInfo.json", R"({"format": 1, "currentVersion": "2024-05"})");

    QMResult<VersionedModel> versions = VersionedModel::fromDirectory(directory);
    ASSERT_TRUE(versions.ok()) << versions.error().description().toStdString();
    EXPECT_EQ(versions->name(), QStringLiteral("Attachments"));
    // Versions are listed by name and not by age: "post" sorts before "pre", although it is the
    // later model.
    EXPECT_EQ(
        versions->versionNames(), (QStringList { "2019-01-post-attachment", "2019-01-pre-attachment", "2024-05" }));
    EXPECT_EQ(versions->currentVersionName(), QStringLiteral("2024-05"));
    EXPECT_TRUE(versions->currentModel().entityNamed("Entry")->attributeNamed("starred"));
    ASSERT_TRUE(versions->modelNamed("2019-01-pre-attachment"));
    EXPECT_FALSE(versions->modelNamed("2019-01-pre-attachment")->entityNamed("Attachment"));
    EXPECT_FALSE(versions->modelNamed("missing"));
    EXPECT_EQ(versions->models().size(), 3);

    const AttachmentStore v1 = makeAttachmentStore("versions-store");
    QMResult<QVariantMap> metadata
        = PersistentStoreCoordinator::metadataForPersistentStoreOfType(SQLiteStoreType, v1.path);
    ASSERT_TRUE(metadata.ok());
    // The version is found by comparing the store's metadata with the models. Empty metadata,
    // tried two lines below, fits none of them and gives no name.
    EXPECT_EQ(versions->versionNameForStoreMetadata(*metadata), std::optional<QString>("2019-01-pre-attachment"));
    EXPECT_FALSE(isConfigurationCompatibleWithStoreMetadata(versions->currentModel(), *metadata));
    EXPECT_FALSE(versions->versionNameForStoreMetadata({}));

    // Broken resources are reported, not guessed around.
    const struct {
        const char* name;
        QByteArray info;
        ObjectStoreErrorCode code;
    } broken[] = {
        { "current version missing", R"({"format": 1, "currentVersion": "2030-01"})", ModelValidationError },
        { "unknown format", R"({"format": 2, "currentVersion": "2024-05"})", ModelFileFormatError },
        { "format out of range", R"({"format": 1e400, "currentVersion": "2024-05"})", ModelFileFormatError },
        { "format as text", R"({"format": "x", "currentVersion": "2024-05"})", ModelFileFormatError },
        { "current version as a number", R"({"format": 1, "currentVersion": 2024})", ModelFileFormatError },
        { "unknown key", R"({"format": 1, "currentVersion": "2024-05", "extra": 1})", ModelFileFormatError },
        { "not JSON", "{", ModelFileFormatError },
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        // Only this file changes from case to case while the models stay valid, so the error can
        // come from nowhere else.
        write("VersionInfo.json", b.info);
        const QMResult<VersionedModel> read = VersionedModel::fromDirectory(directory);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.error().is(ObjectStoreErrorDomain, b.code)) << read.error().description().toStdString();
    }
    // A model version with a number out of range is a format error too.
    write("VersionInfo.json", R"({"format": 1, "currentVersion": "2024-05"})");
    // This version is not the current one, yet loading fails, because fromDirectory reads every
    // model up front.
    write("2025-01.json", R"({"format": 1, "entities": [{"name": "A", "userInfo": {"n": 1e400}}]})");
    const QMResult<VersionedModel> hostile = VersionedModel::fromDirectory(directory);
    ASSERT_FALSE(hostile.ok());
    EXPECT_TRUE(hostile.error().is(ObjectStoreErrorDomain, ModelFileFormatError))
        << hostile.error().description().toStdString();
}

TEST(MigrationModelVersions, earlier_versions_read_on_use_count_as_missing_when_broken_and_the_current_one_must_read)
{
    const QString directory = testsupport::makeScratchDirectory("versions-on-use") + "/Attachments.qmmodeld";
    ASSERT_TRUE(QDir().mkpath(directory));
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile file(directory + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    write("2019-01-pre-attachment.json", migrationfixtures::attachmentsV1);
    // Valid JSON syntax with a number too large for a double, so the file exists and has a version
    // name but cannot be read as a model.
    write("2019-01-post-attachment.json", R"({"format": 1, "entities": [{"name": "A", "userInfo": {"n": 1e400}}]})");
    write("2024-05.json", migrationfixtures::attachmentsV3);
    write("VersionInfo.json", R"({"format": 1, "currentVersion": "2024-05"})");

    // Reading everything refuses the broken earlier version; reading on use
    // opens with the current one and leaves the broken one out.
    EXPECT_FALSE(VersionedModel::fromDirectory(directory).ok());
    QMResult<VersionedModel> versions = VersionedModel::fromDirectoryReadingEarlierVersionsOnUse(directory);
    ASSERT_TRUE(versions.ok()) << versions.error().description().toStdString();
    EXPECT_EQ(versions->name(), QStringLiteral("Attachments"));
    // The unreadable version is still listed, since names come from the files and not from their
    // content. Asking for its model gives nothing, and models() leaves it out, so three names
    // stand against two models.
    EXPECT_EQ(
        versions->versionNames(), (QStringList { "2019-01-post-attachment", "2019-01-pre-attachment", "2024-05" }));
    EXPECT_TRUE(versions->currentModel().entityNamed("Entry")->attributeNamed("starred"));
    ASSERT_TRUE(versions->modelNamed("2019-01-pre-attachment"));
    EXPECT_FALSE(versions->modelNamed("2019-01-pre-attachment")->entityNamed("Attachment"));
    EXPECT_TRUE(versions->modelNamed("2019-01-pre-attachment")->entityNamed("Photo"));
    EXPECT_FALSE(versions->modelNamed("2019-01-post-attachment"));
    EXPECT_EQ(versions->models().size(), 2);

    const AttachmentStore v1 = makeAttachmentStore("versions-on-use-store");
    QMResult<QVariantMap> metadata
        = PersistentStoreCoordinator::metadataForPersistentStoreOfType(SQLiteStoreType, v1.path);
    ASSERT_TRUE(metadata.ok());
    // The search for a store's version goes past the broken model and still finds the right one.
    EXPECT_EQ(versions->versionNameForStoreMetadata(*metadata), std::optional<QString>("2019-01-pre-attachment"));

    // A current version that cannot be read fails at once.
    write("VersionInfo.json", R"({"format": 1, "currentVersion": "2019-01-post-attachment"})");
    const QMResult<VersionedModel> brokenCurrent = VersionedModel::fromDirectoryReadingEarlierVersionsOnUse(directory);
    ASSERT_FALSE(brokenCurrent.ok());
    EXPECT_TRUE(brokenCurrent.error().is(ObjectStoreErrorDomain, ModelFileFormatError))
        << brokenCurrent.error().description().toStdString();
    // Here no file exists for the named version, which is told apart from an unreadable one by the
    // validation code.
    write("VersionInfo.json", R"({"format": 1, "currentVersion": "2030-01"})");
    const QMResult<VersionedModel> missingCurrent = VersionedModel::fromDirectoryReadingEarlierVersionsOnUse(directory);
    ASSERT_FALSE(missingCurrent.ok());
    EXPECT_TRUE(missingCurrent.error().is(ObjectStoreErrorDomain, ModelValidationError));
}

TEST(MigrationModelVersions, coordinator_asks_for_its_migration_sources_only_for_a_store_in_another_model)
{
    const AttachmentStore v1 = makeAttachmentStore("sources-on-use");
    const QVariantMap migrate { { NSMigratePersistentStoresAutomaticallyOption, true },
        { NSInferMappingModelAutomaticallyOption, true } };
    // Counts over the whole test and is never reset, so the blocks below expect 0, 1 and 2.
    int asked = 0;
    // Returns a callable that hands out the given models and counts each call. The inner lambda
    // copies the list, because the parameter is gone once the outer one returns; the counter is
    // held by reference and outlives every coordinator here.
    const auto sources = [&asked](QList<ManagedObjectModel> models) {
        return [&asked, models] {
            ++asked;
            return models;
        };
    };

    // The store is in the coordinator's own model: no source is read.
    {
        // Migration is allowed and sources are available, so only the matching model explains why
        // the callable is not used. The block closes this coordinator before the next one opens
        // the file.
        PersistentStoreCoordinator same(model(migrationfixtures::attachmentsV1),
            sources({ model(migrationfixtures::attachmentsV2), model(migrationfixtures::attachmentsV3) }));
        ASSERT_TRUE(same.addPersistentStore(SQLiteStoreType, v1.path, migrate).ok());
        EXPECT_EQ(asked, 0);
    }
    // In another model with no source matching: asked once, and refused as
    // an unknown version.
    {
        // The refusal leaves the store in its first model, and the next block depends on that.
        PersistentStoreCoordinator other(
            model(migrationfixtures::attachmentsV3), sources({ model(migrationfixtures::attachmentsV2) }));
        const auto added = other.addPersistentStore(SQLiteStoreType, v1.path, migrate);
        ASSERT_FALSE(added.ok());
        EXPECT_TRUE(added.error().is(QMCocoaErrorDomain, NSPersistentStoreIncompatibleVersionHashError))
            << added.error().description().toStdString();
        EXPECT_EQ(asked, 1);
    }
    // With the store's own model among the sources, the migration is tried
    // from it: whatever its outcome, the version was found.
    {
        PersistentStoreCoordinator other(
            model(migrationfixtures::attachmentsV3), sources({ model(migrationfixtures::attachmentsV1) }));
        const auto added = other.addPersistentStore(SQLiteStoreType, v1.path, migrate);
        EXPECT_EQ(asked, 2);
        // The test leaves open whether this migration succeeds. If it fails, the error must not be
        // the version mismatch, as that would mean the store's model had not been recognised among
        // the sources.
        if (!added.ok()) {
            EXPECT_FALSE(added.error().is(QMCocoaErrorDomain, NSPersistentStoreIncompatibleVersionHashError))
                << added.error().description().toStdString();
        }
    }
}
