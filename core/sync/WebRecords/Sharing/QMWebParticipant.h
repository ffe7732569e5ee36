#pragma once
// A member of a shared journal as the server lists it (QMWebParticipant),
// with the key exchange between the owner and that member
// (QMWebInvitation). Decoded only: the records come from the server, inside
// a shared journal's record or the invitation details.

#include "qmcoresync_export.h"
#include "core/entities/Sharing/ParticipantRole.h"
#include "core/model/SyncRecords/Coding/ISO8601Date.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/sync/WebRecords/QMRecordHashing.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Every field optional; a value of another type fails the invitation.
struct QMCORESYNC_EXPORT QMWebInvitation {
    static constexpr const char* jsonTypeName = "QMWebInvitation";

    std::optional<QString> ownerId;
    std::optional<QByteArray> participantPublicKeySignatureByInvitingOwner;
    std::optional<QByteArray> ownerPublicKeySignatureByParticipant;
    std::optional<QString> ownerPublicKey;
    std::optional<QString> participantPublicKey;

    bool operator==(const QMWebInvitation&) const = default;

    void decodeJSON(QMJSONKeyedDecoder& container);
};

struct QMCORESYNC_EXPORT QMWebParticipant {
    static constexpr const char* jsonTypeName = "QMWebParticipant";

    // "id", required.
    QString userID;
    std::optional<QString> avatar;
    // Absent also when the invitation does not decode.
    std::optional<QMWebInvitation> invitation;
    // ISO-8601 text; absent also when it does not parse.
    std::optional<QDateTime> memberSince;
    std::optional<QString> name;
    // A colour name.
    std::optional<QString> profileColor;
    std::optional<QString> initials;
    // "owner", "participant" or "previous".
    std::optional<QString> role;

    // "owner" and "previous" as named; any other text, or none, a member.
    ParticipantRole roleType() const;
    bool isOwner() const { return role && *role == QStringLiteral("owner"); }
    // The name without surrounding spaces and tabs, else the localised
    // "Member".
    QString displayName() const;
    // The initials as received, else those of displayName().
    QString displayInitials() const;

    bool operator==(const QMWebParticipant&) const = default;

    void decodeJSON(QMJSONKeyedDecoder& container);
};

QMCORESYNC_EXPORT size_t qHash(const QMWebInvitation& invitation, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebParticipant& participant, size_t seed = 0);
