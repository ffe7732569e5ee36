#pragma once
// A stored "BookCart" record: the one holder of the order the user is
// putting together. Its order is made by the first add or remove.

#include "qmcoreservices_export.h"
#include "_QMBookCart.h"

class QMBook;

class QMCORESERVICES_EXPORT QMBookCart : public _QMBookCart {
public:
    // The store's cart; when there is none (or the fetch fails) a new one is
    // inserted and the context saved if possible (a failed save is logged,
    // the unsaved cart still returned).
    static QMBookCart* mainCartInContext(platform::ManagedObjectContext& context);

    // Adds the book to the cart's order (made when missing) and records now
    // as the book's dateAddedToCart, also when it is in the order already.
    void addBook(QMBook* book);
    // Takes the book out of the cart's order (made when missing); the
    // book's dateAddedToCart stays.
    void removeBook(QMBook* book);

private:
    QMBookOrder* ensureBookOrder();
};
