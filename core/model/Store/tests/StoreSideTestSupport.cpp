// The store-side tests' stand-in model of journals, entries, tags and attachments, with an in-
// memory store per fixture.
#include "StoreSideTestSupport.h"

#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QUuid>

using namespace platform;

namespace storeside {

namespace {

// Every relationship is declared from both sides with matching inverse names, so a change to one
// end needs the same change at the other. Entries and tags are to-many both ways, whereas a
// journal has many entries and an entry has one journal.
const char* const kModelJSON = R"json({
  "format": 1,
  "name": "StoreSide",
  "entities": [
    {"name": "Journal",
     "attributes": [{"name": "name", "type": "string"},
                    {"name": "isTrashJournal", "type": "boolean", "default": false}],
     "relationships": [{"name": "entries", "destination": "Entry", "inverse": "journal", "toMany": true}]},
    {"name": "Entry",
     "attributes": [{"name": "text", "type": "string"},
                    {"name": "uuid", "type": "string"},
                    {"name": "changeID", "type": "string"},
                    {"name": "modifiedDate", "type": "date"},
                    {"name": "starred", "type": "boolean", "default": false}],
     "relationships": [{"name": "journal", "destination": "Journal", "inverse": "entries"},
                       {"name": "tags", "destination": "Tag", "inverse": "entries", "toMany": true},
                       {"name": "attachments", "destination": "Attachment", "inverse": "entry", "toMany": true}]},
    {"name": "Tag",
     "attributes": [{"name": "name", "type": "string"}],
     "relationships": [{"name": "entries", "destination": "Entry", "inverse": "tags", "toMany": true}]},
    {"name": "Attachment", "abstract": true,
     "attributes": [{"name": "identifier", "type": "string"}],
     "relationships": [{"name": "entry", "destination": "Entry", "inverse": "attachments"}]},
    {"name": "Photo", "parent": "Attachment",
     "attributes": [{"name": "width", "type": "integer32"}]},
    {"name": "SampleNote", "attributes": [{"name": "title", "type": "string"}]},
    {"name": "SampleChecklist", "parent": "SampleNote"},
    {"name": "SampleMemo", "attributes": [{"name": "title", "type": "string"}]}
  ]
})json";

// Parses the model and ties the sample entities to their classes. A parse failure is recorded with
// ADD_FAILURE because gtest's ASSERT macros need a void function; the caller then gets an empty
// model and no classes are registered.
ManagedObjectModel loadSampleModel()
{
    QMResult<ManagedObjectModel> model = modelFromJSON(QByteArray(kModelJSON));
    if (!model) {
        ADD_FAILURE() << model.error().description().toStdString();
        return {};
    }
    // Registration goes by entity name, so these strings must match the names in the JSON.
    ManagedObject::registerClass(QStringLiteral("SampleNote"), [] { return std::make_unique<SampleNote>(); });
    ManagedObject::registerClass(QStringLiteral("SampleChecklist"), [] { return std::make_unique<SampleChecklist>(); });
    ManagedObject::registerClass(QStringLiteral("SampleMemo"), [] { return std::make_unique<SampleMemo>(); });
    return *model;
}

} // namespace

const ManagedObjectModel& sampleModel()
{
    // A local static is built on the first call and then kept, so parsing and class registration
    // run once per process and the returned reference stays valid across tests. A parse failure is
    // therefore reported in the test that asks first.
    static const ManagedObjectModel model = loadSampleModel();
    return model;
}

StoreSideTest::StoreSideTest()
    : coordinator(sampleModel())
{
}

void StoreSideTest::SetUp()
{
    // The fresh UUID gives each test its own in-memory store, so objects saved by one test don't
    // show up in another.
    const QString path = InMemoryStorePathPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QMResult<std::shared_ptr<PersistentStore>> store = coordinator.addPersistentStore(SQLiteStoreType, path);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a store.
    ASSERT_TRUE(store.ok()) << store.error().description().toStdString();
}

std::unique_ptr<ManagedObjectContext> StoreSideTest::newContext()
{
    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::PrivateQueue);
    // The context gets the address of the fixture's own coordinator. Keep the returned pointer
    // local to the test body, so that the context is gone before the fixture is destroyed.
    context->setPersistentStoreCoordinator(&coordinator);
    return context;
}

void StoreSideTest::saveOrFail(ManagedObjectContext& context)
{
    // The call waits for the block, which is what makes capturing the local references sound.
    context.performAndWait([&] {
        const QMStatus saved = context.save();
        // ASSERT leaves only the lambda: the test is marked as failed, but saveOrFail returns
        // normally and its caller goes on.
        ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
    });
}

ManagedObject* StoreSideTest::insert(ManagedObjectContext& context, const QString& entity, const QVariantMap& values)
{
    ManagedObject* object = nullptr;
    context.performAndWait([&] {
        object = context.insertNewObjectForEntityForName(entity);
        // Leaving here keeps object null, which the check after the block reports with the
        // entity's name.
        if (!object)
            return;
        for (auto it = values.begin(); it != values.end(); ++it)
            object->setValueForKey(it.key(), it.value());
    });
    // EXPECT rather than ASSERT, since this function returns a value; a caller can still receive
    // null. Nothing has been saved at this point.
    EXPECT_NE(object, nullptr) << entity.toStdString();
    return object;
}

} // namespace storeside
