// The fake sync server's media area: the object storage that takes media
// uploads (checked as the real storage checks them) and the download of
// media files by digest.
#include "core/sync/Sync/tests/QMFakeSyncServer.h"

#include "core/sync/Sync/tests/QMFakeSyncServerState.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace testsupport {

namespace {

// The message goes into the XML as it stands, without escaping, so callers pass fixed texts that
// hold no markup characters.
QMFakeReply storageError(int status, const QByteArray& message)
{
    return QMFakeReply::bytes(status, "<Error><Message>" + message + "</Message></Error>", "application/xml");
}

} // namespace

// Tests the object name, the absence of credentials, the digest, then the metadata, and stores
// only after the last test has passed, so a refused upload leaves no trace in mediaFiles or
// mediaUploads.
QMFakeReply QMFakeSyncServer::State::uploadMedia(const QMFakeRequest& request, const QString& objectName)
{
    // The first and last parts may hold no hyphen, while the middle one may. "v2-J1-a-b-M1"
    // therefore splits into journal "J1", entry "a-b" and moment "M1".
    static const QRegularExpression name(QStringLiteral("^v2-([^-/]+)-([^/]+)-([^-/]+)$"));
    const QRegularExpressionMatch parts = name.match(objectName);
    if (!parts.hasMatch())
        return storageError(400, "Bad object name");
    // The storage takes no credentials; a client that sends them leaks them.
    if (request.hasHeader("Authorization"))
        return storageError(400, "Unexpected Authorization");
    // One digest in two spellings: Content-MD5 carries it as Base64, while the metadata header and
    // the key in mediaFiles use lower-case hex.
    const QByteArray digest = QCryptographicHash::hash(request.body, QCryptographicHash::Md5);
    if (request.header("Content-MD5") != digest.toBase64())
        return storageError(400, "BadDigest");
    const QString md5 = QString::fromLatin1(digest.toHex());
    // The IDs in the headers must repeat those in the object name, so a client that mixes up two
    // moments is refused.
    const bool metadataMatches = request.header("x-amz-meta-md5") == md5.toLatin1()
        && request.header("x-amz-meta-journal-id") == parts.captured(1).toUtf8()
        && request.header("x-amz-meta-entry-id") == parts.captured(2).toUtf8()
        && request.header("x-amz-meta-moment-id") == parts.captured(3).toUtf8();
    if (!metadataMatches || request.header("x-amz-acl") != "bucket-owner-full-control"
        || request.header("x-amz-server-side-encryption") != "AES256")
        return storageError(400, "Missing or wrong metadata");
    // Equal bytes share one entry here, but the list below gains a record per accepted upload, in
    // order of arrival. fillMoments() relies on that order.
    mediaFiles.insert(md5, request.body);
    mediaUploads.append(
        { parts.captured(1), parts.captured(2), parts.captured(3), md5, request.header("Content-Type") });
    return QMFakeReply::bytes(200, {}, "text/plain");
}

// Segment 4 is the journal and segment 5 the hex digest. A nullopt means the request is not for
// this family of routes.
std::optional<QMFakeReply> QMFakeSyncServer::State::mediaRoutes(const FakeRoute& route)
{
    if (!route.is("GET", { "api", "v4", "sync", "media", "*", "*" }))
        return std::nullopt;
    const QString hash = route.segment(5);
    // An uploaded file is found by its digest alone; the journal in the path matters only for the
    // thumbnail search below.
    if (const auto found = mediaFiles.constFind(hash); found != mediaFiles.constEnd())
        return QMFakeReply::bytes(200, *found, "application/octet-stream");
    // Thumbnails came with the journal's entry uploads.
    const QMap<QString, FakeEntry> held = entries.value(route.segment(4));
    // An unknown journal yields an empty map, so the loop does not run and the request ends in the
    // 404.
    for (auto entry = held.cbegin(); entry != held.cend(); ++entry) {
        for (const QByteArray& thumbnail : thumbnailsOf(route.segment(4), entry.key())) {
            if (QString::fromLatin1(QCryptographicHash::hash(thumbnail, QCryptographicHash::Md5).toHex()) == hash)
                return QMFakeReply::bytes(200, thumbnail, "application/octet-stream");
        }
    }
    return fakeError(404, "Media not found");
}

// Collects an entry's thumbnails by moment ID over all its revisions. An unknown journal or entry
// gives an empty map.
QMap<QString, QByteArray> QMFakeSyncServer::State::thumbnailsOf(const QString& journalID, const QString& entryID) const
{
    QMap<QString, QByteArray> latest;
    const auto journal = entries.constFind(journalID);
    if (journal == entries.cend())
        return latest;
    const auto entry = journal->constFind(entryID);
    if (entry == journal->cend())
        return latest;
    // A later revision overwrites an earlier one per moment. With {M1: a, M2: b} followed by {M1:
    // c} the result is {M1: c, M2: b}, so a thumbnail not sent again stays available.
    for (const QMFakeSyncServer::StoredRevision& revision : entry->revisions) {
        for (auto it = revision.thumbnails.cbegin(); it != revision.thumbnails.cend(); ++it)
            latest.insert(it.key(), it.value());
    }
    return latest;
}

// Edits the caller's JSON in place; the stored entry and upload records stay as they are.
void QMFakeSyncServer::State::fillMoments(FakeJSON& served, const QString& journalID, const QString& entryID) const
{
    if (!served.contains("moments") || !served["moments"].is_array())
        return;
    const QMap<QString, QByteArray> thumbnails = thumbnailsOf(journalID, entryID);
    for (FakeJSON& moment : served["moments"]) {
        if (!moment.is_object() || !moment.contains("id") || !moment["id"].is_string())
            continue;
        const QString momentID = QString::fromStdString(moment["id"].get<std::string>());
        // There is no break on a match, so when a moment was uploaded twice the digest of the
        // later upload stands.
        for (const QMFakeSyncServer::MediaUpload& upload : mediaUploads) {
            if (upload.journalID == journalID && upload.entryID == entryID && upload.momentID == momentID) {
                moment["md5"] = upload.md5.toStdString();
                moment["isPromise"] = false;
            }
        }
        // The object is created only where none exists, so other fields of a thumbnail the client
        // described are kept beside the md5.
        if (const auto thumbnail = thumbnails.constFind(momentID); thumbnail != thumbnails.cend()) {
            if (!moment.contains("thumbnail") || !moment["thumbnail"].is_object())
                moment["thumbnail"] = FakeJSON::object();
            moment["thumbnail"]["md5"]
                = QCryptographicHash::hash(*thumbnail, QCryptographicHash::Md5).toHex().toStdString();
        }
    }
}

QUrl QMFakeSyncServer::mediaUploadBaseURL() const
{
    QUrl url = baseURL();
    url.setPath(QStringLiteral("/media-upload"));
    return url;
}

// The copy is made while the mutex is held, so the caller can read it while requests go on
// changing the state.
QMap<QString, QByteArray> QMFakeSyncServer::mediaFiles() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->mediaFiles;
}

QList<QMFakeSyncServer::MediaUpload> QMFakeSyncServer::mediaUploads() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->mediaUploads;
}

// Stores the bytes under the given hash without computing it, and adds no upload record, so
// fillMoments() does not mark a moment as uploaded because of this call.
void QMFakeSyncServer::putMediaFile(const QString& hash, const QByteArray& bytes)
{
    std::lock_guard lock(m_state->mutex);
    m_state->mediaFiles.insert(hash, bytes);
}

} // namespace testsupport
