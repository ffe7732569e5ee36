/*
 * Carries the account's key record between JSON and its fields, and rebuilds the bytes that a
 * content key's signature covers. The vault passes on its user key and its list of content keys as
 * nested values, and both key types have a coder pair of their own. The two halves of a pair must
 * name the same JSON keys, or a record written here would not read back.
 */
#include "QMCore/WebRecords/QMWebContentKeyVault.h"

void QMJuniperUserKey::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("fingerprint", fingerprint);
    container.decode("publicKey", publicKey);
    container.decode("encryptedPrivateKey", encryptedPrivateKey);
}

void QMJuniperUserKey::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("fingerprint", fingerprint);
    container.encode("publicKey", publicKey);
    container.encode("encryptedPrivateKey", encryptedPrivateKey);
}

std::optional<QByteArray> QMJuniperContentKey::signedMessage() const
{
    // PEM text is ASCII, so a character above 0x7f means there is no message to check. With that
    // ruled out, toLatin1 gives one byte per character, and the sealed key follows with no
    // separator.
    for (const QChar character : publicKey) {
        if (character.unicode() > 0x7f)
            return std::nullopt;
    }
    return publicKey.toLatin1() + encryptedPrivateKey;
}

void QMJuniperContentKey::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("fingerprint", fingerprint);
    container.decode("publicKey", publicKey);
    container.decode("encryptedPrivateKey", encryptedPrivateKey);
    container.decode("signature", signature);
}

void QMJuniperContentKey::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("fingerprint", fingerprint);
    container.encode("publicKey", publicKey);
    container.encode("encryptedPrivateKey", encryptedPrivateKey);
    container.encode("signature", signature);
}

void QMWebContentKeyVault::decodeJSON(QMJSONKeyedDecoder& container)
{
    container.decode("userKey", userKey);
    container.decode("activeContentKeyFingerprint", activeContentKeyFingerprint);
    container.decode("contentKeys", contentKeys);
}

void QMWebContentKeyVault::encodeJSON(QMJSONKeyedEncoder& container) const
{
    container.encode("userKey", userKey);
    container.encode("activeContentKeyFingerprint", activeContentKeyFingerprint);
    container.encode("contentKeys", contentKeys);
}
