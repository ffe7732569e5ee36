// Deferred feed items re-applied in passes, debounced after key imports.

#include "core/sync/Sync/Requests/QMSyncDeferredItemsProcessor.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/sync/Encryption/Service/QMSyncCryptoService.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/entities/Sharing/QMEntryComment.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItem.h"
#include "core/sync/Sync/Requests/QMSyncDeferredItemHandler.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace deferred_items_test {

// Scheduled blocks kept for the test to fire, with their cancellation.
struct ManualScheduler {
    // An entry is identified by its position in the list. Cancelling sets a flag and erases
    // nothing, so the positions held by other cancel functions stay right.
    struct Item {
        std::chrono::milliseconds delay;
        std::function<void()> block;
        bool cancelled = false;
    };
    // Shared with the scheduler function handed to the processor, so blocks scheduled there show
    // up here, and the list lives as long as either side holds it.
    std::shared_ptr<std::vector<Item>> items = std::make_shared<std::vector<Item>>();

    QMSyncDeferredItemsProcessor::Scheduler scheduler() const
    {
        return [items = items](std::chrono::milliseconds delay, std::function<void()> block) {
            // The cancel function keeps an index and not a pointer, because a later push_back may
            // move the vector's elements.
            const size_t index = items->size();
            items->push_back({ delay, std::move(block) });
            return std::function<void()>([items, index] { (*items)[index].cancelled = true; });
        };
    }
    // The pointers lead into the vector and hold only until the next block is scheduled, so fetch
    // them again after that.
    std::vector<Item*> live() const
    {
        std::vector<Item*> result;
        for (Item& item : *items) {
            if (!item.cancelled)
                result.push_back(&item);
        }
        return result;
    }
};

// A handler whose answer the test sets; it records the rows it saw.
struct ScriptedHandler : SyncDeferredItemHandler {
    // Shared with the fixture, so a test can change the answer between two passes and a handler
    // made earlier sees the change.
    std::shared_ptr<DeferredItemOutcome> answer;
    std::shared_ptr<QStringList> seen;
    std::function<void()> onFirstRow;
    DeferredItemOutcome process(QMSyncDeferredItem& item) override
    {
        seen->append(item.uuid());
        // The list of seen rows is shared by all handlers of a test, so its size is 1 just once. A
        // handler made for a second pass does not fire the hook again.
        if (onFirstRow && seen->size() == 1)
            onFirstRow();
        return *answer;
    }
};

// Runs the processor on a private context, with the scheduler and the notification center under
// the test's control. Rows go in through addRow, a pass is started by a call or a fired block,
// drain waits for it, and rowIDs shows what is left.
class QMSyncDeferredItems : public ::testing::Test {
protected:
    void addRow(const QString& uuid, const QString& payload, const QString& kind = QStringLiteral("unifiedFeedItem"))
    {
        // The context has its own queue, so it is touched only inside performAndWait. The row is
        // not saved; the processor finds it because it works on this same context.
        context->performAndWait([&] {
            QMSyncDeferredItem* row = QMSyncDeferredItem::insertInManagedObjectContext(context.get());
            row->setKind(kind);
            row->setUuid(uuid);
            row->setPayload(payload);
        });
    }
    // Sorted because the fetch asks for no order. A failed ASSERT leaves only the inner block, so
    // the list then comes back empty and the test goes on.
    QStringList rowIDs()
    {
        QStringList ids;
        context->performAndWait([&] {
            const auto result = context->executeFetchRequest(QMSyncDeferredItem::fetchRequest());
            ASSERT_TRUE(result.ok());
            for (QMSyncDeferredItem* row : objectsAs<QMSyncDeferredItem>(result->objects))
                ids.append(row->uuid());
        });
        ids.sort();
        return ids;
    }
    // Every pass queued so far, and those they queued, have run.
    void drain()
    {
        // Each empty block waits behind the work queued before it. A pass that was queued by
        // another pass is caught by a later round; a longer chain of passes would need more
        // rounds.
        for (int i = 0; i < 3; ++i)
            context->performAndWait([] {});
    }
    void useScriptedHandler()
    {
        // The answer and the seen rows are captured as shared pointers, the hook as a pointer to
        // the fixture's member. The hook is therefore read when a handler is made, not when the
        // factory is installed.
        processor.setUnifiedFeedHandlerFactory([answer = answer, seen = seen, hook = &onFirstRow](
                                                   platform::ManagedObjectContext&, std::shared_ptr<QMSyncEncrypting>) {
            auto handler = std::make_unique<ScriptedHandler>();
            handler->answer = answer;
            handler->seen = seen;
            handler->onFirstRow = *hook;
            return std::unique_ptr<SyncDeferredItemHandler>(std::move(handler));
        });
    }

    QMTestStore store;
    std::unique_ptr<QMManagedObjectContext> context = store.newPrivateContext();
    platform::NotificationCenter center;
    ManualScheduler manual;
    std::shared_ptr<QMSyncCryptoService> crypto
        = std::make_shared<QMSyncCryptoService>(store.coordinator(), std::make_shared<crypto_test::MemoryKeyStore>());
    // Built from the context, the crypto service, the scheduler and the center, so it must be
    // declared after them. That order also destroys it before they go.
    QMSyncDeferredItemsProcessor processor { *context, crypto, manual.scheduler(), center };
    std::shared_ptr<DeferredItemOutcome> answer = std::make_shared<DeferredItemOutcome>(DeferredItemOutcome::processed);
    std::shared_ptr<QStringList> seen = std::make_shared<QStringList>();
    std::function<void()> onFirstRow;
};

// Deletes comment C9 in journal J1. If no such comment is stored, the delete still counts as
// applied and the row can go.
const QString deleteGoneComment = QStringLiteral(
    R"({"kind":"comment","event":"delete","external_id":"C9","journal_id":"J1","entry_id":"E1","data":null})");
// Used with the scripted handler, which records the row's uuid and never reads this payload.
const QString createComment = QStringLiteral(
    R"({"kind":"comment","event":"create","external_id":"C1","journal_id":"J1","entry_id":"E1","data":{"id":"C1"}})");

// A comment sealed under a journal key this device does not hold yet.
QString commentAwaitingItsKey()
{
    // The key pair is made here and given to no one, so the fixture's crypto service cannot open
    // the content and the row has to wait. Base64 lets the sealed bytes sit inside a JSON string.
    const QByteArray sealed = QMSyncCryptoService::encrypt("{}", *crypto_test::newPair(), true).value();
    return QStringLiteral(R"({"kind":"comment","event":"create","external_id":"C1","journal_id":"J1",)"
                          R"("entry_id":"E1","data":{"id":"C1","journal_id":"J1","entry_id":"E1",)"
                          R"("author_id":"u1","content":"%1"}})")
        .arg(QString::fromLatin1(sealed.toBase64()));
}

TEST_F(QMSyncDeferredItems, a_pass_removes_applied_and_hopeless_rows_and_keeps_waiting_ones)
{
    addRow(QStringLiteral("applied"), deleteGoneComment);
    addRow(QStringLiteral("waiting"), commentAwaitingItsKey());
    addRow(QStringLiteral("unreadable"), QStringLiteral("{not json"));
    addRow(QStringLiteral("foreign"), deleteGoneComment, QStringLiteral("somethingElse"));
    QMSyncLogCapture log;
    processor.restartProcessing();
    drain();

    EXPECT_EQ(rowIDs(), (QStringList { QStringLiteral("foreign"), QStringLiteral("waiting") }));
    const QStringList lines = log.messages();
    // The count matches the two rows that were removed, "applied" and "unreadable". The waiting
    // row and the row of an unknown kind stay and are not counted.
    EXPECT_TRUE(lines.contains(QStringLiteral("[DeferredItemsProcessor] Processed 2 Deferred Items!")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("ENTRY COMMENT FEED - Comment cannot be deleted, it's already gone =)")));
    // filter looks for a substring, since the error text after the colon is not fixed here; count
    // on the next line compares whole messages.
    EXPECT_EQ(lines.filter(QStringLiteral("[UnifiedFeedDeferredItem] Error processing Deferred Item: ")).size(), 1);
    EXPECT_EQ(lines.count(QStringLiteral("[UnifiedFeedDeferredItem] Entity Processed Successfully!")), 1);
}

// Two comments share the uuid C9 in different journals. The payload names J1, so that one goes and
// the one in J2 stays.
TEST_F(QMSyncDeferredItems, a_deferred_delete_removes_the_stored_comment_without_saving)
{
    context->performAndWait([&] {
        QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(context.get());
        comment->setJournalID(QStringLiteral("J1"));
        comment->setUuid(QStringLiteral("C9"));
        QMEntryComment* other = QMEntryComment::insertInManagedObjectContext(context.get());
        other->setJournalID(QStringLiteral("J2"));
        other->setUuid(QStringLiteral("C9"));
        QMTestStore::save(*context);
    });
    addRow(QStringLiteral("applied"), deleteGoneComment);
    processor.restartProcessing();
    drain();
    context->performAndWait([&] {
        const auto comments = context->executeFetchRequest(QMEntryComment::fetchRequest());
        ASSERT_TRUE(comments.ok());
        ASSERT_EQ(comments->objects.size(), 1);
        EXPECT_EQ(objectsAs<QMEntryComment>(comments->objects).first()->journalID(), QStringLiteral("J2"));
        // The comments were saved before the pass, and their change is still pending after it, so
        // whoever owns the context has to save.
        EXPECT_TRUE(context->hasChanges());
    });
    EXPECT_TRUE(rowIDs().isEmpty());
}

TEST_F(QMSyncDeferredItems, an_empty_store_makes_a_silent_pass)
{
    QMSyncLogCapture log;
    processor.restartProcessing();
    drain();
    EXPECT_TRUE(log.syncMessages().empty());
}

TEST_F(QMSyncDeferredItems, a_burst_of_key_imports_starts_one_pass_after_the_last)
{
    useScriptedHandler();
    *answer = DeferredItemOutcome::retryLater;
    addRow(QStringLiteral("R1"), createComment);
    // Resuming starts a pass at once, besides listening for key imports. That pass sees R1 and
    // leaves it for later.
    processor.resume();
    drain();
    EXPECT_EQ(*seen, QStringList { QStringLiteral("R1") });
    EXPECT_EQ(rowIDs(), QStringList { QStringLiteral("R1") });

    for (int i = 0; i < 5; ++i)
        center.post(QMImportedCryptoKeysNotification);
    const auto live = manual.live();
    ASSERT_EQ(live.size(), 1u);
    // Five imports schedule five blocks, and each new one cancels the one before, which leaves a
    // single live block.
    EXPECT_EQ(manual.items->size(), 5u);
    EXPECT_EQ(live.front()->delay, std::chrono::milliseconds(300));
    EXPECT_EQ(seen->size(), 1); // nothing before the delay

    // The keys have arrived: the next pass applies the row.
    *answer = DeferredItemOutcome::processed;
    live.front()->block();
    drain();
    EXPECT_EQ(seen->size(), 2);
    EXPECT_TRUE(rowIDs().isEmpty());
}

// Stopping ends the reaction to imports but does not cancel what is already scheduled: the first
// import leaves one block, the second adds none.
TEST_F(QMSyncDeferredItems, after_stop_imports_schedule_nothing_but_a_scheduled_pass_still_runs)
{
    useScriptedHandler();
    processor.resume();
    drain();
    center.post(QMImportedCryptoKeysNotification);
    processor.stop();
    center.post(QMImportedCryptoKeysNotification);
    ASSERT_EQ(manual.items->size(), 1u);
    // Added after the first pass has finished, so only the scheduled block can be the one that
    // sees it.
    addRow(QStringLiteral("R1"), createComment);
    manual.live().front()->block();
    drain();
    EXPECT_EQ(*seen, QStringList { QStringLiteral("R1") });
}

TEST_F(QMSyncDeferredItems, a_restarted_pass_stops_after_its_current_row_and_the_new_one_takes_the_rest)
{
    useScriptedHandler();
    // Restarts from within the first pass, while it handles its first row. That pass finishes the
    // row, logs its cancellation and stops; the new pass takes the other two, which makes three
    // rows seen in total.
    onFirstRow = [this] { processor.restartProcessing(); };
    useScriptedHandler();
    for (const char* id : { "R1", "R2", "R3" })
        addRow(QLatin1String(id), createComment);
    QMSyncLogCapture log;
    processor.restartProcessing();
    drain();
    EXPECT_EQ(log.messages().count(QStringLiteral("[DeferredItemsProcessor] Cancelled Task!")), 1);
    EXPECT_EQ(seen->size(), 3); // each row once: the first pass handled one
    EXPECT_TRUE(rowIDs().isEmpty());
}

// The raw text must match exactly, including case, so "UnifiedFeedItem" is unknown. A row of an
// unknown kind is left in the store, as the "foreign" row above shows.
TEST(QMSyncDeferredItemKind, only_the_unified_feed_item_kind_is_known)
{
    EXPECT_EQ(
        QMSyncDeferredItemKindFromRawValue(QStringLiteral("unifiedFeedItem")), QMSyncDeferredItemKind::unifiedFeedItem);
    EXPECT_EQ(rawValue(QMSyncDeferredItemKind::unifiedFeedItem), QStringLiteral("unifiedFeedItem"));
    for (const char* text : { "UnifiedFeedItem", "", "comment" })
        EXPECT_FALSE(QMSyncDeferredItemKindFromRawValue(QLatin1String(text))) << text;
}

} // namespace deferred_items_test
