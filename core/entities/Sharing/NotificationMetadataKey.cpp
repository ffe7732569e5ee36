// The keys of an activity notification's metadata by the raw texts the sync service sends.
#include "core/entities/Sharing/NotificationMetadataKey.h"

namespace {

// Each text sits at its enumerator's numeric value: encryptedJournalName is 9 and picks
// "journal_name". Inserting a key means inserting it at the same place here, in the enum and in
// MetadataKeyAllCases.
const char* const kMetadataKeyRawValues[] = {
    "journal_id",
    "entry_id",
    "previous_owner_id",
    "new_owner_id",
    "user_id",
    "comment_id",
    "named_user_id",
    "named_user_reaction",
    "total_users_reacting",
    "journal_name",
    "encrypted_vault_key",
    "username",
    "avatar_id",
    "journal_color",
};
// Compares lengths only, not order.
static_assert(std::size(kMetadataKeyRawValues) == MetadataKeyAllCases.size());

} // namespace

QString rawValue(MetadataKey key)
{
    return QString::fromLatin1(kMetadataKeyRawValues[static_cast<size_t>(key)]);
}

std::optional<MetadataKey> MetadataKeyFromRawValue(const QString& rawValue)
{
    // The first match wins; the texts are distinct, so at most one key fits.
    for (MetadataKey key : MetadataKeyAllCases) {
        if (rawValue == QLatin1String(kMetadataKeyRawValues[static_cast<size_t>(key)]))
            return key;
    }
    return std::nullopt;
}
