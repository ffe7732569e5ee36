// An entry's revisions on the server. The identifiers are path segments
// each, so none of them can change the path.

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"
#include "core/sync/WebClient/QMWebClient.h"

namespace {

// Lists an entry's revisions, fetches one of them, or restores one. The list is decoded from JSON
// by execute, while the other two take raw bytes and hand them to qmRevisionEntryReply, because an
// entry reply is a JSON line followed by a blob. Empty identifiers are refused before a request is
// built.
QString qmRevisionListPath(const QString& journalID, const QString& entryID)
{
    // Both values go into one arg call on purpose: chained calls could take an escape such as
    // "%2F" in the first value for the placeholder %2.
    return QStringLiteral("/api/revisions/%1/%2").arg(QMPathSegment(journalID), QMPathSegment(entryID));
}

} // namespace

QMResult<QList<QMWebEntryRevision>> QMWebClient::fetchRevisionList(const QString& journalID, const QString& entryID)
{
    if (journalID.isEmpty())
        return qm_web_client_detail::missingPathArgument("journalID");
    if (entryID.isEmpty())
        return qm_web_client_detail::missingPathArgument("entryID");
    return execute<QList<QMWebEntryRevision>>(
        buildRequest(HTTPMethod::Get, qmRevisionListPath(journalID, entryID)), QMJSONDecoder::basaltRecordDecoder());
}

namespace {

// Passes a transport or server error through unchanged, so fromReplyData only sees the bytes of a
// successful reply.
QMResult<QMWebEntryResponseV2> qmRevisionEntryReply(QMResult<QByteArray> body)
{
    if (!body)
        return body.error();
    return QMWebEntryResponseV2::fromReplyData(*body);
}

} // namespace

QMResult<QMWebEntryResponseV2> QMWebClient::fetchRevision(
    const QString& journalID, const QString& entryID, const QString& revisionID)
{
    if (journalID.isEmpty() || entryID.isEmpty() || revisionID.isEmpty())
        return qm_web_client_detail::missingPathArgument("revisionID");
    return qmRevisionEntryReply(executeForData(buildRequest(
        HTTPMethod::Get, qmRevisionListPath(journalID, entryID) + QLatin1Char('/') + QMPathSegment(revisionID))));
}

// Shares its path with fetchRevision; POST in place of GET is what asks for the restore.
QMResult<QMWebEntryResponseV2> QMWebClient::restoreEntry(
    const QString& journalID, const QString& entryID, const QString& revisionID)
{
    if (journalID.isEmpty() || entryID.isEmpty() || revisionID.isEmpty())
        return qm_web_client_detail::missingPathArgument("revisionID");
    return qmRevisionEntryReply(executeForData(buildRequest(
        HTTPMethod::Post, qmRevisionListPath(journalID, entryID) + QLatin1Char('/') + QMPathSegment(revisionID))));
}
