// The upload client's wire records: entry content, length and moments, revision envelopes and
// deletions, and reply reading.
#include "core/sync/NetServices/Transfers/QMNSWebEntryUpload.h"

#include "core/sync/NetServices/Sessions/QMURLSession.h"

#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMHTTPResponseParser.h"
#include "core/sync/WebClient/QMWebClient.h"
#include "core/sync/WebRecords/Entries/QMWebEntryResponseV2.h"
#include "core/sync/WebRecords/Moments/QMWebMomentKinds.h"
#include "core/sync/WebRecords/Moments/QMWebPDFAttachment.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

namespace {

// A record dictionary as compact JSON. The records give an empty dictionary
// when they cannot be encoded: that is a failure here, not an empty part.
QMResult<QByteArray> compactRecordJSON(const QVariantMap& dictionary, const char* record)
{
    if (dictionary.isEmpty())
        return QMError::withDescription(QMCocoaErrorDomain, QMPropertyListWriteInvalidError,
            QStringLiteral("The %1 could not be serialised").arg(QLatin1String(record)));
    // Conversion can fail even for a filled dictionary, and that error is passed on unchanged.
    const QMResult<nlohmann::json> json = qm_JSONFromVariant(dictionary);
    if (!json)
        return json.error();
    return qm_CompactJSONText(*json);
}

// The first matching cast wins, so a class derived from one of these must be tested before its
// base. A moment type without a test here is reported as other.
QMNSUploadMomentKind uploadKindOf(const QMWebMoment& moment)
{
    if (dynamic_cast<const QMWebImage*>(&moment))
        return QMNSUploadMomentKind::image;
    if (dynamic_cast<const QMWebVideo*>(&moment))
        return QMNSUploadMomentKind::video;
    if (dynamic_cast<const QMWebPDFAttachment*>(&moment))
        return QMNSUploadMomentKind::pdf;
    if (dynamic_cast<const QMWebAudio*>(&moment))
        return QMNSUploadMomentKind::audio;
    return QMNSUploadMomentKind::other;
}

} // namespace

QMResult<QByteArray> QMNSWebUploadEntry::contentJSON() const
{
    return compactRecordJSON(m_entry->jsonDictionary(), "entry");
}

qsizetype QMNSWebUploadEntry::bodyTextLength() const
{
    // Counts UTF-16 code units, not characters or bytes: a letter followed by an emoji outside the
    // basic plane gives 3. An entry without body text gives 0.
    return m_entry->bodyText().value_or(QString()).size();
}

std::vector<QMNSUploadMoment> QMNSWebUploadEntry::moments() const
{
    std::vector<QMNSUploadMoment> result;
    // value_or() returns the list by value, so the loop keeps it alive even if momentList()
    // returns a temporary.
    for (const std::shared_ptr<QMWebMoment>& moment :
        m_entry->momentList().value_or(QList<std::shared_ptr<QMWebMoment>>())) {
        // Null moments are dropped, so positions in the result may not match those in the entry's
        // list.
        if (!moment)
            continue;
        QMNSUploadMoment upload;
        // A moment without an ID is kept, with an empty identifier.
        upload.identifier = moment->momentID.value_or(QString());
        upload.kind = uploadKindOf(*moment);
        // Tells that a thumbnail record exists, whatever its data or digest holds.
        upload.hasThumbnail = moment->thumbnail.has_value();
        if (moment->thumbnail) {
            upload.thumbnailData = moment->thumbnail->data;
            upload.thumbnailMD5 = moment->thumbnail->md5.value_or(QString());
        }
        result.push_back(std::move(upload));
    }
    return result;
}

QMResult<QByteArray> QMNSWebUploadRevision::envelopeJSON() const
{
    return compactRecordJSON(m_revision.jsonDictionary(), "revision");
}

bool QMNSWebUploadRevision::isDeletion() const
{
    return m_revision.type == RevisionType::delete_;
}

QDateTime QMNSWebUploadRevision::editDate() const
{
    // Without an edit date the result is a null QDateTime, whose isValid() is false.
    return m_revision.editDate.value_or(QDateTime());
}

std::shared_ptr<QMNSUploadEntry> QMNSWebUploadRevision::entry() const
{
    // Each call makes a new wrapper around the same underlying entry, so pointers from two calls
    // differ although they show the same data.
    return m_revision.entry ? std::make_shared<QMNSWebUploadEntry>(m_revision.entry) : nullptr;
}

void QMNSWebUploadRevision::setEntry(std::shared_ptr<QMNSUploadEntry> entry)
{
    // Only this file's own entry type can be stored: null or another implementation of the
    // interface clears the revision's entry.
    auto web = std::dynamic_pointer_cast<QMNSWebUploadEntry>(entry);
    m_revision.entry = web ? web->webEntry() : nullptr;
}

QMResult<QMHTTPRequest> QMNSWebEntryUploadWebClient::requestForEntryUpload(const QString& entryID,
    const QString& journalID, std::optional<qint64> parentRevisionID, const QString& multipartBoundary)
{
    // Keeps a missing parent apart from revision 0: none stays none, 0 becomes "0" and 42 becomes
    // "42".
    std::optional<QString> parent;
    if (parentRevisionID)
        parent = QString::number(*parentRevisionID);
    return QMHTTPRequestForURLRequest(
        m_webClient->requestForEntryUpload(entryID, journalID, parent, multipartBoundary));
}

QMResult<QMNSEntryReply> QMNSWebEntryUploadWebClient::parseEntryReply(
    const QMHTTPResponse& response, const QByteArray& body, const QMHTTPRequest& request)
{
    QMURLResponse urlResponse;
    urlResponse.url = request.url;
    urlResponse.statusCode = response.statusCode;
    urlResponse.headerFields = response.headers;
    const QMURLRequest urlRequest = QMURLRequestForHTTPRequest(request);
    QMError error;
    // Decides whether the server's reply counts as a success. The parsed value itself is not used;
    // the body is read again below in its entry form.
    const std::optional<std::any> parsed = QMWebResponseParser::sharedParser().parseResponse(
        &urlResponse, body, urlRequest, &error, m_webClient->baseURL());
    // If the parser gave no error of its own, a general one is put in, so that the caller does not
    // get a failure with an empty domain.
    if (!parsed)
        return error.domain().isEmpty() ? QMError(QMWebErrorDomain, QMWebErrorInvalidResponse) : error;
    QMResult<QMWebEntryResponseV2> reply = QMWebEntryResponseV2::fromReplyData(body);
    // A reply that was accepted but cannot be read as an entry reply still counts as success, with
    // a default result. Callers have to check revision before using it.
    if (!reply)
        return QMNSEntryReply {};
    QMNSEntryReply result;
    result.revision = std::make_shared<QMNSWebUploadRevision>(reply->revision);
    // A reply without an outcome gives an empty string here, not an error.
    result.outcome = reply->outcome.value_or(QString());
    result.entryBlob = reply->entryBlob;
    return result;
}

QMResult<std::shared_ptr<QMNSUploadEntry>> QMNSWebUploadEntry::fromJSON(const QByteArray& json)
{
    QMResult<QMWebEntry> entry = QMWebEntry::fromJSONData(json);
    if (!entry)
        return entry.error();
    // The parsed entry is copied into shared storage, because the wrapper and a revision that
    // takes it through setEntry() may both hold it.
    return std::shared_ptr<QMNSUploadEntry>(std::make_shared<QMNSWebUploadEntry>(std::make_shared<QMWebEntry>(*entry)));
}

QMResult<std::shared_ptr<QMNSUploadEntry>> QMNSWebEntryUploadWebClient::entryFromJSON(const QByteArray& json)
{
    // The encryptor reads decrypted entries through the same function, so entries in the clear and
    // opened ones come out as the same type.
    return QMNSWebUploadEntry::fromJSON(json);
}
