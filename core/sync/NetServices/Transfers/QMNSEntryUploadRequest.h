#pragma once
// One upload of one entry's new revision, the session request that runs
// it, and what a successful upload hands back. An upload is identified by
// "entry-upload/<journal ID>/<entry ID>"; one per entry and journal is
// managed at a time.

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadContent.h"
#include "core/sync/NetServices/Sessions/QMNSURLSessionClientRequest.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QMCORESYNC_TESTING_EXPORT QMNSEntryUploadRequest {
public:
    // Null after a parameter assertion when an ID or the revision is missing.
    static std::shared_ptr<QMNSEntryUploadRequest> uploadRequest(const QString& entryID, const QString& journalID,
        std::shared_ptr<QMNSUploadRevision> proposedRevision, std::optional<qint64> parentRevisionID,
        const QVariantMap& userInfo = {});

    // A new request with every field of this one (the revision is shared:
    // the client never changes it).
    std::shared_ptr<QMNSEntryUploadRequest> copy() const { return std::make_shared<QMNSEntryUploadRequest>(*this); }

    static QString absoluteIdentifierForEntryID(const QString& entryID, const QString& journalID);
    QString absoluteIdentifier() const { return absoluteIdentifierForEntryID(m_entryID, m_journalID); }

    const QString& entryID() const { return m_entryID; }
    const QString& journalID() const { return m_journalID; }
    std::optional<qint64> parentRevisionID() const { return m_parentRevisionID; }
    const std::shared_ptr<QMNSUploadRevision>& proposedRevision() const { return m_proposedRevision; }
    void setProposedRevision(std::shared_ptr<QMNSUploadRevision> revision) { m_proposedRevision = std::move(revision); }
    const QVariantMap& userInfo() const { return m_userInfo; }
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    const QString& multipartBoundary() const { return m_multipartBoundary; }
    void setMultipartBoundary(const QString& boundary) { m_multipartBoundary = boundary; }
    unsigned retryCount() const { return m_retryCount; }
    void setRetryCount(unsigned count) { m_retryCount = count; }

private:
    QString m_entryID;
    QString m_journalID;
    std::optional<qint64> m_parentRevisionID;
    std::shared_ptr<QMNSUploadRevision> m_proposedRevision;
    QVariantMap m_userInfo;
    QString m_fileName;
    QString m_multipartBoundary;
    unsigned m_retryCount = 0;
};

// The session request of an upload. It archives only the base keys: an
// upload never outlives its process.
class QMCORESYNC_TESTING_EXPORT QMNSURLEntrySessionClientRequest : public QMNSURLSessionClientRequest {
public:
    QMNSURLEntrySessionClientRequest(const QString& identifier, std::shared_ptr<QMNSEntryUploadRequest> uploadRequest)
        : QMNSURLSessionClientRequest(identifier)
        , m_uploadRequest(std::move(uploadRequest))
    {
    }
    explicit QMNSURLEntrySessionClientRequest(platform::KeyedUnarchiver& unarchiver)
        : QMNSURLSessionClientRequest(unarchiver)
    {
    }

    const std::shared_ptr<QMNSEntryUploadRequest>& uploadRequest() const { return m_uploadRequest; }
    std::shared_ptr<QMNSURLSessionClientRequest> copy() const override;
    QString className() const override { return QStringLiteral("QMNSURLEntrySessionClientRequest"); }

    static void registerClass();

private:
    std::shared_ptr<QMNSEntryUploadRequest> m_uploadRequest;
};

struct QMNSEntryUploadResponse {
    std::shared_ptr<QMNSUploadRevision> revision;
    QString outcome;
};
