#pragma once
// The payment side of a print order: the service's record of the card
// charge, and its reply to the payment request. The reply's clientSecret
// is the secret of the user's card payment: it lives in this record in
// memory and goes to the caller of the payment request only; it is never
// logged, stored or sent anywhere else.

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/sync/WebRecords/QMRecordHashing.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct QMWebPrintChargeInfo {
    static constexpr const char* jsonTypeName = "QMWebPrintChargeInfo";

    std::optional<qint64> amount;
    std::optional<QString> currency;
    std::optional<QString> chargeId;
    std::optional<QString> balanceTxnId;
    // Whole milliseconds: a fraction on the wire is cut off.
    std::optional<QDateTime> created;
    // Required on the wire.
    bool refunded = false;

    static constexpr auto jsonFields()
    {
        using C = QMWebPrintChargeInfo;
        return std::make_tuple(QMJSONField { "amount", &C::amount }, QMJSONField { "currency", &C::currency },
            QMJSONField { "chargeId", &C::chargeId }, QMJSONField { "balanceTxnId", &C::balanceTxnId },
            QMJSONField { "created", &C::created }, QMJSONField { "refunded", &C::refunded });
    }

    bool operator==(const QMWebPrintChargeInfo&) const = default;
};

inline size_t qHash(const QMWebPrintChargeInfo& c, size_t seed = 0)
{
    return QMHashRecordFields(seed, c.amount, c.currency, c.chargeId, c.balanceTxnId, c.created, c.refunded);
}

struct QMWebPrintOrderConfirmation {
    static constexpr const char* jsonTypeName = "QMWebPrintOrderConfirmation";

    std::optional<QString> userId;
    std::optional<QString> orderId;
    std::optional<QMWebPrintChargeInfo> chargeInfo;
    // The service's wording, not read as a QMBookOrderStatus.
    std::optional<QString> status;
    std::optional<QString> clientSecret;

    static constexpr auto jsonFields()
    {
        using C = QMWebPrintOrderConfirmation;
        return std::make_tuple(QMJSONField { "userId", &C::userId }, QMJSONField { "orderId", &C::orderId },
            QMJSONField { "chargeInfo", &C::chargeInfo }, QMJSONField { "status", &C::status },
            QMJSONField { "clientSecret", &C::clientSecret });
    }

    bool operator==(const QMWebPrintOrderConfirmation&) const = default;
};

inline size_t qHash(const QMWebPrintOrderConfirmation& c, size_t seed = 0)
{
    return QMHashRecordFields(seed, c.userId, c.orderId, c.chargeInfo, c.status, c.clientSecret);
}
