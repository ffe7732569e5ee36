#pragma once
// One download of the media download clients. The request sits with the
// attachments so stored download requests can make one; its members are
// defined with the clients (NetServices/Transfers/QMNSMediaClientRequest.cpp).

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/QMNSMediaClientRequest.h"

#include "platform/foundation/Archives/KeyedUnarchiver.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QString>

#include <memory>
#include <optional>

class QMNSProgress;

enum class QMNSMediaDownloadType : int {
    attachment = 0,
    thumbnail = 1,
};

// One download of the media download clients: which file to fetch from the
// sync server, the digest the bytes should have (carried for the delegate,
// never checked by the client), and whose media it is.
class QMCOREENTITIES_EXPORT QMNSMediaDownloadClientRequest : public QMNSMediaClientRequest {
public:
    QMNSMediaDownloadClientRequest() = default;
    QMNSMediaDownloadClientRequest(QString remoteFileHash, QString expectedContentHash, QString momentID,
        QString entryID, QString journalID, QMNSMediaDownloadType mediaType, bool usesFallbackHash);
    explicit QMNSMediaDownloadClientRequest(platform::KeyedUnarchiver& unarchiver);
    QMNSMediaDownloadClientRequest(const QMNSMediaDownloadClientRequest&) = default;
    QMNSMediaDownloadClientRequest& operator=(const QMNSMediaDownloadClientRequest&) = default;

    // "download/<moment>/<remote file hash>".
    QString requestIdentifier() const override;

    // The name of the file on the server.
    QString remoteFileHash;
    // Empty when unknown.
    QString expectedContentHash;
    QString momentID;
    // Empty when unknown.
    QString entryID;
    QString journalID;
    // Any other raw value stands for an unknown kind.
    QMNSMediaDownloadType mediaType = QMNSMediaDownloadType::attachment;
    // The remote file hash is the content digest standing in for the
    // server's file name (a try under the fallback name).
    bool usesFallbackHash = false;
    // The progress of the import that follows the download, supplied by the
    // creator; not archived.
    std::shared_ptr<QMNSProgress> importProgress;
    // The stored request this download came from, deleted by the delegate
    // once the download ended; not archived.
    std::optional<platform::ManagedObjectID> originatingPersistentRequestID;

    QString className() const override { return QStringLiteral("QMNSMediaDownloadClientRequest"); }
    void encode(platform::KeyedArchiver& archiver) const override;
};
