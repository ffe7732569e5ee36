// The book order record: its books sorted, clearing the shipping details and resetting the order.
#include "core/services/Books/QMBookOrder.h"

#include "core/services/Books/QMBook.h"

#include <algorithm>

// Puts an order's books in a repeatable sequence and takes an order back to its unsent state.
// Sorting works on a copy of the list, so the record's own list keeps its order. resetOrder
// changes the books as well as the order, and leaves the shipping fields to clearShippingDetails.
QList<QMBook*> QMBookOrder::sortedBooks()
{
    QList<QMBook*> sorted = books();
    std::sort(sorted.begin(), sorted.end(), [](QMBook* a, QMBook* b) { return a->uuid() < b->uuid(); });
    return sorted;
}

void QMBookOrder::clearShippingDetails()
{
    setShippingName({});
    setShippingAddr1({});
    setShippingAddr2({});
    setShippingCity({});
    setShippingState({});
    setShippingPostalCode({});
    setShippingCountryCode({});
    setEmail({});
    setPhone({});
}

void QMBookOrder::resetOrder()
{
    for (QMBook* book : books()) {
        // The flags belong to the book records, so they change for the books themselves and not
        // just for this order.
        book->setCoverFileUploadedValue(false);
        book->setContentsFileUploadedValue(false);
    }
    setOrderNumber({});
    clearShippingDetails();
}
