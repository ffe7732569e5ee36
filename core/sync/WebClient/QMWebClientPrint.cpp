// Printed-book orders, the suggested-template gallery and the weather
// service's token.
#include "core/sync/WebClient/QMWebClient.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <nlohmann/json.hpp>

namespace {

// Sends the printed-book requests, from limits and price through starting, reading, paying for,
// changing and cancelling an order, and fetches the suggested templates and the weather token.
// Calls that take an order number or an order body check it first, and a refused call builds no
// request: its error reaches the caller through completeOnDelegateQueue. Accepted calls go through
// buildRequest to executeDecoding, which decodes the reply with the record decoder. pairCompletion
// turns a two-argument completion into one that takes a single QMResult. getSuggestedTemplates has
// no completion and returns its result directly.
QMError unsupportedURLError()
{
    return QMError(NSURLErrorDomain, QMURLErrorUnsupportedURL);
}

// Covers both ways an order body can be lacking: no parameters at all, or parameters that
// orderBody cannot turn into an object. It has the client's own error domain, so a caller can tell
// it from the URL error given for an unusable order number.
QMError incompleteOrderError()
{
    return QMError::withDescription(QMWebClientErrorDomain, QMWebClientErrorPrintOrderIncomplete,
        QStringLiteral("The book order is incomplete, so it cannot be sent."));
}

// The number is escaped as one segment, so "12/3" gives "/api/print/12%2F3" and not a deeper path.
// A tail such as "/pay" has to be added after this call, or its slash would be escaped too.
QString orderPath(const QString& orderNumber)
{
    return QStringLiteral("/api/print/") + QMPathSegment(orderNumber);
}

// The order number a request names, when it has one that fits a path;
// otherwise `failure` is logged and the request ends with the
// unsupported-URL error.
std::optional<QString> orderNumberOrLog(const std::optional<QString>& orderNumber, const QString& failure)
{
    std::optional<QString> number = qm_web_client_detail::pathIdentifier(orderNumber);
    if (!number)
        QMLogError("%@", failure);
    // An empty result has only been logged. Each caller must still test it and complete with
    // unsupportedURLError, or its completion would never run.
    return number;
}

// The order body as the JSON object the request sends; none when it does
// not encode as one.
std::optional<nlohmann::json> orderBody(const QMWebPrintOrderParameters& parameters)
{
    // The record encoder yields bytes, while buildRequest is given its parameters as a JSON value,
    // hence the encoding here and the parsing back below.
    const QMResult<QByteArray> encoded = QMJSONEncoder::basaltRecordEncoder().encode(parameters);
    if (!encoded)
        return std::nullopt;
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next check catches, where the default would throw.
    nlohmann::json object = nlohmann::json::parse(encoded->cbegin(), encoded->cend(), nullptr, false);
    // An array or a bare value parses without error but is no order, so it is turned down here as
    // well.
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

} // namespace

void QMWebClient::printLimits(std::function<void(std::optional<QMWebPrintLimits>, std::optional<QMError>)> completion)
{
    executeDecoding<QMWebPrintLimits>(buildRequest(HTTPMethod::Get, QStringLiteral("/api/print/limits")),
        QMJSONDecoder::basaltRecordDecoder(), pairCompletion(std::move(completion)));
}

// Asks for a price without creating an order. The country and the promo code are optional, and an
// absent one leaves its key out of the parameters instead of sending null.
void QMWebClient::estimatePrintCost(qint64 quantity, const QList<qint64>& pageCounts, bool isColorContent,
    bool isHardcover, const std::optional<QString>& countryCode, const std::optional<QString>& promoCode,
    std::function<void(std::optional<QMWebPrintPrice>, std::optional<QMError>)> completion)
{
    // Starts as an explicit array because a default JSON value is null: with no page counts the
    // key then holds [] and not null.
    nlohmann::json counts = nlohmann::json::array();
    for (qint64 count : pageCounts)
        counts.push_back(count);
    // Every inner list is a pair that begins with a string, so nlohmann builds an object here and
    // not an array of arrays.
    nlohmann::json parameters { { "quantity", quantity }, { "pageCounts", counts },
        { "isColorContent", isColorContent }, { "isHardcover", isHardcover } };
    if (countryCode)
        parameters["shipToCountry"] = countryCode->toStdString();
    if (promoCode)
        parameters["promoCode"] = promoCode->toStdString();
    executeDecoding<QMWebPrintPrice>(buildRequest(HTTPMethod::Get, QStringLiteral("/api/print/price"), parameters),
        QMJSONDecoder::basaltRecordDecoder(), pairCompletion(std::move(completion)));
}

// Creates an order by POST. Absent parameters and parameters that do not encode end the same way,
// with a log line and the incomplete-order error.
void QMWebClient::startPrintOrder(
    const std::optional<QMWebPrintOrderParameters>& parameters, PrintOrderCompletion completion)
{
    // The completion is moved from here on, so only `done` may be used below. The reply handler
    // captures a copy of it.
    auto done = pairCompletion(std::move(completion));
    const std::optional<nlohmann::json> body = parameters ? orderBody(*parameters) : std::nullopt;
    if (!body) {
        QMLogError("%@",
            QStringLiteral("BOOK: There was an error with the book order that caused the order "
                           "parameters to be nil."));
        completeOnDelegateQueue(done, incompleteOrderError());
        return;
    }
    executeDecoding<QMWebPrintOrder>(buildRequest(HTTPMethod::Post, QStringLiteral("/api/print"), body),
        QMJSONDecoder::basaltRecordDecoder(),
        std::function<void(QMResult<QMWebPrintOrder>)>([done](QMResult<QMWebPrintOrder> order) {
            // The body holds the customer's name, address, phone and e-mail:
            // the line names the failure only.
            if (!order)
                QMLogError("%@",
                    QStringLiteral("BOOK: Error (") + order.error().description() + QStringLiteral(" - ")
                        + QMHTTPErrorResponseString(order.error()).value_or(QStringLiteral("unknown"))
                        + QStringLiteral(") while starting order"));
            // This comes last because it moves the order away, and the log above still reads its
            // error.
            done(std::move(order));
        }));
}

// Reads one order by GET. The reply is decoded as the same order record that starting, updating
// and cancelling return, so a caller can handle all four alike.
void QMWebClient::printOrderStatus(const std::optional<QString>& orderNumber, PrintOrderCompletion completion)
{
    auto done = pairCompletion(std::move(completion));
    const std::optional<QString> number
        = orderNumberOrLog(orderNumber, QStringLiteral("Unable to get status for order with a nil order number"));
    if (!number)
        return completeOnDelegateQueue(done, unsupportedURLError());
    executeDecoding<QMWebPrintOrder>(
        buildRequest(HTTPMethod::Get, orderPath(*number)), QMJSONDecoder::basaltRecordDecoder(), std::move(done));
}

// Takes a completion that already accepts a QMResult, so it is passed on without pairCompletion.
// The PUT goes to the order's own path with "/pay" added, and the reply is a confirmation, not an
// order.
void QMWebClient::fetchPaymentIntent(const std::optional<QString>& orderID, const QString& statementDescriptor,
    const QString& description, std::function<void(QMResult<QMWebPrintOrderConfirmation>)> completion)
{
    const std::optional<QString> number
        = orderNumberOrLog(orderID, QStringLiteral("Unable to fetch Payment Intent for book with a nil order number"));
    if (!number)
        return completeOnDelegateQueue(completion, unsupportedURLError());
    const nlohmann::json parameters { { "paymentIntent", true },
        { "statementDescriptor", statementDescriptor.toStdString() }, { "description", description.toStdString() } };
    executeDecoding<QMWebPrintOrderConfirmation>(
        buildRequest(HTTPMethod::Put, orderPath(*number) + QStringLiteral("/pay"), parameters),
        QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

// Uses the same path as the status call; only the DELETE method makes it a cancellation.
void QMWebClient::cancelPrintOrder(const std::optional<QString>& orderNumber, PrintOrderCompletion completion)
{
    auto done = pairCompletion(std::move(completion));
    const std::optional<QString> number
        = orderNumberOrLog(orderNumber, QStringLiteral("Unable to cancel BookOrder with a nil order number"));
    if (!number)
        return completeOnDelegateQueue(done, unsupportedURLError());
    executeDecoding<QMWebPrintOrder>(
        buildRequest(HTTPMethod::Delete, orderPath(*number)), QMJSONDecoder::basaltRecordDecoder(), std::move(done));
}

// Replaces an order's details by PUT. The number is checked before the body, so when both are
// unusable the caller gets the unsupported-URL error and not the incomplete-order one.
void QMWebClient::updatePrintOrder(const std::optional<QString>& orderNumber,
    const std::optional<QMWebPrintOrderParameters>& parameters, PrintOrderCompletion completion)
{
    auto done = pairCompletion(std::move(completion));
    const std::optional<QString> number
        = orderNumberOrLog(orderNumber, QStringLiteral("Unable update BookOrder with a nil order number"));
    if (!number)
        return completeOnDelegateQueue(done, unsupportedURLError());
    // An empty PUT would tell the server nothing about the order: an order
    // without its body is refused here.
    const std::optional<nlohmann::json> body = parameters ? orderBody(*parameters) : std::nullopt;
    if (!body) {
        QMLogError("%@", QStringLiteral("Error updating book: the order parameters could not be made"));
        completeOnDelegateQueue(done, incompleteOrderError());
        return;
    }
    executeDecoding<QMWebPrintOrder>(buildRequest(HTTPMethod::Put, orderPath(*number), body),
        QMJSONDecoder::basaltRecordDecoder(),
        std::function<void(QMResult<QMWebPrintOrder>)>([done](QMResult<QMWebPrintOrder> order) {
            // Only logs: the failed result is still handed on below, so the caller sees the same
            // error.
            if (!order)
                QMLogError("%@", QStringLiteral("Error updating book: ") + order.error().description());
            done(std::move(order));
        }));
}

QMResult<QMSuggestedTemplatesWrapper> QMWebClient::getSuggestedTemplates()
{
    return execute<QMSuggestedTemplatesWrapper>(
        buildRequest(HTTPMethod::Get, QStringLiteral("/api/v1/templates")), QMJSONDecoder::basaltRecordDecoder());
}

void QMWebClient::fetchWeatherKitAPIToken(
    std::function<void(std::optional<QMWebWeatherKitAPIToken>, std::optional<QMError>)> completion)
{
    executeDecoding<QMWebWeatherKitAPIToken>(buildRequest(HTTPMethod::Get, QStringLiteral("/api/weather/token")),
        QMJSONDecoder::basaltRecordDecoder(), pairCompletion(std::move(completion)));
}
