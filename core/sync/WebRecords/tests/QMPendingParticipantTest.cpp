// Stored access requests: identity, look-ups and what stays visible.

#include "core/entities/Sharing/QMPendingParticipant.h"

#include "core/services/DataModel/tests/QMTestStore.h"
#include "core/entities/Sharing/tests/SharingTestFixtures.h"
#include "core/sync/WebRecords/Sharing/QMWebSharedJournalInfo.h"

#include <gtest/gtest.h>

using namespace sharingtest;

namespace {

// Gives each test a store of its own, so requests inserted by one test cannot show up in the
// look-ups of another.
class PendingParticipant : public ::testing::Test {
protected:
    platform::ManagedObjectContext& context() { return store.mainContext(); }

    // Inserts a request into the main context without saving it; tests that fetch must save first.
    // A null string stands for a missing ID, and the processing mark is left untouched unless
    // asked for.
    QMPendingParticipant* request(const QString& userID, const QString& journalID, bool processing = false)
    {
        QMPendingParticipant* pending = QMPendingParticipant::insertInManagedObjectContext(&context());
        pending->setUserID(userID);
        pending->setJournalID(journalID);
        if (processing)
            pending->setIsProcessingValue(true);
        return pending;
    }

    QMTestStore store;
};

TEST_F(PendingParticipant, unique_id_needs_both_parts)
{
    // The unique ID is the user ID, a slash and the journal ID. With either one missing there is
    // no ID at all, rather than a partial one such as U1/ that other requests could share.
    EXPECT_EQ(request(QStringLiteral("U1"), QStringLiteral("J1"))->computedUniqueID(), QStringLiteral("U1/J1"));
    EXPECT_EQ(request(QStringLiteral("U1"), QString())->computedUniqueID(), std::nullopt);
    EXPECT_EQ(request(QString(), QStringLiteral("J1"))->computedUniqueID(), std::nullopt);
}

TEST_F(PendingParticipant, is_looked_up_by_user_and_journal)
{
    QMPendingParticipant* wanted = request(QStringLiteral("U1"), QStringLiteral("J1"));
    QMPendingParticipant* sameUserOtherJournal = request(QStringLiteral("U1"), QStringLiteral("J2"));
    QMPendingParticipant* sameJournal = request(QStringLiteral("U2"), QStringLiteral("J1"));
    QMTestStore::save(context());

    EXPECT_EQ(QMPendingParticipant::pendingParticipant(QStringLiteral("U1"), QStringLiteral("J1"), context()), wanted);
    // U2 and J2 both occur in the store but not in the same request, so a look-up that matched on
    // one of them would wrongly find something.
    EXPECT_EQ(QMPendingParticipant::pendingParticipant(QStringLiteral("U2"), QStringLiteral("J2"), context()), nullptr);
    const QList<QMPendingParticipant*> ofJournal
        = QMPendingParticipant::pendingParticipantsForJournal(QStringLiteral("J1"), context());
    // The journal look-up ignores the user: both requests for J1 come back and the one by U1 for
    // J2 does not.
    EXPECT_EQ(ofJournal.size(), 2);
    EXPECT_TRUE(ofJournal.contains(wanted));
    EXPECT_TRUE(ofJournal.contains(sameJournal));
    EXPECT_FALSE(ofJournal.contains(sameUserOtherJournal));
}

TEST_F(PendingParticipant, requests_being_processed_are_hidden)
{
    QMPendingParticipant* waiting = request(QStringLiteral("U1"), QStringLiteral("J1"));
    request(QStringLiteral("U2"), QStringLiteral("J1"), true);
    QMPendingParticipant* elsewhere = request(QStringLiteral("U3"), QStringLiteral("J2"));
    request(QStringLiteral("U4"), QStringLiteral("J3"));
    QMTestStore::save(context());

    // Of the four requests, the one by U2 is being processed and the one by U4 is for J3, which is
    // not asked for. That leaves U1 and U3.
    const QList<QMPendingParticipant*> visible = QMPendingParticipant::visiblePendingParticipantsForJournals(
        { QStringLiteral("J1"), QStringLiteral("J2") }, context());
    EXPECT_EQ(visible.size(), 2);
    EXPECT_TRUE(visible.contains(waiting));
    EXPECT_TRUE(visible.contains(elsewhere));
    // An empty list of journals means no requests, not requests for all journals.
    EXPECT_TRUE(QMPendingParticipant::visiblePendingParticipantsForJournals({}, context()).isEmpty());
}

TEST_F(PendingParticipant, journal_is_full_only_when_its_sharing_information_says_so)
{
    // The last argument is the participant limit. The journal starts without participants, and the
    // pending request itself does not count towards the limit.
    QMJournal* journal = sharedJournal(context(), QStringLiteral("J1"), 1);
    QMPendingParticipant* pending = request(QStringLiteral("U9"), QStringLiteral("J1"));
    EXPECT_FALSE(pending->requestedJournalIsFull());
    participant(journal, QStringLiteral("OWNER"), QStringLiteral("owner"));
    // One participant now meets the limit of 1. The same request object gives a new answer without
    // a save, so the result is worked out on each call and not kept.
    EXPECT_TRUE(pending->requestedJournalIsFull());

    // A journal that cannot be found, or a request without a journal ID, counts as not full.
    EXPECT_FALSE(request(QStringLiteral("U9"), QStringLiteral("UNKNOWN"))->requestedJournalIsFull());
    EXPECT_FALSE(request(QStringLiteral("U9"), QString())->requestedJournalIsFull());
    context().deleteObject(pending);
    EXPECT_FALSE(pending->requestedJournalIsFull()); // no longer in a context
}

} // namespace

namespace {

TEST(PendingParticipantUpdate, a_refresh_clears_absent_fields_and_keeps_the_processing_mark)
{
    QMTestStore store;
    QMPendingParticipant* pending = QMPendingParticipant::insertInManagedObjectContext(&store.mainContext());
    // The record below carries no name, so this value must be gone after the update.
    pending->setUserName(QStringLiteral("Old name"));
    // The mark is local state that a refresh from the server must not reset; otherwise a request
    // already being handled would become visible again.
    pending->setIsProcessingValue(true);

    QMWebPendingParticipant record;
    record.userID = QStringLiteral("U1");
    record.journalID = QStringLiteral("J1");
    record.publicKey = QStringLiteral("PEM");
    // The name and the expiration date are left unset on purpose: the first tests clearing an old
    // value, the second a field that was empty before.
    record.creationDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    pending->update(record);

    EXPECT_TRUE(pending->userName().isNull());
    EXPECT_EQ(pending->userPublicKey(), QStringLiteral("PEM"));
    EXPECT_EQ(pending->computedUniqueID(), QStringLiteral("U1/J1"));
    EXPECT_EQ(pending->creationDate(), *record.creationDate);
    // An absent date is stored as an invalid QDateTime, so callers have to test isValid before
    // using it.
    EXPECT_FALSE(pending->expirationDate().isValid());
    EXPECT_TRUE(pending->isProcessingValue());
}

} // namespace
