#pragma once
// The print service's records as the print-order endpoints send and read
// them (basalt coders, keys as written, absent optionals left out): the
// order body, the print limits, the price quote, the order and the payment
// confirmation.
//
// Stand-in until the nested print records (order items and files, charge
// info, shipping, price breakdown) are built: those parts are held as the
// JSON objects the server sent, unread, and written back unchanged.

#include "QMCore/SyncRecords/JSONValue.h"
#include "QMCore/SyncRecords/QMJSONCoding.h"
#include "QMCore/SyncRecords/QMJSONDecoding.h"
#include "QMCore/SyncRecords/QMJSONEncoding.h"

#include <QList>
#include <QString>

#include <optional>

class QMBookOrder;

// The body that places or changes an order. Holds the customer's name,
// address, phone and e-mail: never logged.
struct QMWebPrintOrderParameters {
    static constexpr const char* jsonTypeName = "QMWebPrintOrderParameters";

    // Parallel lists, one position per book in the order's sortedBooks order.
    QList<QString> coverMd5;
    QList<QString> bodyMd5;
    std::optional<QString> shippingName;
    std::optional<QString> shippingAddr1;
    std::optional<QString> shippingAddr2;
    std::optional<QString> shippingCity;
    std::optional<QString> shippingState;
    std::optional<QString> shippingPostalCode;
    std::optional<QString> shippingCountryCode;
    std::optional<QString> shippingPhone;
    std::optional<QString> email;
    qint64 quantity = 0;
    bool isColorContent = false;
    QList<qint64> pageCount;
    bool isHardcover = false;
    std::optional<QString> promoCode;

    // The body of `order`; none (after one error line naming the book) when
    // a book lacks its page count, cover digest or body digest. Defined with
    // the books (Books/QMBookOrderPrintParameters.cpp).
    static std::optional<QMWebPrintOrderParameters> make(QMBookOrder& order);

    static constexpr auto jsonFields()
    {
        using P = QMWebPrintOrderParameters;
        return std::make_tuple(QMJSONField { "coverMd5", &P::coverMd5 }, QMJSONField { "bodyMd5", &P::bodyMd5 },
            QMJSONField { "shippingName", &P::shippingName }, QMJSONField { "shippingAddr1", &P::shippingAddr1 },
            QMJSONField { "shippingAddr2", &P::shippingAddr2 }, QMJSONField { "shippingCity", &P::shippingCity },
            QMJSONField { "shippingState", &P::shippingState },
            QMJSONField { "shippingPostalCode", &P::shippingPostalCode },
            QMJSONField { "shippingCountryCode", &P::shippingCountryCode },
            QMJSONField { "shippingPhone", &P::shippingPhone }, QMJSONField { "email", &P::email },
            QMJSONField { "quantity", &P::quantity }, QMJSONField { "isColorContent", &P::isColorContent },
            QMJSONField { "pageCount", &P::pageCount }, QMJSONField { "isHardcover", &P::isHardcover },
            QMJSONField { "promoCode", &P::promoCode });
    }

    bool operator==(const QMWebPrintOrderParameters&) const = default;
};

// The unit costs inside the print limits.
struct QMWebPrintLimitPricing {
    static constexpr const char* jsonTypeName = "QMWebPrintLimitPricing";

    std::optional<qint64> perPageCost;
    std::optional<qint64> hardcoverCost;
    std::optional<qint64> colorContentsCost;

    static constexpr auto jsonFields()
    {
        using P = QMWebPrintLimitPricing;
        return std::make_tuple(QMJSONField { "per-page-cost", &P::perPageCost },
            QMJSONField { "hardcover-cost", &P::hardcoverCost },
            QMJSONField { "color-contents-cost", &P::colorContentsCost });
    }

    bool operator==(const QMWebPrintLimitPricing&) const = default;
};

// The reply of GET "/api/print/limits"; every field optional.
struct QMWebPrintLimits {
    static constexpr const char* jsonTypeName = "QMWebPrintLimits";

    std::optional<qint64> maxQuantity;
    std::optional<qint64> maxPageCount;
    std::optional<qint64> minBilledPageCount;
    std::optional<QList<QString>> shippingCountries;
    std::optional<QMWebPrintLimitPricing> printLimitPricing;

    static constexpr auto jsonFields()
    {
        using L = QMWebPrintLimits;
        return std::make_tuple(QMJSONField { "max-quantity", &L::maxQuantity },
            QMJSONField { "max-page-count", &L::maxPageCount },
            QMJSONField { "min-billed-page-count", &L::minBilledPageCount },
            QMJSONField { "shipping-countries", &L::shippingCountries },
            QMJSONField { "USD", &L::printLimitPricing });
    }

    bool operator==(const QMWebPrintLimits&) const = default;
};

// The reply of GET "/api/print/price": the server's figures, unread.
struct QMWebPrintPrice {
    static constexpr const char* jsonTypeName = "QMWebPrintPrice";

    JSONObject quote;

    void decodeJSON(QMJSONValueDecoder& decoder) { quote.decodeJSON(decoder); }
    void encodeJSON(QMJSONValueEncoder& encoder) const { quote.encodeJSON(encoder); }

    bool operator==(const QMWebPrintPrice&) const = default;
};

// The service's account of one order; every field optional.
struct QMWebPrintOrder {
    static constexpr const char* jsonTypeName = "QMWebPrintOrder";

    std::optional<QString> userId;
    std::optional<QString> orderId;
    std::optional<QList<JSONObject>> items;
    std::optional<JSONObject> chargeInfo;
    std::optional<JSONObject> shipping;
    std::optional<JSONObject> priceDetail;
    // The raw status text, also one outside QMBookOrderStatus's names.
    std::optional<QString> status;

    static constexpr auto jsonFields()
    {
        using O = QMWebPrintOrder;
        return std::make_tuple(QMJSONField { "userId", &O::userId }, QMJSONField { "orderId", &O::orderId },
            QMJSONField { "items", &O::items }, QMJSONField { "chargeInfo", &O::chargeInfo },
            QMJSONField { "shipping", &O::shipping }, QMJSONField { "priceDetail", &O::priceDetail },
            QMJSONField { "status", &O::status });
    }

    bool operator==(const QMWebPrintOrder&) const = default;
};

// The reply of the payment request. `clientSecret` is the secret of the
// card payment: handed to the caller only, never logged or stored.
struct QMWebPrintOrderConfirmation {
    static constexpr const char* jsonTypeName = "QMWebPrintOrderConfirmation";

    std::optional<QString> userId;
    std::optional<QString> orderId;
    std::optional<JSONObject> chargeInfo;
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
