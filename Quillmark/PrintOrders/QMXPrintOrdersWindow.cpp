// The print-order window: stored orders with books, status and tracking, and the print service's
// calls.
#include "Quillmark/PrintOrders/QMXPrintOrdersWindow.h"

#include "Quillmark/PrintOrders/QMXChangePrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXNewPrintOrderDialog.h"
#include "Quillmark/PrintOrders/QMXPrintFileUploads.h"
#include "Quillmark/PrintOrders/QMXPrintOrderShippingFields.h"
#include "Quillmark/PrintOrders/QMXPrintOrderSteps.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookCart.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Model/QMAppPlatform.h"
#include "core/sync/NetServices/QMBaseNetServices.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/ui/Alert.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The English text doubles as the lookup key. It is decoded as UTF-8 because several keys hold
// characters outside ASCII, such as the ellipsis and curly quotes. Placeholders like %1 come back
// unfilled, so callers apply arg() after the lookup, and a translation can move them within the
// sentence.
QString ordersText(const char* key)
{
    return QMMainLocalizedString(QString::fromUtf8(key), QStringLiteral("Print orders window"));
}

// Item data roles for the tree, counted from Qt::UserRole so they do not collide with Qt's own. An
// order's row carries the order alone; a book's row carries its order and the book. Both sit in
// column 0, as untyped pointers that the row does not own.
const int printOrderRole = Qt::UserRole + 1;
const int printBookRole = Qt::UserRole + 2;

// A closed order can no longer be paid, changed or cancelled here; checking its status stays
// possible. An empty status is not closed, so a numbered order whose status has not arrived yet
// keeps those actions.
bool isClosedOrderStatus(const QString& status)
{
    return status == QMBookOrderStatusCancelled.rawValue || status == QMBookOrderStatusShipped.rawValue;
}

// Copies and address can change until the books are being printed.
bool isChangeableOrderStatus(const QString& status)
{
    // Stricter than not being closed: an order with the printing status gives false here and false
    // in isClosedOrderStatus too, so it can still be paid or cancelled but no longer changed.
    return !isClosedOrderStatus(status) && status != QMBookOrderStatusPrinting.rawValue;
}

// What the card statement and the service's payment record name the
// order by; sent to the service as they are, so not translated.
const QString paymentStatementDescriptor = QStringLiteral("QUILLMARK BOOKS");
// The number is appended as it stands: an order numbered A17 gives "Printed books, order A17".
QString paymentDescription(const QString& orderNumber)
{
    return QStringLiteral("Printed books, order ") + orderNumber;
}

} // namespace

// The client comes through a provider that is asked again at each step, so signing in or out takes
// effect while the window is open; both an empty provider and a null client are handled. The
// uploads object may be null as well: the window then shows no upload progress, and startOrder
// reports that the print files cannot be uploaded.
QMXPrintOrdersWindow::QMXPrintOrdersWindow(
    platform::ManagedObjectContext& context, ClientProvider client, QMXPrintFileUploads* uploads, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_client(std::move(client))
    , m_uploads(uploads)
    , m_list(new QTreeWidget(this))
    , m_add(new QPushButton(ordersText("Add Book…"), this))
    , m_remove(new QPushButton(ordersText("Remove Book"), this))
    , m_place(new QPushButton(ordersText("Place Order…"), this))
    , m_pay(new QPushButton(ordersText("Pay…"), this))
    , m_change(new QPushButton(ordersText("Change Order…"), this))
    , m_status(new QPushButton(ordersText("Check Status"), this))
    , m_cancel(new QPushButton(ordersText("Cancel Order…"), this))
    , m_statusLine(new QLabel(this))
    , m_detailsLine(new QLabel(this))
{
    setObjectName(QStringLiteral("PrintOrdersWindow"));
    setWindowTitle(ordersText("Print Orders"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({ ordersText("Order"), ordersText("Books"), ordersText("Status"), ordersText("Tracking") });
    m_list->setAccessibleName(ordersText("Print orders"));
    // Rows hold one line of text each, so the view may measure one row and use its height for the
    // rest.
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first column takes the spare width, since it shows order numbers and, below them, book
    // titles.
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The accessible names leave out the ellipsis that some of the button labels carry.
    m_add->setAccessibleName(ordersText("Add Book"));
    m_remove->setAccessibleName(ordersText("Remove Book"));
    m_place->setAccessibleName(ordersText("Place Order"));
    m_pay->setAccessibleName(ordersText("Pay"));
    m_change->setAccessibleName(ordersText("Change Order"));
    m_status->setAccessibleName(ordersText("Check Status"));
    m_cancel->setAccessibleName(ordersText("Cancel Order"));
    m_statusLine->setAccessibleName(ordersText("Upload status"));
    m_statusLine->setWordWrap(true);
    // Selectable, so that the user can copy an order number or an error text out of the line.
    m_statusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailsLine->setAccessibleName(ordersText("Price and charge"));
    m_detailsLine->setWordWrap(true);
    m_detailsLine->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The order being put together, then the calls on a placed one.
    auto* gathering = new QHBoxLayout;
    for (QPushButton* button : { m_add, m_remove, m_place })
        gathering->addWidget(button);
    gathering->addStretch();
    auto* placed = new QHBoxLayout;
    for (QPushButton* button : { m_pay, m_change, m_status, m_cancel })
        placed->addWidget(button);
    placed->addStretch();
    auto* actions = new QVBoxLayout;
    actions->addLayout(gathering);
    actions->addLayout(placed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(actions);
    layout->addWidget(m_detailsLine);
    layout->addWidget(m_statusLine);
    layout->addWidget(buttons);
    // Sized by the text, so a large font gets a larger window.
    const QFontMetrics metrics(font());
    // Eighty average characters wide and twenty-two lines high: a font with 7 pixel characters and
    // 16 pixel lines gives 560 by 352 pixels.
    resize(metrics.averageCharWidth() * 80, metrics.height() * 22);

    // One selection change drives both slots. reload() blocks the list's signals and so has to
    // call the two itself.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &QMXPrintOrdersWindow::updateButtons);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &QMXPrintOrdersWindow::showDetails);
    connect(m_add, &QPushButton::clicked, this, &QMXPrintOrdersWindow::addBook);
    connect(m_remove, &QPushButton::clicked, this, &QMXPrintOrdersWindow::removeSelectedBook);
    connect(m_place, &QPushButton::clicked, this, &QMXPrintOrdersWindow::placeSelectedOrder);
    connect(m_pay, &QPushButton::clicked, this, &QMXPrintOrdersWindow::paySelectedOrder);
    connect(m_change, &QPushButton::clicked, this, &QMXPrintOrdersWindow::changeSelectedOrder);
    connect(m_status, &QPushButton::clicked, this, &QMXPrintOrdersWindow::checkSelectedOrder);
    connect(m_cancel, &QPushButton::clicked, this, &QMXPrintOrdersWindow::cancelSelectedOrder);
    // An upload that starts or ends changes the status column, so the whole list is read again.
    // The other two signals just replace the text of the status line.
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
    // Comes last, because it fills the list and then sets the state of the buttons and lines
    // created above.
    reload();
}

QMXPrintOrdersWindow::~QMXPrintOrdersWindow() = default;

// Keeps one window for the whole program and brings it to the front. A new window needs the data
// model and the shared uploads; without either the result is null, which callers must expect. A
// window that already exists is shown again without that test.
QMXPrintOrdersWindow* QMXPrintOrdersWindow::showShared()
{
    // The pointer turns null when the closed window deletes itself (WA_DeleteOnClose below), so
    // the next call builds a new one instead of using a dead one.
    static QPointer<QMXPrintOrdersWindow> window;
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!window) {
        if (!model || !QMXPrintFileUploads::shared())
            return nullptr;
        window = new QMXPrintOrdersWindow(
            model->mainContext(),
            [] {
                const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
                return services ? services->createClient() : nullptr;
            },
            QMXPrintFileUploads::shared());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // An existing window may show orders that have changed since it was last filled.
    window->reload();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Rebuilds the tree from the store and puts the selection back by comparing object addresses. Call
// it after a change to orders, books or uploads; it ends by refreshing buttons and details, so
// callers need not do that themselves.
void QMXPrintOrdersWindow::reload()
{
    // Both are read before clear(), which deletes the rows that hold them. Afterwards they serve
    // for comparison only and are not dereferenced.
    const QMBookOrder* chosen = selectedOrder();
    const QMBook* chosenBook = selectedBook();
    // Without this, clearing and refilling would run updateButtons() and showDetails() on a
    // half-built list.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    platform::FetchRequest request = QMBookOrder::fetchRequest();
    // Sorted by the time that startOrder() stamps on an order once the service has accepted it.
    request.sortDescriptors = { { QMBookOrderAttributes::orderPlaced(), false } };
    const QMResult<platform::FetchRequestResult> fetched = m_context.executeFetchRequest(request);
    // A failed fetch is logged and treated as an empty result, so the window stays usable with no
    // rows.
    if (!fetched)
        QMXLogError("The print orders cannot be read: %@", fetched.error().description());
    const QMBookOrder* gathering = cartOrder();
    for (platform::ManagedObject* object : fetched ? fetched->objects : QList<platform::ManagedObject*>()) {
        auto* order = dynamic_cast<QMBookOrder*>(object);
        if (!order)
            continue;
        // The text for the column only; the stored status is left alone. An empty one shows as a
        // draft, and a running upload hides the stored status until the uploads object reports a
        // change and the list is rebuilt.
        QString status = order->status().isEmpty() ? QMBookOrderStatusDraft.rawValue : order->status();
        if (m_uploads && !order->orderNumber().isEmpty() && m_uploads->isUploading(order->orderNumber()))
            status = ordersText("uploading print files");
        const QList<QMBook*> books = order->sortedBooks();
        auto* item = new QTreeWidgetItem(m_list,
            { order->orderNumber().isEmpty() ? ordersText("Not placed") : order->orderNumber(),
                QString::number(books.size()), status, order->trackingNumber() });
        item->setData(0, printOrderRole, QVariant::fromValue(static_cast<void*>(order)));
        for (QMBook* book : books) {
            auto* row = new QTreeWidgetItem(item,
                { book->title().isEmpty() ? ordersText("Untitled book") : book->title(),
                    ordersText("%1 pages").arg(book->pageCountValue()) });
            row->setData(0, printOrderRole, QVariant::fromValue(static_cast<void*>(order)));
            row->setData(0, printBookRole, QVariant::fromValue(static_cast<void*>(book)));
            // A book is matched together with its order, so its row is selected again only below
            // the order it was selected in.
            if (order == chosen && book == chosenBook)
                m_list->setCurrentItem(row);
        }
        // The books of the order being put together are in sight.
        item->setExpanded(order == gathering);
        // The order's own row is chosen only if no book was selected. If the selected book has
        // just been removed, neither test matches and the fallback below picks the first order.
        if (order == chosen && !chosenBook)
            m_list->setCurrentItem(item);
    }
    // With no orders at all nothing becomes current: selectedOrder() returns null and the buttons
    // other than Add Book are disabled.
    if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    updateButtons();
    showDetails();
}

// Works for order rows and book rows alike, as both carry the order. The pointer belongs to the
// store's context, not to the list.
QMBookOrder* QMXPrintOrdersWindow::selectedOrder() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? static_cast<QMBookOrder*>(item->data(0, printOrderRole).value<void*>()) : nullptr;
}

// Null when an order's own row is selected: that row has no data under this role, and an empty
// variant converts to a null pointer.
QMBook* QMXPrintOrdersWindow::selectedBook() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? static_cast<QMBook*>(item->data(0, printBookRole).value<void*>()) : nullptr;
}

// The order being put together, or null. An order with a number has been accepted by the service
// and no longer counts, even while the cart still points to it.
QMBookOrder* QMXPrintOrdersWindow::cartOrder() const
{
    QMBookOrder* order = QMBookCart::mainCartInContext(m_context)->bookOrder();
    return order && order->orderNumber().isEmpty() ? order : nullptr;
}

// Derives the buttons from three facts: whether a call is running for the order (m_busy), whether
// it has a number, and its status. An order with a number and the printing status, for instance,
// gets Pay, Check Status and Cancel, but not Change. Call it after each change to m_busy that no
// reload() follows.
void QMXPrintOrdersWindow::updateButtons()
{
    QMBookOrder* order = selectedOrder();
    const bool free = order && !m_busy.contains(order);
    const bool placed = order && !order->orderNumber().isEmpty();
    const QString status = order ? order->status() : QString();
    // Books can be taken out of the cart's order only, because removeSelectedBook() works through
    // the cart.
    m_remove->setEnabled(free && !placed && selectedBook() && order == cartOrder());
    m_place->setEnabled(free && !placed && !order->sortedBooks().isEmpty());
    m_pay->setEnabled(free && placed && !isClosedOrderStatus(status));
    m_change->setEnabled(free && placed && isChangeableOrderStatus(status));
    m_status->setEnabled(free && placed);
    m_cancel->setEnabled(free && placed && !isClosedOrderStatus(status));
}

void QMXPrintOrdersWindow::showDetails()
{
    // An order without an entry, or no selection, gives an empty text and so clears the line.
    m_detailsLine->setText(m_details.value(selectedOrder()));
}

// Stores the text under its order but displays that of the selected one. If a reply for one order
// arrives while another is selected, its text waits until the user goes back to it. The texts live
// as long as the window and are not saved.
void QMXPrintOrdersWindow::setDetails(QMBookOrder* order, const QString& text)
{
    m_details.insert(order, text);
    showDetails();
}

void QMXPrintOrdersWindow::noteReplyDetails(QMBookOrder* order, const QMWebPrintOrder& reply)
{
    QStringList parts;
    if (reply.priceDetail)
        parts.append(QMXPrintOrderSteps::estimate(*reply.priceDetail));
    if (reply.chargeInfo)
        parts.append(QMXPrintOrderSteps::charge(*reply.chargeInfo));
    // A reply with neither price nor charge leaves the earlier text in place, so an estimate is
    // not wiped by a plain status check.
    if (!parts.isEmpty())
        setDetails(order, parts.join(u' '));
}

// Copies into the order what the reply carries and leaves the rest as it was, so a reply without
// tracking does not erase a known tracking number. It does not save; callers do that next.
void QMXPrintOrdersWindow::applyReply(QMBookOrder& order, const QMWebPrintOrder& reply)
{
    // The number is set once and then kept: an order numbered A1 stays A1 even if a later reply
    // names A2. Having a number is also what marks an order as placed throughout this window.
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

// A failed save is shown to the user but not passed back, so callers carry on with the values held
// in memory.
void QMXPrintOrdersWindow::saveContext()
{
    if (const QMStatus saved = m_context.save(); !saved)
        showFailure(ordersText("The order could not be saved."), saved.error().localizedDescription());
}

// Tells a failure twice: in a sheet, and in the status line, where it can still be read after the
// sheet is gone. An empty reason adds no trailing space, and an empty name falls back to the
// general one.
void QMXPrintOrdersWindow::showFailure(const QString& what, const QString& why, const QString& name)
{
    m_statusLine->setText(why.isEmpty() ? what : what + u' ' + why);
    auto* alert = new platform::Alert(this);
    alert->setObjectName(name.isEmpty() ? QStringLiteral("PrintOrderFailedAlert") : name);
    alert->setMessageText(what);
    alert->setInformativeText(why);
    // Deleted later rather than at once, because this handler is called by the alert itself.
    alert->beginSheetModal(this, [alert](platform::ModalResponse) { alert->deleteLater(); });
}

// Ends the busy state that began with the append to m_busy. Each path that leaves a call has to
// come through here or take the order out of m_busy itself; otherwise the order's buttons stay
// disabled until the window is closed.
void QMXPrintOrdersWindow::finishCall(QMBookOrder* order)
{
    m_busy.removeAll(order);
    updateButtons();
}

void QMXPrintOrdersWindow::addBook()
{
    auto* dialog = new QMXNewPrintOrderDialog(m_context, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QMXNewPrintOrderDialog::orderMade, this, [this, dialog](QMBookOrder* order) {
        // The new order has no row until the list is rebuilt. The selection is set afterwards,
        // with signals no longer blocked, so buttons and details follow it.
        reload();
        for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
            if (m_list->topLevelItem(row)->data(0, printOrderRole).value<void*>() == order)
                m_list->setCurrentItem(m_list->topLevelItem(row));
        }
        const QString ready = ordersText("The order is ready to be placed.");
        // The notice is read here, while the dialog that sent the signal still exists; it is
        // deleted once closed.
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
        // The dialog opens without waiting for this answer. It is held by a QPointer since the
        // user may close it first, and a missing answer or one without a page limit leaves the
        // dialog's own setting unchanged.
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

void QMXPrintOrdersWindow::removeSelectedBook()
{
    QMBookOrder* order = selectedOrder();
    QMBook* book = selectedBook();
    // The same conditions as for the button, tested again because the order must still be the
    // cart's and free of a running call when the book is taken out.
    if (!order || !book || order != cartOrder() || m_busy.contains(order))
        return;
    // Read before the removal, since the message below needs the title when the book is no longer
    // part of the order.
    const QString title = book->title();
    QMBookCart::mainCartInContext(m_context)->removeBook(book);
    saveContext();
    m_statusLine->setText(ordersText("“%1” is no longer in the order.").arg(title));
    reload();
}

// First of the steps that place an order: limits here, then price and confirmation in
// estimateAndConfirm(), then startOrder(). The order stays in m_busy through all of them, the open
// confirmation included, so no second call can be started for it from the buttons.
void QMXPrintOrdersWindow::placeSelectedOrder()
{
    QMBookOrder* order = selectedOrder();
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!order || !order->orderNumber().isEmpty() || m_busy.contains(order))
        return;
    if (!client) {
        showFailure(ordersText("The order could not be placed."), ordersText("Sign in to your account first."));
        return;
    }
    m_busy.append(order);
    updateButtons();
    m_statusLine->setText(ordersText("Asking the print service what it prints…"));
    QPointer<QMXPrintOrdersWindow> self(this);
    client->printLimits([self, order](std::optional<QMWebPrintLimits> limits, std::optional<QMError> error) {
        // Moves the reply to the main thread, where widgets and store objects may be touched. The
        // context object is qApp and not the window, so the block runs even when the window has
        // been deleted meanwhile; that is why self is tested first.
        QMetaObject::invokeMethod(
            qApp,
            [self, order, limits = std::move(limits), error = std::move(error)] {
                if (!self)
                    return;
                if (!limits) {
                    self->finishCall(order);
                    self->showFailure(ordersText("The order could not be placed."),
                        error ? error->localizedDescription() : QString());
                    return;
                }
                // Checked before the price is asked for, so an order the service would refuse is
                // neither estimated nor offered for confirmation.
                if (const std::optional<QString> refusal = QMXPrintOrderSteps::refusalByLimits(*order, *limits)) {
                    self->finishCall(order);
                    self->showFailure(ordersText("The print service does not take this order."), *refusal,
                        QStringLiteral("PrintOrderOutsideLimitsAlert"));
                    return;
                }
                self->estimateAndConfirm(order, *limits);
            },
            Qt::QueuedConnection);
    });
}

// Expects the order to be in m_busy already and hands it on in that state to startOrder(), or
// releases it when there is no client, no price or no consent.
void QMXPrintOrdersWindow::estimateAndConfirm(QMBookOrder* order, const QMWebPrintLimits& limits)
{
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!client) {
        finishCall(order);
        return;
    }
    m_statusLine->setText(ordersText("Asking the print service for the price…"));
    // One entry a book, in sorted order and not added up: books of 120 and 80 pages are sent as
    // 120, 80. The number of copies goes separately.
    QList<qint64> pageCounts;
    for (QMBook* book : order->sortedBooks())
        pageCounts.append(book->pageCountValue());
    // Turns an empty text into no value, so that a country or promo code that was not entered is
    // left out instead of being passed as an empty string.
    const auto given = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    // Worked out now, because limits is a reference that may be gone when the price arrives; the
    // callback keeps this string instead.
    const QString pricing = QMXPrintOrderSteps::limitsPricing(limits);
    QPointer<QMXPrintOrdersWindow> self(this);
    client->estimatePrintCost(order->quantityValue(), pageCounts, order->colorContentValue(), order->hardCoverValue(),
        given(order->shippingCountryCode()), given(order->promoCode()),
        [self, order, pricing](std::optional<QMWebPrintPrice> price, std::optional<QMError> error) {
            QMetaObject::invokeMethod(
                qApp,
                [self, order, pricing, price = std::move(price), error = std::move(error)] {
                    if (!self)
                        return;
                    if (!price) {
                        self->finishCall(order);
                        self->showFailure(ordersText("The price could not be estimated."),
                            error ? error->localizedDescription() : QString());
                        return;
                    }
                    const QString estimate = QMXPrintOrderSteps::estimate(*price);
                    self->setDetails(order, estimate);
                    self->m_statusLine->setText(ordersText("The print service has estimated the price."));
                    auto* confirm = new platform::Alert(self);
                    confirm->setObjectName(QStringLiteral("PlacePrintOrderAlert"));
                    confirm->setMessageText(ordersText("Place the order?"));
                    confirm->setInformativeText(pricing.isEmpty() ? estimate : estimate + u'\n' + pricing);
                    confirm->addButton(ordersText("Place Order"));
                    confirm->addButton(ordersText("Don't Place"));
                    confirm->beginSheetModal(self, [self, confirm, order](platform::ModalResponse response) {
                        confirm->deleteLater();
                        if (!self)
                            return;
                        // The button added first is the one that places the order. Any other
                        // response counts as a no and releases the order.
                        if (response != platform::AlertFirstButtonReturn) {
                            self->finishCall(order);
                            self->m_statusLine->setText(ordersText("The order was not placed."));
                            return;
                        }
                        self->startOrder(order);
                    });
                },
                Qt::QueuedConnection);
        });
}

void QMXPrintOrdersWindow::startOrder(QMBookOrder* order)
{
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!client) {
        finishCall(order);
        return;
    }
    m_statusLine->setText(ordersText("Placing the order…"));
    QPointer<QMXPrintOrdersWindow> self(this);
    client->start(*order, [self, order](std::optional<QMWebPrintOrder> reply, std::optional<QMError> error) {
        QMetaObject::invokeMethod(
            qApp,
            [self, order, reply = std::move(reply), error = std::move(error)] {
                if (!self)
                    return;
                // A reply without an order number is a failure too, even with no error beside it;
                // the user is then told about missing print files. Nothing has been written to the
                // order at this point.
                if (!reply || !reply->orderId) {
                    self->finishCall(order);
                    self->showFailure(ordersText("The order could not be placed."),
                        error ? error->localizedDescription()
                              : ordersText("A book of the order has no print files yet."));
                    return;
                }
                // Taken out directly instead of through finishCall(), because the reload() at the
                // end refreshes the buttons.
                self->m_busy.removeAll(order);
                // The number has to be in place before the rest: saving, queueing the uploads and
                // the message below all work with the numbered order.
                applyReply(*order, *reply);
                order->setOrderPlaced(QMClock::currentDateUtc());
                // The next book starts a new order.
                if (QMBookCart* cart = QMBookCart::mainCartInContext(self->m_context); cart->bookOrder() == order)
                    cart->setBookOrder(nullptr);
                self->saveContext();
                self->noteReplyDetails(order, *reply);
                // Queued after the save. If it fails, the order is still placed and keeps its
                // number; only the files are reported as not uploaded.
                if (!self->m_uploads || !self->m_uploads->enqueue(*order, *reply))
                    self->showFailure(ordersText("The order was placed, but its print files cannot be uploaded."),
                        ordersText("The print service named no place for them, or a file is missing."));
                else
                    self->m_statusLine->setText(
                        ordersText("Order %1 placed; its print files are being uploaded.").arg(order->orderNumber()));
                self->reload();
            },
            Qt::QueuedConnection);
    });
}

void QMXPrintOrdersWindow::paySelectedOrder()
{
    QMBookOrder* order = selectedOrder();
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!order || order->orderNumber().isEmpty() || !client || m_busy.contains(order))
        return;
    m_busy.append(order);
    updateButtons();
    m_statusLine->setText(ordersText("Asking the print service for the payment…"));
    // Taken from the client that makes the call, so the payment page is built on the same address
    // that issued the payment, even if another client is in use by the time the reply comes.
    const QUrl service = client->baseURL();
    QPointer<QMXPrintOrdersWindow> self(this);
    client->fetchPaymentIntent(*order, paymentStatementDescriptor, paymentDescription(order->orderNumber()),
        [self, order, service](QMResult<QMWebPrintOrderConfirmation> reply) {
            QMetaObject::invokeMethod(
                qApp,
                [self, order, service, reply = std::move(reply)] {
                    if (!self)
                        return;
                    // Released before the reply is looked at, so that none of the returns below
                    // can leave the order busy.
                    self->finishCall(order);
                    if (!reply) {
                        self->showFailure(
                            ordersText("The payment could not be started."), reply.error().localizedDescription());
                        return;
                    }
                    const QString told = QMXPrintOrderSteps::confirmation(*reply);
                    self->setDetails(order, told);
                    // A missing secret is passed as an empty text, for which paymentPage() returns
                    // none. That ends in the message that no payment is asked for, not in a
                    // failure.
                    const std::optional<QUrl> page = QMXPrintOrderSteps::paymentPage(service,
                        reply->orderId.value_or(order->orderNumber()), reply->clientSecret.value_or(QString()));
                    if (!page) {
                        self->m_statusLine->setText(
                            told + u' ' + ordersText("The print service asks for no payment now."));
                        return;
                    }
                    const std::shared_ptr<QMAppPlatformSupport> platform = QMAppPlatform::shared();
                    if (!platform || !platform->canOpenURL(*page)) {
                        self->showFailure(ordersText("The payment page could not be opened."),
                            ordersText("No web browser is set up to open it."));
                        return;
                    }
                    platform->openURL(*page);
                    // Opening the page tells nothing about the outcome, so the order is neither
                    // changed nor saved here; the user learns the result through Check Status.
                    self->m_statusLine->setText(told + u' '
                        + ordersText(
                            "The payment page is open in your web browser; pay there, then check the status."));
                },
                Qt::QueuedConnection);
        });
}

void QMXPrintOrdersWindow::changeSelectedOrder()
{
    QMBookOrder* order = selectedOrder();
    if (!order || order->orderNumber().isEmpty() || !m_client || m_busy.contains(order))
        return;
    auto* dialog = new QMXChangePrintOrderDialog(*order, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMXPrintOrdersWindow> self(this);
    // This window is the connection's context object, so the slot does not run once the window is
    // gone, and self can be used without a test up to the network call.
    connect(dialog, &QMXChangePrintOrderDialog::changeAsked, this, [self, dialog, order] {
        const std::shared_ptr<QMWebClient> client = self->m_client();
        // Leaves before anything is stored, so without a client the order keeps its values and no
        // undo is needed.
        if (!client)
            return;
        // What the order held, back in place when the change is not taken.
        const int quantityBefore = order->quantityValue();
        QHash<QString, QString> linesBefore;
        for (const QMXPrintOrderShippingFields::Field& each : QMXPrintOrderShippingFields::fields()) {
            const QString name = QString::fromLatin1(each.name);
            linesBefore.insert(name, QMXPrintOrderShippingFields::value(*order, name));
        }
        // Holds copies of the old values and no reference to the dialog or window, so it can run
        // after both are gone. With 2 copies stored and 5 asked for, a refusal by the service puts
        // the 2 back.
        const std::function<void()> undo = [order, quantityBefore, linesBefore] {
            order->setQuantityValue(quantityBefore);
            for (auto line = linesBefore.cbegin(); line != linesBefore.cend(); ++line)
                QMXPrintOrderShippingFields::setValue(*order, line.key(), line.value());
        };
        // The new values go into the order before the service has agreed, because
        // refusalByLimits() and the update call both read them from the order itself. From here
        // on, each way out without a change must call undo.
        dialog->storeInto(*order);
        self->m_busy.append(order);
        self->updateButtons();
        self->m_statusLine->setText(ordersText("Asking the print service what it prints…"));
        // New copies and a new country meet the same limits as a new order.
        client->printLimits([self, order, undo](std::optional<QMWebPrintLimits> limits, std::optional<QMError> error) {
            QMetaObject::invokeMethod(
                qApp,
                [self, order, undo, limits = std::move(limits), error = std::move(error)] {
                    // The change has not been sent yet, so the order gets its old values back even
                    // though there is no window left to say so.
                    if (!self) {
                        undo();
                        return;
                    }
                    if (!limits) {
                        undo();
                        self->finishCall(order);
                        self->showFailure(ordersText("The order could not be changed."),
                            error ? error->localizedDescription() : QString());
                        return;
                    }
                    if (const std::optional<QString> refusal = QMXPrintOrderSteps::refusalByLimits(*order, *limits)) {
                        undo();
                        self->finishCall(order);
                        self->showFailure(ordersText("The print service does not take this change."), *refusal,
                            QStringLiteral("PrintOrderOutsideLimitsAlert"));
                        return;
                    }
                    self->sendChange(order, undo);
                },
                Qt::QueuedConnection);
        });
    });
    dialog->open();
}

// Second half of a change, called with the new values in the order and the order in m_busy.
// Without a client it restores and releases at once.
void QMXPrintOrdersWindow::sendChange(QMBookOrder* order, const std::function<void()>& undo)
{
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!client) {
        undo();
        finishCall(order);
        return;
    }
    m_statusLine->setText(ordersText("Sending the change…"));
    QPointer<QMXPrintOrdersWindow> self(this);
    client->update(*order, [self, order, undo](std::optional<QMWebPrintOrder> reply, std::optional<QMError> error) {
        QMetaObject::invokeMethod(
            qApp,
            [self, order, undo, reply = std::move(reply), error = std::move(error)] {
                // Comes before the test of self, because the order belongs to the store and must
                // not keep refused values just because the window was closed.
                if (!reply)
                    undo();
                if (!self)
                    return;
                self->finishCall(order);
                if (!reply) {
                    self->showFailure(ordersText("The order could not be changed."),
                        error ? error->localizedDescription() : QString());
                    return;
                }
                // Applied on top of the user's values, so whatever the service states in its reply
                // wins before the order is saved.
                applyReply(*order, *reply);
                self->saveContext();
                self->noteReplyDetails(order, *reply);
                self->m_statusLine->setText(ordersText("Order %1 is changed.").arg(order->orderNumber()));
                self->reload();
            },
            Qt::QueuedConnection);
    });
}

void QMXPrintOrdersWindow::checkSelectedOrder()
{
    QMBookOrder* order = selectedOrder();
    const std::shared_ptr<QMWebClient> client = m_client ? m_client() : nullptr;
    if (!order || order->orderNumber().isEmpty() || !client || m_busy.contains(order))
        return;
    m_busy.append(order);
    updateButtons();
    QPointer<QMXPrintOrdersWindow> self(this);
    client->status(*order, [self, order](std::optional<QMWebPrintOrder> reply, std::optional<QMError> error) {
        QMetaObject::invokeMethod(
            qApp,
            [self, order, reply = std::move(reply), error = std::move(error)] {
                if (!self)
                    return;
                // On success reload() refreshes the buttons; the failure branch does not rebuild
                // the list and therefore updates them itself.
                self->m_busy.removeAll(order);
                if (!reply) {
                    self->updateButtons();
                    self->showFailure(ordersText("The order's status could not be read."),
                        error ? error->localizedDescription() : QString());
                    return;
                }
                applyReply(*order, *reply);
                self->saveContext();
                self->noteReplyDetails(order, *reply);
                // Shows the stored status, which is the earlier one if the reply carried none.
                self->m_statusLine->setText(ordersText("Order %1 is %2.").arg(order->orderNumber(), order->status()));
                self->reload();
            },
            Qt::QueuedConnection);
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
        // Nothing has been marked or sent until the user confirms, so leaving here needs no
        // clean-up.
        if (!self || response != platform::AlertFirstButtonReturn)
            return;
        // Asked for after the confirmation, not before, because the user may have signed out while
        // the sheet was open.
        const std::shared_ptr<QMWebClient> client = self->m_client();
        if (!client)
            return;
        self->m_busy.append(order);
        self->updateButtons();
        client->cancel(*order, [self, order](std::optional<QMWebPrintOrder> reply, std::optional<QMError> error) {
            QMetaObject::invokeMethod(
                qApp,
                [self, order, reply = std::move(reply), error = std::move(error)] {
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
                    // A reply without a status still means that the call succeeded, so the order
                    // is marked cancelled here; a status sent by the service takes precedence.
                    // Either cancelled or shipped then disables Pay, Change and Cancel at the next
                    // reload().
                    if (!reply->status)
                        order->setStatus(QMBookOrderStatusCancelled.rawValue);
                    self->saveContext();
                    self->reload();
                },
                Qt::QueuedConnection);
        });
    });
}
