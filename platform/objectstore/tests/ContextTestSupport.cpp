// The context tests' coordinator with one store on the journal model, saved sample rows and fetch
// helpers.
#include "ContextTestSupport.h"

using namespace platform;

namespace contexttest {

// Builds the fixture that the context tests derive from, and a second model whose relationships
// differ in their delete rule. The constructor hands a model to the coordinator, SetUp adds a
// store to it, and newContext attaches each new context to that same coordinator, so rows saved
// through one context can be fetched through another. Contexts get the coordinator's address, so a
// test lets go of them before the fixture is destroyed.
const ManagedObjectModel& deleteRulesModel()
{
    // Loaded on the first call and kept for the rest of the process, so the returned reference
    // stays valid for each fixture built on it.
    static const ManagedObjectModel model = testgraph::loadModel(R"json({
  "format": 1,
  "name": "Rules",
  "entities": [
    {"name": "Owner",
     "attributes": [{"name": "name", "type": "string"}],
     "relationships": [
       {"name": "nullified", "destination": "Item", "inverse": "nullOwner", "toMany": true, "deleteRule": "nullify"},
       {"name": "cascaded", "destination": "Item", "inverse": "cascadeOwner", "toMany": true, "deleteRule": "cascade"},
       {"name": "denied", "destination": "Item", "inverse": "denyOwner", "toMany": true, "deleteRule": "deny"},
       {"name": "untouched", "destination": "Item", "inverse": "plainOwner", "toMany": true, "deleteRule": "noAction"},
       {"name": "steps", "destination": "Item", "inverse": "stepOwner", "toMany": true, "ordered": true}]},
    {"name": "Item",
     "attributes": [{"name": "name", "type": "string"}],
     "relationships": [
       {"name": "nullOwner", "destination": "Owner", "inverse": "nullified"},
       {"name": "cascadeOwner", "destination": "Owner", "inverse": "cascaded"},
       {"name": "denyOwner", "destination": "Owner", "inverse": "denied"},
       {"name": "plainOwner", "destination": "Owner", "inverse": "untouched"},
       {"name": "stepOwner", "destination": "Owner", "inverse": "steps"}]}
  ]
})json");
    return model;
}

ContextTest::ContextTest(const ManagedObjectModel& model)
    : coordinator(model)
{
}

void ContextTest::SetUp()
{
    store = storetest::addStore(coordinator, storetest::newStorePath("context"));
    // After a fatal failure in SetUp gtest skips the test body, so tests may use the store without
    // checking it.
    ASSERT_TRUE(store);
}

std::unique_ptr<ManagedObjectContext> ContextTest::newContext()
{
    auto context = std::make_unique<ManagedObjectContext>(ManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(&coordinator);
    return context;
}

void ContextTest::saveOrFail(ManagedObjectContext& context)
{
    // ASSERT_TRUE returns from this helper only: the test is marked as failed, but the caller runs
    // on.
    const QMStatus saved = context.save();
    ASSERT_TRUE(saved.ok()) << saved.error().description().toStdString();
}

QStringList ContextTest::fetchTitles(ManagedObjectContext& context, const FetchRequest& request, const QString& key)
{
    QMResult<FetchRequestResult> result = context.executeFetchRequest(request);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().description().toStdString());
    QStringList titles;
    // A failed fetch has been recorded above and yields an empty list.
    if (result.ok()) {
        for (ManagedObject* o : result->objects)
            titles.append(o->valueForKey(key).toString());
    }
    return titles;
}

} // namespace contexttest
