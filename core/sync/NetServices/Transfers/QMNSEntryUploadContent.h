#pragma once
// What the entry upload client needs of a revision, its entry and the
// crypto service, as narrow interfaces: the wire records and the crypto
// service implement them (through small adapters), tests give fakes.

#include "qmcoresync_export.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include "platform/foundation/QMError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

enum class QMNSUploadMomentKind { image, video, pdf, audio, other };

struct QMNSUploadMoment {
    QString identifier;
    QMNSUploadMomentKind kind = QMNSUploadMomentKind::other;
    bool hasThumbnail = false;
    // The thumbnail's bytes when it carries them, and its digest ("md5").
    std::optional<QByteArray> thumbnailData;
    QString thumbnailMD5;
};

class QMCORESYNC_EXPORT QMNSUploadEntry {
public:
    virtual ~QMNSUploadEntry() = default;
    // The entry's JSON dictionary, serialised compactly.
    virtual QMResult<QByteArray> contentJSON() const = 0;
    virtual qsizetype bodyTextLength() const = 0;
    // In the entry's moment order.
    virtual std::vector<QMNSUploadMoment> moments() const = 0;
};

class QMCORESYNC_EXPORT QMNSUploadRevision {
public:
    virtual ~QMNSUploadRevision() = default;
    // The revision's JSON dictionary (the envelope), serialised compactly.
    virtual QMResult<QByteArray> envelopeJSON() const = 0;
    virtual bool isDeletion() const = 0;
    virtual QDateTime editDate() const = 0;
    virtual std::shared_ptr<QMNSUploadEntry> entry() const = 0;
    virtual void setEntry(std::shared_ptr<QMNSUploadEntry> entry) = 0;
};

// The crypto service as the upload client uses it.
class QMCORESYNC_EXPORT QMNSEntryUploadEncryptor {
public:
    virtual ~QMNSEntryUploadEncryptor() = default;
    virtual bool isEncryptionConfiguredForJournalID(const QString& journalID) = 0;
    virtual QMResult<QByteArray> encryptedEntry(const QMNSUploadEntry& entry, const QString& journalID) = 0;
    virtual QMResult<QByteArray> encryptedMediaObject(const QByteArray& data, const QString& journalID) = 0;
    virtual QMResult<std::shared_ptr<QMNSUploadEntry>> decryptedEntry(const QByteArray& blob) = 0;
    // The same for an entry of `journalID`, so that the journal's policy can
    // refuse a reply in the clear where it requires encryption.
    virtual QMResult<std::shared_ptr<QMNSUploadEntry>> decryptedEntry(const QByteArray& blob, const QString& journalID)
    {
        (void)journalID;
        return decryptedEntry(blob);
    }
};

// A parsed entry reply: the accepted revision, the outcome word and the
// entry blob that followed the first line.
struct QMNSEntryReply {
    std::shared_ptr<QMNSUploadRevision> revision;
    QString outcome;
    std::optional<QByteArray> entryBlob;
};

// The web client's part of an upload: the PUT request and the reading of
// its reply (route table, error filter, entry reply filter).
class QMCORESYNC_EXPORT QMNSEntryUploadWebClient {
public:
    virtual ~QMNSEntryUploadWebClient() = default;
    virtual QMResult<QMHTTPRequest> requestForEntryUpload(const QString& entryID, const QString& journalID,
        std::optional<qint64> parentRevisionID, const QString& multipartBoundary)
        = 0;
    // A web error for an unsuccessful status.
    virtual QMResult<QMNSEntryReply> parseEntryReply(
        const QMHTTPResponse& response, const QByteArray& body, const QMHTTPRequest& request)
        = 0;
    virtual QMResult<std::shared_ptr<QMNSUploadEntry>> entryFromJSON(const QByteArray& json) = 0;
};
