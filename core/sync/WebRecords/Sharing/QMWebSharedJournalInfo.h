#pragma once
// Who belongs to a shared journal, as the server states it inside the
// journal's own record (its keys stand beside the journal's): participants,
// users waiting for approval, open invitation links, ownership transfers and
// the participant limit. Decoded only, never sent.
//
// Lists that are missing or null are empty ("ownershipTransfers" is then
// absent); an "inviteList" that is missing, null or no object gives no
// pending approvals and no invitations. One element that does not decode
// fails the whole info, and with it the journal record.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/ISO8601Date.h"
#include "core/sync/WebRecords/Sharing/QMWebParticipant.h"

#include <QList>

// An invitation link of a shared journal.
struct QMCORESYNC_EXPORT QMWebJournalInvitation {
    static constexpr const char* jsonTypeName = "QMWebJournalInvitation";

    std::optional<QString> journalID;
    std::optional<QString> link;
    // ISO-8601 text as received.
    std::optional<QString> expiration;

    bool operator==(const QMWebJournalInvitation&) const = default;
    void decodeJSON(QMJSONKeyedDecoder& container);
};

// A transfer of the journal's ownership; the next owner's fields travel as
// "newOwner…".
struct QMCORESYNC_EXPORT QMWebOwnershipTransfer {
    static constexpr const char* jsonTypeName = "QMWebOwnershipTransfer";

    std::optional<QString> previousOwnerID;
    std::optional<QString> previousOwnerPublicKey;
    std::optional<QByteArray> previousOwnerPublicKeySignatureByNewOwner;
    std::optional<QString> nextOwnerID;
    std::optional<QString> nextOwnerPublicKey;
    std::optional<QByteArray> nextOwnerPublicKeySignatureByPreviousOwner;
    std::optional<QString> status;

    bool isPending() const { return status && *status == QStringLiteral("pending"); }

    bool operator==(const QMWebOwnershipTransfer&) const = default;
    void decodeJSON(QMJSONKeyedDecoder& container);
};

// A user asking to join the journal.
struct QMCORESYNC_EXPORT QMWebPendingParticipant {
    static constexpr const char* jsonTypeName = "QMWebPendingParticipant";

    // Required: "userRequestingSharedJournalAccess"."id" and "journalId".
    QString userID;
    QString journalID;
    std::optional<QString> name;
    std::optional<QString> publicKey;
    // HMAC-SHA256 of publicKey's UTF-8 bytes under the invitation key.
    std::optional<QByteArray> publicKeyHMAC;
    // Base64 texts, kept as text.
    std::optional<QString> encryptedInvitationKey;
    std::optional<QString> encryptedInvitationKeySignatureByOwner;
    std::optional<QString> avatar;
    std::optional<QDateTime> expirationDate;
    std::optional<QDateTime> creationDate;

    std::optional<QByteArray> publicKeyAsData() const
    {
        return publicKey ? std::optional(publicKey->toUtf8()) : std::nullopt;
    }

    bool operator==(const QMWebPendingParticipant&) const = default;
    void decodeJSON(QMJSONKeyedDecoder& container);
};

struct QMCORESYNC_EXPORT QMWebSharedJournalInfo {
    static constexpr const char* jsonTypeName = "QMWebSharedJournalInfo";

    QList<QMWebParticipant> participants;
    QList<QMWebPendingParticipant> participantsPendingApproval;
    QList<QMWebJournalInvitation> activeInvitations;
    std::optional<QList<QMWebOwnershipTransfer>> ownershipTransfers;
    qint64 maxParticipants = 0;

    bool operator==(const QMWebSharedJournalInfo&) const = default;
    void decodeJSON(QMJSONKeyedDecoder& container);
};

QMCORESYNC_EXPORT size_t qHash(const QMWebJournalInvitation& invitation, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebOwnershipTransfer& transfer, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebPendingParticipant& participant, size_t seed = 0);
QMCORESYNC_EXPORT size_t qHash(const QMWebSharedJournalInfo& info, size_t seed = 0);
