// The print service's order body made from a local book order (defined
// with the books because it reads them; the record lives with the web
// records).
#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/sync/WebRecords/Print/QMWebPrintRecords.h"

namespace {

// Builds the print service's order body from an order and its books, or nothing when a book is not
// ready to print. The books are checked and copied first, in the sequence of sortedBooks, and the
// order's own fields follow. present keeps a null text apart from an empty one, while orNull only
// serves the error message.
std::optional<QString> present(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional(text);
}

QString orNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}

} // namespace

std::optional<QMWebPrintOrderParameters> QMWebPrintOrderParameters::make(QMBookOrder& order)
{
    QMWebPrintOrderParameters parameters;
    for (QMBook* book : order.sortedBooks()) {
        // pageCount is an optional, so this asks whether a count is there at all, not whether it
        // is above zero.
        if (!book->pageCount() || book->coverMD5().isNull() || book->bodyMD5().isNull()) {
            QMLogError("%@",
                QStringLiteral("Error with book in order: ") + orNull(order.orderNumber())
                    + QStringLiteral(".\n    Page count: ") + QString::number(book->pageCount().value_or(-1))
                    + QStringLiteral(",\n    coverMD5: ") + orNull(book->coverMD5())
                    + QStringLiteral(",\n    bodyMD5: ") + orNull(book->bodyMD5()) + QStringLiteral(",\n    uuid: ")
                    + orNull(book->uuid()));
            // One incomplete book gives up the whole order, so the caller gets no partial body.
            return std::nullopt;
        }
        // The three lists run in parallel: index i in each belongs to the same book, so they must
        // be appended to together.
        parameters.coverMd5.append(book->coverMD5());
        parameters.bodyMd5.append(book->bodyMD5());
        parameters.pageCount.append(*book->pageCount());
    }
    // A null text is left absent, whereas an empty but non-null one is passed on as an empty
    // value.
    parameters.shippingName = present(order.shippingName());
    parameters.shippingAddr1 = present(order.shippingAddr1());
    parameters.shippingAddr2 = present(order.shippingAddr2());
    parameters.shippingCity = present(order.shippingCity());
    parameters.shippingState = present(order.shippingState());
    parameters.shippingPostalCode = present(order.shippingPostalCode());
    parameters.shippingCountryCode = present(order.shippingCountryCode());
    parameters.shippingPhone = present(order.phone());
    parameters.email = present(order.email());
    // An unset quantity becomes 0, not 1, and unset print options become false.
    parameters.quantity = order.quantity().value_or(0);
    parameters.isColorContent = order.colorContent().value_or(false);
    parameters.isHardcover = order.hardCover().value_or(false);
    parameters.promoCode = present(order.promoCode());
    return parameters;
}
