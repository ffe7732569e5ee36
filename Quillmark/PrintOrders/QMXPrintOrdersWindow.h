#pragma once
// The print-order window: the orders kept in the store with their number,
// books, status and tracking, and the print service's calls on the chosen
// one. "Add Book…" makes a book of a journal with its print files and puts
// it into the cart's order not yet placed (QMXNewPrintOrderDialog);
// "Remove Book" takes a chosen book out of that order again. "Place
// Order" first reads the service's limits (a book with more pages, more
// copies or a country it does not take are refused, saying why, and
// nothing is sent), then its price estimate, which the user confirms; the
// placed order leaves the cart, and its print files go to the uploads
// (which go on after the window closes). "Pay…" asks the service for the
// order's payment, shows its answer and opens the payment page in the
// browser: card details are never typed into this program. "Change
// Order…" sends new copies or a new address that the service's limits
// take; "Check Status" reads the service's state, tracking and charge
// into the order; "Cancel Order" asks first, then cancels it with the
// service. A line under the list
// tells what the uploads are doing and what went wrong; another the price
// and charge last heard of the chosen order.
//
// Main thread only.

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QMBook;
class QMBookOrder;
class QMWebClient;
class QMXPrintFileUploads;
class QPushButton;
class QTreeWidget;
struct QMWebPrintLimits;
struct QMWebPrintOrder;

namespace platform {
class ManagedObjectContext;
}

class QMXPrintOrdersWindow : public QDialog {
    Q_OBJECT
public:
    using ClientProvider = std::function<std::shared_ptr<QMWebClient>()>;

    QMXPrintOrdersWindow(platform::ManagedObjectContext& context, ClientProvider client, QMXPrintFileUploads* uploads,
        QWidget* parent = nullptr);
    ~QMXPrintOrdersWindow() override;

    // The application's window (made on first use), shown and raised;
    // null before the store and the uploads are there.
    static QMXPrintOrdersWindow* showShared();

    void reload();
    QTreeWidget* list() const { return m_list; }
    QPushButton* addBookButton() const { return m_add; }
    QPushButton* removeBookButton() const { return m_remove; }
    QPushButton* placeButton() const { return m_place; }
    QPushButton* payButton() const { return m_pay; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* statusButton() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* statusLine() const { return m_statusLine; }
    QLabel* detailsLine() const { return m_detailsLine; }

    void addBook();
    void removeSelectedBook();
    void placeSelectedOrder();
    void paySelectedOrder();
    void changeSelectedOrder();
    void checkSelectedOrder();
    void cancelSelectedOrder();

    // What a reply of the service tells of the order: its number (when it
    // has none yet), status and tracking.
    static void applyReply(QMBookOrder& order, const QMWebPrintOrder& reply);

private:
    QMBookOrder* selectedOrder() const;
    QMBook* selectedBook() const;
    QMBookOrder* cartOrder() const;
    void updateButtons();
    void showDetails();
    void setDetails(QMBookOrder* order, const QString& text);
    void noteReplyDetails(QMBookOrder* order, const QMWebPrintOrder& reply);
    void showFailure(const QString& what, const QString& why, const QString& name = QString());
    void saveContext();
    void finishCall(QMBookOrder* order);
    void estimateAndConfirm(QMBookOrder* order, const QMWebPrintLimits& limits);
    void startOrder(QMBookOrder* order);
    // Sends the order's changed copies and address; `undo` puts back what
    // it held when the service refuses.
    void sendChange(QMBookOrder* order, const std::function<void()>& undo);

    platform::ManagedObjectContext& m_context;
    ClientProvider m_client;
    QPointer<QMXPrintFileUploads> m_uploads;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_place = nullptr;
    QPushButton* m_pay = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_statusLine = nullptr;
    QLabel* m_detailsLine = nullptr;
    // Orders with a call in flight.
    QList<QMBookOrder*> m_busy;
    // The price and charge last heard of each order, shown while chosen.
    QHash<QMBookOrder*, QString> m_details;
};
