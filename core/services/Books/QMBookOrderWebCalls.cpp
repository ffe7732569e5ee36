// The print-order calls of the web client for a local book order: its
// order number and the order body made from it.
#include "core/services/Books/QMBookOrder.h"
#include "core/sync/WebClient/QMWebClient.h"

namespace {

std::optional<QString> orderNumberOf(QMBookOrder& order)
{
    const QString number = order.orderNumber();
    return number.isNull() ? std::nullopt : std::optional(number);
}

} // namespace

void QMWebClient::start(QMBookOrder& order, PrintOrderCompletion completion)
{
    startPrintOrder(QMWebPrintOrderParameters::make(order), std::move(completion));
}

void QMWebClient::status(QMBookOrder& order, PrintOrderCompletion completion)
{
    printOrderStatus(orderNumberOf(order), std::move(completion));
}

void QMWebClient::fetchPaymentIntent(QMBookOrder& order, const QString& statementDescriptor, const QString& description,
    std::function<void(QMResult<QMWebPrintOrderConfirmation>)> completion)
{
    fetchPaymentIntent(orderNumberOf(order), statementDescriptor, description, std::move(completion));
}

void QMWebClient::cancel(QMBookOrder& order, PrintOrderCompletion completion)
{
    cancelPrintOrder(orderNumberOf(order), std::move(completion));
}

void QMWebClient::update(QMBookOrder& order, PrintOrderCompletion completion)
{
    // The order number is looked for first: without one the body is not made.
    const std::optional<QString> number = orderNumberOf(order);
    updatePrintOrder(number, number ? QMWebPrintOrderParameters::make(order) : std::nullopt, std::move(completion));
}
