// Opening stores of older model versions, and two processes preparing one
// store.

#include "core/services/DataModel/QMDataModel.h"
#include "core/services/DataModel/QMMappingModelFile.h"

#include "core/services/Migrations/QMDataModelMigrationManager.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/model/VersionedModel.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/testsupport/SelfProcess.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <chrono>

using namespace platform;

namespace {

// A store file in the version before the attachment entities were combined:
// one journal, one entry, a photo and an audio recording of it.
void writePreAttachmentStore(const QString& path)
{
    // The store is created with the old version's model, so its metadata carries that version's
    // hashes and the later opening has something to migrate.
    const std::optional<ManagedObjectModel> pre
        = QMDataModel::quillmarkVersionedModel().modelNamed(QMModelVersionPreAttachment);
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(pre.has_value());
    // Declared before the context that points to it, so the context is destroyed first. Both are
    // gone when the helper returns, before a test opens the file itself.
    PersistentStoreCoordinator coordinator(*pre);
    ASSERT_TRUE(coordinator.addPersistentStore(SQLiteStoreType, path, {}).ok());
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    // A private-queue context may be used on its own queue only. The call blocks until the block
    // has run, so capturing locals by reference works.
    context.performAndWait([&] {
        ManagedObject* journal = context.insertNewObjectForEntityForName(QStringLiteral("Journal"));
        journal->setValueForKey(QStringLiteral("name"), QStringLiteral("Travel"));
        ManagedObject* entry = context.insertNewObjectForEntityForName(QStringLiteral("Entry"));
        entry->setValueForKey(QStringLiteral("uuid"), QStringLiteral("E1"));
        entry->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journal));
        // Just the attachment's side of the relationship is set; the entry's own list of
        // attachments is left to the inverse.
        for (const auto& [entity, identifier] : { std::pair { QStringLiteral("Photo"), QStringLiteral("P1") },
                 { QStringLiteral("Audio"), QStringLiteral("A1") } }) {
            ManagedObject* attachment = context.insertNewObjectForEntityForName(entity);
            attachment->setValueForKey(QStringLiteral("identifier"), identifier);
            attachment->setValueForKey(QStringLiteral("entry"), QVariant::fromValue(entry));
        }
        // One save writes all four objects.
        const QMStatus saved = context.save();
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    });
}

// Makes the process count as a test host for each test. The check and the migration runner are
// static state of QMDataModel and would reach into the next test, so TearDown clears both, even
// after a test that failed half way.
class DataModelMigrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMDataModel::setTestingProcessCheck([] { return true; });
    }
    void TearDown() override
    {
        QMDataModel::setTestingProcessCheck({});
        QMDataModel::setMigrationRunner({});
    }
};

// Each label gets its own directory, so files written beside the store, such as "runs.log" or a
// ".combining" leftover, do not mix between tests.
QString scratchStorePath(const QString& label)
{
    return testsupport::makeScratchDirectory(label) + QStringLiteral("/Quillmark.sqlite");
}

} // namespace

// Reads the real resource of the core bundle, so an entity or destination property in it that the
// two models do not know fails here.
TEST_F(DataModelMigrationTest, shipped_mapping_loads_between_the_two_historical_versions)
{
    const VersionedModel& versions = QMDataModel::quillmarkVersionedModel();
    // The models are dereferenced below without a further check, which is undefined for an empty
    // optional; these assertions stop the test first.
    ASSERT_TRUE(versions.versionNames().contains(QMModelVersionPreAttachment));
    ASSERT_TRUE(versions.versionNames().contains(QMModelVersionPostAttachment));
    QMResult<MappingModel> mapping = QMMappingModelNamed(QMMappingToCombineAttachmentsName,
        *versions.modelNamed(QMModelVersionPreAttachment), *versions.modelNamed(QMModelVersionPostAttachment));
    ASSERT_TRUE(mapping.ok()) << mapping.error().description().toStdString();
    // A set, because several entity mappings may share a destination. The test asks that each of
    // the four kinds is reached at least once and allows others.
    QSet<QString> destinations;
    for (const EntityMapping& entityMapping : mapping->entityMappings)
        destinations.insert(entityMapping.destinationEntityName);
    for (const char* kind : { "Photo", "Audio", "Video", "PDFAttachment" })
        EXPECT_TRUE(destinations.contains(QString::fromLatin1(kind))) << kind;
}

TEST_F(DataModelMigrationTest, mapping_files_with_faults_are_rejected)
{
    const VersionedModel& versions = QMDataModel::quillmarkVersionedModel();
    const ManagedObjectModel pre = *versions.modelNamed(QMModelVersionPreAttachment);
    const ManagedObjectModel post = *versions.modelNamed(QMModelVersionPostAttachment);
    // Each text stops at a different check: it is not JSON, its format is 2 instead of 1, its
    // destination is not a concrete entity, its source entity is unknown, or it lists a property
    // the destination lacks. In the last one the fault is the key "noSuchAttribute"; the key path
    // "identifier" is not looked up in the source.
    for (const char* json : {
             "not json",
             R"({"format": 2, "entityMappings": []})",
             R"({"format": 1, "entityMappings": [{"name": "X", "destination": "Attachment"}]})",
             R"({"format": 1, "entityMappings": [{"name": "X", "source": "Nope", "destination": "Photo"}]})",
             R"({"format": 1, "entityMappings": [{"name": "X", "source": "Photo", "destination": "Photo",
                 "attributes": {"noSuchAttribute": "identifier"}}]})",
         }) {
        SCOPED_TRACE(json);
        const QMResult<MappingModel> mapping = QMMappingModelFromJSON(QByteArray(json), pre, post);
        ASSERT_FALSE(mapping.ok());
        // All these faults carry the same code, so this does not tell which check refused the
        // text.
        EXPECT_TRUE(mapping.error().is(QMCocoaErrorDomain, NSMigrationError))
            << mapping.error().description().toStdString();
    }
}

TEST_F(DataModelMigrationTest, pre_attachment_store_is_combined_and_brought_to_the_current_model)
{
    const QString path = scratchStorePath(QStringLiteral("combine"));
    writePreAttachmentStore(path);
    // This way of opening allows migration, so combining the attachments and moving on to the
    // current model both happen inside the call.
    auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(path));
    ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
    std::shared_ptr<QMDataModel> model = *opened;

    auto context = model->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->performAndWait([&] {
        // Asking for Attachment must return photos and audio recordings alike, which shows that
        // both now descend from that one entity.
        FetchRequest request;
        request.entityName = QStringLiteral("Attachment");
        // The sort fixes the positions used below: "A1" comes before "P1", so the audio recording
        // is at 0 and the photo at 1.
        request.sortDescriptors = { SortDescriptor { QStringLiteral("identifier"), true } };
        auto attachments = context->executeFetchRequest(request);
        ASSERT_TRUE(attachments.ok()) << attachments.error().description().toStdString();
        // A failed assertion here leaves the block, not the test; it still guards the two at()
        // calls that follow.
        ASSERT_EQ(attachments->objects.size(), 2);
        ManagedObject* audio = attachments->objects.at(0);
        ManagedObject* photo = attachments->objects.at(1);
        EXPECT_EQ(audio->entity()->name(), QStringLiteral("Audio"));
        EXPECT_EQ(photo->entity()->name(), QStringLiteral("Photo"));
        EXPECT_EQ(photo->valueForKey(QStringLiteral("identifier")).toString(), QStringLiteral("P1"));
        ManagedObject* entry = photo->objectForKey(QStringLiteral("entry"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->valueForKey(QStringLiteral("uuid")).toString(), QStringLiteral("E1"));
        // Compares pointers: within one context both attachments must lead to the very same entry
        // object.
        EXPECT_EQ(audio->objectForKey(QStringLiteral("entry")), entry);
        // The old store was filled from the attachment side, so this checks that the combined
        // relationship is complete in the other direction too.
        EXPECT_EQ(entry->objectsForKey(QStringLiteral("attachments")).size(), 2);
        ManagedObject* journal = entry->objectForKey(QStringLiteral("journal"));
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journal->valueForKey(QStringLiteral("name")).toString(), QStringLiteral("Travel"));
    });
    context.reset();
    // The store file now holds the current model.
    QMResult<QVariantMap> metadata
        = PersistentStoreCoordinator::metadataForPersistentStoreOfType(SQLiteStoreType, path);
    ASSERT_TRUE(metadata.ok());
    EXPECT_TRUE(isConfigurationCompatibleWithStoreMetadata(QMDataModel::quillmarkModel(), *metadata));
}

TEST_F(DataModelMigrationTest, combining_works_beside_the_store_and_replaces_a_leftover_of_an_interrupted_run)
{
    const QString path = scratchStorePath(QStringLiteral("combine-leftover"));
    writePreAttachmentStore(path);
    // What a run killed midway leaves: a partial file and its journal.
    for (const QString& leftover :
        { path + QStringLiteral(".combining"), path + QStringLiteral(".combining-journal") }) {
        // The file object ends with each round of the loop, which closes it and puts the text on
        // disk before the store is opened.
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // This text is no database, so a migration that tried to carry on with the leftover could
        // not succeed.
        file.write("not a store");
    }
    auto opened = QMDataModel::prepareBaseContextWithStoreURL(QUrl::fromLocalFile(path));
    ASSERT_TRUE(opened.ok()) << opened.error().description().toStdString();
    auto context = (*opened)->contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue);
    context->performAndWait([&] {
        FetchRequest request;
        request.entityName = QStringLiteral("Attachment");
        auto attachments = context->executeFetchRequest(request);
        ASSERT_TRUE(attachments.ok()) << attachments.error().description().toStdString();
        // Both attachments arrive, so the data came from the store and not from the leftover.
        EXPECT_EQ(attachments->objects.size(), 2);
    });
    // Nothing of the migration is left beside the store.
    const QStringList names = QFileInfo(path).dir().entryList({ QStringLiteral("*.combining*") }, QDir::Files);
    EXPECT_TRUE(names.isEmpty()) << names.join(' ').toStdString();
}

TEST_F(DataModelMigrationTest, older_store_without_migration_fails_and_stays_as_it_was)
{
    const QString path = scratchStorePath(QStringLiteral("nomigration"));
    writePreAttachmentStore(path);
    // Taken before the attempt, to compare with what the file says afterwards.
    const QVariantMap before = *PersistentStoreCoordinator::metadataForPersistentStoreOfType(SQLiteStoreType, path);

    // The completion may run on another queue. It signals after storing both results, so they can
    // be read once the wait has succeeded.
    DispatchSemaphore done(0);
    std::optional<QMError> error;
    std::shared_ptr<QMDataModel> model;
    QMDataModel::prepareDataModelAllowingMigration(
        false, QUrl::fromLocalFile(path), [&](std::shared_ptr<QMDataModel> m, std::optional<QMError> e) {
            model = std::move(m);
            error = std::move(e);
            done.signal();
        });
    ASSERT_TRUE(done.wait(std::chrono::seconds(60)));
    EXPECT_FALSE(model);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->is(QMCocoaErrorDomain, NSPersistentStoreIncompatibleVersionHashError))
        << error->description().toStdString();
    const QVariantMap after = *PersistentStoreCoordinator::metadataForPersistentStoreOfType(SQLiteStoreType, path);
    // The version hashes name the model a store was written with; unchanged hashes mean that it
    // was not migrated. The rest of the file is not compared.
    EXPECT_EQ(after.value(NSStoreModelVersionHashesKey), before.value(NSStoreModelVersionHashesKey));
}

// ---- Two processes preparing one store ----

namespace {

// Each migration appends its name and process id to "runs.log" in the store
// directory.
QList<QMDataModelMigrationPtr> loggingMigrations(const QString& directory)
{
    QList<QMDataModelMigrationPtr> migrations;
    for (const QString& name : { QStringLiteral("TwoProcessFirst"), QStringLiteral("TwoProcessSecond") }) {
        // Name and directory are captured by value, because the block runs long after this loop
        // has ended.
        migrations << std::make_shared<QMDataModelMigration>(
            name, [name, directory](QMManagedObjectContext&, QMDataModelMigration::Completion completion) {
                // Append mode lets both processes write to one file without wiping each other's
                // lines.
                QFile log(directory + QStringLiteral("/runs.log"));
                if (log.open(QIODevice::Append))
                    log.write(name.toUtf8() + '\n');
                // Closed before the completion is called, so the line is in the file by the time
                // the migration counts as done.
                log.close();
                // No error means that the migration succeeded.
                completion(std::nullopt);
            });
    }
    return migrations;
}

// Prepares the store named by QM_TWO_PROCESS_STORE with the logging
// migrations; answers whether it succeeded.
bool prepareWithLoggingMigrations(const QString& storePath)
{
    const QString directory = QFileInfo(storePath).absolutePath();
    auto manager = QMDataModelMigrationManager::createForTesting(loggingMigrations(directory));
    // The manager has a check of its own, apart from the one SetUp gives the data model; here it
    // answers that this is no test host.
    manager->setTestingProcessCheck([] { return false; });
    // The runner refers to local variables of this function, so it must be cleared again before
    // the function returns.
    QMDataModel::setMigrationRunner([&](PersistentStoreCoordinator* coordinator, std::function<void()> callback) {
        manager->performMigrationsIfNecessary(coordinator, std::move(callback));
    });
    DispatchSemaphore done(0);
    bool prepared = false;
    QMDataModel::prepareDataModelWithStoreURL(
        QUrl::fromLocalFile(storePath), [&](std::shared_ptr<QMDataModel> model, std::optional<QMError>) {
            prepared = model != nullptr;
            done.signal();
        });
    // Generous, since the other process may hold the store's lock for its whole preparation before
    // this one gets its turn.
    const bool finished = done.wait(std::chrono::seconds(120));
    // Lets the manager's remaining operations end while the manager and the runner are still
    // there.
    manager->operationQueue().waitUntilAllOperationsAreFinished();
    QMDataModel::setMigrationRunner({});
    // A timeout counts as failure, and `prepared` is then not read at all.
    return finished && prepared;
}

} // namespace

// The prefix keeps this out of an ordinary run. The test below starts the test program again with
// this name, and the store's path comes through the environment.
TEST_F(DataModelMigrationTest, DISABLED_TwoProcessHelper)
{
    const QString path = qEnvironmentVariable("QM_TWO_PROCESS_STORE");
    // Run by hand without the variable, it fails here before any store is touched.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(prepareWithLoggingMigrations(path));
}

TEST_F(DataModelMigrationTest, two_processes_preparing_one_store_run_each_migration_once)
{
    const QString path = scratchStorePath(QStringLiteral("twoprocess"));
    // The child is started first and not waited for, so both processes prepare the same store at
    // about the same time and either may come first.
    std::unique_ptr<QProcess> child
        = testsupport::startSelf(QStringLiteral("DataModelMigrationTest.DISABLED_TwoProcessHelper"),
            { { QStringLiteral("QM_TWO_PROCESS_STORE"), path } });
    ASSERT_TRUE(child);
    EXPECT_TRUE(prepareWithLoggingMigrations(path));
    const testsupport::SelfRun run = testsupport::finishSelf(*child);
    EXPECT_TRUE(run.helperPassed()) << run.output.toStdString();

    QFile log(QFileInfo(path).absolutePath() + QStringLiteral("/runs.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList runs = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two lines in list order are expected; had both processes run both migrations, there would be
    // four. Skipping empty parts drops the piece after the last newline.
    EXPECT_EQ(runs, (QStringList { QStringLiteral("TwoProcessFirst"), QStringLiteral("TwoProcessSecond") }));
}
