#pragma once
// What a user is in a shared journal, by the text the sync service stores.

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

QString rawValue(ParticipantRole role);
// Exact, case-sensitive; nothing for any other text ("Owner" included).
std::optional<ParticipantRole> ParticipantRoleFromRawValue(const QString& rawValue);
// The localised title: "Member", "Owner", "Removed Member".
QString description(ParticipantRole role);
