// The drive calls of the key backup: listing, downloading and uploading files of the hidden
// application-data folder.
#include "core/sync/GoogleDrive/QMGoogleDriveClient.h"

#include "core/sync/GoogleDrive/QMGoogleAuthError.h"
#include "core/sync/GoogleDrive/QMGoogleOAuth.h"
#include "core/sync/GoogleDrive/QMGoogleSettings.h"
#include "core/sync/WebClient/QMHTTPResponseFilter.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

std::optional<QString> optionalText(const nlohmann::json& object, const char* key, bool* wrongType)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        *wrongType = true;
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

QMError decodingError(const char* what)
{
    return QMJSONParseError(QStringLiteral("The Drive file list cannot be read: %1").arg(QLatin1String(what)));
}

} // namespace

QMResult<GoogleFilesResponse> GoogleFilesResponse::decode(const QByteArray& body)
{
    const nlohmann::json json = nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (!json.is_object())
        return decodingError("not an object");
    const auto files = json.find("files");
    const auto incomplete = json.find("incompleteSearch");
    if (files == json.end() || !files->is_array())
        return decodingError("files");
    if (incomplete == json.end() || !incomplete->is_boolean())
        return decodingError("incompleteSearch");
    GoogleFilesResponse response;
    response.incompleteSearch = incomplete->get<bool>();
    bool wrongType = false;
    response.nextPageToken = optionalText(json, "nextPageToken", &wrongType);
    for (const nlohmann::json& entry : *files) {
        if (!entry.is_object())
            return decodingError("file");
        GoogleWebFile file;
        file.id = optionalText(entry, "id", &wrongType);
        file.name = optionalText(entry, "name", &wrongType);
        const std::optional<QString> mimeType = optionalText(entry, "mimeType", &wrongType);
        if (!mimeType)
            return decodingError("mimeType");
        file.mimeType = *mimeType;
        response.files.append(std::move(file));
    }
    if (wrongType)
        return decodingError("a field of the wrong type");
    return response;
}

QMGoogleDriveClient::QMGoogleDriveClient(std::shared_ptr<QMWebTransport> transport, QString accessToken)
    : m_transport(std::move(transport))
    , m_accessToken(std::move(accessToken))
{
}

QMURLRequest QMGoogleDriveClient::request(
    const QByteArray& method, const QString& path, const QList<std::pair<QString, QString>>& items) const
{
    QUrl url = QMGoogleSettings::driveURL();
    url.setPath(path, QUrl::StrictMode);
    QList<std::pair<QString, QString>> sent;
    for (const auto& item : items) {
        // No API key configured: the bearer token alone names the caller.
        if (item.first != QLatin1String("key") || !item.second.isEmpty())
            sent.append(item);
    }
    url.setQuery(QString::fromLatin1(QMGoogleOAuth::formEncoded(sent)), QUrl::StrictMode);
    QMURLRequest request;
    request.url = url;
    request.httpMethod = method;
    request.timeoutInterval = 60.0;
    QMGoogleOAuth::addBundleIdentifierHeader(request);
    request.setValue("Authorization", "Bearer " + m_accessToken.toUtf8());
    return request;
}

QMResult<GoogleFilesResponse> QMGoogleDriveClient::listAppDataFiles() const
{
    QMURLRequest list = request("GET", QStringLiteral("/drive/v3/files"),
        { { QStringLiteral("key"), QMGoogleSettings::driveAPIKey() },
            { QStringLiteral("spaces"), QStringLiteral("appDataFolder") },
            { QStringLiteral("pageSize"), QStringLiteral("1000") } });
    list.setValue("Accept", QByteArray("application/json"));
    QMResult<QByteArray> body = QMGoogleOAuth::checkedBody(m_transport->data(list));
    if (!body)
        return body.error();
    return GoogleFilesResponse::decode(*body);
}

QMResult<QByteArray> QMGoogleDriveClient::download(const QString& fileID) const
{
    static const QRegularExpression idCharacters(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!idCharacters.match(fileID).hasMatch())
        return QMGoogleAuthErrorMake(
            QMGoogleAuthError::missingFileID, QStringLiteral("The Drive file ID is not usable."));
    const QMURLRequest get
        = request("GET", QStringLiteral("/drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileID)),
            { { QStringLiteral("key"), QMGoogleSettings::driveAPIKey() },
                { QStringLiteral("alt"), QStringLiteral("media") } });
    return QMGoogleOAuth::checkedBody(m_transport->data(get));
}

QMResult<MultipartBody> QMGoogleDriveClient::uploadBody(
    const QString& fileName, const QByteArray& content, const QString& boundary)
{
    const nlohmann::json metadata = { { "name", fileName.toStdString() }, { "mimeType", "application/octet-stream" },
        { "parents", nlohmann::json::array({ "appDataFolder" }) } };
    MultipartBody body(MultipartBody::MultipartType::formData, boundary);
    MultipartSegment metadataPart { QByteArray::fromStdString(metadata.dump()),
        QStringLiteral("application/json; charset=UTF-8"), QStringLiteral("metadata"), QStringLiteral("metadata") };
    if (QMStatus added = body.addPart(std::move(metadataPart)); !added)
        return added.error();
    MultipartSegment keyPart { content, QStringLiteral("application/octet-stream"), fileName, fileName };
    if (QMStatus added = body.addPart(std::move(keyPart)); !added)
        return added.error();
    return body;
}

QMStatus QMGoogleDriveClient::upload(const QString& fileName, const QByteArray& content) const
{
    const QMResult<MultipartBody> body = uploadBody(fileName, content, MultipartBody::makeBoundary());
    if (!body)
        return body.error();
    QMURLRequest post = request("POST", QStringLiteral("/upload/drive/v3/files"),
        { { QStringLiteral("uploadType"), QStringLiteral("multipart") },
            { QStringLiteral("key"), QMGoogleSettings::driveAPIKey() },
            { QStringLiteral("spaces"), QStringLiteral("appDataFolder") } });
    // Drive has always been sent a line break after the closing boundary.
    post.httpBody = body->bodyData() + "\r\n";
    post.setValue("Content-Type", body->contentType().toUtf8());
    post.setValue("Content-Length", QByteArray::number(post.httpBody->size()));
    QMResult<QByteArray> reply = QMGoogleOAuth::checkedBody(m_transport->data(post));
    if (!reply)
        return reply.error();
    return {};
}
