// Stored reactions on entries and comments, and setting or removing the
// signed-in user's reaction.

#include "core/entities/Sharing/QMEntryCommentReaction.h"
#include "core/entities/Sharing/QMEntryReaction.h"
#include "core/sync/Sync/Sharing/QMReactionsController.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"

#include <gtest/gtest.h>

using namespace sharingtest;

namespace {

// Checks how reactions are stored and how the controller sets and removes the one that belongs to
// the signed-in user. Each test has a new store, works in its main context and takes journals,
// participants and entries from the shared fixtures. The reaction class creates a loose row on no
// entry, while the controller attaches it, displaces the user's previous one and saves. The user
// is filled in at creation, so signIn() has to come first.
class Reactions : public ::testing::Test {
protected:
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // The reactions of `entry` by `userID`.
    static int reactionsBy(QMEntry* entry, const QString& userID)
    {
        // Counts by user and ignores the kind of reaction, so a second reaction left behind by a
        // replacement would show as 2.
        int count = 0;
        for (QMEntryReaction* reaction : entry->reactions())
            count += reaction->userID() == userID ? 1 : 0;
        return count;
    }

    QMTestStore store;
};

TEST_F(Reactions, type_reads_older_names_and_writing_none_clears_the_name)
{
    QMEntryReaction* reaction = QMEntryReaction::insertInManagedObjectContext(&context());
    // An older name is still understood: surprised reads as wow. A name that fits no type, such as
    // thumbs below, gives nullopt.
    reaction->setReactionName(QStringLiteral("surprised"));
    EXPECT_EQ(reaction->type(), UserReactionType::wow);
    reaction->setReactionName(QStringLiteral("thumbs"));
    EXPECT_EQ(reaction->type(), std::nullopt);
    reaction->setType(UserReactionType::love);
    EXPECT_EQ(reaction->reactionName(), QStringLiteral("love"));
    reaction->setType(std::nullopt);
    EXPECT_TRUE(reaction->reactionName().isNull());

    // Reactions on comments have accessors of their own but follow the same rules: laugh reads as
    // haha, and writing no type clears the name.
    QMEntryCommentReaction* onComment = QMEntryCommentReaction::insertInManagedObjectContext(&context());
    onComment->setReactionName(QStringLiteral("laugh"));
    EXPECT_EQ(onComment->reactionType(), UserReactionType::haha);
    onComment->setReactionType(std::nullopt);
    EXPECT_TRUE(onComment->reactionName().isNull());
}

TEST_F(Reactions, participant_is_found_in_the_entry_journal)
{
    QMJournal* journal = sharedJournal(context(), QStringLiteral("J1"));
    QMParticipant* alex = participant(journal, QStringLiteral("U1"));
    QMEntry* entry = entryBy(journal, QStringLiteral("U2"), QStringLiteral("E1"));
    QMEntryReaction* reaction = QMEntryReaction::insertInManagedObjectContext(&context());
    reaction->setUserID(QStringLiteral("U1"));
    EXPECT_EQ(reaction->participant(), nullptr); // on no entry yet
    // The participant is looked up through the entry's journal by user ID. That is why the result
    // was null before this line, although U1 was already set.
    entry->addReactionsObject(reaction);
    EXPECT_EQ(reaction->participant(), alex);

    // Setting the participant changes the user ID with it: null clears the ID, and setting alex
    // brings U1 back.
    reaction->setParticipant(nullptr);
    EXPECT_TRUE(reaction->userID().isNull());
    EXPECT_EQ(reaction->participant(), nullptr);
    reaction->setParticipant(alex);
    EXPECT_EQ(reaction->userID(), QStringLiteral("U1"));
}

TEST_F(Reactions, a_new_reaction_belongs_to_the_signed_in_user_and_needs_upload)
{
    // Called before anyone signs in: the reaction has no user but is marked for upload all the
    // same.
    QMEntryReaction* anonymous = QMEntryReaction::createNewReaction(UserReactionType::sad, context());
    EXPECT_TRUE(anonymous->userID().isNull());
    EXPECT_TRUE(anonymous->needsUploadValue());
    EXPECT_EQ(anonymous->entry(), nullptr);

    signIn(context(), QStringLiteral("ME"));
    QMEntryReaction* mine = QMEntryReaction::createNewReaction(UserReactionType::care, context());
    EXPECT_EQ(mine->userID(), QStringLiteral("ME"));
    EXPECT_EQ(mine->reactionName(), QStringLiteral("care"));
    // The ID used towards the server is the user's, not one of the reaction's own.
    EXPECT_EQ(mine->webObjectID(), QStringLiteral("ME"));
}

TEST_F(Reactions, setting_a_reaction_replaces_the_users_previous_one_and_saves)
{
    signIn(context(), QStringLiteral("ME"));
    QMJournal* journal = sharedJournal(context(), QStringLiteral("J1"));
    QMEntry* entry = entryBy(journal, QStringLiteral("U2"), QStringLiteral("E1"));
    // A reaction by another user, there to show that the replacement goes by user and leaves it in
    // place.
    QMEntryReaction* theirs = QMEntryReaction::insertInManagedObjectContext(&context());
    theirs->setUserID(QStringLiteral("U2"));
    entry->addReactionsObject(theirs);

    const QMReactionsController controller;
    QMEntryReaction* first = controller.createNewReaction(entry, UserReactionType::like, context());
    QMEntryReaction* second = controller.createNewReaction(entry, UserReactionType::love, context());
    // The test itself does not save after these calls, so a context without changes shows that the
    // controller did.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(reactionsBy(entry, QStringLiteral("ME")), 1);
    // The lookup must return the second row, which together with the count of 1 proves that the
    // first is off the entry.
    EXPECT_EQ(entry->reactionByCurrentUser(), second);
    EXPECT_EQ(second->type(), UserReactionType::love);
    EXPECT_EQ(first->entry(), nullptr); // detached, not deleted
    EXPECT_FALSE(first->isDeleted());
    EXPECT_EQ(reactionsBy(entry, QStringLiteral("U2")), 1);
}

TEST_F(Reactions, removing_deletes_only_the_users_reaction_and_saves)
{
    signIn(context(), QStringLiteral("ME"));
    QMJournal* journal = sharedJournal(context(), QStringLiteral("J1"));
    QMEntry* entry = entryBy(journal, QStringLiteral("U2"), QStringLiteral("E1"));
    QMEntryReaction* theirs = QMEntryReaction::insertInManagedObjectContext(&context());
    theirs->setUserID(QStringLiteral("U2"));
    entry->addReactionsObject(theirs);
    const QMReactionsController controller;
    controller.createNewReaction(entry, UserReactionType::like, context());

    controller.removeReaction(entry, context());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(reactionsBy(entry, QStringLiteral("ME")), 0);
    // Compares pointers, so it is the other user's very row that remains and not just one reaction
    // of some kind.
    EXPECT_EQ(entry->reactions(), (QList<QMEntryReaction*> { theirs }));

    // Nothing of the user's left: still saves, deletes nothing else.
    controller.removeReaction(entry, context());
    EXPECT_EQ(entry->reactions(), (QList<QMEntryReaction*> { theirs }));
}

TEST_F(Reactions, comment_reaction_is_fetched_by_server_id)
{
    QMEntryCommentReaction* reaction = QMEntryCommentReaction::insertInManagedObjectContext(&context());
    reaction->setReactionID(QStringLiteral("R1"));
    // A row without a server ID, which must not turn up in either lookup below. The cast to void
    // keeps the compiler from warning about the unused variable.
    QMEntryCommentReaction* unassigned = QMEntryCommentReaction::insertInManagedObjectContext(&context());
    (void)unassigned;
    QMTestStore::save(context());
    EXPECT_EQ(QMEntryCommentReaction::fetchCommentReaction(QStringLiteral("R1"), context()), reaction);
    EXPECT_EQ(QMEntryCommentReaction::fetchCommentReaction(QStringLiteral("R2"), context()), nullptr);
    // The limit keeps the fetch to a single row, which is all that the lookup by ID returns.
    EXPECT_EQ(QMEntryCommentReaction::fetchRequest(QStringLiteral("R1")).fetchLimit, 1);
}

} // namespace
