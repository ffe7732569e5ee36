/*
 * Builds one quote from four plain records: QMWebPrintPrice holds the pricing inputs and the
 * calculation, and the calculation holds a list with one entry per volume. The coders work from
 * the key and member pairs in each record's jsonFields, so no record here has decoding code of its
 * own. Equality is generated from the members, while jsonFields and qHash name them by hand, so a
 * new member has to be entered in both. The finished quote travels as the priceDetail of a
 * QMWebPrintOrder.
 */
#pragma once
// The print service's quote for an order: what it priced with, the
// breakdown per volume and the totals. Every figure is the server's
// integer, carried and written back unchanged: nothing here computes,
// rounds or converts a price. Absent is not 0: a decoded quote holds
// exactly what the reply held.

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/sync/WebRecords/QMRecordHashing.h"

#include <QList>
#include <QString>

#include <optional>

// The inputs of the quote. Its two bools have no absent state, unlike the other members, so a
// false left by default equals a false that was read.
struct QMWebPrintPriceParameters {
    static constexpr const char* jsonTypeName = "QMWebPrintPriceParameters";

    std::optional<QString> currency;
    std::optional<qint64> quantity;
    // Required on the wire.
    bool isHardcover = false;
    bool isColorContent = false;
    std::optional<qint64> baseCost;
    std::optional<qint64> minBilledPages;
    std::optional<qint64> perPageCost;
    // An absent list and an empty one are unequal, and order counts: 120, 80 does not equal 80,
    // 120.
    std::optional<QList<qint64>> pageCounts;
    std::optional<qint64> hardcoverCost;
    std::optional<qint64> colorContentCost;
    std::optional<qint64> shippingCost;
    // A whole number that nothing here applies to an amount; the discounted figures in
    // QMWebPrintPrice are values of their own.
    std::optional<qint64> discountPercentage;

    // The strings are the wire keys and stand apart from the C++ names: renaming a member leaves
    // the JSON as it was, changing a string does not.
    static constexpr auto jsonFields()
    {
        using P = QMWebPrintPriceParameters;
        return std::make_tuple(QMJSONField { "currency", &P::currency }, QMJSONField { "quantity", &P::quantity },
            QMJSONField { "isHardcover", &P::isHardcover }, QMJSONField { "isColorContent", &P::isColorContent },
            QMJSONField { "baseCost", &P::baseCost }, QMJSONField { "minBilledPages", &P::minBilledPages },
            QMJSONField { "perPageCost", &P::perPageCost }, QMJSONField { "pageCounts", &P::pageCounts },
            QMJSONField { "hardcoverCost", &P::hardcoverCost },
            QMJSONField { "colorContentCost", &P::colorContentCost }, QMJSONField { "shippingCost", &P::shippingCost },
            QMJSONField { "discountPercentage", &P::discountPercentage });
    }

    // Presence counts as well as value: an absent baseCost does not equal a baseCost of 0.
    bool operator==(const QMWebPrintPriceParameters&) const = default;
};

inline size_t qHash(const QMWebPrintPriceParameters& p, size_t seed = 0)
{
    // Lists the same members that the generated equality compares. Hashing anything beyond those
    // could give equal records different hashes and break lookups in a QHash or QSet.
    return QMHashRecordFields(seed, p.currency, p.quantity, p.isHardcover, p.isColorContent, p.baseCost,
        p.minBilledPages, p.perPageCost, p.pageCounts, p.hardcoverCost, p.colorContentCost, p.shippingCost,
        p.discountPercentage);
}

struct QMWebPrintVolumePriceCalculation {
    static constexpr const char* jsonTypeName = "QMWebPrintVolumePriceCalculation";

    std::optional<qint64> base;
    std::optional<qint64> additionalPages;
    std::optional<qint64> hardcoverCharge;
    std::optional<qint64> colorCharge;
    std::optional<qint64> quantity;

    static constexpr auto jsonFields()
    {
        using V = QMWebPrintVolumePriceCalculation;
        return std::make_tuple(QMJSONField { "base", &V::base }, QMJSONField { "additionalPages", &V::additionalPages },
            QMJSONField { "hardcoverCharge", &V::hardcoverCharge }, QMJSONField { "colorCharge", &V::colorCharge },
            QMJSONField { "quantity", &V::quantity });
    }

    bool operator==(const QMWebPrintVolumePriceCalculation&) const = default;
};

inline size_t qHash(const QMWebPrintVolumePriceCalculation& v, size_t seed = 0)
{
    return QMHashRecordFields(seed, v.base, v.additionalPages, v.hardcoverCharge, v.colorCharge, v.quantity);
}

// Nothing here adds up the volumes or compares subtotal with them, and shipping is not matched
// against the shippingCost of the parameters.
struct QMWebPrintPriceCalculation {
    static constexpr const char* jsonTypeName = "QMWebPrintPriceCalculation";

    std::optional<QList<QMWebPrintVolumePriceCalculation>> perVolumeCosts;
    std::optional<qint64> shipping;
    std::optional<qint64> subtotal;

    static constexpr auto jsonFields()
    {
        using C = QMWebPrintPriceCalculation;
        return std::make_tuple(QMJSONField { "perVolumeCosts", &C::perVolumeCosts },
            QMJSONField { "shipping", &C::shipping }, QMJSONField { "subtotal", &C::subtotal });
    }

    bool operator==(const QMWebPrintPriceCalculation&) const = default;
};

inline size_t qHash(const QMWebPrintPriceCalculation& c, size_t seed = 0)
{
    return QMHashRecordFields(seed, c.perVolumeCosts, c.shipping, c.subtotal);
}

// Comes last because std::optional needs its element type complete, so the two nested records must
// be defined above it.
struct QMWebPrintPrice {
    static constexpr const char* jsonTypeName = "QMWebPrintPrice";

    std::optional<QMWebPrintPriceParameters> parameters;
    std::optional<QMWebPrintPriceCalculation> calculation;
    // A quote made here starts its amounts at 0; a decoded one has them
    // only where the reply did.
    std::optional<qint64> total = 0;
    // These zeros are present values, not absent ones. A default-made quote therefore encodes five
    // amounts of 0 with no parameters or calculation, and does not equal a quote decoded from an
    // empty object, whose amounts are absent.
    std::optional<qint64> salesTax = 0;
    std::optional<qint64> discountedSubtotal = 0;
    std::optional<qint64> discountedShipping = 0;
    std::optional<qint64> discountedSalesTax = 0;

    static constexpr auto jsonFields()
    {
        using P = QMWebPrintPrice;
        return std::make_tuple(QMJSONField { "parameters", &P::parameters },
            QMJSONField { "calculation", &P::calculation }, QMJSONField { "total", &P::total },
            QMJSONField { "salesTax", &P::salesTax }, QMJSONField { "discountedSubtotal", &P::discountedSubtotal },
            QMJSONField { "discountedShipping", &P::discountedShipping },
            QMJSONField { "discountedSalesTax", &P::discountedSalesTax });
    }

    bool operator==(const QMWebPrintPrice&) const = default;
};

inline size_t qHash(const QMWebPrintPrice& p, size_t seed = 0)
{
    return QMHashRecordFields(seed, p.parameters, p.calculation, p.total, p.salesTax, p.discountedSubtotal,
        p.discountedShipping, p.discountedSalesTax);
}
