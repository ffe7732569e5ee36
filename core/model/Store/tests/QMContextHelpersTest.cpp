// Context helpers: marks and their defaults, values that are not Booleans, throwing performs,
// persisted existence and index removal.
#include "core/model/Store/QMContextHelpers.h"
#include "core/model/Store/QMContextMarks.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"

#include "LogCapture.h"
#include "StoreSideTestSupport.h"

#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/objectstore/model/EntityDescription.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

class QMContextHelpersTest : public storeside::StoreSideTest { };

// Pairs a mark's two functions with the key it is kept under, so that one loop can test every mark
// through its functions and also look at the stored entry directly.
struct MarkAccess {
    const char* name;
    bool (*get)(ManagedObjectContext&);
    void (*set)(ManagedObjectContext&, bool);
    QString key;
};

// The second key has no leading "is", unlike the name of its getter, so a key can't be derived
// from the function name.
const MarkAccess kMarks[] = {
    { "makesAutomatedChanges", makesAutomatedChanges, setMakesAutomatedChanges,
        QStringLiteral("makesAutomatedChanges") },
    { "isRandomJournalGenerationContext", isRandomJournalGenerationContext, setIsRandomJournalGenerationContext,
        QStringLiteral("randomJournalGenerationContext") },
};

// Only the start is compared, because the logged texts go on with details of the error that the
// tests do not fix.
bool hasMessageStartingWith(const QStringList& messages, const QString& prefix)
{
    for (const QString& m : messages) {
        if (m.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

TEST_F(QMContextHelpersTest, marks_default_to_false_and_keep_an_entry_when_cleared)
{
    for (const MarkAccess& mark : kMarks) {
        SCOPED_TRACE(mark.name);
        // A fresh context for each mark, so that an entry left by the previous round can't affect
        // the default or the check of the other mark.
        auto context = newContext();
        EXPECT_FALSE(mark.get(*context));
        mark.set(*context, true);
        EXPECT_TRUE(mark.get(*context));
        mark.set(*context, false);
        EXPECT_FALSE(mark.get(*context));
        // Clearing stores false and does not remove the key. The getter can't show the difference,
        // as a missing entry reads false too, so the entry itself is inspected.
        context->performAndWait([&] {
            ASSERT_TRUE(context->userInfo().contains(mark.key));
            EXPECT_EQ(context->userInfo().value(mark.key), QVariant(false));
        });
        // The other mark is untouched.
        for (const MarkAccess& other : kMarks) {
            if (other.key != mark.key) {
                EXPECT_FALSE(other.get(*context));
            }
        }
    }
}

TEST_F(QMContextHelpersTest, marks_read_false_for_values_that_are_not_booleans)
{
    // QVariant would convert the string "true", 1 and 1.0 to true. The marks must go by the stored
    // type instead, so that only a real Boolean can switch them on.
    const QVariant values[] = { QStringLiteral("true"), 1, 1.0, QVariantList { true } };
    for (const MarkAccess& mark : kMarks) {
        for (const QVariant& value : values) {
            auto context = newContext();
            // The value is put in directly, past the setter, since the setter accepts nothing but
            // a Boolean.
            context->performAndWait([&] { context->userInfo().insert(mark.key, value); });
            EXPECT_FALSE(mark.get(*context)) << mark.name << " " << value.typeName();
        }
    }
}

TEST_F(QMContextHelpersTest, marks_work_from_inside_the_context_queue)
{
    auto context = newContext();
    bool read = false;
    // The accessors are called here by code that already occupies the context's queue. If they
    // waited for that queue without noticing they were on it, this block would never end.
    context->performAndWait([&] {
        setMakesAutomatedChanges(*context, true);
        read = makesAutomatedChanges(*context);
    });
    EXPECT_TRUE(read);
}

TEST_F(QMContextHelpersTest, perform_throwing_and_wait_passes_value_or_error_out)
{
    auto context = newContext();
    QString label;
    QMResult<int> value = performThrowingAndWait(*context, [&]() -> QMResult<int> {
        // Recording the label from inside the block proves that it ran on the context's queue and
        // not simply on the calling thread.
        label = DispatchQueue::currentLabel();
        return 42;
    });
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, 42);
    EXPECT_EQ(label, QStringLiteral("ManagedObjectContext"));

    const QMError e
        = QMError::fromRecord(QStringLiteral("TestDomain"), 7, { { QStringLiteral("k"), QStringLiteral("v") } });
    // The block reports failure by returning an error, not by throwing a C++ exception. The
    // comparison below covers the error as a whole, so it must come out unaltered.
    QMResult<int> failed = performThrowingAndWait(*context, [&]() -> QMResult<int> { return e; });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), e);

    // The same error through the result type that carries no value, which has to work for blocks
    // that only succeed or fail.
    QMStatus status = performThrowingAndWait(*context, [&]() -> QMStatus { return e; });
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), e);

    // Nested inside the context's own queue it runs inline.
    QMResult<QString> nested = QMError();
    // `nested` starts out as an error, so it can be ok only if the inner block ran and its value
    // was handed back before the outer block ended.
    context->performAndWait([&] {
        nested = performThrowingAndWait(*context, [&]() -> QMResult<QString> { return QStringLiteral("inner"); });
    });
    ASSERT_TRUE(nested.ok());
    EXPECT_EQ(*nested, QStringLiteral("inner"));
}

TEST_F(QMContextHelpersTest, exists_in_persistent_store_only_once_saved)
{
    auto context = newContext();
    ManagedObject* entry = insert(*context, QStringLiteral("Entry"));
    // This tag is deleted before the first save, so it never gets a row. It covers an object that
    // has neither stored data nor a context to ask.
    ManagedObject* discarded = insert(*context, QStringLiteral("Tag"));
    EXPECT_FALSE(existsInPersistentStore(entry));
    context->performAndWait([&] { context->deleteObject(discarded); });
    saveOrFail(*context);
    EXPECT_TRUE(existsInPersistentStore(entry));
    EXPECT_FALSE(existsInPersistentStore(discarded)); // never saved, no context any more
    EXPECT_FALSE(existsInPersistentStore(nullptr));

    // A pending deletion does not count: the row is still stored.
    context->performAndWait([&] { context->deleteObject(entry); });
    EXPECT_TRUE(existsInPersistentStore(entry));
    saveOrFail(*context);
    EXPECT_FALSE(existsInPersistentStore(entry));

    // A row deleted by another context is gone for this one's object too.
    ManagedObject* tag = insert(*context, QStringLiteral("Tag"));
    saveOrFail(*context);
    auto other = newContext();
    other->performAndWait([&] {
        // A managed object belongs to one context, so the other context looks up its own object
        // for the same row by ID and does not touch `tag`.
        ManagedObject* same = other->objectWithID(tag->objectID());
        other->deleteObject(same);
        ASSERT_TRUE(other->save().ok());
    });
    // Nothing in the first context marks `tag` as deleted, so the right answer can only come from
    // asking the store, not from the object's own state.
    EXPECT_FALSE(existsInPersistentStore(tag));
}

TEST(QMIndexSetRemoval, removing_indexes_leaves_the_receiver_alone)
{
    // In the first row, {1, 2, 3, 7} without {2, 7, 9} leaves {1, 3}; the 9 is not in the receiver
    // and is ignored. The other rows cover nothing to remove, an empty receiver and a receiver
    // that is emptied.
    const struct {
        std::set<quint64> receiver, removed, expected;
    } cases[] = {
        { { 1, 2, 3, 7 }, { 2, 7, 9 }, { 1, 3 } },
        { { 1, 2 }, {}, { 1, 2 } },
        { {}, { 1 }, {} },
        { { 5 }, { 5 }, {} },
    };
    for (const auto& c : cases) {
        // The result is a new set; this copy shows that the set passed in keeps its contents.
        const std::set<quint64> before = c.receiver;
        EXPECT_EQ(removingIndexes(c.receiver, c.removed), c.expected);
        EXPECT_EQ(c.receiver, before);
    }
}

TEST_F(QMContextHelpersTest, inaccessible_fault_is_logged_and_handled)
{
    QMManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    ManagedObject* entry = insert(context, QStringLiteral("Entry"));
    const ManagedObjectID id = entry->objectID();
    const EntityDescription* entity = coordinator.managedObjectModel().entityNamed(QStringLiteral("Entry"));
    const PropertyDescription* text = entity->attributeNamed(QStringLiteral("text"));

    // Capturing starts only after the object has been set up, so that the two calls below account
    // for the two records expected.
    storeside::LogCapture log;
    bool withProperty = false;
    bool withoutProperty = false;
    context.performAndWait([&] {
        withProperty = context.shouldHandleInaccessibleFault(entry, id, text);
        // Without a property the fault is still handled, and the message ends right after
        // "Triggered by property: " with no name.
        withoutProperty = context.shouldHandleInaccessibleFault(entry, id, nullptr);
    });
    EXPECT_TRUE(withProperty);
    EXPECT_TRUE(withoutProperty);

    const QString prefix = QStringLiteral("Should handle inaccessible fault called on object: ")
        + QMManagedObjectDescription(entry) + QStringLiteral(" with ID ") + id.description()
        + QStringLiteral(". Triggered by property: ");
    const std::vector<LogMessage> records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, prefix + QStringLiteral("text"));
    EXPECT_EQ(records[1].message, prefix);
    for (const LogMessage& m : records) {
        EXPECT_EQ(m.flag, 4u);
        EXPECT_EQ(m.context, 100);
    }
    EXPECT_TRUE(QMManagedObjectDescription(entry).contains(id.description()));
}

TEST_F(QMContextHelpersTest, save_if_possible_saves_or_logs_the_failure)
{
    auto context = newContext();
    ManagedObject* tag = insert(*context, QStringLiteral("Tag"), { { QStringLiteral("name"), QStringLiteral("a") } });
    context->performAndWait([&] { saveIfPossible(*context); });
    EXPECT_TRUE(existsInPersistentStore(tag));

    // A conflicting edit by another context makes the next save fail.
    auto other = newContext();
    // The order makes the conflict: the first context saved the name as "a", this one then stores
    // "b" behind its back, and the first goes on to edit from its outdated state to "c".
    other->performAndWait([&] {
        other->objectWithID(tag->objectID())->setValueForKey(QStringLiteral("name"), QStringLiteral("b"));
        ASSERT_TRUE(other->save().ok());
    });
    context->performAndWait([&] { tag->setValueForKey(QStringLiteral("name"), QStringLiteral("c")); });
    storeside::LogCapture log;
    context->performAndWait([&] { saveIfPossible(*context); });
    bool stillChanged = false;
    // saveIfPossible returns no result here, so failure shows in two other ways: the edit is still
    // pending in the context, and the error has been logged.
    context->performAndWait([&] { stillChanged = context->hasChanges(); });
    EXPECT_TRUE(stillChanged);
    EXPECT_TRUE(hasMessageStartingWith(log.messages(), QStringLiteral("Error saving data: ")));
}

TEST_F(QMContextHelpersTest, save_if_possible_does_nothing_without_changes_or_stores)
{
    storeside::LogCapture log;
    auto context = newContext();
    context->performAndWait([&] { saveIfPossible(*context); });

    // This coordinator has a model but no store. It is declared before the context that uses it,
    // so that the context is destroyed first.
    PersistentStoreCoordinator storeless(storeside::sampleModel());
    ManagedObjectContext unstored(ManagedObjectContextConcurrencyType::PrivateQueue);
    unstored.setPersistentStoreCoordinator(&storeless);
    insert(unstored, QStringLiteral("Tag"));
    bool changes = false;
    // The tag must stay pending: with no store to write to, the save is skipped and, unlike a
    // failed one, logs no error.
    unstored.performAndWait([&] {
        saveIfPossible(unstored);
        changes = unstored.hasChanges();
    });
    EXPECT_TRUE(changes);
    EXPECT_FALSE(hasMessageStartingWith(log.messages(), QStringLiteral("Error saving data: ")));
}

TEST_F(QMContextHelpersTest, save_if_possible_async_resumes_after_the_save)
{
    auto context = newContext();
    ManagedObject* tag = insert(*context, QStringLiteral("Tag"));
    DispatchSemaphore done(0);
    bool savedBeforeCompletion = false;
    saveIfPossibleAsync(*context, [&] {
        // Sampled inside the completion, because a check made after the wait could not tell
        // whether the save came before the completion or just after it.
        savedBeforeCompletion = !context->hasChanges();
        done.signal();
    });
    // The wait blocks this thread, so the completion has to be delivered by another one. The limit
    // turns a lost completion into a failure instead of a hang.
    ASSERT_TRUE(done.wait(std::chrono::seconds(30)));
    EXPECT_TRUE(savedBeforeCompletion);
    EXPECT_TRUE(existsInPersistentStore(tag));
}

TEST_F(QMContextHelpersTest, safe_count_logs_and_answers_zero_on_failure)
{
    auto context = newContext();
    insert(*context, QStringLiteral("Tag"));
    insert(*context, QStringLiteral("Tag"));
    storeside::LogCapture log;
    FetchRequest tags;
    tags.entityName = QStringLiteral("Tag");
    FetchRequest unknown;
    unknown.entityName = QStringLiteral("NoSuchEntity");
    quint64 good = 0;
    // Starting from 7 shows that the 0 comes from the call and is not just the variable's first
    // value.
    quint64 bad = 7;
    context->performAndWait([&] {
        good = safeCountForFetchRequest(*context, tags);
        bad = safeCountForFetchRequest(*context, unknown);
    });
    EXPECT_EQ(good, 2u);
    EXPECT_EQ(bad, 0u);
    EXPECT_TRUE(hasMessageStartingWith(log.messages(), QStringLiteral("Error in -safeCountForFetchRequest: ")));
}
