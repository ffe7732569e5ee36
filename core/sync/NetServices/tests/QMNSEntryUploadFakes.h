/*
 * Implements the upload interfaces in memory with fixed JSON and switchable failures, so that a
 * test can predict a body to the byte. On the way out, the revision's envelope and the entry's
 * JSON supply the parts, and for journals whose identifier starts with "enc" the encryptor wraps
 * content and media in markers. On the way back, the web client splits a reply into a revision and
 * a blob, and the blob becomes an entry through either decryptedEntry or entryFromJSON. The
 * failure flags are read at each call, so set them before the upload is added.
 */
#pragma once
// Small stand-ins for the records, the crypto service and the web client
// that the entry upload client works with.

#include "core/sync/NetServices/Transfers/QMNSEntryUploadContent.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QUrl>

namespace netservices_test {

class FakeUploadEntry : public QMNSUploadEntry {
public:
    QMResult<QByteArray> contentJSON() const override
    {
        if (failSerialising)
            return QMError(QMCocoaErrorDomain, QMCocoaErrorCode(4866));
        return json;
    }
    // Matches the five letters of "hello" in the default JSON. It is a constant, so it does not
    // follow a test that changes `json`.
    qsizetype bodyTextLength() const override { return 5; }
    std::vector<QMNSUploadMoment> moments() const override { return momentList; }

    QByteArray json = R"({"id":"E1","text":"hello"})";
    bool failSerialising = false;
    std::vector<QMNSUploadMoment> momentList;
};

// Holds the envelope and the entry separately, as they are written to different parts. The entry
// is null until one is set, which is also how a deletion without content looks.
class FakeUploadRevision : public QMNSUploadRevision {
public:
    QMResult<QByteArray> envelopeJSON() const override
    {
        if (failSerialising)
            return QMError(QMCocoaErrorDomain, QMCocoaErrorCode(4866));
        return envelope;
    }
    bool isDeletion() const override { return deletion; }
    // Fixed, so that nothing built from it changes between runs.
    QDateTime editDate() const override { return QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC); }
    std::shared_ptr<QMNSUploadEntry> entry() const override { return entryValue; }
    // parseEntryReply hands out a revision without an entry, so a non-null entry in a reported
    // response means that the reply's blob was opened and attached.
    void setEntry(std::shared_ptr<QMNSUploadEntry> entry) override { entryValue = std::move(entry); }

    QByteArray envelope = R"({"revision":7})";
    bool deletion = false;
    bool failSerialising = false;
    std::shared_ptr<QMNSUploadEntry> entryValue;
};

// "Encrypts" by wrapping the bytes in markers, so a test sees what went
// through it.
class FakeEncryptor : public QMNSEntryUploadEncryptor {
public:
    // The prefix alone decides: "enc-J" is encrypted and "J1" is not. The match is case-sensitive.
    bool isEncryptionConfiguredForJournalID(const QString& journalID) override { return journalID.startsWith("enc"); }
    // Each method of this class fails with its own code from 1 to 4, so a test can tell which step
    // went wrong.
    QMResult<QByteArray> encryptedEntry(const QMNSUploadEntry& entry, const QString&) override
    {
        if (failEntry)
            return QMError::fromRecord(QStringLiteral("QMCryptoErrorDomain"), 1);
        return "Q7[" + *entry.contentJSON() + "]";
    }
    QMResult<QByteArray> encryptedMediaObject(const QByteArray& data, const QString&) override
    {
        if (failMedia)
            return QMError::fromRecord(QStringLiteral("QMCryptoErrorDomain"), 2);
        // Empty data stays empty instead of becoming "Q7[]".
        return data.isEmpty() ? QByteArray() : "Q7[" + data + "]";
    }
    // Replies are opened for their journal; the form without one fails, so a
    // test sees which one the client used.
    QMResult<std::shared_ptr<QMNSUploadEntry>> decryptedEntry(const QByteArray&) override
    {
        return QMError::fromRecord(QStringLiteral("QMCryptoErrorDomain"), 4);
    }
    // Needs both the marker and an encrypted journal: "Q7[x]" opens for "enc-J" but fails for
    // "J1". What is inside the marker is ignored and the default entry comes back, so tests can
    // check that an entry exists, not what it holds.
    QMResult<std::shared_ptr<QMNSUploadEntry>> decryptedEntry(const QByteArray& blob, const QString& journalID) override
    {
        if (!blob.startsWith("Q7[") || !isEncryptionConfiguredForJournalID(journalID))
            return QMError::fromRecord(QStringLiteral("QMCryptoErrorDomain"), 3);
        return std::shared_ptr<QMNSUploadEntry>(std::make_shared<FakeUploadEntry>());
    }
    bool failEntry = false;
    bool failMedia = false;
};

// Builds the PUT as the web client does and reads replies of the form
// `{"revision":N,"outcome":"..."}` LF blob; other statuses become web
// errors with the status as code.
class FakeEntryUploadWebClient : public QMNSEntryUploadWebClient {
public:
    explicit FakeEntryUploadWebClient(QUrl base = QUrl("https://127.0.0.1:1"))
        : m_base(std::move(base))
    {
    }
    QMResult<QMHTTPRequest> requestForEntryUpload(const QString& entryID, const QString& journalID,
        std::optional<qint64> parent, const QString& boundary) override
    {
        QMHTTPRequest request;
        request.method = "PUT";
        QUrl url = m_base;
        // The path has the journal first and the entry second, while the parameters come the other
        // way round.
        url.setPath(QStringLiteral("/api/v3/sync/entries/%1/%2").arg(journalID, entryID));
        // An upload without a parent gets no query at all, rather than an empty or zero one; a
        // parent of 41 gives "parent=41".
        if (parent)
            url.setQuery(QStringLiteral("parent=%1").arg(*parent));
        request.url = url;
        request.headers = { { "Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8() },
            { "Accept", "application/json" } };
        request.timeout = std::chrono::seconds(900);
        return request;
    }
    QMResult<QMNSEntryReply> parseEntryReply(
        const QMHTTPResponse& response, const QByteArray& body, const QMHTTPRequest&) override
    {
        // 200 and 299 both count as success. Other statuses become the error code, so 409 arrives
        // as 409, with the raw body kept in the error's details.
        if (response.statusCode < 200 || response.statusCode > 299)
            return QMError(
                QMWebErrorDomain, QMWebErrorCode(response.statusCode), { { "QMWebErrorResponseBodyKey", body } });
        QMNSEntryReply reply;
        // Only the first line feed splits, so the blob may contain more of them. A body without
        // one is all head and sets no blob.
        const qsizetype newline = body.indexOf('\n');
        const QByteArray head = newline < 0 ? body : body.left(newline);
        // A text search, not a JSON parse. An empty body therefore gives a reply without a
        // revision and no error here; refusing it is left to the client. The outcome below is
        // matched without spaces, so test replies must be written compactly.
        if (head.contains("\"revision\"")) {
            auto revision = std::make_shared<FakeUploadRevision>();
            revision->envelope = head;
            reply.revision = revision;
        }
        if (head.contains("\"outcome\":\"created\""))
            reply.outcome = QStringLiteral("created");
        if (newline >= 0)
            reply.entryBlob = body.mid(newline + 1);
        return reply;
    }
    QMResult<std::shared_ptr<QMNSUploadEntry>> entryFromJSON(const QByteArray& json) override
    {
        // Only the first byte is looked at: "<<" is refused, while anything that starts with a
        // brace gives the default entry.
        if (!json.startsWith('{'))
            return QMError(QMCocoaErrorDomain, QMCocoaErrorCode(4864));
        return std::shared_ptr<QMNSUploadEntry>(std::make_shared<FakeUploadEntry>());
    }

private:
    QUrl m_base;
};

} // namespace netservices_test
