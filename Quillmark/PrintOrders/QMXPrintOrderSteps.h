#pragma once
// What the print-order window tells of an order's steps with the print
// service: whether the service's limits take the order, the price it
// estimates, the charge it reports, and where the user completes a
// payment. The amounts are the service's own integers with its currency
// code; nothing here scales or converts them.
//
// Main thread (reads the order's store objects).

#include <QString>
#include <QUrl>

#include <optional>

class QMBookOrder;
struct QMWebPrintChargeInfo;
struct QMWebPrintLimits;
struct QMWebPrintOrderConfirmation;
struct QMWebPrintPrice;

namespace QMXPrintOrderSteps {

// Why the service's limits refuse the order (a book with more pages than
// it prints, more copies than it makes, a country it does not ship to),
// one reason a line; none when the order fits them.
std::optional<QString> refusalByLimits(QMBookOrder& order, const QMWebPrintLimits& limits);
// The pricing the limits name; empty when they name none.
QString limitsPricing(const QMWebPrintLimits& limits);
// The estimated total with its subtotal, shipping, tax and discount.
QString estimate(const QMWebPrintPrice& price);
// The charge: amount, date, refund.
QString charge(const QMWebPrintChargeInfo& charge);
// The payment reply as the user sees it: order, status and charge; never
// its payment secret.
QString confirmation(const QMWebPrintOrderConfirmation& confirmation);

// The page of the print service on which the user pays the order, below
// the service's address, with the payment's secret in the fragment (which
// the browser keeps to the page and sends to no server). None unless the
// service is reached over HTTPS and there is an order and a secret.
std::optional<QUrl> paymentPage(const QUrl& service, const QString& orderID, const QString& clientSecret);

} // namespace QMXPrintOrderSteps
