#pragma once
// The print files of placed orders on their way to the print service's
// storage, kept apart from any window: closing the print-order window does
// not stop them. What is still to send lives in a small file of its own
// (the order, the book, cover or body, the local file and the storage
// address the service gave), written before each upload starts and after
// each one ends, so a restart picks up what was left (`resume`). A file the
// storage took marks its book's file uploaded; once every file of an order
// is in, the order's status becomes "uploaded" and `finished` is told. A
// failed upload stays in the file for the next start or a later
// `resume` (no retry loop); `failed` says why.
//
// Main thread only; the store's context is the main one.

#include "core/sync/NetServices/Transfers/QMWebPrintFileUploadClient.h"
#include "core/sync/WebRecords/Print/QMWebPrintOrder.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QMBookOrder;

namespace platform {
class ManagedObjectContext;
}

class QMXPrintFileUploads : public QObject {
    Q_OBJECT
public:
    enum class Part { cover, body };
    struct Pending {
        QString orderNumber;
        QString bookUUID;
        Part part = Part::cover;
        QString localPath;
        QString url;
        bool operator==(const Pending&) const = default;
    };
    using ClientFactory = std::function<std::shared_ptr<QMWebPrintFileUploadClient>()>;

    // `queuePath`: where the list of what is still to send lives.
    QMXPrintFileUploads(QString queuePath, platform::ManagedObjectContext& context, ClientFactory makeClient,
        QObject* parent = nullptr);
    ~QMXPrintFileUploads() override;

    // The application's uploads, once installed by its composition.
    static QMXPrintFileUploads* shared();
    static void setShared(QMXPrintFileUploads* uploads);
    // The list's file in the container.
    static QString defaultQueuePath();
    // The application's uploads over the store's main context, made once
    // and resumed; a finished order is told in a desktop notification.
    // Null without a store.
    static QMXPrintFileUploads* startShared();

    // The files of `order` (placed, with its number) to the addresses of the
    // service's reply, book by book in the order's book order. False when
    // the reply names fewer files than the order has books, or a book has
    // no local file; nothing is queued then.
    bool enqueue(QMBookOrder& order, const QMWebPrintOrder& reply);
    // Starts every listed upload not already running.
    void resume();

    QList<Pending> pending() const { return m_pending; }
    bool isUploading(const QString& orderNumber) const;
    // The list as stored; empty for a missing or damaged file.
    static QList<Pending> readQueue(const QString& path);

signals:
    void finished(const QString& orderNumber);
    void failed(const QString& orderNumber, const QString& reason);
    void changed();

private:
    void start(const Pending& upload);
    void completed(const Pending& upload, const std::optional<QMError>& error);
    void writeQueue();
    QMBookOrder* orderWithNumber(const QString& orderNumber) const;

    const QString m_queuePath;
    platform::ManagedObjectContext& m_context;
    ClientFactory m_makeClient;
    std::shared_ptr<QMWebPrintFileUploadClient> m_client;
    QList<Pending> m_pending;
    QList<Pending> m_running;
};
