// The book cart: the main cart of a context, and adding or removing books with the order made on
// first change.
#include "core/services/Books/QMBookCart.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMContextSaving.h"

// Finds or makes the cart, and sends every add and remove through ensureBookOrder(), which
// supplies the order to change. Only making a cart saves the context here; changes to the order
// and its books stay unsaved.
QMBookCart* QMBookCart::mainCartInContext(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.fetchBatchSize = 1;
    if (const auto found = context.executeFetchRequest(request); found && !found->objects.isEmpty()) {
        if (auto* cart = dynamic_cast<QMBookCart*>(found->objects.first()))
            return cart;
    }
    QMBookCart* cart = insertInManagedObjectContext(&context);
    saveIfPossible(context);
    return cart;
}

QMBookOrder* QMBookCart::ensureBookOrder()
{
    // An existing order is reused, so repeated adds gather in one order. If insertion yields null,
    // that null is returned, which is why both callers test the order before using it.
    if (QMBookOrder* order = bookOrder())
        return order;
    QMBookOrder* order = QMBookOrder::insertInManagedObjectContext(managedObjectContext());
    setBookOrder(order);
    return order;
}

void QMBookCart::addBook(QMBook* book)
{
    QMBookOrder* order = ensureBookOrder();
    if (!book || !order)
        return;
    book->setDateAddedToCart(QMClock::currentDateUtc());
    order->addBooksObject(book);
}

void QMBookCart::removeBook(QMBook* book)
{
    QMBookOrder* order = ensureBookOrder();
    if (!book || !order)
        return;
    order->removeBooksObject(book);
}
