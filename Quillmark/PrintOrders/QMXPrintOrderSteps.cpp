// What the print-order window says of an order's steps: limits, estimated price, charge and
// payment.
#include "Quillmark/PrintOrders/QMXPrintOrderSteps.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Print/QMWebPrintRecords.h"

#include <QLocale>
#include <QStringList>

namespace QMXPrintOrderSteps {

namespace {

// Turns the print service's replies into sentences for the user, and builds the address of the
// payment page. Nearly every value in a reply is optional, so each function adds a phrase only for
// what is present and puts fallback words where a sentence would otherwise have a hole. The
// functions keep no state and can be called in any order. They share amount for figures and
// stepsText for translation.
QString stepsText(const char* key)
{
    return QMMainLocalizedString(QString::fromUtf8(key), QStringLiteral("Print orders window"));
}

// The number is written in the user's locale. An unset or empty currency leaves the number alone,
// and "usd" is shown as "USD".
QString amount(qint64 value, const std::optional<QString>& currency)
{
    const QString number = QLocale().toString(value);
    return currency && !currency->isEmpty() ? number + u' ' + currency->toUpper() : number;
}

} // namespace

// Gathers every reason rather than stopping at the first, so the user can put them all right at
// once. A limit the service left out is not checked, and nullopt means that nothing stands against
// the order.
std::optional<QString> refusalByLimits(QMBookOrder& order, const QMWebPrintLimits& limits)
{
    QStringList reasons;
    if (limits.maxPageCount) {
        for (QMBook* book : order.sortedBooks()) {
            // The limit itself is allowed: with a maximum of 200, a book of 200 pages passes and
            // one of 201 is named.
            if (book->pageCountValue() <= *limits.maxPageCount)
                continue;
            const QString title = book->title().isEmpty() ? stepsText("Untitled book") : book->title();
            reasons.append(stepsText("“%1” has %2 pages; the print service prints books of at most %3 pages.")
                               .arg(title)
                               .arg(book->pageCountValue())
                               .arg(*limits.maxPageCount));
        }
    }
    if (limits.maxQuantity && order.quantityValue() > *limits.maxQuantity)
        reasons.append(stepsText("The print service makes at most %1 copies of an order; this one asks for %2.")
                           .arg(*limits.maxQuantity)
                           .arg(order.quantityValue()));
    // An order without a country, or a service without a country list, gives no reason here.
    // Letter case is ignored, so "de" matches "DE".
    const QString country = order.shippingCountryCode();
    if (limits.shippingCountries && !limits.shippingCountries->isEmpty() && !country.isEmpty()
        && !limits.shippingCountries->contains(country, Qt::CaseInsensitive))
        reasons.append(stepsText("The print service does not ship to %1; it ships to %2.")
                           .arg(country, limits.shippingCountries->join(QStringLiteral(", "))));
    if (reasons.isEmpty())
        return std::nullopt;
    // One reason to a line.
    return reasons.join(u'\n');
}

QString limitsPricing(const QMWebPrintLimits& limits)
{
    QStringList parts;
    // The pricing record is read for costs only, so the currency is fixed here.
    const std::optional<QString> dollars = QStringLiteral("USD");
    if (const std::optional<QMWebPrintLimitPricing>& pricing = limits.printLimitPricing) {
        if (pricing->perPageCost)
            parts.append(stepsText("per page %1").arg(amount(*pricing->perPageCost, dollars)));
        if (pricing->hardcoverCost)
            parts.append(stepsText("hard cover %1").arg(amount(*pricing->hardcoverCost, dollars)));
        if (pricing->colorContentsCost)
            parts.append(stepsText("colour pages %1").arg(amount(*pricing->colorContentsCost, dollars)));
    }
    // Without any cost the sentence is left out, instead of a "Prices:" with nothing after it.
    QString text = parts.isEmpty() ? QString() : stepsText("Prices: %1.").arg(parts.join(QStringLiteral(", ")));
    if (limits.minBilledPageCount) {
        const QString billed = stepsText("A book is billed for at least %1 pages.").arg(*limits.minBilledPageCount);
        // The space goes in only when a price sentence comes before; the result is empty when the
        // limits name neither.
        text = text.isEmpty() ? billed : text + u' ' + billed;
    }
    return text;
}

// Gives the total first, then the known details in brackets. The checks ask whether a value is
// present, not whether it is above zero, so a shipping cost of 0 is still listed.
QString estimate(const QMWebPrintPrice& price)
{
    const std::optional<QString> currency = price.parameters ? price.parameters->currency : std::nullopt;
    QString text = price.total ? stepsText("Estimated total: %1").arg(amount(*price.total, currency))
                               : stepsText("The print service named no total");
    QStringList parts;
    const std::optional<qint64> subtotal = price.calculation ? price.calculation->subtotal : std::nullopt;
    const std::optional<qint64> shipping = price.calculation ? price.calculation->shipping : std::nullopt;
    if (subtotal)
        parts.append(stepsText("subtotal %1").arg(amount(*subtotal, currency)));
    // Shown only when it tells something new: 40 and 40 give just the subtotal, 40 and 30 give
    // both. An unset subtotal differs from any set value, so the discounted one then stands alone.
    if (price.discountedSubtotal && price.discountedSubtotal != subtotal)
        parts.append(stepsText("after the discount %1").arg(amount(*price.discountedSubtotal, currency)));
    // The discounted figure replaces the plain one, so shipping appears once; the sales tax below
    // works the same way.
    if (const std::optional<qint64> shipped = price.discountedShipping ? price.discountedShipping : shipping)
        parts.append(stepsText("shipping %1").arg(amount(*shipped, currency)));
    if (const std::optional<qint64> tax = price.discountedSalesTax ? price.discountedSalesTax : price.salesTax)
        parts.append(stepsText("sales tax %1").arg(amount(*tax, currency)));
    // The last percent sign is literal text, as no digit follows it.
    if (price.parameters && price.parameters->discountPercentage)
        parts.append(stepsText("discount %1 %").arg(*price.parameters->discountPercentage));
    if (!parts.isEmpty())
        text += u' ' + stepsText("(%1)").arg(parts.join(QStringLiteral(", ")));
    return text + u'.';
}

QString charge(const QMWebPrintChargeInfo& info)
{
    QString text
        = info.amount ? stepsText("Charged %1").arg(amount(*info.amount, info.currency)) : stepsText("Charged");
    // The time is converted to the user's own time zone before it is formatted.
    if (info.created)
        text += u' ' + stepsText("on %1").arg(QLocale().toString(info.created->toLocalTime(), QLocale::ShortFormat));
    // The full stop closes the charge sentence whether or not a date was added, so the refund can
    // follow as a sentence of its own.
    text += u'.';
    if (info.refunded)
        text += u' ' + stepsText("The charge was refunded.");
    return text;
}

QString confirmation(const QMWebPrintOrderConfirmation& reply)
{
    // Both texts go into a single arg call, so a "%2" inside the order number is not taken for the
    // place of the status.
    QString text
        = stepsText("Payment of order %1: %2.")
              .arg(reply.orderId.value_or(QStringLiteral("?")), reply.status.value_or(stepsText("no status given")));
    if (reply.chargeInfo)
        text += u' ' + charge(*reply.chargeInfo);
    return text;
}

// Builds the page's address under the service's own path: with the path "/api/" and order "A1" it
// becomes "/api/print/A1/pay".
std::optional<QUrl> paymentPage(const QUrl& service, const QString& orderID, const QString& clientSecret)
{
    // The address carries the client secret, so any scheme but https is refused, as is an empty
    // host, order or secret.
    if (service.scheme() != u"https" || service.host().isEmpty() || orderID.isEmpty() || clientSecret.isEmpty())
        return std::nullopt;
    // Taken in encoded form because setPath below reads it strictly; a decoded path would lose the
    // difference between an escaped character and a plain one.
    QString base = service.path(QUrl::FullyEncoded);
    // Removes all trailing slashes, so that the joined path has no double one. A bare "/" becomes
    // empty and the path starts at "/print/".
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl page = service;
    // The copy keeps the service's host and port, but its query must not reach the page.
    page.setQuery(QString());
    page.setPath(base + QStringLiteral("/print/") + QMPathSegment(orderID) + QStringLiteral("/pay"), QUrl::StrictMode);
    // Browsers do not send the fragment to the server, so the secret stays out of the request. It
    // is percent-encoded first, so a "&" or "=" inside it cannot be read as a separator.
    page.setFragment(QStringLiteral("client_secret=") + QString::fromLatin1(QUrl::toPercentEncoding(clientSecret)),
        QUrl::StrictMode);
    // Strict parsing makes the whole address invalid when a part is malformed, and the caller then
    // gets nullopt instead of a broken link.
    if (!page.isValid())
        return std::nullopt;
    return page;
}

} // namespace QMXPrintOrderSteps
