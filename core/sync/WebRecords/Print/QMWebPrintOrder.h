#pragma once
// A printed-book order between the system and the print service: the
// body that places or changes it, made from a local book order, and the
// service's account of it (items, charge, shipping, price, state).

#include "qmcoreservices_export.h"
#include "core/sync/WebRecords/Print/QMBookOrderStatus.h"
#include "core/sync/WebRecords/Print/QMWebPrintCharge.h"
#include "core/sync/WebRecords/Print/QMWebPrintOrderItem.h"
#include "core/sync/WebRecords/Print/QMWebPrintPrice.h"
#include "core/sync/WebRecords/Print/QMWebPrintShipping.h"

#include <QList>
#include <QString>

#include <optional>

class QMBookOrder;

// The body that places or changes an order. Holds the customer's name,
// address, phone and e-mail: never logged.
// Made by the books' print parameters, in the services library.
struct QMCORESERVICES_EXPORT QMWebPrintOrderParameters {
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

inline size_t qHash(const QMWebPrintOrderParameters& p, size_t seed = 0)
{
    return QMHashRecordFields(seed, p.coverMd5, p.bodyMd5, p.shippingName, p.shippingAddr1, p.shippingAddr2,
        p.shippingCity, p.shippingState, p.shippingPostalCode, p.shippingCountryCode, p.shippingPhone, p.email,
        p.quantity, p.isColorContent, p.pageCount, p.isHardcover, p.promoCode);
}

// The service's account of one order; every field optional. The files of
// its items are where the print files go (QMWebPrintFileUploadClient).
struct QMWebPrintOrder {
    static constexpr const char* jsonTypeName = "QMWebPrintOrder";

    std::optional<QString> userId;
    std::optional<QString> orderId;
    std::optional<QList<QMWebPrintOrderItem>> items;
    std::optional<QMWebPrintChargeInfo> chargeInfo;
    std::optional<QMWebPrintShipping> shipping;
    std::optional<QMWebPrintPrice> priceDetail;
    // Also a state outside the named ones, as the service sent it.
    std::optional<QMBookOrderStatus> status;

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

inline size_t qHash(const QMWebPrintOrder& o, size_t seed = 0)
{
    return QMHashRecordFields(seed, o.userId, o.orderId, o.items, o.chargeInfo, o.shipping, o.priceDetail, o.status);
}
