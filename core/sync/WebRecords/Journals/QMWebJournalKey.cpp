// The signed update message of a journal key pair in its vault.
#include "core/sync/WebRecords/Journals/QMWebJournalKey.h"

// Builds the byte string that a key pair's update signature covers, and hashes keys and their
// update records. The message is the public key text in UTF-8 followed directly by the encrypted
// private key's bytes; order and lack of separator are part of it.
std::optional<QByteArray> QMWebJournalKey::signedUpdateMessage() const
{
    if (!publicKey || !encryptedPrivateKey)
        return std::nullopt;
    return publicKey->toUtf8() + encryptedPrivateKey->data;
}

size_t qHash(const QMWebSignedUpdate& update, size_t seed)
{
    seed = QMHashOptionalField(seed, update.byId);
    seed = QMHashOptionalField(seed, update.at);
    seed = QMHashOptionalField(seed, update.fingerprint);
    return QMHashOptionalField(seed, update.signature);
}

size_t qHash(const QMWebJournalKey& key, size_t seed)
{
    seed = QMHashOptionalField(seed, key.publicKey);
    seed = QMHashOptionalField(seed, key.encryptedPrivateKey);
    seed = QMHashOptionalField(seed, key.fingerprint);
    // Brings in the update record through its own qHash above.
    seed = QMHashOptionalField(seed, key.updateRecord);
    return QMHashOptionalField(seed, key.journalSignature);
}
