#pragma once
// One media file to put into the account's object storage: the moment it
// belongs to (journal, entry, moment identifiers and moment type), the
// journal's upload base URL when the request was made, and the file the
// upload client got for it when it built the task.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMMediaUploadContents.h"
#include "core/entities/Attachments/QMNSMediaClientRequest.h"

#include <QUrl>

#include <mutex>
#include <optional>

class QMCORESYNC_EXPORT QMNSMediaUploadClientRequest : public QMNSMediaClientRequest {
public:
    // `syncUploadBaseUrl`: the journal's upload base URL when the request
    // was made; without one the client's endpoint is used.
    QMNSMediaUploadClientRequest(QString momentID, QString entryID, QString journalID, QString momentType,
        std::optional<QUrl> syncUploadBaseUrl);
    explicit QMNSMediaUploadClientRequest(platform::KeyedUnarchiver& unarchiver);

    // "upload/<journal>/<entry>/<moment>".
    QString requestIdentifier() const override;
    const QString& momentID() const { return m_momentID; }
    const QString& entryID() const { return m_entryID; }
    const QString& journalID() const { return m_journalID; }
    // "image", "video", "audio", "pdfAttachment".
    const QString& momentType() const { return m_momentType; }
    const std::optional<QUrl>& syncUploadBaseUrl() const { return m_syncUploadBaseUrl; }

    // Set by the upload client when it builds the task.
    std::optional<QMMediaUploadContents> uploadContents() const;
    void setUploadContents(std::optional<QMMediaUploadContents> contents);

    QString className() const override { return QStringLiteral("QMNSMediaUploadClientRequest"); }
    void encode(platform::KeyedArchiver& archiver) const override;

private:
    QString m_momentID;
    QString m_entryID;
    QString m_journalID;
    QString m_momentType;
    std::optional<QUrl> m_syncUploadBaseUrl;
    mutable std::mutex m_contentsMutex;
    std::optional<QMMediaUploadContents> m_uploadContents;
};
