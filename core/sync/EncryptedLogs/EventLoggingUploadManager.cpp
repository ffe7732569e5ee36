// Uploading one envelope: a POST with "log-uuid" and "Authorization" headers, success only on a 2xx
// status.
#include "core/sync/EncryptedLogs/EventLoggingUploadManager.h"

#include "core/foundation/Text/QMStrictUTF8.h"
#include "core/sync/WebClient/QMHTTPErrors.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace {

// The reply body as the service's error object: both members must be text.
std::optional<std::pair<QString, QString>> decodeServiceError(const QByteArray& body)
{
    // The false turns exceptions off: a body that is not JSON, such as an HTML error page, parses
    // to a discarded value, which the object check below turns away.
    const nlohmann::json document = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    const auto error = document.find("error");
    const auto message = document.find("message");
    // The end checks come first because the iterators may not be dereferenced when a member is
    // absent.
    if (error == document.end() || message == document.end() || !error->is_string() || !message->is_string())
        return std::nullopt;
    return std::pair(
        QString::fromStdString(error->get<std::string>()), QString::fromStdString(message->get<std::string>()));
}

} // namespace

// Takes the request by value, so the body can be filled in here without touching the caller's
// copy. Transport errors pass through unchanged; HTTP failures become errors that carry the
// status.
QMResult<QByteArray> EventLoggingNetworkService::transferFile(QMHTTPRequest request, const QString& filePath) const
{
    // The envelope is at most about four thirds of a 10 MiB archive; the
    // client sends bodies from memory.
    QFile file(filePath);
    // Any failure to open counts as a missing file, including one that vanished after sendLogFile
    // checked for it.
    if (!file.open(QIODevice::ReadOnly))
        return eventLoggingFileMissingError();
    request.body = file.readAll();
    file.close();

    QMResult<QMHTTPResponse> response = m_http->send(request);
    if (!response)
        return response.error();
    const int status = response->statusCode;
    // Without a real status there is nothing to look up or decode, so this case is settled before
    // the success test.
    if (status <= 0)
        return eventLoggingHTTPError(QStringLiteral("The server sent no HTTP response."), QString(), status);
    if (response->isSuccess())
        return response->body;
    // The service's own words win over the generic phrase. A 413 reply with "error" set to
    // "too-large" and "message" set to "Limit reached" gives that description, that reason and
    // code 413.
    if (const auto serviceError = decodeServiceError(response->body))
        return eventLoggingHTTPError(serviceError->first, serviceError->second, status);
    const QString phrase = QMHTTPReasonPhrase(status);
    // A status without a known phrase is named by its number, for instance "HTTP response code
    // 599". A body that is not valid UTF-8 leaves the reason empty.
    return eventLoggingHTTPError(phrase.isEmpty() ? QStringLiteral("HTTP response code %1").arg(status) : phrase,
        QMStrictUTF8Text(response->body).value_or(QString()), status);
}

// Runs synchronously: each path calls the completion exactly once before the method returns.
void EventLoggingUploadManager::sendLogFile(
    const LogFile& envelope, const std::function<void(const QMStatus&)>& completion) const
{
    // Permission is asked anew for each envelope and before the file is looked at, so a refusal is
    // reported as a cancellation even when the envelope is missing.
    if (!m_delegate.shouldUploadLogFiles()) {
        m_delegate.uploadCancelledByDelegate(envelope);
        completion(eventLoggingCancelledByDelegateError());
        return;
    }
    if (!QFileInfo(envelope.url.toLocalFile()).isFile()) {
        const QMError missing = eventLoggingFileMissingError();
        m_delegate.uploadFailed(missing, envelope);
        completion(missing);
        return;
    }
    QMHTTPRequest request;
    request.method = "POST";
    // The URL and the token are read per attempt, so a value the host changes takes effect with
    // the next upload.
    request.url = m_dataSource.logUploadURL();
    request.headers = {
        { "log-uuid", envelope.uuid.toUtf8() },
        { "Authorization", m_dataSource.loggingAuthenticationToken().toUtf8() },
    };
    request.timeout = std::chrono::seconds(60);

    // Told only after both checks have passed, so a refused or missing envelope is never announced
    // as started.
    m_delegate.didStartUploadingLog(envelope);
    QMResult<QByteArray> sent = m_networkService.transferFile(std::move(request), envelope.url.toLocalFile());
    if (!sent) {
        completion(sent.error());
        m_delegate.uploadFailed(sent.error(), envelope);
        return;
    }
    completion({});
    m_delegate.didFinishUploadingLog(envelope);
}
