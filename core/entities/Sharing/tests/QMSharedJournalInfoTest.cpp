// The sharing information of a journal: who is owner, member, active and
// current; the participant limit; the transfer the user offered.

#include "core/entities/Sharing/QMSharedJournalInfo.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"

#include <gtest/gtest.h>

using namespace sharingtest;

namespace {

// Checks how the sharing information sorts five participants by role and how it finds the
// signed-in user among them. The fixture has an owner, the user ME, U1 with the wrongly cased role
// "Owner", a removed one and one without a user ID. The tests read the resulting groups as sorted
// ID lists, then change the signed-in user, the limit or the pending transfer and ask again.
QStringList userIDs(const QList<QMParticipant*>& participants)
{
    QStringList ids;
    for (QMParticipant* p : participants)
        ids.append(p->userID().isNull() ? QStringLiteral("<none>") : p->userID());
    ids.sort();
    return ids;
}

class SharedJournalInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal = sharedJournal(context(), QStringLiteral("J1"), 4);
        info = journal->sharedJournalInfo();
        participant(journal, QStringLiteral("OWNER"), QStringLiteral("owner"));
        participant(journal, QStringLiteral("ME"), QStringLiteral("participant"));
        participant(journal, QStringLiteral("U1"), QStringLiteral("Owner")); // not an owner: a member
        participant(journal, QStringLiteral("GONE"), QStringLiteral("previous"));
        participant(journal, QString());
    }

    platform::ManagedObjectContext& context() { return store.mainContext(); }

    QMTestStore store;
    QMJournal* journal = nullptr;
    QMSharedJournalInfo* info = nullptr;
};

TEST_F(SharedJournalInfo, roles_split_the_participants)
{
    EXPECT_EQ(info->owner()->userID(), QStringLiteral("OWNER"));
    EXPECT_EQ(userIDs(info->members()),
        (QStringList { QStringLiteral("<none>"), QStringLiteral("ME"), QStringLiteral("U1") }));
    EXPECT_TRUE(info->hasMembers());
    // Everyone but GONE is active, which makes four of five. The removed participant still appears
    // among all participants and can be looked up.
    EXPECT_EQ(userIDs(info->activeParticipants()),
        (QStringList {
            QStringLiteral("<none>"), QStringLiteral("ME"), QStringLiteral("OWNER"), QStringLiteral("U1") }));
    EXPECT_EQ(info->allParticipants().size(), 5);
    EXPECT_EQ(info->lookUpParticipant(QStringLiteral("GONE"))->roleType(), ParticipantRole::previous);
    EXPECT_EQ(info->lookUpParticipant(QStringLiteral("NOBODY")), nullptr);
}

TEST_F(SharedJournalInfo, the_current_user_is_found_by_user_id)
{
    EXPECT_EQ(info->participantForCurrentUser(), nullptr);
    // The list is empty when nobody is signed in, although four participants are active.
    EXPECT_TRUE(info->activeParticipantsExcludingCurrentUser().isEmpty());
    EXPECT_FALSE(info->currentUserIsOwner());

    QMUser* user = signIn(context(), QStringLiteral("ME"));
    EXPECT_EQ(info->participantForCurrentUser()->userID(), QStringLiteral("ME"));
    EXPECT_FALSE(info->currentUserIsOwner());
    // Only ME is taken out; the participant without an ID is not mistaken for the current user.
    EXPECT_EQ(userIDs(info->activeParticipantsExcludingCurrentUser()),
        (QStringList { QStringLiteral("<none>"), QStringLiteral("OWNER"), QStringLiteral("U1") }));

    user->setUserID(QStringLiteral("OWNER"));
    user->resetUserCache();
    EXPECT_TRUE(info->currentUserIsOwner());
    // U1's role text is "Owner", so this fails if role texts are compared without regard to case.
    user->setUserID(QStringLiteral("U1"));
    user->resetUserCache();
    EXPECT_FALSE(info->currentUserIsOwner());
}

TEST_F(SharedJournalInfo, without_an_owner_nobody_is_owner)
{
    // The deletion is not saved, so the owner must disappear while it is still pending.
    context().deleteObject(info->owner());
    EXPECT_EQ(info->owner(), nullptr);
    signIn(context(), QStringLiteral("U1"));
    EXPECT_FALSE(info->currentUserIsOwner());
}

TEST_F(SharedJournalInfo, the_limit_counts_active_participants_only)
{
    // Four active participants reach a limit of 3 or 4 but not 5, although five are stored. A
    // limit of 0 counts as reached, not as unlimited.
    const struct {
        qint32 maximum;
        bool reached;
    } cases[] = { { 0, true }, { 3, true }, { 4, true }, { 5, false } };
    for (const auto& c : cases) {
        info->setMaxParticipantsValue(c.maximum);
        EXPECT_EQ(info->hasReachedMaximumParticipants(), c.reached) << c.maximum;
    }
}

TEST_F(SharedJournalInfo, offered_transfer_needs_the_current_user_to_be_its_owner)
{
    QMOwnershipTransfer* transfer = QMOwnershipTransfer::insertInManagedObjectContext(&context());
    transfer->setPreviousOwnerID(QStringLiteral("OWNER"));
    transfer->setNextOwnerID(QStringLiteral("ME"));
    info->setPendingTransfer(transfer);

    // ME is the target of the transfer, and being its target is not the same as offering it.
    QMUser* user = signIn(context(), QStringLiteral("ME"));
    EXPECT_EQ(info->pendingOwnershipTransferOfferedByCurrentUser(), nullptr);
    user->setUserID(QStringLiteral("OWNER"));
    user->resetUserCache();
    EXPECT_EQ(info->pendingOwnershipTransferOfferedByCurrentUser(), transfer);
    // OWNER is still signed in and still owns the journal, but the transfer now names someone else
    // as its previous owner.
    transfer->setPreviousOwnerID(QStringLiteral("SOMEONE"));
    EXPECT_EQ(info->pendingOwnershipTransferOfferedByCurrentUser(), nullptr);
}

TEST_F(SharedJournalInfo, create_uses_the_journal_context_and_links_nothing)
{
    QMSharedJournalInfo* made = QMSharedJournalInfo::create(journal);
    // The new object takes its context from the journal but is not attached to it, so linking is
    // left to the caller and the journal keeps the information it had.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->managedObjectContext(), &context());
    EXPECT_EQ(made->journal(), nullptr);
    EXPECT_EQ(journal->sharedJournalInfo(), info);
}

} // namespace
