#pragma once
// What a user is in a shared journal, by the text the sync service stores.

#include "qmcoreentities_export.h"
#include <QString>

#include <array>
#include <optional>

enum class ParticipantRole {
    member, // "participant"
    owner, // "owner"
    previous, // "previous": left or removed; kept so their writing keeps an author
};

inline constexpr std::array<ParticipantRole, 3> ParticipantRoleAllCases { ParticipantRole::member,
    ParticipantRole::owner, ParticipantRole::previous };

QMCOREENTITIES_EXPORT QString rawValue(ParticipantRole role);
// Exact, case-sensitive; nothing for any other text ("Owner" included).
QMCOREENTITIES_EXPORT std::optional<ParticipantRole> ParticipantRoleFromRawValue(const QString& rawValue);
// The localised title: "Member", "Owner", "Removed Member".
QMCOREENTITIES_EXPORT QString description(ParticipantRole role);
