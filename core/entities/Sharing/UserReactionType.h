#pragma once
// The seven reactions users give to entries and comments of shared
// journals, by the raw texts the sync service sends, with their display
// names, display order and most-used summaries.

#include "qmcoreentities_export.h"
#include <QList>
#include <QString>

#include <array>
#include <optional>

enum class UserReactionType { angry, care, haha, like, love, sad, wow };

// Declaration order.
inline constexpr std::array<UserReactionType, 7> UserReactionTypeAllCases {
    UserReactionType::angry,
    UserReactionType::care,
    UserReactionType::haha,
    UserReactionType::like,
    UserReactionType::love,
    UserReactionType::sad,
    UserReactionType::wow,
};

// "angry", "care", "haha", "like", "love", "sad", "wow".
QMCOREENTITIES_EXPORT QString rawValue(UserReactionType type);
// The case named exactly (case-sensitive) by its raw text; the older names
// "laugh" (haha) and "surprised" (wow) are accepted too. Nothing for any
// other text. Every reader of a stored or received reaction name uses this.
QMCOREENTITIES_EXPORT std::optional<UserReactionType> UserReactionTypeFromRawValue(const QString& rawValue);
// The localised display name ("Like", …).
QMCOREENTITIES_EXPORT QString displayName(UserReactionType type);
// Lower shows first: like, love, care, haha, wow, sad, angry.
QMCOREENTITIES_EXPORT int viewPriority(UserReactionType type);

QMCOREENTITIES_EXPORT size_t qHash(UserReactionType type, size_t seed = 0);

// The type that occurs most often in `types`, ties going to the lower
// viewPriority; and the one after it. Nothing for too few distinct types.
QMCOREENTITIES_EXPORT std::optional<UserReactionType> mostUsed(const QList<UserReactionType>& types);
QMCOREENTITIES_EXPORT std::optional<UserReactionType> secondMostUsed(const QList<UserReactionType>& types);
