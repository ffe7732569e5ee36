// Deleting objects: each delete rule's effect on related objects, in the
// context and in the store after saving.

#include "ContextTestSupport.h"

using namespace platform;
using namespace contexttest;

namespace {

class ContextDeleteRulesTest : public ContextTest {
protected:
    // Replaces the fixture's default model with one whose Owner has a relationship for each delete
    // rule.
    ContextDeleteRulesTest()
        : ContextTest(deleteRulesModel())
    {
    }

    // Asks the coordinator and not a context, so deletions that are pending in a context do not
    // show in the number.
    qint64 storedItems()
    {
        RowFetch spec;
        spec.entityName = "Item";
        spec.resultType = FetchResultType::Count;
        return coordinator.fetchRows(spec)->count;
    }
};

// The inverse is the item's side of the relationship. The last two flags describe the item in the
// context right after the deletion, before any save.
struct RuleCase {
    const char* relationship;
    const char* inverse;
    bool saves;
    bool itemDeleted;
    bool inverseCleared;
};

TEST_F(ContextDeleteRulesTest, each_rule_applies_to_related_objects)
{
    const RuleCase cases[] = {
        { "nullified", "nullOwner", true, false, true },
        { "cascaded", "cascadeOwner", true, true, true },
        { "denied", "denyOwner", false, false, false },
        { "untouched", "plainOwner", true, false, false },
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.relationship);
        auto setup = newContext();
        ManagedObject* owner = setup->insertNewObjectForEntityForName("Owner");
        ManagedObject* item = setup->insertNewObjectForEntityForName("Item");
        owner->addObject(c.relationship, item);
        saveOrFail(*setup);
        // Taken per case because items of earlier cases stay in the same store. The second case
        // starts with 2 items and ends with 1, and the third starts with 2 again.
        const qint64 itemsBefore = storedItems();

        auto context = newContext();
        ManagedObject* savedOwner = context->objectWithID(owner->objectID());
        ManagedObject* savedItem = context->objectWithID(item->objectID());
        // Proves the link was there to begin with; otherwise the check for a cleared inverse could
        // pass without the rule doing anything.
        ASSERT_EQ(savedItem->objectForKey(c.inverse), savedOwner);
        context->deleteObject(savedOwner);
        EXPECT_TRUE(savedOwner->isDeleted());
        EXPECT_EQ(savedItem->isDeleted(), c.itemDeleted);
        EXPECT_EQ(savedItem->objectForKey(c.inverse) == nullptr, c.inverseCleared);

        const QMStatus saved = context->save();
        EXPECT_EQ(saved.ok(), c.saves);
        if (!c.saves) {
            EXPECT_TRUE(saved.error().is(QMCocoaErrorDomain, NSValidationRelationshipDeniedDeleteError));
            // Nothing was written; the deletion is still pending.
            EXPECT_TRUE(storetest::rowOf(coordinator, owner->objectID()).objectID.isValid());
            EXPECT_TRUE(context->hasChanges());
            EXPECT_EQ(context->deletedObjects(), QList<ManagedObject*> { savedOwner });
            // Emptying the relationship lets the deletion through.
            savedOwner->removeObject(c.relationship, savedItem);
            // With the relationship empty the deny rule has nothing left to object to, so the same
            // pending deletion now saves.
            ASSERT_TRUE(context->save().ok());
        }
        EXPECT_FALSE(storetest::rowOf(coordinator, owner->objectID()).objectID.isValid());
        EXPECT_EQ(storedItems(), c.itemDeleted ? itemsBefore - 1 : itemsBefore);
        // This covers the untouched rule too: in the context the item still pointed at the deleted
        // owner, yet its stored row no longer yields a value.
        if (!c.itemDeleted) {
            EXPECT_FALSE(storetest::rowOf(coordinator, item->objectID()).values.value(c.inverse).isValid());
        }
    }
}

TEST_F(ContextDeleteRulesTest, deleting_an_unsaved_object_discards_it)
{
    auto context = newContext();
    ManagedObject* owner = context->insertNewObjectForEntityForName("Owner");
    ManagedObject* item = context->insertNewObjectForEntityForName("Item");
    owner->addObject("cascaded", item);
    // The cascade takes the unsaved item along. Neither object has a row in the store, so dropping
    // them leaves the context with no changes and the save below adds no item.
    context->deleteObject(owner);
    EXPECT_FALSE(context->hasChanges());
    EXPECT_TRUE(context->insertedObjects().isEmpty());
    EXPECT_EQ(context->objectRegisteredForID(item->objectID()), nullptr);
    saveOrFail(*context);
    EXPECT_EQ(storedItems(), 0);
}

} // namespace
