// The user's comments and reactions on a shared journal's entry, from the
// controller the user interface calls, through the store and the engine's
// sync-request processor to the fake sync server and back: a new comment
// goes up sealed and takes the server's ID, reactions and deletions reach
// their endpoints, and the notification switch is put back when the server
// refuses it. And the other way: the server's comments of an entry, opened
// and stored on it.

#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/sync/Sync/Sharing/QMReactionsController.h"
#include "core/sync/Sync/Sharing/EntryCommentController.h"
#include "core/sync/Sync/Sharing/EntryCommentsRefresh.h"
#include "core/sync/Sync/tests/QMSyncRequestsServerFixture.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"

#include "platform/dispatch/DispatchQueue.h"

#include <future>
#include <map>

namespace entry_comment_controller_server_test {

using namespace sync_requests_server_test;

// Each test starts with a synced encrypted journal, a saved entry E1 in it, and a controller
// working on the main context. A test acts through the controller, lets settle() run the main
// queue and then the stored requests, and compares two independent views: the JSON the fake server
// holds, and the store as a new private context reads it. Entry reactions use their own controller
// instead, and the last test goes the other way, from the server into the store. Main-context
// objects are fetched again before each action, because the processor's work may have changed them
// in the store.
class EntryCommentControllerServerTest : public QMSyncRequestsServerFixture {
public:
    void SetUp() override
    {
        // The base set-up comes first, since the journal helper, the main context and the session
        // used below belong to that fixture.
        QMSyncRequestsServerFixture::SetUp();
        journalID = syncedEncryptedJournal(QStringLiteral("Family"));
        // A fatal failure here leaves SetUp before the controller is built, and the test framework
        // then skips the test body, so no test meets an empty `controller`.
        ASSERT_FALSE(journalID.isEmpty());
        QMEntry* entry = QMEntry::insertInManagedObjectContext(&main());
        entry->setUuid(QStringLiteral("E1"));
        entry->setJournal(QMJournal::journalWithSyncJournalID(journalID, &main()));
        entry->setMarkdownText(QStringLiteral("Picnic"));
        entry->setChangeID(QStringLiteral("E1-c1"));
        // Without this save the private contexts that read the store afresh would not find E1.
        QMTestStore::save(main());
        // The session is supplied by a callable rather than a value, so it is obtained when the
        // controller asks for it. A later test uses this to hold a request back. The callable
        // captures the fixture, which therefore has to outlive the controller.
        controller.emplace(main(), [this] { return std::optional(session); });
    }

    // Runs the controller's blocks waiting on the main context's queue.
    static void runMainQueue()
    {
        // Repeated so that blocks queued as a result of an earlier round get their turn. The
        // number of rounds is fixed: a longer chain of blocks would need more.
        for (int round = 0; round < 5; ++round)
            platform::DispatchQueue::drainMainQueue();
    }
    // The controller's blocks, then the processor's work on what they
    // queued, until `remaining` requests are left.
    bool settle(int remaining = 0)
    {
        // The order matters: the controller's requests come from these blocks, so processing first
        // could find zero requests left and finish before anything had been queued.
        runMainQueue();
        return processUntil(remaining);
    }
    // E1's stored "comment notifications off" flag, read afresh.
    std::optional<bool> storedFlag()
    {
        // Stays empty when E1 is not found, so a missing entry is not mistaken for a flag that is
        // off. A comparison with true fails in both cases.
        std::optional<bool> flag;
        // A new context has no objects loaded, so it shows what was saved and not what the main
        // context merely holds in memory. performAndWait blocks, which makes capturing the local
        // result by reference valid.
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait([&] {
            if (QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E1"), journalID, *reader))
                flag = entry->commentsNotificationsDisabled();
        });
        return flag;
    }
    // The stored comments of E1 by uuid: text, author and reactions
    // ("user:reaction:reactionID"), read afresh.
    struct StoredComment {
        QString text;
        QString authorID;
        bool onEntry = false;
        QStringList reactions;
    };
    // The fetch request gets no filter here, so comments of other entries would appear in the map
    // as well; onEntry tells whether a comment is linked to E1.
    std::map<QString, StoredComment> storedComments()
    {
        std::map<QString, StoredComment> comments;
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait([&] {
            const QMResult<platform::FetchRequestResult> fetched
                = reader->executeFetchRequest(QMEntryComment::fetchRequest());
            for (platform::ManagedObject* object : fetched->objects) {
                auto* comment = static_cast<QMEntryComment*>(object);
                // Two stored comments with the same uuid would share one map slot, the later text
                // replacing the earlier. The map's size therefore cannot reveal duplicates of one
                // uuid.
                StoredComment& stored = comments[comment->uuid()];
                stored.text = comment->richTextJSON();
                stored.authorID = comment->authorID();
                stored.onEntry = comment->entry() && comment->entry()->uuid() == QStringLiteral("E1");
                for (QMEntryCommentReaction* reaction : comment->reactions())
                    stored.reactions << reaction->userID() + QLatin1Char(':') + reaction->reactionName()
                            + QLatin1Char(':') + reaction->reactionID();
            }
        });
        return comments;
    }
    QMEntryComment* commentInMain(const QString& uuid)
    {
        // Makes the main context read its objects again, so that changes saved through other
        // contexts, such as a server ID replacing a provisional one, are seen by the fetch.
        main().refreshAllObjects();
        return QMEntryComment::fetchComment(journalID, uuid, main());
    }
    // A snapshot taken at the time of the call, so it has to be asked for again after each step
    // that may change the server.
    QJsonObject serverComments() { return jsonObject(server.commentsAsReceived()); }

    QString journalID;
    std::optional<EntryCommentController> controller;
};

TEST_F(EntryCommentControllerServerTest, a_new_comment_goes_up_sealed_and_takes_the_id_the_server_gives_it)
{
    const QString text = QStringLiteral(R"({"contents":[{"text":"What a lovely day"}]})");
    controller->submitNewComment(QStringLiteral("E1"), journalID, text);
    ASSERT_TRUE(settle()) << storedRequests() << " requests left";

    const QJsonObject posted
        = serverComments().value("comments").toObject().value(journalID + QStringLiteral("/E1")).toObject();
    // Exactly one comment was posted, and C1 is the first ID the server gives out.
    ASSERT_EQ(posted.keys(), QStringList { "C1" });
    const QByteArray content
        = QByteArray::fromBase64(posted.value("C1").toObject().value("content").toString().toLatin1());
    // Checked first because empty content would also pass the search for "lovely" below.
    EXPECT_FALSE(content.isEmpty());
    EXPECT_FALSE(content.contains("lovely")) << "the server sees the comment sealed";

    // The provisional comment now carries the server's ID; no second one.
    const std::map<QString, StoredComment> comments = storedComments();
    // A size of 1 rules out a provisional comment left beside the one with the server's ID. The
    // count that follows guards at(), which throws on a missing key.
    ASSERT_EQ(comments.size(), 1u);
    ASSERT_EQ(comments.count(QStringLiteral("C1")), 1u);
    const StoredComment& stored = comments.at(QStringLiteral("C1"));
    EXPECT_EQ(stored.text, text);
    EXPECT_EQ(stored.authorID, engine_device_test::kDeviceUserID);
    EXPECT_TRUE(stored.onEntry);
}

TEST_F(EntryCommentControllerServerTest, reactions_on_a_comment_and_its_deletion_reach_the_server_in_order)
{
    // The comment is set up on both sides, on the server here and in the local store below, so the
    // test can start from a comment that needs no upload.
    server.addComment(journalID, QStringLiteral("E1"), QStringLiteral("C5"));
    QMEntryComment* local = comment(journalID, QStringLiteral("E1"), QStringLiteral("C5"));
    local->setEntry(QMEntryQueries::entryForUUID(QStringLiteral("E1"), journalID, main()));
    QMTestStore::save(main());
    const QString key = journalID + QStringLiteral("/E1/C5");
    // Fetches a new snapshot on each call, so one lambda serves before and after every change.
    auto serverReaction = [&] { return serverComments().value("commentReactions").toObject().value(key); };

    controller->submitCommentReaction(*commentInMain(QStringLiteral("C5")), UserReactionType::like);
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverReaction(), QJsonValue("like"));
    EXPECT_EQ(storedComments()[QStringLiteral("C5")].reactions, QStringList { "U1:like:CR-" + key })
        << "the local reaction takes the server's ID";

    // Toggling with another type withdraws the reaction the user has.
    controller->toggleCommentReaction(UserReactionType::love, *commentInMain(QStringLiteral("C5")));
    ASSERT_TRUE(settle());
    // Looking up a key that is absent gives an undefined value, which differs from a JSON null, so
    // this proves the reaction's key is gone.
    EXPECT_TRUE(serverReaction().isUndefined());
    EXPECT_TRUE(storedComments()[QStringLiteral("C5")].reactions.isEmpty());

    // And with none it adds one.
    controller->toggleCommentReaction(UserReactionType::love, *commentInMain(QStringLiteral("C5")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(serverReaction(), QJsonValue("love"));

    controller->deleteComment(*commentInMain(QStringLiteral("C5")));
    // Only the main queue runs here, not the request processing, so the next check sees the local
    // deletion by itself. The server's side is checked after settle().
    runMainQueue();
    EXPECT_EQ(storedComments().count(QStringLiteral("C5")), 0u) << "gone here at once";
    ASSERT_TRUE(settle());
    EXPECT_FALSE(serverComments()
                     .value("comments")
                     .toObject()
                     .value(journalID + QStringLiteral("/E1"))
                     .toObject()
                     .contains("C5"));
}

TEST_F(EntryCommentControllerServerTest, without_a_reaction_of_the_user_withdrawing_queues_nothing)
{
    comment(journalID, QStringLiteral("E1"), QStringLiteral("C6"));
    QMTestStore::save(main());
    controller->deleteCommentReaction(*commentInMain(QStringLiteral("C6")));
    // settle() would not do here: it processes requests, so a count of zero afterwards could also
    // mean that one had been queued and carried out.
    runMainQueue();
    EXPECT_EQ(storedRequests(), 0);
}

TEST_F(EntryCommentControllerServerTest, the_notification_switch_is_put_back_when_the_server_refuses_it)
{
    auto switchTo = [&](bool disabled) {
        // Atomic because the completion block may run on another thread while this one polls. The
        // wait is on that block and not on settle(), as the switch reports its own end.
        std::atomic<bool> done = false;
        controller->updateCommentNotificationsSettings(QStringLiteral("E1"), journalID, disabled, [&] { done = true; });
        return engine_device_test::Device::waitUntil([&] { return done.load(); });
    };

    ASSERT_TRUE(switchTo(true));
    EXPECT_EQ(storedFlag(), true);
    const QJsonArray subscriptions = serverComments().value("subscriptions").toArray();
    ASSERT_EQ(subscriptions.size(), 1);
    // The two sides have opposite senses: disabled = true is stored locally as true and reaches
    // the server as enabled = false.
    EXPECT_EQ(subscriptions[0].toObject().value("enabled"), QJsonValue(false));
    EXPECT_EQ(subscriptions[0].toObject().value("entry_id"), QJsonValue("E1"));

    // One request is refused. The flag is true from the first switch, so changing it to false and
    // being refused has to end at true again.
    server.failNextRequests("/api/notification-subscriptions", 1);
    ASSERT_TRUE(switchTo(false));
    EXPECT_EQ(storedFlag(), true) << "the refused change is undone";
}

TEST_F(EntryCommentControllerServerTest, a_refusal_that_comes_after_the_windows_context_is_gone_touches_nothing)
{
    // The comments window's context goes while the server is still asked.
    std::unique_ptr<QMManagedObjectContext> windowContext = device->store.newPrivateContext();
    // A gate for the session callable: the controller cannot get a session, and so cannot reach
    // the server, until the promise is fulfilled. The future is shared so that the callable can be
    // copied and can wait more than once.
    std::promise<void> contextGone;
    std::shared_future<void> gone = contextGone.get_future().share();
    EntryCommentController windowController(*windowContext, [this, gone] {
        gone.wait();
        return std::optional(session);
    });
    server.failNextRequests("/api/notification-subscriptions", 1);
    std::atomic<bool> done = false;
    windowController.updateCommentNotificationsSettings(QStringLiteral("E1"), journalID, true, [&] { done = true; });
    // The local change is stored before the server has answered, so seeing the flag here means the
    // controller is past that step and the refusal is still to come.
    ASSERT_TRUE(engine_device_test::Device::waitUntil([&] { return storedFlag() == true; }));
    // The context must go before the gate opens. In the other order the refusal could arrive while
    // the context still exists, and the flag would be put back as in the previous test.
    windowContext.reset();
    contextGone.set_value();
    ASSERT_TRUE(engine_device_test::Device::waitUntil([&] { return done.load(); }));
    EXPECT_EQ(storedFlag(), true) << "nothing is put back through a context that is gone";
}

TEST_F(EntryCommentControllerServerTest, an_entry_reaction_is_set_and_withdrawn_on_the_server)
{
    const QString key = journalID + QStringLiteral("/E1");
    QMReactionsController reactions;
    QMEntry* entry = QMEntryQueries::entryForUUID(QStringLiteral("E1"), journalID, main());
    reactions.createNewReaction(entry, UserReactionType::wow, main());
    // The request is already stored when createNewReaction returns, so the processor is run
    // directly without draining the main queue first.
    ASSERT_TRUE(processUntil(0));
    EXPECT_EQ(serverComments().value("reactions").toObject().value(key), QJsonValue("wow"));

    reactions.removeReaction(entry, main());
    ASSERT_TRUE(processUntil(0));
    EXPECT_TRUE(serverComments().value("reactions").toObject().value(key).isUndefined());
    // The missing key shows the result; this shows that it came from a DELETE on the entry's
    // reaction endpoint.
    EXPECT_TRUE(served("DELETE", "/api/shares/" + journalID.toUtf8() + "/entries/E1/reaction"));
}

TEST_F(EntryCommentControllerServerTest,
    the_servers_comments_of_an_entry_are_stored_once_on_it_and_unreadable_ones_left_out)
{
    // Built on the device's own store and keys, so it can both seal a comment for this journal and
    // open it again after fetching.
    auto crypto = std::make_shared<QMSyncCryptoService>(device->store.coordinator(), device->keys);
    const QString text = QStringLiteral(R"({"contents":[{"text":"Written elsewhere"}]})");
    QMResult<QByteArray> sealed = crypto->encryptedEntryComment(text, journalID);
    ASSERT_TRUE(sealed);
    // Posted straight through the web client, so the server has the comment while the local store
    // has none. It becomes C1, the ID looked up below.
    ASSERT_TRUE(QMWebClient::clientForWebSession(session)->postEntryComment(journalID, QStringLiteral("E1"), *sealed));
    server.addComment(journalID, QStringLiteral("E1"), QStringLiteral("C9")); // no content to open

    // Twice: the second fetch finds the stored comment by its ID.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QList<QMWebEntryComment> fetched = EntryCommentsRefresh::fetchDecryptedComments(
            *QMWebClient::clientForWebSession(session), *crypto, QStringLiteral("E1"), journalID);
        // The server lists two comments, C1 and C9, but C9 has nothing to decrypt and is dropped
        // without failing the fetch.
        ASSERT_EQ(fetched.size(), 1);
        EXPECT_EQ(fetched[0].richTextJSON, text);
        main().performAndWait([&] {
            for (const QMWebEntryComment& comment : fetched)
                EntryCommentsRefresh::storeDecryptedComment(comment, main());
            QMTestStore::save(main());
        });
        // Counts the stored objects themselves, since storedComments() would merge two with the
        // same uuid into one. A failed fetch gives -1, which cannot be confused with an empty
        // store.
        int count = 0;
        std::unique_ptr<QMManagedObjectContext> reader = device->store.newPrivateContext();
        reader->performAndWait([&] {
            const QMResult<platform::FetchRequestResult> all
                = reader->executeFetchRequest(QMEntryComment::fetchRequest());
            count = all ? int(all->objects.size()) : -1;
        });
        ASSERT_EQ(count, 1) << "one stored comment, however often fetched";
        const std::map<QString, StoredComment> comments = storedComments();
        const StoredComment& stored = comments.at(QStringLiteral("C1"));
        EXPECT_EQ(stored.text, text);
        // The author is the device's user because the comment was posted with that user's session.
        EXPECT_EQ(stored.authorID, engine_device_test::kDeviceUserID);
        EXPECT_TRUE(stored.onEntry);
    }

    // A refused request is no comments at all.
    server.failNextRequests("/api/journals/" + journalID.toUtf8() + "/entries/E1/comments/", 1, 401);
    EXPECT_TRUE(EntryCommentsRefresh::fetchDecryptedComments(
        *QMWebClient::clientForWebSession(session), *crypto, QStringLiteral("E1"), journalID)
                    .isEmpty());
}

} // namespace entry_comment_controller_server_test
