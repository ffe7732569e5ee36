// The Comments road of an entry of a shared journal: the pane's button and
// the window's list, field, Like and Delete buttons, entry reaction menu and
// notification switch, first against a store alone (what each control
// stores and queues), then against the fake sync server (what a sync pass
// sends, what opening the window brings down).

#include "Quillmark/EntryDisplay/QMXEntryCommentsButton.h"
#include "Quillmark/EntryDisplay/QMXEntryCommentsView.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournalType.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/entities/Sharing/QMParticipant.h"
#include "core/entities/Sharing/QMSharedJournalInfo.h"
#include "core/sync/Sync/Requests/QMSyncRequest.h"
#include "core/sync/Sync/tests/QMSyncRequestsServerFixture.h"
#include "core/entities/Users/QMUser.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/Sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace entry_comments_view_test {

// Drives the comments window and the pane's button as a user would, then checks what the controls
// show, what the store holds and which sync requests are queued. SharedJournal builds the data
// that both fixtures start from. The first fixture gives the view no server and reads the queued
// requests from the store; the second gives it a session and a crypto service, and processUntil
// carries the requests to the fake server. Changes reach the controls through the main queue, so
// steps are followed by this function, which goes round five times because work done in one round
// can queue more.
void runMainQueue()
{
    for (int round = 0; round < 5; ++round) {
        platform::DispatchQueue::drainMainQueue();
        QCoreApplication::processEvents();
    }
}

// A shared journal "J1" with the member Robin (U2), the signed-in user U1,
// and its entry E1; `context` is the store's main context.
struct SharedJournal {
    // Fills and saves a whole small graph: user, journal, shared info, Robin and the entry. The
    // context must outlive the struct, which keeps a reference to it.
    explicit SharedJournal(QMManagedObjectContext& context, const QString& syncJournalID = QStringLiteral("J1"))
        : context(context)
    {
        // A user who is already signed in stays; U1 is made only in a store without one. In the
        // server tests the current user may therefore be another than U1.
        if (!QMUser::currentUserInContext(context)) {
            QMUser* user = QMUser::insertInManagedObjectContext(&context);
            user->setUserID(QStringLiteral("U1"));
        }
        // Any ID but the default names a journal that is in the store already, as the server
        // fixture's synced one is. It is fetched and filled in here, since inserting would make a
        // second journal with the same ID.
        journal = syncJournalID == QStringLiteral("J1") ? QMJournal::insertInManagedObjectContext(&context)
                                                        : QMJournal::journalWithSyncJournalID(syncJournalID, &context);
        journal->setName(QStringLiteral("Family"));
        journal->setSyncJournalID(syncJournalID);
        journal->setJournalType(QMJournalType::shared);
        auto* info = QMSharedJournalInfo::insertInManagedObjectContext(&context);
        info->setJournal(journal);
        // Robin is the only participant made. The signed-in user gets no such record, and the list
        // test relies on that for its placeholder name.
        robin = QMParticipant::insertInManagedObjectContext(&context);
        robin->setUserID(QStringLiteral("U2"));
        robin->setName(QStringLiteral("Robin"));
        // The list test expects this name to give QColor(89, 140, 166), so the two change
        // together.
        robin->setProfileColorName(QStringLiteral("SharedJournalColor5"));
        robin->setRole(QStringLiteral("participant"));
        robin->setSharedJournalInfo(info);
        entry = QMEntry::insertInManagedObjectContext(&context);
        entry->setUuid(QStringLiteral("E1"));
        entry->setJournal(journal);
        entry->setMarkdownText(QStringLiteral("Picnic"));
        QMTestStore::save(context);
    }

    // Makes a comment but does not save it, so a test can put several into one save. `minutes`
    // counts from 09:00 UTC, so 30 gives 09:30, and the number alone sets the order by date. The
    // text goes into the JSON unescaped and so must hold no quote or backslash.
    QMEntryComment* comment(const QString& uuid, const QString& authorID, const QString& text, int minutes)
    {
        QMEntryComment* made = QMEntryComment::insertInManagedObjectContext(&context);
        made->setUuid(uuid);
        made->setJournalID(journal->syncJournalID());
        made->setEntryID(QStringLiteral("E1"));
        made->setAuthorID(authorID);
        made->setRichTextJSON(QStringLiteral(R"({"contents":[{"text":")") + text + QStringLiteral(R"("}]})"));
        made->setCreationDate(QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc()).addSecs(minutes * 60));
        made->setEntry(entry);
        return made;
    }
    // Inserts without looking for an earlier reaction of that user, so a test calls it once per
    // user and comment. Saving is again left to the caller.
    void react(QMEntryComment* comment, const QString& userID, const QString& name)
    {
        QMEntryCommentReaction* reaction = QMEntryCommentReaction::insertInManagedObjectContext(&context);
        reaction->setUserID(userID);
        reaction->setReactionName(name);
        reaction->setComment(comment);
    }

    QMManagedObjectContext& context;
    QMJournal* journal = nullptr;
    QMParticipant* robin = nullptr;
    QMEntry* entry = nullptr;
};

// Searches by object name at any depth and returns null when the name or the type differs. The
// names passed here are thus part of what the view has to keep.
template <typename T> T* inRow(QWidget* row, const char* name)
{
    return row->findChild<T*>(QString::fromLatin1(name));
}

// Compares the whole text and gives the first match, or null, so that a test can assert on the
// pointer itself.
QWidget* rowWithText(QMXEntryCommentsView& view, const QString& text)
{
    for (QWidget* row : view.commentRows()) {
        if (inRow<QLabel>(row, "commentText")->text() == text)
            return row;
    }
    return nullptr;
}

// ---- Against the store alone ----

class QMXEntryCommentsViewTest : public testing::Test {
protected:
    // Runs while the members still exist, so work left in the queue finds its store and window
    // alive.
    void TearDown() override { runMainQueue(); }

    // Returns the metadata, a JSON text, of each queued request of that kind. An empty list means
    // that nothing of the kind is waiting.
    QStringList queued(QMSyncRequestKind kind)
    {
        QStringList metadata;
        for (QMSyncRequest* request : QMSyncRequest::fetchRequests(kind, std::nullopt, store.mainContext()))
            metadata << request->metadata();
        return metadata;
    }
    int storedComments()
    {
        const QMResult<platform::FetchRequestResult> fetched
            = store.mainContext().executeFetchRequest(QMEntryComment::fetchRequest());
        // A failed fetch gives -1, so it cannot pass for an empty store.
        return fetched ? int(fetched->objects.size()) : -1;
    }

    // Must stay above `shared`: members are made in this order and destroyed in reverse, so the
    // context that `shared` refers to is there for its whole life.
    QMTestStore store;
    SharedJournal shared { store.mainContext() };
    // Parent of the views the tests make as locals. Those go at the end of the test body, before
    // the window does, so the window never deletes them itself.
    QWidget window;
};

TEST_F(QMXEntryCommentsViewTest, the_list_shows_stored_comments_oldest_first_with_author_colour_and_reaction_counts)
{
    // The newer comment is inserted first, so a list in order of insertion would fail the test.
    QMEntryComment* later = shared.comment(QStringLiteral("C2"), QStringLiteral("U1"), QStringLiteral("Mine"), 30);
    QMEntryComment* earlier = shared.comment(QStringLiteral("C1"), QStringLiteral("U2"), QStringLiteral("Lovely"), 0);
    // The user's own reaction is a love, not a like, and the Like button is still expected to be
    // checked. The love is also stored before the two likes, while the text expected below names
    // the likes first.
    shared.react(earlier, QStringLiteral("U1"), QStringLiteral("love"));
    shared.react(earlier, QStringLiteral("U3"), QStringLiteral("like"));
    shared.react(earlier, QStringLiteral("U4"), QStringLiteral("like"));
    QMTestStore::save(store.mainContext());
    (void)later;

    // The provider returns an empty optional, so the view has only the store to work from.
    QMXEntryCommentsView view(
        shared.entry, [] { return std::optional<QMXEntryCommentsView::Server>(); }, &window);
    const QList<QWidget*> rows = view.commentRows();
    // An assert, not an expectation, because the loop below reads both rows by index.
    ASSERT_EQ(rows.size(), 2);
    struct Expected {
        const char* text;
        const char* author;
        QColor colour;
        const char* reactions;
        bool liked;
        bool deletable;
    };
    // Deleting goes with authorship: U1 is offered the button on the comment "Mine" and not on
    // Robin's.
    const Expected expected[] = {
        { "Lovely", "Robin", QColor(89, 140, 166), "Like 2, Love 1", true, false },
        // The signed-in user is no participant here: the placeholder name in
        // the default colour.
        { "Mine", "Member", QColor(166, 96, 89), "", false, true },
    };
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(expected[index].text);
        QWidget* row = rows[index];
        EXPECT_EQ(inRow<QLabel>(row, "commentText")->text(), QString::fromUtf8(expected[index].text));
        QLabel* author = inRow<QLabel>(row, "commentAuthor");
        EXPECT_EQ(author->text(), QString::fromUtf8(expected[index].author));
        // The participant's colour, as it reads on the row.
        EXPECT_EQ(author->palette().color(QPalette::WindowText).name(),
            platform::readableOn(expected[index].colour, { author->palette().color(QPalette::Window) }).name());
        EXPECT_EQ(inRow<QLabel>(row, "commentReactions")->text(), QString::fromUtf8(expected[index].reactions));
        EXPECT_EQ(inRow<QToolButton>(row, "commentLikeButton")->isChecked(), expected[index].liked);
        // Asks whether the button would show if its row did. The window is never shown in this
        // test, so isVisible() would be false for both rows.
        EXPECT_EQ(inRow<QToolButton>(row, "commentDeleteButton")->isVisibleTo(row), expected[index].deletable);
        EXPECT_FALSE(inRow<QLabel>(row, "commentDate")->text().isEmpty());
    }
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("noCommentsLabel"))->isVisibleTo(&view));
}

TEST_F(QMXEntryCommentsViewTest, posting_makes_a_comment_of_the_user_and_queues_its_upload)
{
    QMXEntryCommentsView view(
        shared.entry, [] { return std::optional<QMXEntryCommentsView::Server>(); }, &window);
    // Keys and clicks are simulated below, so the widgets have to be on a shown window.
    window.show();
    EXPECT_FALSE(view.postButton()->isEnabled()) << "nothing to post yet";
    QTest::keyClicks(view.commentField(), QStringLiteral("  "));
    EXPECT_FALSE(view.postButton()->isEnabled()) << "blank text is no comment";
    // Takes the two blanks out again, so that the comment's text starts with "See".
    view.commentField()->clear();
    QTest::keyClicks(view.commentField(), QStringLiteral("See you there"));
    // Clicking a disabled button does nothing, so without this assert the failure would first
    // appear as a missing comment further down.
    ASSERT_TRUE(view.postButton()->isEnabled());
    QTest::mouseClick(view.postButton(), Qt::LeftButton);
    runMainQueue();

    EXPECT_TRUE(view.commentField()->text().isEmpty());
    // A failed fetch becomes an empty list here, which the size check then reports.
    const QList<QMEntryComment*> comments = shared.entry->commentsByCreationDate().value_or(QList<QMEntryComment*>());
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0]->authorID(), QStringLiteral("U1"));
    EXPECT_EQ(comments[0]->journalID(), QStringLiteral("J1"));
    // Looks only for the words, which leaves the rest of the JSON's form open.
    EXPECT_TRUE(comments[0]->richTextJSON().contains(QStringLiteral("See you there")));
    const QStringList uploads = queued(QMSyncRequestKind::entryCommentUpload);
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject upload = QJsonDocument::fromJson(uploads[0].toUtf8()).object();
    EXPECT_EQ(upload.value("entryID"), QJsonValue("E1"));
    // The upload carries the local uuid as a temporary ID, which ties the request to the stored
    // comment until the server has given an ID of its own.
    EXPECT_EQ(upload.value("temporaryID").toString(), comments[0]->uuid());
    EXPECT_EQ(upload.value("comment").toString(), comments[0]->richTextJSON());
    ASSERT_EQ(view.commentRows().size(), 1) << "the list follows the store";
    EXPECT_EQ(inRow<QLabel>(view.commentRows()[0], "commentText")->text(), QStringLiteral("See you there"));

    // Return in the field posts too.
    QTest::keyClicks(view.commentField(), QStringLiteral("Bring cake"));
    // The field was emptied by the first post, so this text stands alone. Two uploads are expected
    // afterwards: each comment keeps its own request, where a later reaction to the same comment
    // replaces the earlier one.
    QTest::keyClick(view.commentField(), Qt::Key_Return);
    runMainQueue();
    EXPECT_EQ(queued(QMSyncRequestKind::entryCommentUpload).size(), 2);
    EXPECT_EQ(view.commentRows().size(), 2);
}

TEST_F(QMXEntryCommentsViewTest, delete_asks_first_and_only_a_confirmed_delete_removes_and_queues)
{
    // Written by U1, since the delete button is offered only on the user's own comments.
    shared.comment(QStringLiteral("C7"), QStringLiteral("U1"), QStringLiteral("Oops"), 0);
    QMTestStore::save(store.mainContext());
    QMXEntryCommentsView view(
        shared.entry, [] { return std::optional<QMXEntryCommentsView::Server>(); }, &window);
    // The confirmation is attached to this window, and attachedSheet() below looks for it there.
    view.setAlertWindow(&window);
    window.show();

    struct Answer {
        platform::ModalResponse response;
        int commentsLeft;
        int deletesQueued;
    };
    // The order matters: the refusal comes first and leaves the comment in place for the second
    // round. The store goes from 1 comment to 1 and then to 0, the queue from 0 deletes to 0 and
    // then to 1.
    for (const Answer answer :
        { Answer { platform::AlertSecondButtonReturn, 1, 0 }, Answer { platform::AlertFirstButtonReturn, 0, 1 } }) {
        ASSERT_EQ(view.commentRows().size(), 1);
        QTest::mouseClick(inRow<QToolButton>(view.commentRows()[0], "commentDeleteButton"), Qt::LeftButton);
        runMainQueue();
        auto* alert = qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&window));
        // Asserted because the next steps answer the alert through this pointer.
        ASSERT_TRUE(alert) << "a delete is confirmed first";
        EXPECT_EQ(storedComments(), 1) << "nothing happens before the answer";
        // Ends the sheet with the response that a click on the button would give, without looking
        // for the button.
        alert->endSheet(answer.response);
        runMainQueue();
        EXPECT_EQ(storedComments(), answer.commentsLeft);
        const QStringList deletes = queued(QMSyncRequestKind::entryCommentDelete);
        EXPECT_EQ(deletes.size(), answer.deletesQueued);
        // After the refusal the list is empty and has no first element to read.
        if (!deletes.isEmpty()) {
            EXPECT_EQ(QJsonDocument::fromJson(deletes[0].toUtf8()).object().value("commentID"), QJsonValue("C7"));
        }
    }
    EXPECT_TRUE(view.commentRows().isEmpty());
}

TEST_F(QMXEntryCommentsViewTest, like_toggles_the_users_one_reaction_on_a_comment)
{
    QMEntryComment* comment = shared.comment(QStringLiteral("C3"), QStringLiteral("U2"), QStringLiteral("Sunny"), 0);
    QMTestStore::save(store.mainContext());
    QMXEntryCommentsView view(
        shared.entry, [] { return std::optional<QMXEntryCommentsView::Server>(); }, &window);
    window.show();

    // Starting from no reaction, an odd click likes and an even one takes the like back.
    const bool likedAfter[] = { true, false, true };
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        // The row is looked up anew for each use, since the list may be rebuilt after a change and
        // an older pointer could then be stale.
        QTest::mouseClick(inRow<QToolButton>(view.commentRows()[0], "commentLikeButton"), Qt::LeftButton);
        runMainQueue();
        EXPECT_EQ(comment->isLikedByCurrentUser(), likedAfter[click]);
        EXPECT_EQ(inRow<QToolButton>(view.commentRows()[0], "commentLikeButton")->isChecked(), likedAfter[click]);
        EXPECT_EQ(inRow<QLabel>(view.commentRows()[0], "commentReactions")->text(),
            likedAfter[click] ? QStringLiteral("Like 1") : QString());
        // One request per comment: the latest change replaces the earlier.
        const QStringList requests = queued(QMSyncRequestKind::entryCommentReactionUpload);
        ASSERT_FALSE(requests.isEmpty());
        // Reads the newest request, the one that tells the state after this click.
        const QJsonObject last = QJsonDocument::fromJson(requests.last().toUtf8()).object();
        EXPECT_EQ(last.value("commentID"), QJsonValue("C3"));
        // A withdrawn like is told by leaving the key out, so over the three clicks it is present,
        // absent and present again.
        EXPECT_EQ(last.contains("reaction"), likedAfter[click]);
    }
}

TEST_F(QMXEntryCommentsViewTest, a_comments_reaction_menu_sets_changes_and_withdraws_the_users_one_reaction)
{
    QMEntryComment* comment = shared.comment(QStringLiteral("C3"), QStringLiteral("U2"), QStringLiteral("Sunny"), 0);
    QMTestStore::save(store.mainContext());
    QMXEntryCommentsView view(
        shared.entry, [] { return std::optional<QMXEntryCommentsView::Server>(); }, &window);
    window.show();
    // Goes from the current first row to its menu on each call, because a change may replace the
    // row and the menu with it. The result is null for an unknown name, which the loop asserts
    // against.
    const auto menuAction = [&](const QString& name) {
        return inRow<QToolButton>(view.commentRows()[0], "commentReactionButton")
            ->menu()
            ->findChild<QAction*>(QStringLiteral("commentReaction-") + name);
    };
    // A null `action` takes the name from `mine`, and a null `counts` skips the check of the
    // label. An empty `counts` is not the same: it demands an empty label.
    struct Step {
        const char* action;
        std::optional<UserReactionType> mine;
        const char* counts;
    };
    // Every type of the menu, then a change and the withdrawal.
    std::vector<Step> steps;
    // Built from the list of all types, so a type added to that list is tried here without a
    // change to the test.
    for (UserReactionType type : UserReactionTypeAllCases)
        steps.push_back({ nullptr, type, nullptr });
    // These follow on from the last type of the loop above, so "haha" already replaces a reaction.
    // "remove" has to come after a step that sets one, or it would be disabled.
    steps.push_back({ "haha", UserReactionType::haha, "Haha 1" });
    steps.push_back({ "sad", UserReactionType::sad, "Sad 1" });
    steps.push_back({ "remove", std::nullopt, "" });
    for (const Step& step : steps) {
        const QString name = step.action ? QString::fromLatin1(step.action) : rawValue(*step.mine);
        SCOPED_TRACE(name.toStdString());
        QAction* action = menuAction(name);
        ASSERT_NE(action, nullptr);
        // Triggering a disabled action has no effect, and the failure would then look like a
        // reaction that was not stored.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        runMainQueue();
        EXPECT_EQ(comment->reactions().size(), step.mine ? 1 : 0) << "the user has one reaction at most";
        // The list is tested first because first() must not be called on an empty one.
        const std::optional<UserReactionType> stored
            = comment->reactions().isEmpty() ? std::nullopt : comment->reactions().first()->reactionType();
        EXPECT_EQ(stored, step.mine);
        if (step.counts) {
            EXPECT_EQ(
                inRow<QLabel>(view.commentRows()[0], "commentReactions")->text(), QString::fromLatin1(step.counts));
        }
        if (step.mine) {
            EXPECT_TRUE(menuAction(rawValue(*step.mine))->isChecked());
        }
        // Withdrawing is offered only while there is a reaction to withdraw, so this is false
        // after the last step alone.
        EXPECT_EQ(menuAction(QStringLiteral("remove"))->isEnabled(), step.mine.has_value());
        EXPECT_EQ(inRow<QToolButton>(view.commentRows()[0], "commentReactionButton")->text(),
            step.mine ? displayName(*step.mine) : QStringLiteral("React"))
            << "the button names the user's reaction";
        const QStringList requests = queued(QMSyncRequestKind::entryCommentReactionUpload);
        ASSERT_FALSE(requests.isEmpty());
        const QJsonObject last = QJsonDocument::fromJson(requests.last().toUtf8()).object();
        EXPECT_EQ(last.value("commentID"), QJsonValue("C3"));
        // The default "(none)" marks a missing key, which keeps a withdrawal apart from an empty
        // reaction name.
        EXPECT_EQ(last.value("reaction").toString(QStringLiteral("(none)")),
            step.mine ? rawValue(*step.mine) : QStringLiteral("(none)"));
    }
}

TEST_F(QMXEntryCommentsViewTest, the_entry_reaction_menu_sets_changes_and_removes_the_users_reaction)
{
    QMXEntryCommentsView view(
        shared.entry, [] { return std::optional<QMXEntryCommentsView::Server>(); }, &window);
    // Fetched once and used for every step, so this test also needs the view to keep the same menu
    // while the reaction changes.
    QMenu* menu = view.entryReactionButton()->menu();
    auto trigger = [&](const QString& name) {
        menu->findChild<QAction*>(QStringLiteral("entryReaction-") + name)->trigger();
        runMainQueue();
    };
    struct Step {
        const char* action;
        std::optional<UserReactionType> mine;
        const char* buttonText;
        bool queuedWithReaction;
    };
    // One run of set, change and withdraw; each step starts from what the step before it left.
    const Step steps[] = {
        { "love", UserReactionType::love, "Love", true },
        { "wow", UserReactionType::wow, "Wow", true },
        { "remove", std::nullopt, "React", false },
    };
    EXPECT_EQ(view.entryReactionButton()->text(), QStringLiteral("React"));
    // Grows with each step, because changes to an entry's reaction are queued one after another
    // and do not replace each other. After the third step it holds "love", "wow" and "(none)".
    QStringList sent;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        trigger(QString::fromLatin1(step.action));
        QMEntryReaction* mine = shared.entry->reactionByCurrentUser();
        // No stored reaction is compared as an empty optional, which is what the "remove" step
        // expects.
        EXPECT_EQ(mine ? mine->type() : std::nullopt, step.mine);
        EXPECT_EQ(view.entryReactionButton()->text(), QString::fromLatin1(step.buttonText));
        // Each change is queued; the one without "reaction" withdraws it.
        sent << (step.queuedWithReaction ? QString::fromLatin1(step.action) : QStringLiteral("(none)"));
        QStringList queuedReactions;
        for (const QString& metadata : queued(QMSyncRequestKind::entryReactionUpload)) {
            const QJsonObject request = QJsonDocument::fromJson(metadata.toUtf8()).object();
            EXPECT_EQ(request.value("entryID"), QJsonValue("E1"));
            queuedReactions << request.value("reaction").toString(QStringLiteral("(none)"));
        }
        // Both lists are sorted, so the test checks which requests are queued and not the order in
        // which the fetch returns them.
        queuedReactions.sort();
        QStringList expected = sent;
        expected.sort();
        EXPECT_EQ(queuedReactions, expected);
    }
}

TEST_F(QMXEntryCommentsViewTest, the_button_shows_for_entries_of_shared_journals_only_with_their_comment_count)
{
    QMJournal* personal = QMJournal::insertInManagedObjectContext(&store.mainContext());
    personal->setName(QStringLiteral("Diary"));
    QMEntry* privateEntry = QMEntry::insertInManagedObjectContext(&store.mainContext());
    privateEntry->setJournal(personal);
    QMTestStore::save(store.mainContext());

    QMXEntryCommentsButton button(&window);
    button.setServerProvider([] { return std::optional<QMXEntryCommentsView::Server>(); });
    // isVisible() is true only when the parents are shown as well, so the window has to be up
    // before the checks of the button.
    window.show();
    button.setEntry(privateEntry);
    EXPECT_FALSE(button.isVisible());
    // The same button moves from the private entry to the shared one, which shows that its
    // visibility is worked out again with each entry.
    button.setEntry(shared.entry);
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.text(), QStringLiteral("0"));
    // Added while the button already shows the entry: the new count has to come from the save,
    // with no second setEntry().
    shared.comment(QStringLiteral("C1"), QStringLiteral("U2"), QStringLiteral("Hi"), 0);
    QMTestStore::save(store.mainContext());
    runMainQueue();
    EXPECT_EQ(button.text(), QStringLiteral("1")) << "the count follows the store";

    QTest::mouseClick(&button, Qt::LeftButton);
    runMainQueue();
    ASSERT_TRUE(button.commentsView());
    EXPECT_EQ(button.commentsView()->entry(), shared.entry);
    EXPECT_EQ(button.commentsView()->commentRows().size(), 1);
    // A QPointer, because closing may delete the window. The check below accepts either outcome,
    // gone or merely hidden.
    QPointer<QWidget> commentsWindow = button.commentsView()->window();
    button.setEntry(privateEntry);
    runMainQueue();
    EXPECT_FALSE(button.isVisible());
    EXPECT_TRUE(!commentsWindow || !commentsWindow->isVisible()) << "another entry closes the window";
}

// ---- Against the fake sync server ----

using namespace sync_requests_server_test;

// Adds the shared entry and a crypto service to the sync fixture's signed-in device. The journal
// comes from a sync, so its ID is the server's and not "J1", and the tests build their keys from
// `journalID`.
class QMXEntryCommentsServerTest : public QMSyncRequestsServerFixture {
public:
    void SetUp() override
    {
        // Has to come first: the device, its store and the session used below are set up by the
        // base.
        QMSyncRequestsServerFixture::SetUp();
        journalID = syncedEncryptedJournal(QStringLiteral("Family"));
        ASSERT_FALSE(journalID.isEmpty());
        // Passing the synced ID makes SharedJournal fill in the existing journal, so the entry
        // belongs to one the server knows.
        shared.emplace(main(), journalID);
        crypto = std::make_shared<QMSyncCryptoService>(device->store.coordinator(), device->keys);
    }
    void TearDown() override
    {
        // The view goes first, then the queue runs dry, and only then does the base take down the
        // store and session that both may still use.
        view.reset();
        runMainQueue();
        QMSyncRequestsServerFixture::TearDown();
    }
    // Makes a view without a parent, so the fixture owns it; a second call would destroy the first
    // view. The provider captures the fixture and hands out its session whenever the view asks,
    // which is why TearDown drops the view before anything else.
    QMXEntryCommentsView& openView()
    {
        view = std::make_unique<QMXEntryCommentsView>(shared->entry, [this] {
            return std::optional(QMXEntryCommentsView::Server { session, crypto });
        });
        view->show();
        return *view;
    }
    // Takes a new snapshot on each call, so a result kept from before a sync pass does not change.
    // Comments and entry reactions are keyed by "journalID/E1", comment reactions by
    // "journalID/E1/commentID".
    QJsonObject serverComments() { return jsonObject(server.commentsAsReceived()); }

    QString journalID;
    // Optional because it needs the main context and the journal's ID, which exist only once SetUp
    // has run.
    std::optional<SharedJournal> shared;
    std::shared_ptr<QMSyncCryptoService> crypto;
    std::unique_ptr<QMXEntryCommentsView> view;
};

TEST_F(QMXEntryCommentsServerTest, a_posted_comment_and_a_like_reach_the_server_with_a_sync_pass)
{
    QMXEntryCommentsView& comments = openView();
    QTest::keyClicks(comments.commentField(), QStringLiteral("What a lovely day"));
    QTest::mouseClick(comments.postButton(), Qt::LeftButton);
    runMainQueue();
    // Syncs until no request is left; on failure the message tells how many remained.
    ASSERT_TRUE(processUntil(0)) << storedRequests() << " requests left";

    const QJsonObject posted
        = serverComments().value("comments").toObject().value(journalID + QStringLiteral("/E1")).toObject();
    // The server numbers comments itself, so the first one posted becomes C1 whatever uuid the
    // device gave it.
    ASSERT_EQ(posted.keys(), QStringList { "C1" });
    // Decoded before the search below: in base64 the word could not be found even if the text had
    // been sent in the clear.
    const QByteArray content
        = QByteArray::fromBase64(posted.value("C1").toObject().value("content").toString().toLatin1());
    EXPECT_FALSE(content.isEmpty());
    EXPECT_FALSE(content.contains("lovely")) << "the server sees the comment sealed";
    EXPECT_TRUE(storedComment(journalID, QStringLiteral("C1"))) << "the comment takes the server's ID";

    runMainQueue();
    // The main context has to read the comment again under its new ID before the like is clicked.
    // Refreshing drops what the context had loaded, so each turn of the wait sees the store as it
    // is now.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        main().refreshAllObjects();
        runMainQueue();
        return comments.commentRows().size() == 1
            && QMEntryComment::fetchComment(journalID, QStringLiteral("C1"), main());
    }));
    QTest::mouseClick(inRow<QToolButton>(comments.commentRows()[0], "commentLikeButton"), Qt::LeftButton);
    runMainQueue();
    ASSERT_TRUE(processUntil(0));
    // The key ends in C1, so the like was sent for the server's ID and not for the temporary one.
    EXPECT_EQ(serverComments().value("commentReactions").toObject().value(journalID + QStringLiteral("/E1/C1")),
        QJsonValue("like"));
}

TEST_F(QMXEntryCommentsServerTest, each_reaction_chosen_for_a_comment_reaches_the_server_and_its_withdrawal_too)
{
    // The comment is put on both sides under the same ID, so the reactions have a target on the
    // server without an upload first.
    server.addComment(journalID, QStringLiteral("E1"), QStringLiteral("C5"));
    shared->comment(QStringLiteral("C5"), QStringLiteral("U2"), QStringLiteral("Look at this"), 0);
    QMTestStore::save(main());
    QMXEntryCommentsView& comments = openView();
    ASSERT_EQ(comments.commentRows().size(), 1);
    // Finds the menu through the current row each time, since the rows may have been rebuilt after
    // the choice before.
    const auto choose = [&](const QString& name) {
        QMenu* menu = inRow<QToolButton>(comments.commentRows()[0], "commentReactionButton")->menu();
        menu->findChild<QAction*>(QStringLiteral("commentReaction-") + name)->trigger();
    };
    const QString key = journalID + QStringLiteral("/E1/C5");
    // The steps share one comment, so from the second type on each choice also has to replace the
    // reaction the server already holds.
    for (UserReactionType type : UserReactionTypeAllCases) {
        SCOPED_TRACE(rawValue(type).toStdString());
        choose(rawValue(type));
        runMainQueue();
        // Queued, or already taken by the session's own sending: one request a choice.
        EXPECT_LE(storedRequests(), 1) << "one request for one choice";
        ASSERT_TRUE(processUntil(0));
        EXPECT_EQ(serverComments().value("commentReactions").toObject().value(key), QJsonValue(rawValue(type)));
        // The user chooses again once the window shows the server's answer.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            main().refreshAllObjects();
            runMainQueue();
            QMEntryComment* local = QMEntryComment::fetchComment(journalID, QStringLiteral("C5"), main());
            QMEntryCommentReaction* mine = local
                ? QMEntryComment::firstReaction(local->reactions(), engine_device_test::kDeviceUserID)
                : nullptr;
            // The name alone would already match the local change; the ID being filled as well
            // shows that the server's answer has arrived.
            return mine && !mine->reactionID().isEmpty() && mine->reactionName() == rawValue(type);
        }));
    }
    choose(QStringLiteral("remove"));
    runMainQueue();
    ASSERT_TRUE(processUntil(0));
    // A withdrawal removes the key altogether and leaves no empty value behind.
    EXPECT_FALSE(serverComments().value("commentReactions").toObject().contains(key));
}

TEST_F(QMXEntryCommentsServerTest, a_confirmed_delete_and_the_entry_reaction_reach_the_server)
{
    server.addComment(journalID, QStringLiteral("E1"), QStringLiteral("C5"));
    // Written by the fixture's user, because the delete button is offered only to the author.
    shared->comment(QStringLiteral("C5"), engine_device_test::kDeviceUserID, QStringLiteral("Gone soon"), 0);
    QMTestStore::save(main());
    QMXEntryCommentsView& comments = openView();
    QWidget alertWindow;
    alertWindow.show();
    comments.setAlertWindow(&alertWindow);

    QTest::mouseClick(inRow<QToolButton>(comments.commentRows()[0], "commentDeleteButton"), Qt::LeftButton);
    runMainQueue();
    auto* alert = qobject_cast<platform::Alert*>(platform::SheetPresenter::attachedSheet(&alertWindow));
    ASSERT_TRUE(alert);
    alert->endSheet(platform::AlertFirstButtonReturn);
    // Chosen before any sync pass is asked for, so that the delete and the reaction are both
    // covered by the processUntil below.
    comments.entryReactionButton()->menu()->findChild<QAction*>(QStringLiteral("entryReaction-care"))->trigger();
    runMainQueue();
    ASSERT_TRUE(processUntil(0));

    EXPECT_FALSE(serverComments()
                     .value("comments")
                     .toObject()
                     .value(journalID + QStringLiteral("/E1"))
                     .toObject()
                     .contains("C5"));
    EXPECT_EQ(
        serverComments().value("reactions").toObject().value(journalID + QStringLiteral("/E1")), QJsonValue("care"));
}

TEST_F(QMXEntryCommentsServerTest, opening_the_comments_brings_the_servers_comments_into_the_store)
{
    // Written on another device of the user: only the server has it.
    QMResult<QByteArray> sealed
        = crypto->encryptedEntryComment(QStringLiteral(R"({"contents":[{"text":"From the phone"}]})"), journalID);
    ASSERT_TRUE(sealed);
    // Posted through the web client and not through a view, so the device's store knows nothing of
    // it. As the first comment posted it gets the ID C1.
    ASSERT_TRUE(QMWebClient::clientForWebSession(session)->postEntryComment(journalID, QStringLiteral("E1"), *sealed));
    // One the device cannot open is left out; the others still come.
    server.addComment(journalID, QStringLiteral("E1"), QStringLiteral("C9"));

    QMXEntryCommentsView& comments = openView();
    EXPECT_TRUE(comments.commentRows().isEmpty());
    bool stored = false;
    // Connected before the refresh, so that the signal cannot be missed.
    QObject::connect(&comments, &QMXEntryCommentsView::serverCommentsStored, [&] { stored = true; });
    comments.refreshFromServer();
    ASSERT_TRUE(Device::waitUntil([&] { return stored; }));

    // The server holds two comments, but only the one that could be opened becomes a row.
    ASSERT_EQ(comments.commentRows().size(), 1);
    EXPECT_TRUE(rowWithText(comments, QStringLiteral("From the phone")));
    EXPECT_TRUE(storedComment(journalID, QStringLiteral("C1")));
    // The comment that could not be opened is not stored in any form, not even as an empty one.
    EXPECT_FALSE(storedComment(journalID, QStringLiteral("C9")));
    QMEntryComment* local = QMEntryComment::fetchComment(journalID, QStringLiteral("C1"), main());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->entry(), shared->entry) << "stored on its entry";
}

TEST_F(QMXEntryCommentsServerTest, a_failed_fetch_leaves_the_stored_comments_as_they_are)
{
    shared->comment(QStringLiteral("C4"), QStringLiteral("U2"), QStringLiteral("Kept"), 0);
    QMTestStore::save(main());
    // Makes one request to this path fail with HTTP status 401; the rest of the session goes on as
    // usual.
    server.failNextRequests("/api/journals/" + journalID.toUtf8() + "/entries/E1/comments/", 1, 401);

    QMXEntryCommentsView& comments = openView();
    bool stored = false;
    QObject::connect(&comments, &QMXEntryCommentsView::serverCommentsStored, [&] { stored = true; });
    comments.refreshFromServer();
    // The signal is expected after a failed fetch too, so the wait also ends when nothing new was
    // stored.
    ASSERT_TRUE(Device::waitUntil([&] { return stored; }));
    // Proves that the fetch was really made; without it a view that never asked the server would
    // pass as well.
    EXPECT_TRUE(served("GET", "/api/journals/" + journalID.toUtf8() + "/entries/E1/comments/"));
    ASSERT_EQ(comments.commentRows().size(), 1);
    EXPECT_TRUE(rowWithText(comments, QStringLiteral("Kept")));
    EXPECT_TRUE(storedComment(journalID, QStringLiteral("C4")));
}

TEST_F(QMXEntryCommentsServerTest, the_notification_switch_is_told_to_the_server)
{
    QMXEntryCommentsView& comments = openView();
    ASSERT_TRUE(comments.notificationsSwitch()->isChecked()) << "notifications are on by default";
    QTest::mouseClick(comments.notificationsSwitch(), Qt::LeftButton);
    // No sync pass is run in this test, so the wait is for the view's own message to arrive.
    ASSERT_TRUE(Device::waitUntil([&] { return !serverComments().value("subscriptions").toArray().isEmpty(); }));
    const QJsonObject sent = serverComments().value("subscriptions").toArray()[0].toObject();
    // The server is told "enabled" while the entry stores "disabled", so one click gives false
    // here and true in the last check.
    EXPECT_EQ(sent.value("enabled"), QJsonValue(false));
    EXPECT_EQ(sent.value("entry_id"), QJsonValue("E1"));
    EXPECT_EQ(sent.value("journal_id"), QJsonValue(journalID));
    // Drops what the context had loaded, so that the flag is read from the store and not from
    // memory.
    main().refreshAllObjects();
    EXPECT_TRUE(shared->entry->commentsNotificationsDisabledValue());
}

} // namespace entry_comments_view_test
