#pragma once
// The Drive calls of the key store: listing, downloading and uploading the
// files of the hidden application-data folder, with one access token of
// one operation. Requests block the calling thread (never the main thread).

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMNetwork.h"
#include "core/sync/WebRecords/QMMultipartBody.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct GoogleWebFile {
    std::optional<QString> id;
    std::optional<QString> name;
    QString mimeType;
};

struct QMCORESYNC_TESTING_EXPORT GoogleFilesResponse {
    QList<GoogleWebFile> files;
    bool incompleteSearch = false;
    std::optional<QString> nextPageToken;

    // `files` and `incompleteSearch` required; each file's `mimeType`
    // required; `id`, `name` and `nextPageToken` optional texts.
    static QMResult<GoogleFilesResponse> decode(const QByteArray& json);
};

class QMCORESYNC_TESTING_EXPORT QMGoogleDriveClient {
public:
    QMGoogleDriveClient(std::shared_ptr<QMWebTransport> transport, QString accessToken);

    // GET /drive/v3/files?key&spaces=appDataFolder&pageSize=1000: one page.
    QMResult<GoogleFilesResponse> listAppDataFiles() const;
    // GET /drive/v3/files/<id>?key&alt=media; the ID is one percent-encoded
    // segment and must be of Drive's ID characters ([A-Za-z0-9_-]).
    QMResult<QByteArray> download(const QString& fileID) const;
    // POST /upload/drive/v3/files?uploadType=multipart&key&spaces=appDataFolder
    // of a form-data body: the metadata part (name, MIME type
    // "application/octet-stream", parent "appDataFolder"), then the content.
    QMStatus upload(const QString& fileName, const QByteArray& content) const;

    // The upload's form-data body; refused when the file name cannot be a
    // part name (see QMIsSafeMultipartName).
    static QMResult<MultipartBody> uploadBody(
        const QString& fileName, const QByteArray& content, const QString& boundary);

private:
    QMURLRequest request(
        const QByteArray& method, const QString& path, const QList<std::pair<QString, QString>>& query) const;

    std::shared_ptr<QMWebTransport> m_transport;
    QString m_accessToken;
};
