#pragma once
// The reply of GET "/api/print/limits": the largest order and book the
// print service takes, the countries it ships to and its unit costs. The
// keys are kebab case and the cost table sits under its currency code,
// matched exactly as written. Every field optional; the costs are the
// server's integers, never scaled.

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/model/SyncRecords/Coding/QMJSONEncoding.h"
#include "core/sync/WebRecords/QMRecordHashing.h"

#include <QList>
#include <QString>

#include <optional>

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

inline size_t qHash(const QMWebPrintLimitPricing& pricing, size_t seed = 0)
{
    return QMHashRecordFields(seed, pricing.perPageCost, pricing.hardcoverCost, pricing.colorContentsCost);
}

struct QMWebPrintLimits {
    static constexpr const char* jsonTypeName = "QMWebPrintLimits";

    std::optional<qint64> maxQuantity;
    std::optional<qint64> maxPageCount;
    std::optional<qint64> minBilledPageCount;
    std::optional<QList<QString>> shippingCountries;
    // The prices in US dollars, under "USD".
    std::optional<QMWebPrintLimitPricing> printLimitPricing;

    static constexpr auto jsonFields()
    {
        using L = QMWebPrintLimits;
        return std::make_tuple(QMJSONField { "max-quantity", &L::maxQuantity },
            QMJSONField { "max-page-count", &L::maxPageCount },
            QMJSONField { "min-billed-page-count", &L::minBilledPageCount },
            QMJSONField { "shipping-countries", &L::shippingCountries }, QMJSONField { "USD", &L::printLimitPricing });
    }

    bool operator==(const QMWebPrintLimits&) const = default;
};

inline size_t qHash(const QMWebPrintLimits& limits, size_t seed = 0)
{
    return QMHashRecordFields(seed, limits.maxQuantity, limits.maxPageCount, limits.minBilledPageCount,
        limits.shippingCountries, limits.printLimitPricing);
}
