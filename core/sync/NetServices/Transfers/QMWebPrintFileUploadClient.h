#pragma once
// Puts the rendered files of a print order (a cover, a book body) into the
// print service's storage: one PUT per file to the URL the service gave
// for it in its order reply, the file as the body, the storage's
// access-control header granting the bucket's owner full control, and no
// credentials of ours. One completion per upload, and the combined
// progress of the uploads in flight as one percentage (0...100).
//
// Uploads are kept apart by their task, each with its own file, so two
// uploads to one URL each complete once with their own outcome. A reply
// with a status outside 200...299 is an error (the storage refusing a
// file is not a success). Only https URLs without user information are
// taken: a destination that is no such URL fails its completion and
// nothing is sent.
//
// Used from the main thread: the calls run there and every completion and
// progress change arrives on the main queue. Releasing the client cancels
// its uploads without calling their completions. The client logs nothing.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Sessions/QMNSProgress.h"
#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/sync/WebRecords/Print/QMWebPrintOrderItem.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMCORESYNC_EXPORT QMWebPrintFileUploadClient : public QMURLSessionDelegate,
                                                     public std::enable_shared_from_this<QMWebPrintFileUploadClient> {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    using Completion = std::function<void(std::optional<QMError>)>;

    struct Options {
        // Certificates trusted besides the system's (a test server's own).
        QList<QSslCertificate> additionalCACertificates;
        // The session maker; the QtNetwork session when empty.
        QMURLSession::Factory sessionFactory;
    };

    // `identifier` names the client's session.
    static std::shared_ptr<QMWebPrintFileUploadClient> create(const QString& identifier, Options options = {});
    QMWebPrintFileUploadClient(Passkey, QString identifier);
    ~QMWebPrintFileUploadClient() override;
    QMWebPrintFileUploadClient(const QMWebPrintFileUploadClient&) = delete;
    QMWebPrintFileUploadClient& operator=(const QMWebPrintFileUploadClient&) = delete;

    const QString& identifier() const { return m_identifier; }

    // A new progress of 100 units in place of the current one; its completed
    // units follow the overall percentage from the next change on.
    std::shared_ptr<QMNSProgress> createProgress();
    std::shared_ptr<QMNSProgress> progress() const { return m_progress; }

    // Sends the file at `localPath` to `destination.url`. The completion
    // gets no error once the storage took the file, else the transport
    // error, the HTTP error, a file error, or QMURLErrorUnsupportedURL for
    // a destination that is not an https URL.
    void uploadData(const QMWebPrintOrderFile& destination, const QString& localPath, Completion completion);

    // Cancels every upload; each completion then gets QMURLErrorCancelled.
    void cancel();

    // Uploads whose completion has not run yet.
    int uploadsInFlight() const { return static_cast<int>(m_uploads.size()); }
    // Uploads whose share counts in the overall percentage: those of the
    // current batch, finished ones included, until the batch's last one
    // completes.
    int uploadsInBatch() const { return static_cast<int>(m_fractions.size()); }

    // The overall percentage of uploads at `fractions` (each 0...1): their
    // mean times 100, cut toward zero; 0 for none.
    static int overallPercentage(const QList<float>& fractions);
    // Why `destination` is refused, or none for an https URL with a host
    // and without user information.
    static std::optional<QMError> destinationError(const QString& destination);

    // QMURLSessionDelegate
    void sessionTaskDidReceiveData(QMURLSession&, const QMURLSessionTaskPtr& task, const QByteArray& data) override;
    void sessionTaskDidComplete(
        QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error) override;

private:
    struct Upload {
        Completion completion;
        // The storage's reply, kept (up to a cap) for the error of a refusal.
        QByteArray reply;
        std::shared_ptr<void> progressObservation;
    };

    void noteFractionSent(quint64 taskIdentifier, float fraction);
    void updateProgress();
    void completeLater(Completion completion, QMError error);

    const QString m_identifier;
    std::shared_ptr<QMURLSession> m_session;
    std::shared_ptr<QMNSProgress> m_progress = std::make_shared<QMNSProgress>(100);
    // By task identifier.
    QHash<quint64, Upload> m_uploads;
    QHash<quint64, float> m_fractions;
};
