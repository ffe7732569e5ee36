#pragma once
// Where a placed print order is on its way: tracking, the day it left
// (milliseconds since 1970 under the basalt coders), carrier, method and
// postage. Arrives as the status of an order's shipping block.

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/sync/WebRecords/QMRecordHashing.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct QMWebPrintShippingStatus {
    static constexpr const char* jsonTypeName = "QMWebPrintShippingStatus";

    std::optional<QString> trackingNumber;
    std::optional<QString> trackingUrl;
    std::optional<QDateTime> dateShipped;
    std::optional<QString> carrier;
    std::optional<QString> shipMethod;
    std::optional<qint64> postage;

    static constexpr auto jsonFields()
    {
        using S = QMWebPrintShippingStatus;
        return std::make_tuple(QMJSONField { "trackingNumber", &S::trackingNumber },
            QMJSONField { "trackingUrl", &S::trackingUrl }, QMJSONField { "dateShipped", &S::dateShipped },
            QMJSONField { "carrier", &S::carrier }, QMJSONField { "shipMethod", &S::shipMethod },
            QMJSONField { "postage", &S::postage });
    }

    bool operator==(const QMWebPrintShippingStatus&) const = default;
};

inline size_t qHash(const QMWebPrintShippingStatus& status, size_t seed = 0)
{
    return QMHashRecordFields(seed, status.trackingNumber, status.trackingUrl, status.dateShipped, status.carrier,
        status.shipMethod, status.postage);
}
