// Deciding whether a journal key may be trusted: signatures by trusted keys, anchored at the user's
// own key pair.
#include "core/sync/Encryption/Service/JournalKeyChecker.h"

#include "core/sync/Encryption/KeyStore/QMKeyIdentity.h"
#include "core/sync/Encryption/Blobs/RSACryptor.h"
#include "core/model/SyncRecords/QMSyncLog.h"

#include <functional>

namespace {

// Counts statements outward from the anchor keys, in list order. Each
// statement is checked (signer readable, signature valid); one that fails
// the check breaks the whole walk, since the list it came in cannot be
// relied on. A checked statement counts only when its signer is already
// trusted; the key it vouches for then becomes trusted too. Others are
// passed over: anyone can sign a statement, not anyone can make it count.
class TrustWalk {
public:
    // `accepted` needs a callback that took a key. `exhausted` means the list ended without that,
    // an empty list included, and `broken` means a statement failed its check.
    enum class Outcome { accepted, exhausted, broken };

    explicit TrustWalk(QStringList anchors)
        : m_trusted(std::move(anchors))
    {
    }

    // Offers every key a counted statement vouched for to `accepts` (when
    // given) and stops at the first key it accepts.
    Outcome run(const QList<UntrustedPublicKey>& statements, const std::function<bool(const RSACryptor&)>& accepts)
    {
        // There is a single pass, so order decides. With anchor U, the list "U vouches for A, A
        // vouches for B" ends with U, A and B trusted; in reverse order, A's statement is passed
        // over and B stays untrusted.
        for (const UntrustedPublicKey& statement : statements) {
            const std::optional<RSACryptor> signer = RSACryptor::initWithPublicKeyString(statement.signingPublicKey);
            // The signature covers the key text itself, so `publicKey` must reach this point
            // exactly as it was signed. The check runs before the trust test, so even a statement
            // by an untrusted signer can end the walk.
            if (!signer || !signer->verifySignature(statement.signature, statement.publicKey.toUtf8()))
                return Outcome::broken;
            if (!m_trusted.contains(signer->keyFingerprint()))
                continue;
            // Counted before the vouched key is parsed, so the number logged later includes
            // statements whose key turns out unreadable.
            ++m_counted;
            const std::optional<RSACryptor> vouched = RSACryptor::initWithPublicKeyString(statement.publicKey);
            if (!vouched)
                continue;
            // This test only keeps the list free of duplicates. A key that is already trusted is
            // still offered to `accepts` below.
            if (!m_trusted.contains(vouched->keyFingerprint()))
                m_trusted.append(vouched->keyFingerprint());
            if (accepts && accepts(*vouched))
                return Outcome::accepted;
        }
        return Outcome::exhausted;
    }

    int countedStatements() const { return m_counted; }
    const QStringList& trustedFingerprints() const { return m_trusted; }

private:
    QStringList m_trusted;
    int m_counted = 0;
};

// Without a key pair or a fingerprint the walk starts with no anchor, so no statement can count
// and nothing becomes trusted.
QStringList anchorsOf(const std::shared_ptr<CryptoKeyPair>& userKey)
{
    if (!userKey)
        return {};
    const std::optional<QString> fingerprint = userKey->keyFingerprint();
    return fingerprint ? QStringList { *fingerprint } : QStringList {};
}

} // namespace

JournalKeyChecker::JournalKeyChecker(QMWebJournal journal, QString userID, std::shared_ptr<CryptoKeyPair> userKey)
    : m_journal(std::move(journal))
    , m_userID(std::move(userID))
    , m_userKey(std::move(userKey))
{
}

bool JournalKeyChecker::verifyJournalKey(const QMWebJournalKey& key) const
{
    // Used for the log lines only; it plays no part in the decision.
    const QString fingerprint = key.fingerprint ? key.fingerprint->string() : QString();
    if (!key.updateRecord || !key.updateRecord->signature) {
        QMSyncEngineLogError("Missing Signature for Key [%@]", fingerprint);
        return false;
    }
    const QByteArray signature = key.updateRecord->signature->data();
    const std::optional<QByteArray> content = key.signedUpdateMessage();
    if (!content) {
        QMSyncEngineLogError("Missing public or sealed private key for Key [%@]", fingerprint);
        return false;
    }

    // Whether a list exists picks the path, not whether it has entries. An empty list ends as
    // `exhausted` and answers false, without falling back to the user's own key below.
    if (const std::optional<QList<UntrustedPublicKey>> statements = invitationStatements()) {
        // The anchor itself is not offered to the callback, so a signature by the user's own key
        // passes here only if a counted statement vouches for that key.
        TrustWalk walk(anchorsOf(m_userKey));
        const TrustWalk::Outcome outcome = walk.run(
            *statements, [&](const RSACryptor& cryptor) { return cryptor.verifySignature(signature, *content); });
        if (outcome == TrustWalk::Outcome::accepted) {
            QMSyncEngineLogVerbose("Signature Validation SUCCEEDED after checking %d keys", walk.countedStatements());
            return true;
        }
        QMSyncEngineLogError("Signature Validation FAILED after checking %d keys", walk.countedStatements());
        return false;
    }

    // A missing key pair gives no cryptor, and the answer is then false.
    const std::optional<RSACryptor> cryptor = m_userKey ? QMRSACryptorForKeyPair(*m_userKey) : std::nullopt;
    return cryptor && cryptor->verifySignature(signature, *content);
}

QStringList JournalKeyChecker::trustedKeyFingerprints() const
{
    TrustWalk walk(anchorsOf(m_userKey));
    // With no callback the walk cannot stop early at an accepted key, so it gathers keys until the
    // list ends or a statement breaks it. Without a list, the result is just the anchor.
    if (const std::optional<QList<UntrustedPublicKey>> statements = invitationStatements())
        walk.run(*statements, nullptr);
    return walk.trustedFingerprints();
}

bool JournalKeyChecker::trustsPublicKey(const QString& publicKeyPEM) const
{
    const std::optional<RSACryptor> cryptor = RSACryptor::initWithPublicKeyString(publicKeyPEM);
    // Compares fingerprints rather than PEM texts. The walk is run anew on each call, as nothing
    // is cached.
    return cryptor && trustedKeyFingerprints().contains(cryptor->keyFingerprint());
}

std::optional<QList<UntrustedPublicKey>> JournalKeyChecker::invitationStatements() const
{
    if (!m_journal.sharingInfo)
        return std::nullopt;
    // The first participant with this user ID decides; a later entry with the same ID is not
    // looked at.
    for (const QMWebParticipant& participant : m_journal.sharingInfo->participants) {
        if (participant.userID != m_userID)
            continue;
        if (!participant.invitation)
            return std::nullopt;
        return untrustedPublicKeys(*participant.invitation, m_journal.sharingInfo->ownershipTransfers);
    }
    return std::nullopt;
}

QList<UntrustedPublicKey> JournalKeyChecker::untrustedPublicKeys(
    const QMWebInvitation& invitation, const std::optional<QList<QMWebOwnershipTransfer>>& transfers)
{
    QList<UntrustedPublicKey> statements;
    if (invitation.participantPublicKey && invitation.ownerPublicKeySignatureByParticipant
        && invitation.ownerPublicKey) {
        statements.append({ *invitation.participantPublicKey, *invitation.ownerPublicKeySignatureByParticipant,
            *invitation.ownerPublicKey });
    }
    if (!invitation.ownerId || !transfers)
        return statements;

    // Starts at the list's size, so when no transfer names the inviting owner as next owner, the
    // first loop below takes them all and the second none. With four transfers and the match at
    // index 2, the first loop takes 0 and 1, the second 2 and 3.
    qsizetype split = transfers->size();
    for (qsizetype index = 0; index < transfers->size(); ++index) {
        if (transfers->at(index).nextOwnerID == invitation.ownerId) {
            split = index;
            break;
        }
    }
    for (qsizetype index = 0; index < split; ++index) {
        const QMWebOwnershipTransfer& transfer = transfers->at(index);
        if (transfer.previousOwnerPublicKey && transfer.nextOwnerPublicKeySignatureByPreviousOwner
            && transfer.nextOwnerPublicKey) {
            statements.append({ *transfer.previousOwnerPublicKey, *transfer.nextOwnerPublicKeySignatureByPreviousOwner,
                *transfer.nextOwnerPublicKey });
        }
    }
    for (qsizetype index = split; index < transfers->size(); ++index) {
        const QMWebOwnershipTransfer& transfer = transfers->at(index);
        if (transfer.nextOwnerPublicKey && transfer.previousOwnerPublicKeySignatureByNewOwner
            && transfer.previousOwnerPublicKey) {
            statements.append({ *transfer.nextOwnerPublicKey, *transfer.previousOwnerPublicKeySignatureByNewOwner,
                *transfer.previousOwnerPublicKey });
        }
    }
    return statements;
}
