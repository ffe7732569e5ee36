#pragma once
// The print-order window: the orders kept in the store with their number,
// books, status and tracking, and the print service's calls on the chosen
// one. "New Order…" makes a book of a journal with its print files and a
// draft order of it (QMXNewPrintOrderDialog). "Place Order" sends an order not yet placed and hands its print
// files to the uploads (which go on after the window closes); "Check
// Status" reads the service's state and tracking into the order; "Cancel
// Order" asks first, then cancels it with the service. A line under the
// list tells what the uploads are doing and what went wrong.
//
// Main thread only.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QMBookOrder;
class QMWebClient;
class QMXPrintFileUploads;
class QPushButton;
class QTreeWidget;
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
    QPushButton* newButton() const { return m_new; }
    QPushButton* placeButton() const { return m_place; }
    QPushButton* statusButton() const { return m_status; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* statusLine() const { return m_statusLine; }

    void newOrder();
    void placeSelectedOrder();
    void checkSelectedOrder();
    void cancelSelectedOrder();

    // What a reply of the service tells of the order: its number (when it
    // has none yet), status and tracking.
    static void applyReply(QMBookOrder& order, const QMWebPrintOrder& reply);

private:
    QMBookOrder* selectedOrder() const;
    void updateButtons();
    void showFailure(const QString& what, const QString& why);
    void saveContext();

    platform::ManagedObjectContext& m_context;
    ClientProvider m_client;
    QPointer<QMXPrintFileUploads> m_uploads;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_place = nullptr;
    QPushButton* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_statusLine = nullptr;
    // Orders with a call in flight, by order number or object.
    QList<QMBookOrder*> m_busy;
};
