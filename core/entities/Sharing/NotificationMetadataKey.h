#pragma once
// The keys of an activity notification's metadata object, by the raw texts
// the sync service sends. Which keys a notification carries depends on its
// event; no key is tied to one event by the data.

#include "qmcoreentities_export.h"
#include <QString>

#include <array>
#include <optional>

enum class MetadataKey {
    journalID, // "journal_id": sync ID of the shared journal
    entryID, // "entry_id"
    previousOwnerID, // "previous_owner_id" (transfers)
    newOwnerID, // "new_owner_id" (transfers)
    userID, // "user_id": the participant who acted
    commentID, // "comment_id"
    namedUserID, // "named_user_id": used where "user_id" is absent
    namedUserReaction, // "named_user_reaction": a reaction raw value
    totalUsersReacting, // "total_users_reacting": a count, as text
    encryptedJournalName, // "journal_name": base64, sealed with the vault key
    encryptedVaultKey, // "encrypted_vault_key": base64, sealed for the recipient
    deletedJournalUsername, // "username": name of the user who acted
    deletedJournalAvatarID, // "avatar_id"
    deletedJournalColor, // "journal_color"
};

inline constexpr std::array<MetadataKey, 14> MetadataKeyAllCases {
    MetadataKey::journalID,
    MetadataKey::entryID,
    MetadataKey::previousOwnerID,
    MetadataKey::newOwnerID,
    MetadataKey::userID,
    MetadataKey::commentID,
    MetadataKey::namedUserID,
    MetadataKey::namedUserReaction,
    MetadataKey::totalUsersReacting,
    MetadataKey::encryptedJournalName,
    MetadataKey::encryptedVaultKey,
    MetadataKey::deletedJournalUsername,
    MetadataKey::deletedJournalAvatarID,
    MetadataKey::deletedJournalColor,
};

QMCOREENTITIES_EXPORT QString rawValue(MetadataKey key);
// Exact, case-sensitive; nothing for any other text.
QMCOREENTITIES_EXPORT std::optional<MetadataKey> MetadataKeyFromRawValue(const QString& rawValue);
