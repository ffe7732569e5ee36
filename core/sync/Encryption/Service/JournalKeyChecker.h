#pragma once
// Whether a journal key of a journal's vault may be trusted: its update
// record must carry a valid signature by a key this device trusts.
//
// Trust is anchored at the signed-in user's own key pair. For a journal the
// user joined by invitation, the invitation and the journal's ownership
// transfers give a list of statements "signer vouches for key"
// (UntrustedPublicKey). The server writes that list, so a statement counts
// only when its signer is the user's own public key or a key that an earlier
// counted statement vouched for; the journal key must then be signed by a key a
// counted statement vouched for. For any other journal (no sharing info, the
// user no participant, no invitation) the journal key must be signed by the
// user's own key pair.
//
// A value; it holds no shared state and runs on the caller's thread. Every
// failure answers false after a line in the sync log (developer sync logging
// only); nothing is thrown.

#include "qmcoresync_export.h"
#include "core/sync/WebRecords/Journals/QMWebJournal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CryptoKeyPair;

// The holder of `signingPublicKey` vouches for `publicKey`: `signature` is
// the signer's RSA signature over the UTF-8 bytes of `publicKey`. Both keys
// are SubjectPublicKeyInfo PEM texts.
struct UntrustedPublicKey {
    QString signingPublicKey;
    QByteArray signature;
    QString publicKey;

    bool operator==(const UntrustedPublicKey&) const = default;
};

class QMCORESYNC_TESTING_EXPORT JournalKeyChecker {
public:
    JournalKeyChecker(QMWebJournal journal, QString userID, std::shared_ptr<CryptoKeyPair> userKey);

    const QMWebJournal& journal() const { return m_journal; }
    const QString& userID() const { return m_userID; }
    const std::shared_ptr<CryptoKeyPair>& userKey() const { return m_userKey; }

    // Whether the update record's signature of `key` (over the public key
    // text as UTF-8 followed by the sealed private key) verifies with a
    // trusted key. False, logged, for a key without signature or without
    // signed content.
    bool verifyJournalKey(const QMWebJournalKey& key) const;

    // The fingerprints (64 lower-case hex digits) of every key this checker
    // trusts for the journal: the user's own key first, then each key a
    // counted statement vouched for, in the order they were counted. Other
    // work asks this before it locks a vault key for someone or signs for
    // them; a key missing here waits for the user's confirmation.
    QStringList trustedKeyFingerprints() const;
    // Whether the PEM public key is one of trustedKeyFingerprints().
    bool trustsPublicKey(const QString& publicKeyPEM) const;

    // The statements of an invitation and the journal's ownership transfers,
    // in order: the participant vouching for the inviting owner; then, split
    // at the first transfer whose next owner is the inviting owner, each
    // earlier transfer's previous owner vouching for its next owner, and
    // from that transfer on each next owner vouching for its previous owner.
    // Statements with a missing part are left out.
    static QList<UntrustedPublicKey> untrustedPublicKeys(
        const QMWebInvitation& invitation, const std::optional<QList<QMWebOwnershipTransfer>>& transfers);

private:
    // The statements for this checker's user; none when the journal has no
    // sharing info, the user is no participant or has no invitation.
    std::optional<QList<UntrustedPublicKey>> invitationStatements() const;

    QMWebJournal m_journal;
    QString m_userID;
    std::shared_ptr<CryptoKeyPair> m_userKey;
};
