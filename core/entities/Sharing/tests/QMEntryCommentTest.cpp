// Stored comments: look-ups, author, journal, who may delete and who liked.

#include "core/entities/Sharing/QMEntryComment.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"

#include <gtest/gtest.h>

using namespace sharingtest;

namespace {

// Checks stored comments against a small shared journal with an owner, an author and one more
// participant, set up again for each test. The comment C1 hangs on the owner's entry E1, and the
// helpers add further comments or reactions in the same main context. Most tests compare C1 with a
// loose comment that has the right IDs but no entry, or change who is signed in and ask again.
class EntryComment : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal = sharedJournal(context(), QStringLiteral("J1"));
        participant(journal, QStringLiteral("OWNER"), QStringLiteral("owner"));
        author = participant(journal, QStringLiteral("AUTHOR"), QStringLiteral("participant"));
        participant(journal, QStringLiteral("OTHER"), QStringLiteral("participant"));
        entry = entryBy(journal, QStringLiteral("OWNER"), QStringLiteral("E1"));
        // The journal ID is a text of its own, apart from the entry link made on the next line.
        // Look-ups go by the text, while author and journal go by the link.
        comment = newComment(QStringLiteral("J1"), QStringLiteral("C1"), QStringLiteral("AUTHOR"));
        comment->setEntry(entry);
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Sets the IDs but no entry, so the comment stays loose until a test calls setEntry.
    QMEntryComment* newComment(const QString& journalID, const QString& uuid, const QString& authorID)
    {
        QMEntryComment* made = QMEntryComment::insertInManagedObjectContext(&context());
        made->setJournalID(journalID);
        made->setUuid(uuid);
        made->setAuthorID(authorID);
        return made;
    }

    // Links the reaction to the comment and returns it, so that tests can compare pointers and not
    // just names.
    QMEntryCommentReaction* react(QMEntryComment* on, const QString& userID, const QString& name)
    {
        QMEntryCommentReaction* reaction = QMEntryCommentReaction::insertInManagedObjectContext(&context());
        reaction->setUserID(userID);
        reaction->setReactionName(name);
        on->addReactionsObject(reaction);
        return reaction;
    }

    QMTestStore store;
    QMJournal* journal = nullptr;
    QMParticipant* author = nullptr;
    QMEntry* entry = nullptr;
    QMEntryComment* comment = nullptr;
};

TEST_F(EntryComment, is_looked_up_by_journal_and_uuid_together)
{
    // Both comments have the uuid C1, so a look-up by uuid alone could return either of them.
    QMEntryComment* elsewhere = newComment(QStringLiteral("J2"), QStringLiteral("C1"), QStringLiteral("AUTHOR"));
    QMTestStore::save(context());
    EXPECT_EQ(QMEntryComment::fetchComment(QStringLiteral("J1"), QStringLiteral("C1"), context()), comment);
    // This call takes the uuid first and the journal second, the reverse of fetchComment. Both are
    // strings, so swapped arguments would compile.
    EXPECT_EQ(QMEntryComment::comment(QStringLiteral("C1"), QStringLiteral("J2"), context()), elsewhere);
    EXPECT_EQ(QMEntryComment::fetchComment(QStringLiteral("J3"), QStringLiteral("C1"), context()), nullptr);
    EXPECT_EQ(QMEntryComment::fetchRequest(QStringLiteral("J1"), QStringLiteral("C1")).fetchLimit, 1);
}

TEST_F(EntryComment, author_and_journal_come_through_the_entry)
{
    EXPECT_EQ(comment->author(), author);
    EXPECT_EQ(comment->journal(), journal);

    // The IDs match a real journal and a real participant, yet without an entry neither is found.
    QMEntryComment* loose = newComment(QStringLiteral("J1"), QStringLiteral("C2"), QStringLiteral("AUTHOR"));
    EXPECT_EQ(loose->author(), nullptr);
    EXPECT_EQ(loose->journal(), nullptr);

    // A restored entry's comments belong to the journal it came from.
    QMJournal* trash = QMJournal::insertInManagedObjectContext(&context());
    // The trash journal has no participants, so the author can only be found if the restoration
    // journal is preferred over the entry's present one.
    entry->setJournal(trash);
    entry->setRestorationJournal(journal);
    EXPECT_EQ(comment->journal(), journal);
    EXPECT_EQ(comment->author(), author);
}

TEST_F(EntryComment, the_author_and_the_owner_may_delete_others_may_not)
{
    QMEntryComment* loose = newComment(QStringLiteral("J1"), QStringLiteral("C2"), QStringLiteral("AUTHOR"));
    EXPECT_FALSE(comment->isDeleteAllowed()); // nobody signed in
    QMUser* user = signIn(context(), QStringLiteral("AUTHOR"));
    // The author is known by the comment's own author ID, so a missing entry does not matter. The
    // owner's right comes from the journal, which a loose comment cannot reach.
    const struct {
        const char* user;
        bool onComment;
        bool onLooseComment;
    } cases[] = {
        { "AUTHOR", true, true },
        { "OWNER", true, false },
        { "OTHER", false, false },
        { "STRANGER", false, false },
    };
    for (const auto& c : cases) {
        // The same user object gets a new ID for each case, and the user cache is reset before the
        // permissions are asked again.
        user->setUserID(QString::fromLatin1(c.user));
        user->resetUserCache();
        EXPECT_EQ(comment->isDeleteAllowed(), c.onComment) << c.user;
        EXPECT_EQ(loose->isDeleteAllowed(), c.onLooseComment) << c.user;
    }
}

TEST_F(EntryComment, liked_by_current_user_means_any_reaction_of_theirs)
{
    react(comment, QStringLiteral("OTHER"), QStringLiteral("like"));
    EXPECT_FALSE(comment->isLikedByCurrentUser());
    signIn(context(), QStringLiteral("AUTHOR"));
    EXPECT_FALSE(comment->isLikedByCurrentUser());
    // A "sad" reaction is used on purpose: the check asks whether the user reacted at all, not
    // whether the reaction is "like".
    QMEntryCommentReaction* sad = react(comment, QStringLiteral("AUTHOR"), QStringLiteral("sad"));
    EXPECT_TRUE(comment->isLikedByCurrentUser());
    EXPECT_EQ(comment->reaction(QStringLiteral("AUTHOR")), sad);
}

TEST_F(EntryComment, first_reaction_never_matches_an_absent_user)
{
    // The reaction without a user comes first in the list. A plain comparison of two null strings
    // is true, so a search for a null ID would return it unless null is ruled out beforehand.
    QMEntryCommentReaction* anonymous = react(comment, QString(), QStringLiteral("like"));
    QMEntryCommentReaction* other = react(comment, QStringLiteral("OTHER"), QStringLiteral("wow"));
    const QList<QMEntryCommentReaction*> reactions { anonymous, other };
    EXPECT_EQ(QMEntryComment::firstReaction(reactions, QStringLiteral("OTHER")), other);
    EXPECT_EQ(QMEntryComment::firstReaction(reactions, QString()), nullptr);
    EXPECT_EQ(QMEntryComment::firstReaction({}, QStringLiteral("OTHER")), nullptr);
}

} // namespace
