#pragma once
// A media file as an upload sends it.

#include "qmcoresync_export.h"
#include "platform/foundation/Archives/Codable.h"
#include "platform/foundation/Archives/KeyedUnarchiver.h"

#include <QString>
#include <QUrl>

// The file a media upload sends: a copy made for it (deleted after the upload
// when `deleteAfterUpload`), the MD5 of exactly its bytes as 32 hexadecimal
// digits, and its media type.
class QMCORESYNC_EXPORT QMMediaUploadContents : public platform::Codable {
public:
    QMMediaUploadContents() = default;
    QMMediaUploadContents(QString sourcePath, QString md5, QString contentType, bool deleteAfterUpload);
    explicit QMMediaUploadContents(platform::KeyedUnarchiver& unarchiver);

    // The file's absolute local path.
    const QString& sourcePath() const { return m_sourcePath; }
    QUrl sourceURL() const { return QUrl::fromLocalFile(m_sourcePath); }
    const QString& md5() const { return m_md5; }
    const QString& contentType() const { return m_contentType; }
    bool deleteAfterUpload() const { return m_deleteAfterUpload; }

    QString className() const override { return QStringLiteral("QMMediaUploadContents"); }
    void encode(platform::KeyedArchiver& archiver) const override;

    bool operator==(const QMMediaUploadContents& other) const
    {
        return m_sourcePath == other.m_sourcePath && m_md5 == other.m_md5 && m_contentType == other.m_contentType
            && m_deleteAfterUpload == other.m_deleteAfterUpload;
    }

private:
    QString m_sourcePath;
    QString m_md5;
    QString m_contentType;
    bool m_deleteAfterUpload = false;
};
