// Placed orders' print files uploaded to the print service's storage, apart from any window, with a
// pending list.
#include "Quillmark/PrintOrders/QMXPrintFileUploads.h"

#include "QMXKit/Logging/QMXLog.h"

#include "core/services/Books/QMBook.h"
#include "core/services/Books/QMBookOrder.h"
#include "core/services/DataModel/QMDataModel.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/Container.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDBusInterface>
#include <QDir>
#include <QFileInfo>

using platform::Expression;

namespace {

// Keeps a stored queue of cover and body files and sends each one through an upload client.
// Enqueue adds entries to m_pending, writes the queue file and then calls resume, which starts
// whatever is not in m_running. Each upload ends in completed: a failure leaves its entry pending,
// while a success removes it, rewrites the file and marks the book. The order's status changes
// once no entry with its number is left. The constructor only reads the queue, so someone must
// call resume before stored entries move.
QMXPrintFileUploads*& sharedUploads()
{
    static QMXPrintFileUploads* uploads = nullptr;
    return uploads;
}

// These words go into the queue file and readQueue compares against "body", so changing one here
// makes stored entries read back as the wrong part.
QString printFilePartName(QMXPrintFileUploads::Part part)
{
    return part == QMXPrintFileUploads::Part::cover ? QStringLiteral("cover") : QStringLiteral("body");
}

} // namespace

QMXPrintFileUploads::QMXPrintFileUploads(
    QString queuePath, platform::ManagedObjectContext& context, ClientFactory makeClient, QObject* parent)
    : QObject(parent)
    , m_queuePath(std::move(queuePath))
    , m_context(context)
    , m_makeClient(std::move(makeClient))
    , m_pending(readQueue(m_queuePath))
{
}

// Clears the shared pointer only when it points here, so destroying a separate instance leaves the
// installed one in place.
QMXPrintFileUploads::~QMXPrintFileUploads()
{
    if (sharedUploads() == this)
        sharedUploads() = nullptr;
}

QMXPrintFileUploads* QMXPrintFileUploads::shared()
{
    return sharedUploads();
}

// Stores the pointer without taking ownership; an instance installed earlier is not deleted.
void QMXPrintFileUploads::setShared(QMXPrintFileUploads* uploads)
{
    sharedUploads() = uploads;
}

// An instance already installed is returned as it is, without a second notification connection or
// another resume.
QMXPrintFileUploads* QMXPrintFileUploads::startShared()
{
    if (sharedUploads())
        return sharedUploads();
    const std::shared_ptr<QMDataModel> model = QMDataModel::sharedDataModel();
    if (!model)
        return nullptr;
    // The application object owns the instance, so no window's closing ends it. The empty factory
    // makes start fall back to the standard client.
    auto* uploads = new QMXPrintFileUploads(defaultQueuePath(), model->mainContext(), {}, qApp);
    setShared(uploads);
    // Connected before resume, so that an order finishing early is still announced.
    connect(uploads, &QMXPrintFileUploads::finished, uploads, [](const QString& orderNumber) {
        // Without a notification service nothing is shown; the window says it too.
        QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"));
        if (notifications.isValid()) {
            notifications.call(QStringLiteral("Notify"), QStringLiteral("Quillmark"), 0u, QStringLiteral("quillmark"),
                QMMainLocalizedString(QStringLiteral("Print files uploaded"), QStringLiteral("Notification title")),
                QMMainLocalizedString(QStringLiteral("The print files of order %1 are with the print service."),
                    QStringLiteral("Notification text"))
                    .arg(orderNumber),
                QStringList(), QVariantMap(), -1);
        }
    });
    uploads->resume();
    return uploads;
}

QString QMXPrintFileUploads::defaultQueuePath()
{
    const QMResult<QString> root = platform::Container::root();
    // Without a container root the path is an empty string.
    return root ? QDir(*root).filePath(QStringLiteral("PrintFileUploads.json")) : QString();
}

// A file that cannot be read gives an empty list silently, while one that is not valid JSON is
// also logged. Damaged entries are dropped one by one, so the others survive.
QList<QMXPrintFileUploads::Pending> QMXPrintFileUploads::readQueue(const QString& path)
{
    QList<Pending> list;
    const QMResult<QByteArray> bytes = platform::AtomicFile::read(path);
    if (!bytes)
        return list;
    const QMResult<QVariant> parsed = qm_VariantFromJSONText(*bytes);
    if (!parsed) {
        QMXLogError("The list of print files to upload cannot be read: %@", parsed.error().description());
        return list;
    }
    for (const QVariant& item : parsed->toMap().value(QStringLiteral("uploads")).toList()) {
        const QVariantMap fields = item.toMap();
        // Any part other than "body", including a missing one, is taken as the cover.
        Pending upload { fields.value(QStringLiteral("order")).toString(),
            fields.value(QStringLiteral("book")).toString(),
            fields.value(QStringLiteral("part")).toString() == u"body" ? Part::body : Part::cover,
            fields.value(QStringLiteral("path")).toString(), fields.value(QStringLiteral("url")).toString() };
        // An entry without order number, local file or address could not be sent or matched to its
        // order. The book's identifier is not required here.
        if (!upload.orderNumber.isEmpty() && !upload.localPath.isEmpty() && !upload.url.isEmpty())
            list.append(upload);
    }
    return list;
}

// Rewrites the whole list from m_pending, so call it after each change to that list. A failure is
// only logged, and the uploads go on from the list in memory.
void QMXPrintFileUploads::writeQueue()
{
    QVariantList items;
    for (const Pending& upload : m_pending) {
        items.append(QVariantMap { { QStringLiteral("order"), upload.orderNumber },
            { QStringLiteral("book"), upload.bookUUID }, { QStringLiteral("part"), printFilePartName(upload.part) },
            { QStringLiteral("path"), upload.localPath }, { QStringLiteral("url"), upload.url } });
    }
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(QVariantMap { { QStringLiteral("uploads"), items } });
    // A failed conversion becomes the same kind of status as a failed write, so the one check
    // below logs both. Mode 0600 lets only the file's owner read or write it.
    const QMStatus written
        = json ? platform::AtomicFile::write(m_queuePath, qm_CompactJSONText(*json), 0600) : QMStatus(json.error());
    if (!written)
        QMXLogError("The list of print files to upload cannot be written: %@", written.error().description());
}

// Collects the entries in a separate list first, so a refusal at the last book leaves m_pending
// untouched. Two books give four entries: cover and body of the first, then of the second.
bool QMXPrintFileUploads::enqueue(QMBookOrder& order, const QMWebPrintOrder& reply)
{
    const QString number = order.orderNumber();
    const QList<QMBook*> books = order.sortedBooks();
    const QList<QMWebPrintOrderItem> items = reply.items.value_or(QList<QMWebPrintOrderItem>());
    // Books and reply items are paired by position, so there must be an item for each book. Items
    // beyond the last book are ignored.
    if (number.isEmpty() || items.size() < books.size())
        return false;
    QList<Pending> added;
    for (qsizetype index = 0; index < books.size(); ++index) {
        QMBook* book = books[index];
        const QMWebPrintOrderItem& item = items[index];
        // A missing file record and a missing address both become an empty string, which the check
        // below refuses.
        const auto url
            = [](const std::optional<QMWebPrintOrderFile>& file) { return file && file->url ? *file->url : QString(); };
        const Pending cover { number, book->uuid(), Part::cover, book->coverFilePath(), url(item.coverFile) };
        const Pending body { number, book->uuid(), Part::body, book->contentsFilePath(), url(item.bodyFile) };
        for (const Pending& upload : { cover, body }) {
            if (upload.localPath.isEmpty() || upload.url.isEmpty() || !QFileInfo(upload.localPath).isFile())
                return false;
            added.append(upload);
        }
    }
    for (const Pending& upload : added) {
        // Entries are equal when all five fields match, so enqueueing the same reply twice does
        // not list a file twice. The same file with a new address counts as another entry.
        if (!m_pending.contains(upload))
            m_pending.append(upload);
    }
    // Listed before anything is sent, so a quit in between loses nothing.
    writeQueue();
    emit changed();
    resume();
    return true;
}

// Goes over a copy, because an upload that ends while start is still running would change
// m_pending under the loop.
void QMXPrintFileUploads::resume()
{
    for (const Pending& upload : QList<Pending>(m_pending)) {
        if (!m_running.contains(upload))
            start(upload);
    }
}

// Looks at m_pending rather than m_running, so an upload that failed and waits for another resume
// counts too.
bool QMXPrintFileUploads::isUploading(const QString& orderNumber) const
{
    for (const Pending& upload : m_pending) {
        if (upload.orderNumber == orderNumber)
            return true;
    }
    return false;
}

void QMXPrintFileUploads::start(const Pending& upload)
{
    // The client is made at the first upload and then shared by the later ones.
    if (!m_client)
        m_client = m_makeClient ? m_makeClient() : QMWebPrintFileUploadClient::create(QStringLiteral("print-files"));
    // Without a client the entry is not marked as running, so it stays pending and a later resume
    // tries again.
    if (!m_client)
        return;
    // Marked before the client is called, so that completed finds the entry however soon the
    // answer comes, and a second resume does not send it twice.
    m_running.append(upload);
    QMWebPrintOrderFile destination;
    destination.url = upload.url;
    // The callback may come after this object is gone; the guarded pointer is null then and the
    // result is dropped.
    QPointer<QMXPrintFileUploads> self(this);
    m_client->uploadData(destination, upload.localPath, [self, upload](std::optional<QMError> error) {
        if (self)
            self->completed(upload, error);
    });
}

// Null when the fetch fails, when no order has the number or when the object found is of another
// class.
QMBookOrder* QMXPrintFileUploads::orderWithNumber(const QString& orderNumber) const
{
    platform::FetchRequest request = QMBookOrder::fetchRequest();
    request.predicate = Expression::keyPath(QMBookOrderAttributes::orderNumber()).equalTo(orderNumber);
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> fetched = m_context.executeFetchRequest(request);
    return fetched && !fetched->objects.isEmpty() ? dynamic_cast<QMBookOrder*>(fetched->objects.front()) : nullptr;
}

void QMXPrintFileUploads::completed(const Pending& upload, const std::optional<QMError>& error)
{
    // Taken out before any signal goes out, so a listener that calls resume from failed can start
    // this upload again.
    m_running.removeAll(upload);
    if (error) {
        QMXLogError("Print file %@ of order %@ was not uploaded: %@", upload.localPath, upload.orderNumber,
            error->description());
        emit failed(upload.orderNumber, error->localizedDescription());
        emit changed();
        return;
    }
    // Removed before isUploading is asked below; otherwise this entry would count itself and its
    // order would never be done.
    m_pending.removeAll(upload);
    writeQueue();
    // The order is looked up afresh by number, since the upload may have been queued in an earlier
    // run. If it no longer exists, the entry is still finished and only the marking is skipped.
    QMBookOrder* order = orderWithNumber(upload.orderNumber);
    if (order) {
        for (QMBook* book : order->sortedBooks()) {
            if (book->uuid() != upload.bookUUID)
                continue;
            if (upload.part == Part::cover)
                book->setCoverFileUploadedValue(true);
            else
                book->setContentsFileUploadedValue(true);
        }
    }
    // With four files in an order, the first three successes leave entries behind and this is
    // false; the fourth makes it true. Entries of other orders don't matter.
    const bool orderDone = !isUploading(upload.orderNumber);
    if (order && orderDone)
        order->setStatus(QMBookOrderStatusUploaded.rawValue);
    if (order) {
        // One save covers the book's flag and, for the last file, the order's status.
        if (const QMStatus saved = m_context.save(); !saved)
            QMXLogError("The uploaded print files of order %@ were not saved: %@", upload.orderNumber,
                saved.error().description());
    }
    emit changed();
    // Told last, so listeners find the list, the book flags and the status already updated.
    if (orderDone)
        emit finished(upload.orderNumber);
}
