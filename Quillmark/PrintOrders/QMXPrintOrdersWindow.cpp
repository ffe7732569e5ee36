#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"

#include "Quillmark/PrintOrders/QMXNewPrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXPrintFileUploads.h"

#include "QMXKit/Logging/QMXLog.h"

#include "QMCore/Books/QMBook.h"
#include "QMCore/Books/QMBookOrder.h"
#include "QMCore/DataModel/QMDataModel.h"
#include "QMCore/Localization/QMLocalizedString.h"
#include "QMCore/NetServices/QMBaseNetServices.h"
#include "QMCore/Scheduling/QMClock.h"
#include "QMCore/WebClient/QMWebClient.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString ordersText(const char* key, const char* comment = "Print orders window")
{
    return QMMainLocalizedString(QString::fromUtf8(key), QString::fromLatin1(comment));
}

const int printOrderRole = Qt::UserRole + 1;

bool isClosedOrderStatus(const QString& status)
{
    return status == QMBookOrderStatusCancelled.rawValue || status == QMBookOrderStatusShipped.rawValue;
}

} // namespace

QMXPrintOrdersWindow::QMXPrintOrdersWindow(platform::ManagedObjectContext& context, ClientProvider client,
                                           QMXPrintFileUploads* uploads, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_client(std::move(client))
    , m_uploads(uploads)
    , m_list(new QTreeWidget(this))
    , m_new(new QPushButton(ordersText("New Order…"), this))
    , m_place(new QPushButton(ordersText("Place Order"), this))
    , m_status(new QPushButton(ordersText("Check Status"), this))
    , m_cancel(new QPushButton(ordersText("Cancel Order…"), this))
    , m_statusLine(new QLabel(this))
{
    setObjectName(QStringLiteral("PrintOrdersWindow"));
    setWindowTitle(ordersText("Print Orders"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({ ordersText("Order"), ordersText("Books"), ordersText("Status"), ordersText("Tracking") });
    m_list->setAccessibleName(ordersText("Print orders"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_new->setAccessibleName(ordersText("New Order"));
    m_place->setAccessibleName(ordersText("Place Order"));
    m_status->setAccessibleName(ordersText("Check Status"));
    m_cancel->setAccessibleName(ordersText("Cancel Order"));
    m_statusLine->setAccessibleName(ordersText("Upload status"));
    m_statusLine->setWordWrap(true);
    m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* actions = new QHBoxLayout;
    actions->addWidget(m_new);
    actions->addWidget(m_place);
    actions->addWidget(m_status);
    actions->addWidget(m_cancel);
    actions->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(actions);
    layout->addWidget(m_statusLine);
    layout->addWidget(buttons);
    // Sized by the text, so a large font gets a larger window.
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 80, metrics.height() * 22);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &QMXPrintOrdersWindow::updateButtons);
    connect(m_new, &QPushButton::clicked, this, &QMXPrintOrdersWindow::newOrder);
    connect(m_place, &QPushButton::clicked, this, &QMXPrintOrdersWindow::placeSelectedOrder);
    connect(m_status, &QPushButton::clicked, this, &QMXPrintOrdersWindow::checkSelectedOrder);
    connect(m_cancel, &QPushButton::clicked, this, &QMXPrintOrdersWindow::cancelSelectedOrder);
    if (m_uploads) {
        connect(m_uploads, &QMXPrintFileUploads::changed, this, &QMXPrintOrdersWindow::reload);
        connect(m_uploads, &QMXPrintFileUploads::finished, this, [this](const QString& number) {
            m_statusLine->setText(ordersText("The print files of order %1 are uploaded.").arg(number));
        });
        connect(m_uploads, &QMXPrintFileUploads::failed, this, [this](const QString& number, const QString& why) {
            m_statusLine->setText(
                ordersText("A print file of order %1 could not be uploaded; it is sent again at the next start: %2")
                    .arg(number, why));
        });
    }
    reload();
}

QMXPrintOrdersWindow::~QMXPrintOrdersWindow() = default;

QMXPrintOrdersWindow* QMXPrintOrdersWindow::showShared()
{
    static QPointer<QMXPrintOrdersWindow> window;
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!window) {
        if (!model || !QMXPrintFileUploads::shared())
            return nullptr;
        window = new QMXPrintOrdersWindow(model->mainContext(), [] {
            const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
            return services ? services->createClient() : nullptr;
        }, QMXPrintFileUploads::shared());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->reload();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void QMXPrintOrdersWindow::reload()
{
    const QMBookOrder* chosen = selectedOrder();
    m_list->clear();
    platform::FetchRequest request = QMBookOrder::fetchRequest();
    request.sortDescriptors = { { QMBookOrderAttributes::orderPlaced(), false } };
    const QMResult<platform::FetchRequestResult> fetched = m_context.executeFetchRequest(request);
    if (!fetched)
        QMXLogError("The print orders cannot be read: %@", fetched.error().description());
    for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
        auto* order = dynamic_cast<QMBookOrder*>(object);
        if (!order)
            continue;
        QString status = order->status().isEmpty() ? QMBookOrderStatusDraft.rawValue : order->status();
        if (m_uploads && !order->orderNumber().isEmpty() && m_uploads->isUploading(order->orderNumber()))
            status = ordersText("uploading print files");
        auto* item = new QTreeWidgetItem(m_list, { order->orderNumber().isEmpty() ? ordersText("Not placed") : order->orderNumber(),
                                                   QString::number(order->sortedBooks().size()), status,
                                                   order->trackingNumber() });
        item->setData(0, printOrderRole, QVariant::fromValue(static_cast<void*>(order)));
        if (order == chosen)
            m_list->setCurrentItem(item);
    }
    if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    updateButtons();
}

QMBookOrder* QMXPrintOrdersWindow::selectedOrder() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? static_cast<QMBookOrder*>(item->data(0, printOrderRole).value<void*>()) : nullptr;
}

void QMXPrintOrdersWindow::updateButtons()
{
    QMBookOrder* order = selectedOrder();
    const bool free = order && !m_busy.contains(order);
    const bool placed = order && !order->orderNumber().isEmpty();
    m_place->setEnabled(free && !placed && !order->sortedBooks().isEmpty());
    m_status->setEnabled(free && placed);
    m_cancel->setEnabled(free && placed && !isClosedOrderStatus(order->status()));
}

void QMXPrintOrdersWindow::applyReply(QMBookOrder& order, const QMWebPrintOrder& reply)
{
    if (order.orderNumber().isEmpty() && reply.orderId)
        order.setOrderNumber(*reply.orderId);
    if (reply.status)
        order.setStatus(reply.status->rawValue);
    const std::optional<QMWebPrintShippingStatus> shipped = reply.shipping ? reply.shipping->status : std::nullopt;
    if (shipped) {
        if (shipped->trackingNumber)
            order.setTrackingNumber(*shipped->trackingNumber);
        if (shipped->trackingUrl)
            order.setTrackingUrl(*shipped->trackingUrl);
    }
    if (reply.shipping && reply.shipping->carrier)
        order.setShippingCarrier(*reply.shipping->carrier);
}

void QMXPrintOrdersWindow::saveContext()
{
    if (const QMStatus saved = m_context.save(); !saved)
        showFailure(ordersText("The order could not be saved."), saved.error().localizedDescription());
}

void QMXPrintOrdersWindow::showFailure(const QString& what, const QString& why)
{
    m_statusLine->setText(why.isEmpty() ? what : what + u' ' + why);
    auto* alert = new platform::Alert(this);
    alert->setObjectName(QStringLiteral("PrintOrderFailedAlert"));
    alert->setMessageText(what);
    alert->setInformativeText(why);
    alert->beginSheetModal(this, [alert](platform::ModalResponse) { alert->deleteLater(); });
}

void QMXPrintOrdersWindow::newOrder()
{
    auto* dialog = new QMXNewPrintOrderDialog(m_context, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QMXNewPrintOrderDialog::orderMade, this, [this, dialog](QMBookOrder* order) {
        reload();
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            if (m_list->topLevelItem(row)->data(0, printOrderRole).value<void*>() == order)
                m_list->setCurrentItem(m_list->topLevelItem(row));
        }
        const QString ready = ordersText("The order is ready to be placed.");
        if (dialog->madeNotice().isEmpty()) {
            m_statusLine->setText(ready);
            return;
        }
        // A book cut at the page limit is told before it is ordered.
        m_statusLine->setText(ready + u' ' + dialog->madeNotice());
        auto* alert = new platform::Alert(this);
        alert->setObjectName(QStringLiteral("BookCutAtPageLimitAlert"));
        alert->setMessageText(ordersText("The book is cut at the page limit."));
        alert->setInformativeText(dialog->madeNotice());
        alert->beginSheetModal(this, [alert](platform::ModalResponse) { alert->deleteLater(); });
    });
    // The book is cut where the print service says a book ends.
    if (const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr) {
        client->printLimits([dialog = QPointer<QMXNewPrintOrderDialog>(dialog)](
                                std::optional<QMWebPrintLimits> limits, std::optional<QMError>) {
            QMetaObject::invokeMethod(qApp, [dialog, limits = std::move(limits)] {
                if (dialog && limits && limits->maxPageCount)
                    dialog->setMaxPageCount(limits->maxPageCount);
            });
        });
    }
    dialog->open();
}

void QMXPrintOrdersWindow::placeSelectedOrder()
{
    QMBookOrder* order = selectedOrder();
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!order || !order->orderNumber().isEmpty())
        return;
    if (!client) {
        showFailure(ordersText("The order could not be placed."), ordersText("Sign in to your account first."));
        return;
    }
    m_busy.append(order);
    updateButtons();
    m_statusLine->setText(ordersText("Placing the order…"));
    QPointer<QMXPrintOrdersWindow> self(this);
    client->start(*order, [self, order](std::optional<QMWebPrintOrder> reply, std::optional<QMError> error) {
        QMetaObject::invokeMethod(qApp, [self, order, reply = std::move(reply), error = std::move(error)] {
            if (!self)
                return;
            self->m_busy.removeAll(order);
            if (!reply || !reply->orderId) {
                self->updateButtons();
                self->showFailure(ordersText("The order could not be placed."),
                                  error ? error->localizedDescription()
                                        : ordersText("A book of the order has no print files yet."));
                return;
            }
            applyReply(*order, *reply);
            order->setOrderPlaced(QMClock::currentDateUtc());
            self->saveContext();
            if (!self->m_uploads || !self->m_uploads->enqueue(*order, *reply))
                self->showFailure(ordersText("The order was placed, but its print files cannot be uploaded."),
                                  ordersText("The print service named no place for them, or a file is missing."));
            else
                self->m_statusLine->setText(ordersText("Order %1 placed; its print files are being uploaded.")
                                                .arg(order->orderNumber()));
            self->reload();
        }, Qt::QueuedConnection);
    });
}

void QMXPrintOrdersWindow::checkSelectedOrder()
{
    QMBookOrder* order = selectedOrder();
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!order || order->orderNumber().isEmpty() || !client)
        return;
    m_busy.append(order);
    updateButtons();
    QPointer<QMXPrintOrdersWindow> self(this);
    client->status(*order, [self, order](std::optional<QMWebPrintOrder> reply, std::optional<QMError> error) {
        QMetaObject::invokeMethod(qApp, [self, order, reply = std::move(reply), error = std::move(error)] {
            if (!self)
                return;
            self->m_busy.removeAll(order);
            if (!reply) {
                self->updateButtons();
                self->showFailure(ordersText("The order's status could not be read."),
                                  error ? error->localizedDescription() : QString());
                return;
            }
            applyReply(*order, *reply);
            self->saveContext();
            self->m_statusLine->setText(ordersText("Order %1 is %2.").arg(order->orderNumber(), order->status()));
            self->reload();
        }, Qt::QueuedConnection);
    });
}

void QMXPrintOrdersWindow::cancelSelectedOrder()
{
    QMBookOrder* order = selectedOrder();
    if (!order || order->orderNumber().isEmpty() || !m_client)
        return;
    auto* confirm = new platform::Alert(this);
    confirm->setObjectName(QStringLiteral("CancelPrintOrderAlert"));
    confirm->setMessageText(ordersText("Cancel order %1?").arg(order->orderNumber()));
    confirm->setInformativeText(ordersText("The print service stops the order; this cannot be undone."));
    confirm->addButton(ordersText("Cancel Order"));
    confirm->addButton(ordersText("Keep Order"));
    QPointer<QMXPrintOrdersWindow> self(this);
    confirm->beginSheetModal(this, [self, confirm, order](platform::ModalResponse response) {
        confirm->deleteLater();
        if (!self || response != platform::AlertFirstButtonReturn)
            return;
        const std::shared_ptr<QMWebClient> client = self->m_client();
        if (!client)
            return;
        self->m_busy.append(order);
        self->updateButtons();
        client->cancel(*order, [self, order](std::optional<QMWebPrintOrder> reply, std::optional<QMError> error) {
            QMetaObject::invokeMethod(qApp, [self, order, reply = std::move(reply), error = std::move(error)] {
                if (!self)
                    return;
                self->m_busy.removeAll(order);
                if (!reply) {
                    self->updateButtons();
                    self->showFailure(ordersText("The order could not be cancelled."),
                                      error ? error->localizedDescription() : QString());
                    return;
                }
                applyReply(*order, *reply);
                if (!reply->status)
                    order->setStatus(QMBookOrderStatusCancelled.rawValue);
                self->saveContext();
                self->reload();
            }, Qt::QueuedConnection);
        });
    });
}
