// The notification formatter over journals, participants and comments kept
// in a store.

#include "QMCore/Sharing/QMStoreNotificationJournalLookup.h"
#include "QMCore/Sharing/UserNotificationFormatter.h"

#include "QMCore/DataModel/tests/QMTestStore.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Sharing/QMEntryComment.h"
#include "QMCore/Sharing/QMParticipant.h"
#include "QMCore/Sharing/QMSharedJournalInfo.h"
#include "QMCore/Users/QMUser.h"

#include "platform/logging/Log.h"
#include "platform/logging/tests/RecordingLogger.h"

#include <gtest/gtest.h>

namespace {

using Event = NotificationEventType;
using Values = StringConvertibleNotificationValues;

// Inserts one comment and leaves saving to the caller. Only the ID strings tie it to its journal;
// no object link is set. A null richText makes a comment that exists but has no text.
void comment(platform::ManagedObjectContext& context, const QString& journalID, const QString& uuid,
             const QString& richText)
{
    QMEntryComment* comment = QMEntryComment::insertInManagedObjectContext(&context);
    comment->setJournalID(journalID);
    comment->setUuid(uuid);
    comment->setRichTextJSON(richText);
}

// A shared journal "Family" (sync ID "J1") with participants in this order:
// U1 "  Alex\t", U2 without a name, ME "Sam", U1 again as "Other Alex", and
// one without a userID; a personal journal "Notes" (J2); comments on both;
// and, unless left out, the current user ME.
void fill(platform::ManagedObjectContext& context, bool withCurrentUser = true)
{
    QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
    journal->setName(QStringLiteral("Family"));
    journal->setSyncJournalID(QStringLiteral("J1"));
    QMSharedJournalInfo* info = QMSharedJournalInfo::insertInManagedObjectContext(&context);
    // This link is what makes "Family" a shared journal. "Notes" below gets none, and its
    // participants() is then absent.
    journal->setSharedJournalInfo(info);
    // Each row tries one rule of the participant list: "  Alex\t" must come back trimmed as
    // "Alex", the null name as "Member", and the null userID as an absent ID. The second U1 must
    // be neither dropped nor merged with the first.
    const struct {
        QString userID;
        QString name;
    } members[] = {
        { QStringLiteral("U1"), QStringLiteral("  Alex\t") },
        { QStringLiteral("U2"), QString() },
        { QStringLiteral("ME"), QStringLiteral("Sam") },
        { QStringLiteral("U1"), QStringLiteral("Other Alex") },
        { QString(), QStringLiteral("Anonymous") },
    };
    QList<QMParticipant*> participants;
    for (const auto& member : members) {
        QMParticipant* participant = QMParticipant::insertInManagedObjectContext(&context);
        participant->setUserID(member.userID);
        participant->setName(member.name);
        participants.append(participant);
    }
    // The list is handed over in array order, and the tests rely on that order: index 2 must be
    // ME.
    info->setParticipantSet(participants);

    QMJournal* personal = QMJournal::insertInManagedObjectContext(&context);
    personal->setName(QStringLiteral("Notes"));
    personal->setSyncJournalID(QStringLiteral("J2"));

    comment(context, QStringLiteral("J1"), QStringLiteral("C1"),
            QStringLiteral(R"({"contents":[{"text":"Lovely "},{"text":"photo!"}]})"));
    comment(context, QStringLiteral("J1"), QStringLiteral("EMPTY"), QStringLiteral(R"({"contents":[]})"));
    comment(context, QStringLiteral("J1"), QStringLiteral("NOTEXT"), QString());
    // C2 exists, but under J2, so asking for it with J1 shows whether the journal ID takes part in
    // the search.
    comment(context, QStringLiteral("J2"), QStringLiteral("C2"),
            QStringLiteral(R"({"contents":[{"text":"elsewhere"}]})"));

    // The user record is what marks a participant as the current user. Without it ME is a
    // participant like the others.
    if (withCurrentUser) {
        QMUser* user = QMUser::insertInManagedObjectContext(&context);
        user->setUserID(QStringLiteral("ME"));
    }
    // One save at the end covers every object inserted above, so later additions to this data
    // belong before it.
    QMTestStore::save(context);
}

// Gives each test its own filled store and its own recorder of log messages. The logger is
// registered before the store is filled and unregistered afterwards, because the log is shared by
// the whole process and would otherwise keep feeding a finished test's recorder.
class StoreNotificationJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        logger = std::make_shared<testsupport::RecordingLogger>();
        platform::Log::addLogger(logger);
        fill(store.mainContext());
    }
    void TearDown() override { platform::Log::removeLogger(logger); }

    // The defaults point at the journal "Family" and at its first participant, so a test names
    // only what it wants to differ. The values stay changeable through the returned pointer, for
    // example to set a comment ID before the formatter is built.
    std::shared_ptr<Values> notification(Event type, const QString& journalID = QStringLiteral("J1"),
                                         const QString& userID = QStringLiteral("U1"))
    {
        auto n = std::make_shared<Values>();
        n->eventTypeValue = type;
        n->journalIDValue = journalID;
        n->userIDValue = userID;
        return n;
    }

    // Returns everything recorded since SetUp, not just what is new, so callers filter it. The
    // flush comes first so that messages still on their way reach the recorder before it is read.
    QStringList logged() const
    {
        platform::Log::flush();
        QStringList messages;
        for (const platform::LogMessage& message : logger->messages())
            messages.append(message.message);
        return messages;
    }

    // Lookups and formatters refer to this store's main context. Being a member, the store
    // outlives the locals of a test body.
    QMTestStore store;
    std::shared_ptr<testsupport::RecordingLogger> logger;
};

TEST_F(StoreNotificationJournal, finds_the_journal_by_its_sync_identifier)
{
    const QMStoreNotificationJournalLookup lookup(store.mainContext());
    const std::shared_ptr<QMNotificationJournal> journal = lookup.journalWithSyncJournalID(QStringLiteral("J1"));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->name(), QStringLiteral("Family"));
    EXPECT_EQ(journal->syncJournalID(), QStringLiteral("J1"));
    EXPECT_EQ(lookup.journalWithSyncJournalID(QStringLiteral("J2"))->name(), QStringLiteral("Notes"));

    // The match is exact: "j1" does not find "J1", and a null identifier finds nothing.
    for (const QString& unknown : { QStringLiteral("NOPE"), QStringLiteral("j1"), QString() })
        EXPECT_EQ(lookup.journalWithSyncJournalID(unknown), nullptr) << unknown.toStdString();
}

TEST_F(StoreNotificationJournal, participants_keep_the_information_order)
{
    // The lookup is a temporary that ends with this statement, so the returned journal has to work
    // without it.
    const auto journal = QMStoreNotificationJournalLookup(store.mainContext()).journalWithSyncJournalID(QStringLiteral("J1"));
    ASSERT_NE(journal, nullptr);
    const std::optional<QList<QMNotificationParticipant>> participants = journal->participants();
    ASSERT_TRUE(participants.has_value());
    const QList<QMNotificationParticipant> expected{
        { QStringLiteral("U1"), QStringLiteral("Alex"), false },
        { QStringLiteral("U2"), QStringLiteral("Member"), false },
        { QStringLiteral("ME"), QStringLiteral("Sam"), true },
        { QStringLiteral("U1"), QStringLiteral("Other Alex"), false },
        { std::nullopt, QStringLiteral("Anonymous"), false },
    };
    // A fatal check, since the loop indexes the result by the expected size and would read past
    // the end of a shorter list.
    ASSERT_EQ(participants->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*participants)[i].userID, expected[i].userID) << i;
        EXPECT_EQ((*participants)[i].displayName, expected[i].displayName) << i;
        EXPECT_EQ((*participants)[i].isCurrentUser, expected[i].isCurrentUser) << i;
    }

    // A journal that is not shared has no participants at all.
    const auto personal = QMStoreNotificationJournalLookup(store.mainContext()).journalWithSyncJournalID(QStringLiteral("J2"));
    ASSERT_NE(personal, nullptr);
    // The list is absent here, not empty: that tells a journal without sharing information from a
    // shared one that has no members.
    EXPECT_FALSE(personal->participants().has_value());
}

// Does not use the fixture, whose SetUp would add the current user to the store.
TEST(StoreNotificationJournalWithoutUser, nobody_is_the_current_user_in_a_store_without_one)
{
    QMTestStore store;
    fill(store.mainContext(), false);
    const auto journal = QMStoreNotificationJournalLookup(store.mainContext()).journalWithSyncJournalID(QStringLiteral("J1"));
    ASSERT_NE(journal, nullptr);
    const std::optional<QList<QMNotificationParticipant>> participants = journal->participants();
    ASSERT_TRUE(participants.has_value());
    // ME is still among the five participants. Checking the size also keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(participants->size(), 5);
    for (const QMNotificationParticipant& participant : *participants)
        EXPECT_FALSE(participant.isCurrentUser) << participant.displayName.toStdString();
}

TEST_F(StoreNotificationJournal, comment_rich_text_is_looked_up_by_journal_and_comment)
{
    const auto journal = QMStoreNotificationJournalLookup(store.mainContext()).journalWithSyncJournalID(QStringLiteral("J1"));
    ASSERT_NE(journal, nullptr);
    // An absent result stands for a comment without text as well as for one that is not found.
    // "EMPTY" differs from both: its JSON is returned unchanged although it holds no text pieces.
    const struct {
        const char* journalID;
        const char* commentID;
        std::optional<QByteArray> richText;
    } cases[] = {
        { "J1", "C1", QByteArray(R"({"contents":[{"text":"Lovely "},{"text":"photo!"}]})") },
        { "J1", "EMPTY", QByteArray(R"({"contents":[]})") },
        { "J1", "NOTEXT", std::nullopt },
        { "J1", "MISSING", std::nullopt },
        { "J1", "C2", std::nullopt },   // a comment of another journal
        { "J2", "C2", QByteArray(R"({"contents":[{"text":"elsewhere"}]})") },
    };
    // All rows ask the J1 object, yet the last one gets the comment of J2. The search goes by the
    // journal ID passed in, not by the journal that is asked.
    for (const auto& c : cases)
        EXPECT_EQ(journal->commentRichTextJSON(QString::fromLatin1(c.journalID), QString::fromLatin1(c.commentID)),
                  c.richText)
            << c.journalID << "/" << c.commentID;
}

TEST_F(StoreNotificationJournal, formatter_over_the_store_gives_the_texts)
{
    // The rows separate two fallbacks that look alike. U2 is in the journal without a name and
    // becomes "Member", while U9 is not in the journal at all and becomes "A member". With "NOPE"
    // there is no journal to search for participants, so even U1 turns into "A member" and the
    // journal into "a journal".
    const struct {
        const char* name;
        Event type;
        const char* journalID;
        const char* userID;
        // Three outcomes depend on this: text found is quoted, an empty comment gives empty
        // quotes, and a comment that is absent or belongs to another journal gives the sentence
        // without a quotation.
        std::optional<QString> commentID;
        bool includeJournalName;
        const char* title;
        const char* body;
    } cases[] = {
        { "joined by someone", Event::userJoined, "J1", "U1", std::nullopt, true, "Journal member added",
          "Alex joined the journal Family" },
        { "joined by the current user", Event::userJoined, "J1", "ME", std::nullopt, true, "Let the sharing begin!",
          "Family is now available for you to read and add to." },
        { "removed without journal name", Event::userRemoved, "J1", "ME", std::nullopt, false,
          "Removed from journal", "You have been removed from the journal" },
        { "unnamed participant", Event::userLeft, "J1", "U2", std::nullopt, true, "Member left your journal",
          "Member left the journal Family" },
        { "unknown participant", Event::entryAdded, "J1", "U9", std::nullopt, true, "Journal entry added",
          "A member added an entry in Family" },
        { "journal not found", Event::entryAdded, "NOPE", "U1", std::nullopt, true, "Journal entry added",
          "A member added an entry in a journal" },
        { "comment present", Event::commentAdded, "J1", "U1", QStringLiteral("C1"), false, "Comment added",
          "Alex commented \"Lovely photo!\"" },
        { "empty comment", Event::commentReaction, "J1", "U1", QStringLiteral("EMPTY"), false, "Comment liked",
          "Alex liked your comment \"\"" },
        { "comment absent", Event::commentAdded, "J1", "U1", QStringLiteral("MISSING"), false, "Comment added",
          "Alex has commented on your entry" },
        { "comment of another journal", Event::commentAdded, "J1", "U1", QStringLiteral("C2"), false,
          "Comment added", "Alex has commented on your entry" },
    };
    for (const auto& c : cases) {
        auto n = notification(c.type, QString::fromLatin1(c.journalID), QString::fromLatin1(c.userID));
        n->commentIDValue = c.commentID;
        // Takes the store's context directly, so the search for the journal happens inside the
        // constructor.
        const UserNotificationFormatter formatter(n, c.includeJournalName, store.mainContext(), false);
        EXPECT_EQ(formatter.titleStringValue(), QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(formatter.bodyStringValue(), QString::fromLatin1(c.body)) << c.name;
    }
}

TEST_F(StoreNotificationJournal, a_missing_journal_is_logged_once_by_the_store_initialiser)
{
    const UserNotificationFormatter found(notification(Event::entryAdded), true, store.mainContext(), false);
    EXPECT_NE(found.journal(), nullptr);
    // Has to run before the second formatter is built, because the recorder keeps all messages of
    // the test.
    EXPECT_TRUE(logged().filter(QStringLiteral("Could not fetch Journal")).isEmpty());

    const UserNotificationFormatter missing(notification(Event::entryAdded, QStringLiteral("NOPE")), true,
                                            store.mainContext(), false);
    EXPECT_EQ(missing.journal(), nullptr);
    // Comparing the whole filtered list proves there is exactly one such message. No text has been
    // requested yet, so it comes from the constructor.
    EXPECT_EQ(logged().filter(QStringLiteral("Could not fetch Journal")),
              QStringList{ QStringLiteral("[NotificationFormatter]: Could not fetch Journal with ID NOPE") });
}

TEST_F(StoreNotificationJournal, reads_a_private_context_on_its_own_queue)
{
    QMTestStore other;
    // Declared after its store, so the context is destroyed first.
    std::unique_ptr<QMManagedObjectContext> background = other.newPrivateContext();
    // The objects are created on the context's own queue. Capturing by reference works because the
    // call returns only after the block has run.
    background->performAndWait([&] { fill(*background); });

    // The test thread is not the private context's queue: every read hops.
    auto n = notification(Event::commentAdded, QStringLiteral("J1"), QStringLiteral("ME"));
    n->commentIDValue = QStringLiteral("C1");
    const UserNotificationFormatter formatter(n, true, *background, true);
    ASSERT_NE(formatter.journal(), nullptr);
    // Markdown wraps the participant's name but not the quoted comment. The journal name is asked
    // for, yet this sentence has no place for it.
    EXPECT_EQ(formatter.bodyStringValue(), QStringLiteral("**Sam** commented \"Lovely photo!\""));
    // ME is the third participant, so index 2 also shows that the order and the current user are
    // read correctly across queues.
    EXPECT_EQ(formatter.journal()->participants()->at(2).isCurrentUser, true);
}

} // namespace
