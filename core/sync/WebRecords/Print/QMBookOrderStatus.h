#pragma once
// The states of a print order as the print service names them. Any text
// is held, also one outside the named values, so a state the service adds
// later reaches the caller unchanged; on the wire it is the bare string.

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"

#include <QHashFunctions>
#include <QString>

struct QMBookOrderStatus {
    static constexpr const char* jsonTypeName = "QMBookOrderStatus";

    QString rawValue;

    void decodeJSON(QMJSONValueDecoder& decoder) { decoder.decodeString(rawValue); }
    void encodeJSON(QMJSONValueEncoder& encoder) const { encoder.encodeString(rawValue); }

    bool operator==(const QMBookOrderStatus&) const = default;
};

inline size_t qHash(const QMBookOrderStatus& status, size_t seed = 0)
{
    return qHash(status.rawValue, seed);
}

inline const QMBookOrderStatus QMBookOrderStatusDraft { QStringLiteral("draft") };
inline const QMBookOrderStatus QMBookOrderStatusPending { QStringLiteral("pending") };
inline const QMBookOrderStatus QMBookOrderStatusInitial { QStringLiteral("initial") };
inline const QMBookOrderStatus QMBookOrderStatusUploaded { QStringLiteral("uploaded") };
inline const QMBookOrderStatus QMBookOrderStatusCharged { QStringLiteral("charged") };
inline const QMBookOrderStatus QMBookOrderStatusPlaced { QStringLiteral("placed") };
inline const QMBookOrderStatus QMBookOrderStatusPrinting { QStringLiteral("printing") };
inline const QMBookOrderStatus QMBookOrderStatusShipped { QStringLiteral("shipped") };
inline const QMBookOrderStatus QMBookOrderStatusCancelled { QStringLiteral("cancelled") };
