#pragma once
// What the server tells about an invitation token before it is accepted:
// the journal's name, description and colour, its ID and participants, the
// owner's public key with its HMAC, and the invitation key encrypted for
// the invitee with the owner's signature of it. Decoded only, with the
// basalt record decoder (keys as written); unknown keys are ignored.
//
// {"journal_name"?, "journal_description"?, "journal_color"?, "journal_id",
//  "participants", "encrypted_invitation_key"?,
//  "encrypted_invitation_key_signature_by_owner"?, "owner_public_key"?,
//  "owner_public_key_hmac"? (Base64), "expiration_date" (text as sent)}

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/sync/WebRecords/Sharing/QMWebParticipant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct QMCORESYNC_EXPORT QMWebJournalInviteDetails {
    static constexpr const char* jsonTypeName = "QMWebJournalInviteDetails";

    std::optional<QString> journalName;
    std::optional<QString> journalDescription;
    std::optional<QString> journalColor;
    QString journalID;
    QList<QMWebParticipant> participants;
    // Both stay Base64 text as sent; only the HMAC is read as bytes.
    std::optional<QString> encryptedInvitationKey;
    std::optional<QString> encryptedInvitationKeySignatureByOwner;
    std::optional<QString> ownerPublicKey;
    std::optional<QByteArray> ownerPublicKeyHMAC;
    // Not parsed into a date.
    QString expirationDate;

    // A missing "journal_id", "participants" or "expiration_date", a value
    // of another type or an HMAC that is not Base64 fails the record.
    void decodeJSON(QMJSONKeyedDecoder& container);

    // The first participant whose role is "owner"; none without one.
    std::optional<QMWebParticipant> owner() const;
    // The participants, in order, whose role is absent or neither "owner"
    // nor "previous".
    QList<QMWebParticipant> members() const;

    bool operator==(const QMWebJournalInviteDetails&) const = default;
};
