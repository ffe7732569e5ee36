#pragma once
// The server's account of one stored media file of an entry, as the media
// information request returns it (a JSON object from moment identifier to
// this record): the digest of the file the server holds, whether that file
// is end-to-end encrypted, and a sample of its first bytes.
// {"originalMd5":"…","momentId":"m1","isEncrypted":true,"type":"…",
//  "bytes":"<Base64>"}. "momentId", "isEncrypted" and "type" are required;
// the digest and the sample are read only when present (absent or null:
// none; another type, or a sample that is no strict Base64, fails the
// record and with it the whole reply). Decoding only.

#include "qmcoresync_export.h"
#include "core/model/SyncRecords/Coding/QMJSONCodable.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

struct QMCORESYNC_EXPORT QMWebMediaValidationInfo {
    static constexpr const char* jsonTypeName = "QMWebMediaValidationInfo";

    // The digest of the stored file in hexadecimal ("originalMd5"): of the
    // encrypted blob for an encrypted file.
    std::optional<QString> remoteMD5;
    QString momentID;
    bool isEncrypted = false;
    // Carried, never interpreted.
    QString type;
    std::optional<QByteArray> bytes;

    void decodeJSON(QMJSONKeyedDecoder& container);

    bool operator==(const QMWebMediaValidationInfo& other) const = default;
};

// The media information reply of one entry, keyed by moment identifier.
using QMWebMediaValidationInfoByMoment = QMap<QString, QMWebMediaValidationInfo>;
