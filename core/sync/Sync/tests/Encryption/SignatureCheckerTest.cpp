// The signature checker: HMAC codes, signatures with PEM keys, pending participants and invitation
// keys.
#include "core/sync/Encryption/Service/SignatureChecker.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "core/sync/Encryption/tests/JournalKeyCheckTestSupport.h"
#include "core/sync/Encryption/tests/QMSyncCryptoTestSupport.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/tests/QMSyncLogCapture.h"

#include <gtest/gtest.h>

namespace signature_checker_test {

using namespace keycheck_test;

// journalWaitingFor() makes this the journal's owner, and the owner's key pair is filed under the
// same ID in the key store below, so the two must stay equal for the lookup to succeed.
const QString ownerID = QStringLiteral("owner-id");
const QString joinerID = QStringLiteral("joiner-id");

// QByteArray::toBase64() gives the standard alphabet with padding and no line breaks. The refused
// cases further down depart from exactly that form.
QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// joiner() uses these bytes twice: as the HMAC key over the public key, and as the plaintext
// encrypted for the owner. The check can succeed only if decrypting gives back the same bytes.
const QByteArray invitationKey = QByteArray(32, '\x42');

// A user asking to join, who proves with the invitation key that they hold
// the link the owner sent.
QMWebPendingParticipant joiner()
{
    // The fields depend on one another: the HMAC covers publicKey and the signature covers the
    // encrypted invitation key. A test that changes one field afterwards leaves the dependent one
    // stale, which is how the refused participants are made.
    QMWebPendingParticipant participant;
    participant.userID = joinerID;
    participant.journalID = QStringLiteral("journal-1");
    participant.publicKey = publicPEM(nextOwner);
    // The code is taken over the UTF-8 bytes of the PEM text, not over the decoded key, so even a
    // different line ending in the PEM would change it.
    participant.publicKeyHMAC = hmac(participant.publicKey->toUtf8(), invitationKey);
    const QByteArray encrypted = *cryptor(owner).encryptData(invitationKey);
    participant.encryptedInvitationKey = base64(encrypted);
    // The owner signs the raw encrypted bytes, not their base64 text, so a verifier has to decode
    // encryptedInvitationKey first.
    participant.encryptedInvitationKeySignatureByOwner = base64(cryptor(owner).signData(encrypted));
    return participant;
}

QMWebJournal journalWaitingFor(const QMWebPendingParticipant& participant)
{
    // sharedJournal() has to return a journal with sharingInfo set, because the next line writes
    // through it unchecked.
    QMWebJournal journal = sharedJournal(ownerID, QStringLiteral("member-id"), std::nullopt);
    journal.sharingInfo->participantsPendingApproval.append(participant);
    return journal;
}

TEST(SignatureChecker, hmac_codes_check_on_bytes_and_on_text)
{
    const QByteArray key = QByteArrayLiteral("the shared key");
    const QByteArray code = hmac(QByteArrayLiteral("content"), key);
    {
        // The accepted and the refused code each get their own block and capture, so the two log
        // lines are looked for separately.
        const QMSyncLogCapture log;
        EXPECT_TRUE(SignatureChecker::verifyHMAC(code, QByteArrayLiteral("content"), key));
        EXPECT_TRUE(log.logged(QStringLiteral("SignatureChecker Validated Code!")));
    }
    {
        const QMSyncLogCapture log;
        EXPECT_FALSE(SignatureChecker::verifyHMAC(code, QByteArrayLiteral("contents"), key));
        EXPECT_TRUE(log.logged(QStringLiteral("SignatureChecker could NOT Validate Code")));
    }
    EXPECT_FALSE(SignatureChecker::verifyHMAC(code, QByteArrayLiteral("content"), QByteArrayLiteral("other key")));
    // A comparison that stopped at the shorter length would accept this 16-byte prefix, and the
    // empty code on the next line too.
    EXPECT_FALSE(SignatureChecker::verifyHMAC(code.left(16), QByteArrayLiteral("content"), key)) << "a truncated code";
    EXPECT_FALSE(SignatureChecker::verifyHMAC(QByteArray(), QByteArrayLiteral("content"), key));

    // The text has five characters but seven UTF-8 bytes, since the two non-ASCII letters take two
    // bytes each. An overload that encoded the text as Latin-1 would compute a different code and
    // fail here.
    const QString text = QStringLiteral("Gr\u00fc\u00dfe");
    const QByteArray textCode = hmac(text.toUtf8(), key);
    // The text overload takes its key as base64, while the byte overload above takes the raw key.
    EXPECT_TRUE(SignatureChecker::verifyHMAC(textCode, text, base64(key)));
    EXPECT_FALSE(SignatureChecker::verifyHMAC(textCode, text, base64(QByteArrayLiteral("other key"))));

    struct Case {
        const char* name;
        QString content;
        QString key;
        QString logLine;
    };
    // Each row spoils either the key or the content and leaves the other decodable, so the
    // expected line doesn't depend on which is decoded first. The 14-byte key encodes to 20
    // characters ending in one '=', so removing it leaves 19. "a-b_" has a valid length and fails
    // only for '-' and '_', which belong to the URL alphabet. A lone surrogate has no UTF-8 form.
    const Case refused[] = {
        { "key with a line break", text, base64(key).insert(4, QLatin1Char('\n')),
            QStringLiteral("SignatureChecker could not Decode Key") },
        { "key without padding", text, base64(key).remove(QLatin1Char('=')),
            QStringLiteral("SignatureChecker could not Decode Key") },
        { "key of another alphabet", text, QStringLiteral("a-b_"),
            QStringLiteral("SignatureChecker could not Decode Key") },
        { "content with a lone surrogate", QString(QChar(0xD800)), base64(key),
            QStringLiteral("SignatureChecker could not Decode Content") },
    };
    for (const Case& testCase : refused) {
        SCOPED_TRACE(testCase.name);
        const QMSyncLogCapture log;
        EXPECT_FALSE(SignatureChecker::verifyHMAC(textCode, testCase.content, testCase.key));
        // The false result alone would prove little, since the surrogate content could not match
        // textCode anyway. The log line shows which step refused.
        EXPECT_TRUE(log.logged(testCase.logLine));
    }
}

TEST(SignatureChecker, signatures_over_base64_content_check_with_the_pem_key)
{
    const QByteArray content = QByteArrayLiteral("signed bytes");
    // The signature is made over the raw bytes, yet verifySignature() receives the content as
    // base64, so it passes only if the content is decoded before verifying.
    const QString signature = base64(cryptor(owner).signData(content));
    EXPECT_TRUE(SignatureChecker::verifySignature(signature, base64(content), publicPEM(owner)));
    EXPECT_FALSE(SignatureChecker::verifySignature(signature, base64(content), publicPEM(stranger)));
    EXPECT_FALSE(
        SignatureChecker::verifySignature(signature, base64(QByteArrayLiteral("other bytes")), publicPEM(owner)));

    struct Case {
        const char* name;
        QString signature;
        QString content;
        QString publicKey;
        QString logLine;
    };
    // The content row is eight valid base64 characters plus a line break, so a lenient decoder
    // that skips white space would not log the expected line.
    const Case refused[] = {
        { "signature not base64", QStringLiteral("***"), base64(content), publicPEM(owner),
            QStringLiteral("SignatureChecker could NOT decode Signature") },
        { "content not base64", signature, QStringLiteral("c2lnbmVk\n"), publicPEM(owner),
            QStringLiteral("SignatureChecker could NOT decode Content") },
        { "no public key", signature, base64(content), QStringLiteral("not a key"),
            QStringLiteral("SignatureChecker could NOT initialize Cryptor") },
    };
    for (const Case& testCase : refused) {
        SCOPED_TRACE(testCase.name);
        const QMSyncLogCapture log;
        EXPECT_FALSE(SignatureChecker::verifySignature(testCase.signature, testCase.content, testCase.publicKey));
        EXPECT_TRUE(log.logged(testCase.logLine));
    }
}

TEST(SignatureChecker, a_pending_participant_checks_with_the_owners_invitation_key)
{
    // The stores differ in what they can answer for the owner's user ID: this one has the pair,
    // the member's holds a pair under another ID, and the third has the right pair under the wrong
    // usage.
    crypto_test::MemoryKeyStore ownersDevice;
    ownersDevice.add(CryptoKeyUsage::forUserID(ownerID), pair(owner));
    crypto_test::MemoryKeyStore membersDevice;
    membersDevice.add(CryptoKeyUsage::forUserID(QStringLiteral("member-id")), pair(user));
    // A key of the owner's ID but of another type is no user key.
    crypto_test::MemoryKeyStore journalKeyOnly;
    journalKeyOnly.add(CryptoKeyUsage::forJournalID(ownerID), pair(owner));

    // This accepted case shows that the fixture is sound. Without it, the refusals below could all
    // come from a badly built participant.
    EXPECT_TRUE(SignatureChecker::verifyPendingParticipantHMAC(joinerID, journalWaitingFor(joiner()), ownersDevice));

    QMWebPendingParticipant noHMAC = joiner();
    noHMAC.publicKeyHMAC.reset();
    QMWebPendingParticipant swappedKey = joiner();
    // The HMAC still covers the former key. The invitation key therefore verifies and decrypts as
    // usual, and only the final HMAC comparison fails.
    swappedKey.publicKey = publicPEM(stranger);
    QMWebPendingParticipant notSignedByOwner = joiner();
    // A well-formed signature over the right bytes, but by the wrong key. This reaches the
    // verification itself, unlike the missing signature below, which stops at decoding.
    notSignedByOwner.encryptedInvitationKeySignatureByOwner
        = base64(cryptor(stranger).signData(*QMBase64Decode(notSignedByOwner.encryptedInvitationKey)));
    QMWebPendingParticipant undecodableKey = joiner();
    undecodableKey.encryptedInvitationKey = QStringLiteral("%%%");
    QMWebPendingParticipant noSignature = joiner();
    noSignature.encryptedInvitationKeySignatureByOwner.reset();
    QMWebJournal withoutOwner = journalWaitingFor(joiner());
    // The participant stays in the pending list, so the refusal comes from the key lookup and not
    // from the search for the participant.
    withoutOwner.ownerID.reset();

    // The store is held by pointer, so rows share the local stores above, which must outlive the
    // table. One refusal can log several lines, hence the list.
    struct Case {
        const char* name;
        QString participantID;
        QMWebJournal journal;
        crypto_test::MemoryKeyStore* keyStore;
        QStringList logLines;
    };
    const Case refused[] = {
        { "nobody of that ID waits", QStringLiteral("someone"), journalWaitingFor(joiner()), &ownersDevice,
            { QStringLiteral("SignatureChecker could not Locate Participant") } },
        { "no sharing info", joinerID, QMWebJournal(), &ownersDevice,
            { QStringLiteral("SignatureChecker could not Locate Participant") } },
        { "no HMAC", joinerID, journalWaitingFor(noHMAC), &ownersDevice,
            { QStringLiteral("SignatureChecker could not Participant's Unwrap Key / HMAC") } },
        { "not the owner's device", joinerID, journalWaitingFor(joiner()), &membersDevice,
            { QStringLiteral("SignatureChecker could not locate Journal's Key") } },
        { "a journal key is no user key", joinerID, journalWaitingFor(joiner()), &journalKeyOnly,
            { QStringLiteral("SignatureChecker could not locate Journal's Key") } },
        { "no owner ID", joinerID, withoutOwner, &ownersDevice,
            { QStringLiteral("SignatureChecker could not locate Journal's Key") } },
        { "invitation key not signed by the owner", joinerID, journalWaitingFor(notSignedByOwner), &ownersDevice,
            { QStringLiteral("SignatureChecker could not verify the Encrypted Invitation Key's Signature"),
                QStringLiteral("SignatureChecker could not Decrypt Invitation") } },
        { "invitation key not base64", joinerID, journalWaitingFor(undecodableKey), &ownersDevice,
            { QStringLiteral("SignatureChecker could not decode encryptedInvitationKey") } },
        { "no invitation key signature", joinerID, journalWaitingFor(noSignature), &ownersDevice,
            { QStringLiteral("SignatureChecker could not decode encryptedInvitationKeySignature") } },
        { "a public key the HMAC does not cover", joinerID, journalWaitingFor(swappedKey), &ownersDevice,
            { QStringLiteral("SignatureChecker could NOT Validate Code") } },
    };
    for (const Case& testCase : refused) {
        SCOPED_TRACE(testCase.name);
        const QMSyncLogCapture log;
        EXPECT_FALSE(SignatureChecker::verifyPendingParticipantHMAC(
            testCase.participantID, testCase.journal, *testCase.keyStore));
        // Every listed line must appear, but further lines are not an error.
        for (const QString& line : testCase.logLines)
            EXPECT_TRUE(log.logged(line)) << line.toStdString();
    }
}

TEST(SignatureChecker, an_invitation_key_opens_only_with_the_owners_private_key)
{
    // This call takes the key pair directly instead of a key store, and the one pair serves both
    // to verify the owner's signature and to decrypt.
    EXPECT_EQ(SignatureChecker::invitationKey(joiner(), *pair(owner)), invitationKey);
    // With another pair the owner's signature does not verify, so nothing
    // is decrypted.
    EXPECT_FALSE(SignatureChecker::invitationKey(joiner(), *pair(stranger)).has_value());
}

} // namespace signature_checker_test
