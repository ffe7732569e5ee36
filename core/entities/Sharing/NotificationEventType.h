#pragma once
// The activity event types of shared journals, by the raw texts the sync
// service sends. (The reaction types are in UserReactionType.h.)

#include "qmcoreentities_export.h"
#include "core/entities/Sharing/UserReactionType.h"

#include <QString>

#include <array>
#include <optional>

enum class NotificationEventType {
    userAccessRequest, // "shared_journal_user_access_request"
    userJoined, // "shared_journal_user_joined"
    userRemoved, // "shared_journal_user_removed"
    userLeft, // "shared_journal_user_left"
    entryAdded, // "shared_journal_entry_added"
    entryRemoved, // "shared_journal_entry_deleted"
    entryUpdated, // "shared_journal_entry_updated"
    entryReaction, // "shared_journal_entry_reaction"
    journalTransferOffer, // "shared_journal_transfer_ownership_offer"
    journalTransferComplete, // "shared_journal_transfer_ownership_completed"
    journalDeleted, // "shared_journal_deleted"
    commentAdded, // "shared_journal_comment_added"
    commentReaction, // "shared_journal_comment_reaction"
};

inline constexpr std::array<NotificationEventType, 13> NotificationEventTypeAllCases {
    NotificationEventType::userAccessRequest,
    NotificationEventType::userJoined,
    NotificationEventType::userRemoved,
    NotificationEventType::userLeft,
    NotificationEventType::entryAdded,
    NotificationEventType::entryRemoved,
    NotificationEventType::entryUpdated,
    NotificationEventType::entryReaction,
    NotificationEventType::journalTransferOffer,
    NotificationEventType::journalTransferComplete,
    NotificationEventType::journalDeleted,
    NotificationEventType::commentAdded,
    NotificationEventType::commentReaction,
};

QMCOREENTITIES_EXPORT QString rawValue(NotificationEventType type);
// Exact, case-sensitive; nothing for any other text.
QMCOREENTITIES_EXPORT std::optional<NotificationEventType> NotificationEventTypeFromRawValue(const QString& rawValue);
