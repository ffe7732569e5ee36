// Merging the server's sharing record into a journal's sharing information.

#include "core/entities/Sharing/QMSharedJournalInfo.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/QMJournalInvitation.h"
#include "core/entities/Sharing/QMOwnershipTransfer.h"
#include "core/entities/Sharing/QMPendingParticipant.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"
#include "core/sync/WebRecords/Sharing/QMWebSharedJournalInfo.h"

#include <gtest/gtest.h>

using namespace sharingtest;

namespace {

// Passed to update as the current time, so expiry does not depend on the clock of the machine
// running the tests.
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// A null name leaves the field absent in the record, which differs from sending an empty name.
QMWebParticipant webParticipant(const QString& userID, const QString& role, const QString& name = QString())
{
    QMWebParticipant p;
    p.userID = userID;
    p.role = role;
    if (!name.isNull())
        p.name = name;
    // The public key is carried by the invitation inside the participant, so that has to exist
    // before the key can be set.
    p.invitation = QMWebInvitation {};
    p.invitation->participantPublicKey = QStringLiteral("KEY-") + userID;
    return p;
}

QMWebPendingParticipant webPending(const QString& userID, const QString& journalID, const QDateTime& expiration)
{
    QMWebPendingParticipant p;
    p.userID = userID;
    p.journalID = journalID;
    p.expirationDate = expiration;
    return p;
}

// The expiration is passed as text, not as a date, so that tests can try different formats.
// Without a link the invitation has nothing to be matched by.
QMWebJournalInvitation webInvitation(const std::optional<QString>& link, const QString& expiration)
{
    QMWebJournalInvitation invitation;
    invitation.link = link;
    invitation.journalID = QStringLiteral("J1");
    invitation.expiration = expiration;
    return invitation;
}

// Starts each test with the shared journal J1, a limit of five participants and no one in it. The
// context owns the journal and its sharing information; the two pointers just refer to them.
class SharedJournalInfoMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal = sharedJournal(context(), QStringLiteral("J1"), 5);
        info = journal->sharedJournalInfo();
    }
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Sorted because the participants form a set without a fixed order.
    QStringList participantIDs()
    {
        QStringList ids;
        for (QMParticipant* p : info->participantSet())
            ids.append(p->userID());
        ids.sort();
        return ids;
    }

    QMTestStore store;
    QMJournal* journal = nullptr;
    QMSharedJournalInfo* info = nullptr;
};

TEST_F(SharedJournalInfoMerge, participants_are_matched_updated_added_and_dropped)
{
    QMParticipant* kept
        = participant(journal, QStringLiteral("U1"), QStringLiteral("participant"), QStringLiteral("Old"));
    participant(journal, QStringLiteral("GONE"), QStringLiteral("participant"));
    // This participant has no user ID, so nothing in the server's list can match it and the merge
    // must drop it.
    participant(journal, QString());
    QMTestStore::save(context());

    QMWebSharedJournalInfo record;
    record.maxParticipants = 8;
    // U1 exists with another name and role, U2 is new, and GONE is missing from the list: one case
    // each for updating, adding and dropping.
    record.participants = { webParticipant(QStringLiteral("U1"), QStringLiteral("owner"), QStringLiteral("New")),
        webParticipant(QStringLiteral("U2"), QStringLiteral("previous")) };
    info->update(record, kNow);
    QMTestStore::save(context());

    EXPECT_EQ(info->maxParticipantsValue(), 8);
    EXPECT_EQ(participantIDs(), (QStringList { QStringLiteral("U1"), QStringLiteral("U2") }));
    // Compares pointers: the existing object must be updated in place, not deleted and created
    // again, or references to it would be lost.
    EXPECT_EQ(info->lookUpParticipant(QStringLiteral("U1")), kept);
    EXPECT_EQ(kept->name(), QStringLiteral("New"));
    EXPECT_EQ(kept->role(), QStringLiteral("owner"));
    // The key comes from the invitation nested in the server's participant.
    EXPECT_EQ(kept->publicKey(), QStringLiteral("KEY-U1"));
    EXPECT_EQ(info->lookUpParticipant(QStringLiteral("U2"))->roleType(), ParticipantRole::previous);

    // The same record again changes nothing.
    info->update(record, kNow);
    // The save above cleared the changed values, so any found now come from the second update.
    // Rewriting equal values would mark the object as changed and cause needless saves.
    context().processPendingChanges();
    EXPECT_TRUE(kept->changedValues().isEmpty());

    // A record without a participant list is treated like an empty list, so everyone is removed.
    info->update(QMWebSharedJournalInfo {}, kNow);
    EXPECT_TRUE(info->participantSet().isEmpty());
}

TEST_F(SharedJournalInfoMerge, the_pending_transfer_is_replaced_each_time_and_never_signed)
{
    // The declined transfer comes first in the list, so the pending one must be picked by its
    // status and not by its position.
    QMWebOwnershipTransfer declined;
    declined.status = QStringLiteral("declined");
    QMWebOwnershipTransfer pending;
    pending.status = QStringLiteral("pending");
    pending.previousOwnerID = QStringLiteral("U1");
    pending.nextOwnerID = QStringLiteral("U2");
    pending.nextOwnerPublicKeySignatureByPreviousOwner = QByteArray("\x01\x02\xff", 3);
    QMWebSharedJournalInfo record;
    record.ownershipTransfers = QList<QMWebOwnershipTransfer> { declined, pending };

    info->update(record, kNow);
    QMOwnershipTransfer* first = info->pendingTransfer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nextOwnerID(), QStringLiteral("U2"));
    // The signature arrives as raw bytes and is stored as Base64 text: 01 02 FF becomes AQL/.
    EXPECT_EQ(first->nextOwnerPublicKeySignatureByPreviousOwner(), QStringLiteral("AQL/"));
    // The merge leaves the new owner's signature empty, as the record brings none.
    EXPECT_TRUE(first->previousOwnerPublicKeySignatureByNewOwner().isNull());
    QMTestStore::save(context());

    info->update(record, kNow);
    QMTestStore::save(context());
    EXPECT_NE(info->pendingTransfer(), nullptr);
    // Counts the transfers in the whole store, not just the linked one, so a replaced transfer
    // left behind without its journal would show up as 2.
    EXPECT_EQ(*context().countForFetchRequest(QMOwnershipTransfer::fetchRequest()), 1);

    record.ownershipTransfers = QList<QMWebOwnershipTransfer> { declined };
    info->update(record, kNow);
    // With no pending transfer in the record, the one from the earlier update must go.
    EXPECT_EQ(info->pendingTransfer(), nullptr);
}

TEST_F(SharedJournalInfoMerge, pending_requests_expire_and_orphans_of_the_journal_go)
{
    // Belongs to J1 but is missing from the server's list, so it has to be removed.
    QMPendingParticipant* orphan = QMPendingParticipant::insertInManagedObjectContext(&context());
    orphan->setUserID(QStringLiteral("OLD"));
    orphan->setJournalID(QStringLiteral("J1"));
    // The same user asking for another journal. It must survive, since the clean-up is limited to
    // the journal being merged.
    QMPendingParticipant* otherJournal = QMPendingParticipant::insertInManagedObjectContext(&context());
    otherJournal->setUserID(QStringLiteral("OLD"));
    otherJournal->setJournalID(QStringLiteral("J2"));
    QMTestStore::save(context());

    QMWebSharedJournalInfo record;
    // With the fixed time, U1 has a day left and LATE ran out one second ago, so LATE is not
    // stored although the server still lists it.
    record.participantsPendingApproval = { webPending(QStringLiteral("U1"), QStringLiteral("J1"), kNow.addDays(1)),
        webPending(QStringLiteral("LATE"), QStringLiteral("J1"), kNow.addSecs(-1)) };
    info->update(record, kNow);
    QMTestStore::save(context());

    QStringList ids;
    for (QMPendingParticipant* p : QMPendingParticipant::pendingParticipantsForJournal(QStringLiteral("J1"), context()))
        ids.append(p->userID());
    // One request is left: OLD was not in the record and LATE had expired.
    EXPECT_EQ(ids, (QStringList { QStringLiteral("U1") }));
    EXPECT_EQ(QMPendingParticipant::pendingParticipantsForJournal(QStringLiteral("J2"), context()).size(), 1);
    // A request that comes from the server starts out as not being processed, so it is visible.
    EXPECT_FALSE(QMPendingParticipant::pendingParticipant(QStringLiteral("U1"), QStringLiteral("J1"), context())
                     ->isProcessingValue());
}

TEST_F(SharedJournalInfoMerge, invitations_are_kept_by_link_and_linkless_ones_stay)
{
    // Has no link to compare with the server's list, so the merge must leave it alone.
    QMJournalInvitation* linkless = QMJournalInvitation::insertInManagedObjectContext(&context());
    info->addActiveInvitationsSetObject(linkless);
    // Has a link that the server no longer lists, so it must be removed.
    QMJournalInvitation* stale = QMJournalInvitation::insertInManagedObjectContext(&context());
    stale->setLink(QStringLiteral("https://invite/old"));
    info->addActiveInvitationsSetObject(stale);
    QMTestStore::save(context());

    QMWebSharedJournalInfo record;
    // The first two expirations name the same moment in different formats, with milliseconds and a
    // numeric offset or with neither and a Z. The third invitation has no link.
    record.activeInvitations
        = { webInvitation(QStringLiteral("https://invite/a"), QStringLiteral("2024-05-01T10:00:00.000+0000")),
              webInvitation(QStringLiteral("https://invite/b"), QStringLiteral("2024-05-01T10:00:00Z")),
              webInvitation(std::nullopt, QStringLiteral("2024-05-01T10:00:00.000+0000")) };
    info->update(record, kNow);
    QMTestStore::save(context());

    QHash<QString, QMJournalInvitation*> byLink;
    for (QMJournalInvitation* invitation : info->activeInvitationsSet())
        byLink.insert(invitation->link().isNull() ? QStringLiteral("<none>") : invitation->link(), invitation);
    EXPECT_EQ(byLink.size(), 3);
    // The same object as before the merge, not a replacement.
    EXPECT_EQ(byLink.value(QStringLiteral("<none>")), linkless);
    EXPECT_FALSE(byLink.contains(QStringLiteral("https://invite/old")));
    EXPECT_EQ(byLink.value(QStringLiteral("https://invite/a"))->expirationDate(),
        QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    // The format without milliseconds is not read, which leaves the date invalid, but the
    // invitation itself is still kept.
    EXPECT_FALSE(byLink.value(QStringLiteral("https://invite/b"))->expirationDate().isValid());
}

} // namespace
