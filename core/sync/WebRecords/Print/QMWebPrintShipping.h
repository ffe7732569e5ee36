#pragma once
// The shipping block of a print order as the service reports it: the
// recipient, the address, carrier and method, contact and the shipping
// state. Only ever decoded from an order reply and written back with it;
// it holds the customer's name, address, phone and e-mail, so it is
// never logged.

#include "core/sync/WebRecords/Print/QMWebPrintShippingStatus.h"

#include <QString>

#include <optional>

struct QMWebPrintShipping {
    static constexpr const char* jsonTypeName = "QMWebPrintShipping";

    std::optional<QString> carrier;
    std::optional<QString> shipMethod;
    std::optional<QString> recipientName;
    std::optional<QString> addressLine1;
    std::optional<QString> addressLine2;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> postalCode;
    std::optional<QString> countryCode;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QMWebPrintShippingStatus> status;

    static constexpr auto jsonFields()
    {
        using S = QMWebPrintShipping;
        return std::make_tuple(QMJSONField { "carrier", &S::carrier }, QMJSONField { "shipMethod", &S::shipMethod },
            QMJSONField { "recipientName", &S::recipientName }, QMJSONField { "addressLine1", &S::addressLine1 },
            QMJSONField { "addressLine2", &S::addressLine2 }, QMJSONField { "city", &S::city },
            QMJSONField { "state", &S::state }, QMJSONField { "postalCode", &S::postalCode },
            QMJSONField { "countryCode", &S::countryCode }, QMJSONField { "email", &S::email },
            QMJSONField { "phone", &S::phone }, QMJSONField { "status", &S::status });
    }

    bool operator==(const QMWebPrintShipping&) const = default;
};

inline size_t qHash(const QMWebPrintShipping& shipping, size_t seed = 0)
{
    return QMHashRecordFields(seed, shipping.carrier, shipping.shipMethod, shipping.recipientName,
        shipping.addressLine1, shipping.addressLine2, shipping.city, shipping.state, shipping.postalCode,
        shipping.countryCode, shipping.email, shipping.phone, shipping.status);
}
