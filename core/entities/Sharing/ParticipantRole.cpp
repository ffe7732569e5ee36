// The roles of a user in a shared journal by the text the sync service stores.
#include "core/entities/Sharing/ParticipantRole.h"

#include "core/foundation/Localization/QMLocalizedString.h"

// Turns a role into its stored text and back, and separately into a title for display. The stored
// text and the title differ: member is stored as "participant" but shown as "Member", so neither
// can stand in for the other.
QString rawValue(ParticipantRole role)
{
    switch (role) {
    case ParticipantRole::member:
        return QStringLiteral("participant");
    case ParticipantRole::owner:
        return QStringLiteral("owner");
    case ParticipantRole::previous:
        return QStringLiteral("previous");
    }
    // Reached only by a value that is no enumerator; the result is a null string.
    return {};
}

std::optional<ParticipantRole> ParticipantRoleFromRawValue(const QString& text)
{
    for (ParticipantRole role : ParticipantRoleAllCases) {
        // Parsing compares with rawValue()'s own output, so a new role needs a case there and a
        // place in ParticipantRoleAllCases. "participant" gives member, while "member" gives
        // nothing.
        if (text == rawValue(role))
            return role;
    }
    return std::nullopt;
}

QString description(ParticipantRole role)
{
    switch (role) {
    case ParticipantRole::member:
        return QMCoreLocalizedString(QStringLiteral("Member"),
            QStringLiteral("Title when a user participates in a shared journal, but does not own the journal"));
    case ParticipantRole::owner:
        return QMCoreLocalizedString(
            QStringLiteral("Owner"), QStringLiteral("Title when a user owns a shared journal"));
    case ParticipantRole::previous:
        return QMCoreLocalizedString(
            QStringLiteral("Removed Member"), QStringLiteral("Title when a user is no longer a Journal's participant"));
    }
    return {};
}
