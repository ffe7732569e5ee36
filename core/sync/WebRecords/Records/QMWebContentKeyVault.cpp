// The signed message of a content key in the account's "contentKeys" vault.
#include "core/sync/WebRecords/Records/QMWebContentKeyVault.h"

std::optional<QByteArray> QMJuniperContentKey::signedMessage() const
{
    for (const QChar character : publicKey) {
        if (character.unicode() > 0x7f)
            return std::nullopt;
    }
    return publicKey.toLatin1() + encryptedPrivateKey;
}
