#pragma once
// A stored "BookOrder" record: the books printed together, with the
// shipping details, the print options and the print service's tracking.

#include "qmcoreservices_export.h"
#include "_QMBookOrder.h"

#include <QList>

class QMCORESERVICES_EXPORT QMBookOrder : public _QMBookOrder {
public:
    // The books by uuid, ascending (plain string comparison): the order
    // every request built from the order lists them in.
    QList<QMBook*> sortedBooks();
    // Clears name, both address lines, city, state, postal code, country
    // code, e-mail and telephone; shipping method and carrier stay.
    void clearShippingDetails();
    // Back to the state before the order was sent: every book's print files
    // marked not uploaded, no order number, no shipping details. Options,
    // books, status, price, dates and tracking stay.
    void resetOrder();
};
