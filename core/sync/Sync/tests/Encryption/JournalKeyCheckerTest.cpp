// The journal key checker: untrusted keys, signatures by the user's key, refused keys, anchored
// walks and trusted keys.
#include "core/sync/Encryption/Service/JournalKeyChecker.h"

#include "core/sync/Encryption/tests/JournalKeyCheckTestSupport.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace journal_key_checker_test {

using namespace keycheck_test;

// Builds journals in memory, each with a chosen invitation and ownership transfers, and compares
// the checker's verdicts, key lists and log lines with fixed expectations. The first test uses
// text in place of keys, because it looks only at which statements are collected and in what
// order. The later tests use the support code's key pairs, since there the signatures have to
// verify or fail. The one rule behind them is that trust starts at the user's own key and passes
// on only through a statement signed by a key already reached. The ID constants tell the owners
// apart; the key pairs come from the support namespace.
const QString userID = QStringLiteral("user-id");
const QString ownerID = QStringLiteral("owner-id");
const QString nextOwnerID = QStringLiteral("next-owner-id");
const QString thirdOwnerID = QStringLiteral("third-owner-id");

JournalKeyChecker checkerFor(const QMWebJournal& journal)
{
    return JournalKeyChecker(journal, userID, pair(user));
}

// Derives each key and signature from the tag, so a mixed-up field shows in the comparison. The
// tag t1 gives the keys t1-previous and t1-next and the signatures t1-forward and t1-backward.
// Nothing here would verify, so it suits only the test that collects statements without checking
// them.
QMWebOwnershipTransfer markedTransfer(const QString& tag, const QString& nextID)
{
    QMWebOwnershipTransfer result;
    result.previousOwnerPublicKey = tag + QStringLiteral("-previous");
    result.nextOwnerPublicKey = tag + QStringLiteral("-next");
    result.nextOwnerID = nextID;
    result.nextOwnerPublicKeySignatureByPreviousOwner = (tag + QStringLiteral("-forward")).toUtf8();
    result.previousOwnerPublicKeySignatureByNewOwner = (tag + QStringLiteral("-backward")).toUtf8();
    return result;
}

// The fields are the signing key, the signature and the key vouched for, in that order. Forward
// means that the previous owner vouches for the next one.
UntrustedPublicKey forward(const QString& tag)
{
    return { tag + QStringLiteral("-previous"), (tag + QStringLiteral("-forward")).toUtf8(),
        tag + QStringLiteral("-next") };
}
// The same transfer read the other way: the next owner's key signs the previous owner's key, so a
// walk can go from a later owner to an earlier one.
UntrustedPublicKey backward(const QString& tag)
{
    return { tag + QStringLiteral("-next"), (tag + QStringLiteral("-backward")).toUtf8(),
        tag + QStringLiteral("-previous") };
}

TEST(JournalKeyChecker, untrusted_public_keys_split_the_transfers_at_the_inviting_owner)
{
    QMWebInvitation invitation;
    invitation.participantPublicKey = QStringLiteral("participant");
    invitation.ownerPublicKey = QStringLiteral("owner");
    invitation.ownerPublicKeySignatureByParticipant = QByteArrayLiteral("by-participant");
    invitation.ownerId = QStringLiteral("B");
    const UntrustedPublicKey fromInvitation { QStringLiteral("participant"), "by-participant",
        QStringLiteral("owner") };

    // Both signatures are removed, so this transfer gives no statement whichever side of the split
    // it falls on.
    QMWebOwnershipTransfer incomplete = markedTransfer(QStringLiteral("t9"), QStringLiteral("Z"));
    incomplete.nextOwnerPublicKeySignatureByPreviousOwner.reset();
    incomplete.previousOwnerPublicKeySignatureByNewOwner.reset();
    QMWebInvitation withoutOwnerKey = invitation;
    withoutOwnerKey.ownerPublicKey.reset();
    QMWebInvitation withoutOwnerID = invitation;
    withoutOwnerID.ownerId.reset();

    // The invitation names B as its owner. The transfer to A comes before the one to B in the list
    // and is read forward; the transfer to B itself and the one after it are read backward.
    const QList<QMWebOwnershipTransfer> chain { markedTransfer(QStringLiteral("t1"), QStringLiteral("A")),
        markedTransfer(QStringLiteral("t2"), QStringLiteral("B")),
        markedTransfer(QStringLiteral("t3"), QStringLiteral("C")) };

    struct Case {
        const char* name;
        QMWebInvitation invitation;
        std::optional<QList<QMWebOwnershipTransfer>> transfers;
        QList<UntrustedPublicKey> expected;
    };
    const Case cases[] = {
        { "invitation only", invitation, std::nullopt, { fromInvitation } },
        { "split at the transfer to the inviting owner", invitation, chain,
            { fromInvitation, forward(QStringLiteral("t1")), backward(QStringLiteral("t2")),
                backward(QStringLiteral("t3")) } },
        { "no transfer to the inviting owner: all before", invitation,
            QList<QMWebOwnershipTransfer> { markedTransfer(QStringLiteral("t1"), QStringLiteral("X")) },
            { fromInvitation, forward(QStringLiteral("t1")) } },
        { "incomplete parts left out", withoutOwnerKey, QList<QMWebOwnershipTransfer> { incomplete }, {} },
        { "no owner ID: transfers ignored", withoutOwnerID, chain, { fromInvitation } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The lists are compared in order, so the invitation's statement has to come first and the
        // transfers have to keep their own order.
        EXPECT_EQ(JournalKeyChecker::untrustedPublicKeys(testCase.invitation, testCase.transfers), testCase.expected);
    }
}

TEST(JournalKeyChecker, without_an_invitation_the_key_must_be_signed_by_the_users_own_key)
{
    QMWebJournal plain;
    plain.journalID = QStringLiteral("journal-1");
    // The invitation itself would vouch for the owner, but it belongs to another participant, so
    // it must not count for this user.
    const QMWebJournal notParticipant
        = sharedJournal(ownerID, QStringLiteral("someone-else"), invitation(user, owner, ownerID));
    const QMWebJournal noInvitation = sharedJournal(ownerID, userID, std::nullopt);

    // All three journals give the user no invitation of their own, so the user's key is the only
    // one that counts. The owner's signature is refused even where the journal names that owner.
    for (const QMWebJournal& journal : { plain, notParticipant, noInvitation }) {
        EXPECT_TRUE(checkerFor(journal).verifyJournalKey(journalKeySignedBy(user)));
        EXPECT_FALSE(checkerFor(journal).verifyJournalKey(journalKeySignedBy(owner)));
    }
    // Without a key pair there is nothing to start from, so even a key that the same user signed
    // is refused.
    EXPECT_FALSE(JournalKeyChecker(plain, userID, nullptr).verifyJournalKey(journalKeySignedBy(user)))
        << "no user key, no trust";
}

TEST(JournalKeyChecker, a_key_without_signature_or_signed_content_is_refused)
{
    // Must exist before the checks run, since the last expectation counts the lines they write.
    const QMSyncLogCapture log;
    QMWebJournal plain;
    QMWebJournalKey unsigned_ = journalKeySignedBy(user);
    // Only the signature goes; the update record around it stays. The next variant drops the whole
    // record, and both must be refused rather than dereferenced blindly.
    unsigned_.updateRecord->signature.reset();
    QMWebJournalKey noUpdate = journalKeySignedBy(user);
    noUpdate.updateRecord.reset();
    QMWebJournalKey noPublicKey = journalKeySignedBy(user);
    noPublicKey.publicKey.reset();
    QMWebJournalKey noSealedKey = journalKeySignedBy(user);
    noSealedKey.encryptedPrivateKey.reset();

    EXPECT_FALSE(checkerFor(plain).verifyJournalKey(unsigned_));
    EXPECT_FALSE(checkerFor(plain).verifyJournalKey(noUpdate));
    EXPECT_FALSE(checkerFor(plain).verifyJournalKey(noPublicKey));
    EXPECT_FALSE(checkerFor(plain).verifyJournalKey(noSealedKey));
    // Four keys are refused but the line is expected exactly twice, which is the number of keys
    // above that carry no signature.
    EXPECT_EQ(log.messages().count(QStringLiteral("Missing Signature for Key [abcdef0123]")), 2);
}

TEST(JournalKeyChecker, the_walk_counts_only_statements_anchored_at_the_users_key)
{
    // The stranger's key signs the owner's key here, so the walk, which starts at the user's key,
    // finds no first step.
    QMWebInvitation strangerInvitation = invitation(stranger, owner, ownerID);
    QMWebInvitation noOwnerKey = invitation(user, owner, ownerID);
    noOwnerKey.ownerPublicKey.reset();
    // The server claims the stranger handed the journal on to the next owner.
    QMWebOwnershipTransfer forgedTransfer = transfer(stranger, QStringLiteral("stranger-id"), nextOwner, nextOwnerID);
    // A damaged statement, followed by one that would verify the key.
    QMWebOwnershipTransfer damaged = transfer(owner, ownerID, nextOwner, nextOwnerID);
    // A real signature by the owner, but over the stranger's key, while the transfer names the
    // next owner's key. The signer is trusted and the check still fails.
    damaged.nextOwnerPublicKeySignatureByPreviousOwner = vouch(owner, stranger);

    struct Case {
        const char* name;
        QMWebJournal journal;
        Who signer;
        bool trusted;
        QString logLine;
    };
    // The number in the log line counts the keys reached beyond the user's own. With an invitation
    // by the owner and one good transfer, the walk reaches the owner and then the next owner, so
    // it logs 2. With the forged transfer it reaches the owner, finds no trusted signer for the
    // next step and stays at 1.
    const Case cases[] = {
        { "the inviting owner signed", sharedJournal(ownerID, userID, invitation(user, owner, ownerID)), owner, true,
            QStringLiteral("Signature Validation SUCCEEDED after checking 1 keys") },
        { "the next owner signed after a transfer",
            sharedJournal(ownerID, userID, invitation(user, owner, ownerID),
                QList { transfer(owner, ownerID, nextOwner, nextOwnerID) }),
            nextOwner, true, QStringLiteral("Signature Validation SUCCEEDED after checking 2 keys") },
        { "invited by the next owner, the previous owner signed",
            sharedJournal(nextOwnerID, userID, invitation(user, nextOwner, nextOwnerID),
                QList { transfer(owner, ownerID, nextOwner, nextOwnerID) }),
            owner, true, QStringLiteral("Signature Validation SUCCEEDED after checking 2 keys") },
        { "no owner key in the invitation", sharedJournal(ownerID, userID, noOwnerKey), owner, false,
            QStringLiteral("Signature Validation FAILED after checking 0 keys") },
        { "the user's own key is not enough once invited",
            sharedJournal(ownerID, userID, invitation(user, owner, ownerID)), user, false,
            QStringLiteral("Signature Validation FAILED after checking 1 keys") },
        { "an invitation signed by someone else", sharedJournal(ownerID, userID, strangerInvitation), owner, false,
            QStringLiteral("Signature Validation FAILED after checking 0 keys") },
        { "a transfer signed by a key nobody vouched for",
            sharedJournal(ownerID, userID, invitation(user, owner, ownerID), QList { forgedTransfer }), nextOwner,
            false, QStringLiteral("Signature Validation FAILED after checking 1 keys") },
        { "a damaged statement ends the walk",
            sharedJournal(ownerID, userID, invitation(user, owner, ownerID),
                QList { damaged, transfer(owner, ownerID, thirdOwner, thirdOwnerID) }),
            thirdOwner, false, QStringLiteral("Signature Validation FAILED after checking 1 keys") },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new capture for each case, so that a line logged by an earlier case cannot satisfy
        // this one.
        const QMSyncLogCapture log;
        EXPECT_EQ(checkerFor(testCase.journal).verifyJournalKey(journalKeySignedBy(testCase.signer)), testCase.trusted);
        EXPECT_TRUE(log.logged(testCase.logLine)) << log.messages().join(QStringLiteral("\n")).toStdString();
    }
}

TEST(JournalKeyChecker, trusted_keys_are_the_users_own_and_those_the_walk_counted)
{
    // The first transfer continues from the owner and is counted. The second is signed by the
    // stranger, whom no statement reaches, so neither the stranger nor the third owner becomes
    // trusted.
    const JournalKeyChecker invited = checkerFor(sharedJournal(ownerID, userID, invitation(user, owner, ownerID),
        QList { transfer(owner, ownerID, nextOwner, nextOwnerID),
            transfer(stranger, QStringLiteral("stranger-id"), thirdOwner, thirdOwnerID) }));
    // The order matters too: the user's key first, then the keys as the walk reached them.
    EXPECT_EQ(invited.trustedKeyFingerprints(),
        (QStringList { fingerprint(user), fingerprint(owner), fingerprint(nextOwner) }));
    EXPECT_TRUE(invited.trustsPublicKey(publicPEM(nextOwner)));
    EXPECT_FALSE(invited.trustsPublicKey(publicPEM(thirdOwner)));
    EXPECT_FALSE(invited.trustsPublicKey(publicPEM(stranger)));
    // Text that is no PEM key gets a plain refusal.
    EXPECT_FALSE(invited.trustsPublicKey(QStringLiteral("not a key")));

    const JournalKeyChecker owned = checkerFor(QMWebJournal());
    // With no invitation the walk adds nothing, and the user's own key is the whole list.
    EXPECT_EQ(owned.trustedKeyFingerprints(), QStringList { fingerprint(user) });
}

} // namespace journal_key_checker_test
