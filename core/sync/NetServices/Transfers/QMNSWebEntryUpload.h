#pragma once
// The entry upload client's view of the wire records and the web client:
// revisions and entries of the sync service, the PUT built by the web
// client, and replies read through the route table (error filter, then the
// entry reply filter).

#include "qmcoresync_export.h"
#include "core/sync/NetServices/Transfers/QMNSEntryUploadContent.h"
#include "core/sync/WebRecords/Entries/QMWebEntry.h"
#include "core/sync/WebRecords/Entries/QMWebRevision.h"

#include <memory>

class QMWebClient;

class QMCORESYNC_EXPORT QMNSWebUploadEntry : public QMNSUploadEntry {
public:
    explicit QMNSWebUploadEntry(std::shared_ptr<QMWebEntry> entry)
        : m_entry(std::move(entry))
    {
    }
    // The wire entry of `json`, or the decoding error.
    static QMResult<std::shared_ptr<QMNSUploadEntry>> fromJSON(const QByteArray& json);

    const std::shared_ptr<QMWebEntry>& webEntry() const { return m_entry; }

    QMResult<QByteArray> contentJSON() const override;
    qsizetype bodyTextLength() const override;
    std::vector<QMNSUploadMoment> moments() const override;

private:
    std::shared_ptr<QMWebEntry> m_entry;
};

class QMCORESYNC_EXPORT QMNSWebUploadRevision : public QMNSUploadRevision {
public:
    explicit QMNSWebUploadRevision(QMWebRevision revision)
        : m_revision(std::move(revision))
    {
    }
    const QMWebRevision& webRevision() const { return m_revision; }

    QMResult<QByteArray> envelopeJSON() const override;
    bool isDeletion() const override;
    QDateTime editDate() const override;
    std::shared_ptr<QMNSUploadEntry> entry() const override;
    void setEntry(std::shared_ptr<QMNSUploadEntry> entry) override;

private:
    QMWebRevision m_revision;
};

class QMCORESYNC_EXPORT QMNSWebEntryUploadWebClient : public QMNSEntryUploadWebClient {
public:
    explicit QMNSWebEntryUploadWebClient(std::shared_ptr<QMWebClient> webClient)
        : m_webClient(std::move(webClient))
    {
    }

    QMResult<QMHTTPRequest> requestForEntryUpload(const QString& entryID, const QString& journalID,
        std::optional<qint64> parentRevisionID, const QString& multipartBoundary) override;
    QMResult<QMNSEntryReply> parseEntryReply(
        const QMHTTPResponse& response, const QByteArray& body, const QMHTTPRequest& request) override;
    QMResult<std::shared_ptr<QMNSUploadEntry>> entryFromJSON(const QByteArray& json) override;

private:
    std::shared_ptr<QMWebClient> m_webClient;
};
