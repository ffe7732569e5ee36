// Entry, journal-feed and journal-match endpoints of the web client.
#include "core/entities/Journals/QMErrorDomain.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMWebClient.h"

// Builds and sends the requests for entries, journal feeds and journal matches, and holds the
// escaping that the client's paths rely on. Some methods only return a request or a body, which
// the caller then sends; others run the request and decode the reply. The journal methods at the
// end forward to templates of the same name, fixing the record type and the snake-case coders.
QString QMPathSegment(const QString& text)
{
    // "." and ".." cannot be written in a URL at all: "%2E" reads as "." and
    // resolution removes the segment or climbs a level. Escaped twice they
    // stay a segment of their own, which names nothing on the server.
    if (text == QStringLiteral(".") || text == QStringLiteral(".."))
        return QString(text).replace(QLatin1Char('.'), QStringLiteral("%252E"));
    // Every byte outside the unreserved characters is escaped, so "a/b" becomes "a%2Fb" and cannot
    // add a segment. The result is plain ASCII, which Latin-1 reads without loss.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

// Making the error also writes the log line, so this should be called only when an update is
// really being refused.
QMError QMWebClient::missingSyncIDError(const QString& clientID)
{
    QMSync2LogError("We're trying to update a record without a syncID. We can't do that. UUID: %@", clientID);
    return QMError::withDescription(QMWebClientErrorDomain, QMWebClientErrorMissingSyncID,
        QStringLiteral("The record has no sync identifier, so it cannot be updated."));
}

// Takes the entry first, while the path puts the journal first.
QMResult<QMWebEntryResponseV2> QMWebClient::fetchEntry(const QString& entryID, const QString& journalID)
{
    const QMURLRequest request = buildRequest(HTTPMethod::Get,
        QStringLiteral("/api/v3/sync/entries/%1/%2").arg(QMPathSegment(journalID), QMPathSegment(entryID)),
        nlohmann::json::object());
    return executeForEntryResponse(request);
}

QMResult<QMWebEntryResponseV2> QMWebClient::executeForEntryResponse(const QMURLRequest& request)
{
    QMResult<std::any> result = executeForRouteResponse(request);
    if (!result)
        return result.error();
    // The pointer form of any_cast gives null for another type instead of throwing, so an
    // unexpected kind of reply ends in the error below.
    if (const auto* reply = std::any_cast<QMWebEntryResponseV2>(&*result))
        return *reply;
    return QMError(QMErrorDomain, QMUnexpectedRouteResponseError);
}

// Describes the upload but carries no body. The boundary must be the very one that separates the
// parts of the multipart body sent with it, or the server cannot split them.
QMURLRequest QMWebClient::requestForEntryUpload(const QString& entryID, const QString& journalID,
    const std::optional<QString>& parentRevisionID, const QString& multipartBoundary) const
{
    QString path = QStringLiteral("/api/v3/sync/entries/%1/%2").arg(QMPathSegment(journalID), QMPathSegment(entryID));
    // The revision is escaped, so an "&" or "#" in it cannot end the query value early.
    if (parentRevisionID)
        path += QStringLiteral("?parent=") + QMPathSegment(*parentRevisionID);
    return buildRequest(HTTPMethod::Put, path, std::nullopt,
        QMap<QByteArray, QByteArray> {
            { "Content-Type", "multipart/form-data; boundary=" + multipartBoundary.toUtf8() },
            { "Accept", "application/json" } },
        std::nullopt, 900.0);
}

// The body is an array with one "journal:entry" string, for example ["J1:E7"]. The identifiers are
// not escaped because they are not part of a path.
QByteArray QMWebClient::permanentDeletionBody(const QString& journalID, const QString& entryID)
{
    const nlohmann::json body = nlohmann::json::array({ (journalID + QLatin1Char(':') + entryID).toStdString() });
    return QByteArray::fromStdString(body.dump());
}

void QMWebClient::permanentlyDeleteEntry(
    const QString& journalID, const QString& entryID, std::function<void(bool)> completion)
{
    const QMURLRequest request = buildRequest(HTTPMethod::Delete, QStringLiteral("/api/v2/sync/entries"), std::nullopt,
        std::nullopt, permanentDeletionBody(journalID, entryID));
    // The identifiers are captured by value because the reply may arrive after the caller's
    // strings are gone.
    executeDataTask(request, [journalID, entryID, completion = std::move(completion)](QMResult<QByteArray> reply) {
        if (!reply) {
            QMLogError("PERMANENT DELETION - Failed with Error: %@", reply.error().description());
        } else {
            QMLogError("PERMANENT DELETION - Successfully nuked Entry with ID: %@.%@", entryID, journalID);
        }
        // An empty completion is allowed; calling it unchecked would throw.
        if (completion)
            completion(reply.ok());
    });
}

// The two flags work by exclusion: asking for trashed entries only is sent as leaving out the
// active ones. A flag that is off adds no key, and one that is on is sent as the text "true", not
// as a boolean.
QMURLRequest QMWebClient::requestForJournalFeed(
    const QString& journalID, const std::optional<QString>& deltaCursor, bool onlySyncTrashed, bool ignoreDeletes) const
{
    nlohmann::json parameters = nlohmann::json::object();
    if (deltaCursor)
        parameters["cursor"] = deltaCursor->toStdString();
    if (ignoreDeletes)
        parameters["excludeDeleted"] = "true";
    if (onlySyncTrashed)
        parameters["excludeActive"] = "true";
    return buildRequest(HTTPMethod::Get, QStringLiteral("/api/v2p5/sync/entries/%1/feed").arg(QMPathSegment(journalID)),
        parameters, QMap<QByteArray, QByteArray> { { "Accept", "text/plain" } });
}

// Packs the identifiers as 8 bytes each, with no separators or count. An unusable identifier is
// skipped and leaves no gap, so a position in the body need not match its position in the list.
QByteArray QMWebClient::journalMatchBody(const QStringList& entryIdentifiers)
{
    QByteArray body;
    for (const QString& identifier : entryIdentifiers) {
        QString prefix = identifier.left(16);
        if (prefix.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
            prefix = prefix.mid(2);
        // The digits are checked by hand because the conversion below is given no success flag and
        // returns 0 on failure, which would look like a real value. An identifier that is empty,
        // or just "0x", is refused too.
        bool ok = !prefix.isEmpty();
        for (QChar c : prefix)
            ok = ok && ((c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f'));
        if (!ok)
            continue;
        // Fewer than 16 digits count from the right, like a number.
        const quint64 value = prefix.toULongLong(nullptr, 16);
        // Writes the highest byte first: "0x1F" becomes seven zero bytes followed by 1F.
        for (int shift = 56; shift >= 0; shift -= 8)
            body += static_cast<char>((value >> shift) & 0xff);
    }
    return body;
}

QMURLRequest QMWebClient::matchJournals(const QStringList& entryIdentifiers) const
{
    return buildRequest(HTTPMethod::Post, QStringLiteral("/api/sync/journals/matches?includeEncrypted=true"),
        std::nullopt, std::nullopt, journalMatchBody(entryIdentifiers));
}

// The explicit template argument selects the generic version, which does the work; this overload
// only settles the record type and the decoder.
QMResult<QMWebJournal> QMWebClient::fetchJournal(const QString& journalID)
{
    return fetchJournal<QMWebJournal>(journalID, QMJSONDecoder::basaltRecordDecoderSnakeCase());
}

// Encoder and decoder must both be the snake-case pair, so that the journal sent and the one read
// back use the same key style.
void QMWebClient::createJournal(
    const QMWebJournal& journal, std::function<void(const QMWebJournal&)> success, Failure failure)
{
    createJournal<QMWebJournal>(journal, QMJSONEncoder::basaltRecordEncoderSnakeCase(),
        QMJSONDecoder::basaltRecordDecoderSnakeCase(), std::move(success), std::move(failure));
}

void QMWebClient::updateJournal(
    const QMWebJournal& journal, std::function<void(std::optional<QMWebJournal>, std::optional<QMError>)> completion)
{
    updateJournal<QMWebJournal>(journal, QMJSONEncoder::basaltRecordEncoderSnakeCase(),
        QMJSONDecoder::basaltRecordDecoderSnakeCase(), std::move(completion));
}

void QMWebClient::listJournals(const std::optional<QString>& cursor,
    std::function<void(std::optional<QList<QMWebJournal>>, std::optional<QMError>)> completion)
{
    listJournals<QMWebJournal>(cursor, QMJSONDecoder::basaltRecordDecoderSnakeCase(), std::move(completion));
}
