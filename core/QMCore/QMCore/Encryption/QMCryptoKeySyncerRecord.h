#pragma once
// The account's key record as the record sync carries it: the envelope
// fields (JSON keys "parent_id", "user_edit_date", "kind", "id", "name",
// "client_id", "sync_date", "deletion_requested", "blob") around a
// QMWebContentKeyVault. The vault does not require encryption, so "blob" is
// the Base64 of its JSON; null when the record has no content. Dates are
// "yyyy-MM-dd'T'HH:mm:ss.SSS+0000" in GMT. Absent optional fields are left
// out.
//
// Until the generic envelope of the record sync is in place, the key syncer
// reads and writes its one record through this type.

#include "QMCore/WebRecords/QMWebContentKeyVault.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct QMCryptoKeyRecord {
    std::optional<QString> parentID;
    QDateTime userEditDate;
    QString kind = QMWebContentKeyVault::kind();
    std::optional<QString> syncID;
    std::optional<QString> name;
    std::optional<QString> clientID;
    std::optional<QDateTime> syncDate;
    std::optional<QDateTime> deletionRequested;
    std::optional<QMWebContentKeyVault> content;

    bool operator==(const QMCryptoKeyRecord&) const = default;

    QByteArray toJSONData() const;
    // Fails on JSON that is no object, a missing or mistyped required field
    // ("user_edit_date", "kind"), a date that does not match the pattern, or
    // a blob that is not Base64 of a valid vault.
    static QMResult<QMCryptoKeyRecord> fromJSONData(const QByteArray& data);

    static QString dateString(const QDateTime& date);
    static std::optional<QDateTime> dateFromString(const QString& text);
};
