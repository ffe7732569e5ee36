/*
 * Codes a journal key and its signed update to and from JSON, builds the message for that update,
 * and hashes both types. The key holds the update as an optional nested value, under "updated" on
 * the wire, and its hash takes in the update's hash. A new field has to be added to both coders
 * and, if it counts for equality, may be added to the hash.
 */
#include "QMCore/WebRecords/QMWebJournalKey.h"

void QMWebSignedUpdate::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("byId", byId);
    container.decode("at", at);
    container.decode("fingerprint", fingerprint);
    container.decode("signature", signature);
}

void QMWebSignedUpdate::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("byId", byId);
    container.encode("at", at);
    container.encode("fingerprint", fingerprint);
    container.encode("signature", signature);
}

std::optional<QByteArray> QMWebJournalKey::signedUpdateMessage() const
{
    // Without both halves there is no message. A public key that is present but empty still
    // counts.
    if (!publicKey || !encryptedPrivateKey)
        return std::nullopt;
    // The order is part of the message: public key text as UTF-8, then the sealed private key's
    // bytes, with nothing between them.
    return publicKey->toUtf8() + encryptedPrivateKey->data;
}

void QMWebJournalKey::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("publicKey", publicKey);
    container.decode("encryptedPrivateKey", encryptedPrivateKey);
    container.decode("fingerprint", fingerprint);
    container.decode("updated", updateRecord);
    container.decode("journalSignature", journalSignature);
}

void QMWebJournalKey::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("publicKey", publicKey);
    container.encode("encryptedPrivateKey", encryptedPrivateKey);
    container.encode("fingerprint", fingerprint);
    container.encode("updated", updateRecord);
    container.encode("journalSignature", journalSignature);
}

size_t qHash(const QMWebSignedUpdate& update, size_t seed)
{
    // Each result seeds the next step, so the same text in byId and in fingerprint leads to
    // different hashes as a rule.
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
    seed = QMHashOptionalField(seed, key.updateRecord);
    return QMHashOptionalField(seed, key.journalSignature);
}
