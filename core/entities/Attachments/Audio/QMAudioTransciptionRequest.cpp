// Transcribing a FLAC recording: the language code, the recognition body, inline requests for short
// recordings and uploaded long-running ones polled to completion.
#include "core/entities/Attachments/Audio/QMAudioTransciptionRequest.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/foundation/Logging/QMLog.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/foundation/Scheduling/QMDispatchAfter.h"

#include "platform/av/AVEngine.h"
#include "platform/foundation/Archives/QMVariantJSON.h"
#include "platform/dispatch/DispatchQueue.h"

#include <QFile>
#include <QLocale>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

using Completion = QMAudioTransciptionRequest::Completion;

// Takes one recording through a chain of steps that share a Transcription and either pass it on or
// finish it. startTranscription reads the file and its sample rate on a global queue, then hands
// the bytes to recognizeInline or to uploadAndRecognize. The second stores the audio, starts an
// operation and leaves schedulePoll and pollOperation to call each other until an answer, a
// failure or the time limit ends the work. A step that ends the chain must call finish once and
// return, as that is where the caller's completion gets queued. The shared state is filled in
// before it becomes a const TranscriptionRef, so later steps read it without a lock.
const QString kRecognizePath = QStringLiteral("/v1/speech:recognize");
const QString kLongRunningPath = QStringLiteral("/v1/speech:longrunningrecognize");
// Ends in a slash because the encoded operation name is appended directly.
const QString kOperationsPath = QStringLiteral("/v1/operations/");
// Reads bucketName while statics are being initialised; that works because bucketName is an inline
// variable defined earlier, in the header, and so is set first.
const QString kUploadPath
    = QStringLiteral("/upload/storage/v1/b/") + QMAudioTransciptionRequest::bucketName + QStringLiteral("/o");

// One transcription's inputs, carried from step to step.
struct Transcription {
    // A copy, so polling can go on after the request object that started it is gone.
    QMAudioTranscriptionSettings settings;
    QUrl fileURL;
    Completion completion;
    // Stays at this default unless the media info yields a positive rate.
    int sampleRate = QMAudioTransciptionRequest::fallbackSampleRate;

    // Captures the completion and the text by value, because the Transcription may already be
    // released when the main queue gets to the block.
    void finish(std::optional<QString> text) const
    {
        platform::DispatchQueue::main().async([completion = completion, text = std::move(text)] { completion(text); });
    }
};
using TranscriptionRef = std::shared_ptr<const Transcription>;

// `origin` with `path` below its own path; nothing without an origin.
std::optional<QUrl> serviceURL(const QUrl& origin, const QString& path)
{
    // The host is tested too, since a plain word parses as a valid relative QUrl without naming a
    // server.
    if (!origin.isValid() || origin.host().isEmpty())
        return std::nullopt;
    QUrl url = origin;
    QString base = origin.path();
    // The appended paths begin with a slash, so trailing ones on the origin must go: a base of
    // "/api/" with "/v1/speech:recognize" gives "/api/v1/speech:recognize" and no double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Strict mode takes the path as already percent-encoded, so an operation name encoded as
    // "a%2Fb" stays a single segment.
    url.setPath(base + path, QUrl::StrictMode);
    // Drops a query the configured origin may carry; the callers set their own afterwards.
    url.setQuery(QString());
    return url;
}

// A speech endpoint with the API key as its query item "key".
std::optional<QUrl> speechURL(const QMAudioTranscriptionSettings& settings, const QString& encodedPath)
{
    std::optional<QUrl> url = serviceURL(settings.speechServiceURL, encodedPath);
    // Encoding the key keeps its characters from being read as query syntax: "a&b" travels as
    // "a%26b" instead of starting a second item.
    if (url)
        url->setQuery(
            QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(settings.apiKey)), QUrl::StrictMode);
    return url;
}

// What may appear in the log of a request: never its query (the key).
QString loggableURL(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// Blocks the calling queue until the client returns. The request is a copy, so the timeout can be
// set here for each call. Only a failed send gives nothing; a response with an error status is
// still a response.
std::optional<QMHTTPResponse> send(const Transcription& transcription, QMHTTPRequest request)
{
    request.timeout = transcription.settings.requestTimeout;
    QMResult<QMHTTPResponse> response = transcription.settings.http->send(request);
    if (!response)
        return std::nullopt;
    return *response;
}

// A reply other than 200 is logged as the failure the caller names, and
// counts as none.
std::optional<QMHTTPResponse> sendExpectingOK(
    const Transcription& transcription, QMHTTPRequest request, const QString& failure)
{
    std::optional<QMHTTPResponse> response = send(transcription, std::move(request));
    // A failed send passes through as nothing without a log line here; a reply with another
    // status, even 201, is logged and dropped.
    if (response && response->statusCode != QMHTTPStatusOK) {
        QMLogWarn("%@", failure + QString::number(response->statusCode));
        return std::nullopt;
    }
    return response;
}

// Serves both recognition calls, which differ in the path and in whether `audio` holds "content"
// or "uri". Gives nothing when the speech service has no usable origin.
std::optional<QMHTTPRequest> recognitionRequest(
    const Transcription& transcription, const QString& path, const nlohmann::json& audio)
{
    const std::optional<QUrl> url = speechURL(transcription.settings, path);
    if (!url)
        return std::nullopt;
    QMHTTPRequest request;
    request.method = "POST";
    request.url = *url;
    request.headers = { { "Content-Type", "application/json" } };
    request.body = QMAudioTransciptionRequest::recognitionBody(audio, transcription.sampleRate);
    return request;
}

// Declared ahead because schedulePoll and pollOperation call each other.
void pollOperation(const TranscriptionRef& transcription, const QMHTTPRequest& poll, std::chrono::milliseconds waited,
    std::chrono::milliseconds delay);

// Waits `delay` before the next status poll, unless that would pass the
// time limit: an operation that never finishes must not be polled forever.
void schedulePoll(const TranscriptionRef& transcription, const QMHTTPRequest& poll, std::chrono::milliseconds waited,
    std::chrono::milliseconds delay)
{
    // With the default 30 s and 1 hour, the waits are 30, 60, 120, 240, 480 and 960 s, 1890 s in
    // all. The next would be 1920 s and bring the sum to 3810 s, above 3600 s, so it gives up
    // after the sixth poll. Only the waits are counted, not the time the requests take.
    if (waited + delay > transcription->settings.pollTimeLimit) {
        QMLogWarn("%@",
            QStringLiteral("Transcription operation not done after ") + QString::number(waited.count() / 1000.0)
                + QStringLiteral(" s of waiting; giving up"));
        transcription->finish(std::nullopt);
        return;
    }
    // The work holds a reference to the transcription and a copy of the poll request, so nothing
    // else has to keep them alive during the wait. The next round starts with this delay counted
    // as spent.
    transcription->settings.schedule(
        delay, [transcription, poll, waited, delay] { pollOperation(transcription, poll, waited + delay, delay * 2); });
}

// Sends one status request and then either finishes or goes back to schedulePoll with the same
// totals. A failed send or a status other than 200 ends the transcription at once; only a pending
// answer leads to another poll.
void pollOperation(const TranscriptionRef& transcription, const QMHTTPRequest& poll, std::chrono::milliseconds waited,
    std::chrono::milliseconds delay)
{
    const std::optional<QMHTTPResponse> response = send(*transcription, poll);
    if (!response)
        return transcription->finish(std::nullopt);
    if (response->statusCode != QMHTTPStatusOK) {
        QMLogWarn("Response: %@", QString::number(response->statusCode) + QLatin1Char(' ') + loggableURL(poll.url));
        return transcription->finish(std::nullopt);
    }
    const QMTranscriptionPoll answer = QMTranscriptionPollFromAnswer(response->body);
    switch (answer.state) {
    case QMTranscriptionPoll::State::pending:
        return schedulePoll(transcription, poll, waited, delay);
    case QMTranscriptionPoll::State::done:
        // The text may be empty: an operation done with an empty result list finishes with "" and
        // not with nothing.
        return transcription->finish(answer.text);
    case QMTranscriptionPoll::State::failed:
        return transcription->finish(std::nullopt);
    }
}

// Starts recognition of the uploaded object and builds, from the operation name in the reply, the
// one request that all its status polls reuse.
void startLongRunningRecognition(const TranscriptionRef& transcription, const QString& gcsURI)
{
    const std::optional<QMHTTPRequest> request
        = recognitionRequest(*transcription, kLongRunningPath, nlohmann::json { { "uri", gcsURI.toStdString() } });
    if (!request)
        return transcription->finish(std::nullopt);
    const std::optional<QMHTTPResponse> response
        = sendExpectingOK(*transcription, *request, QStringLiteral("Error transcribing audio from gcsURI. Response: "));
    if (!response)
        return transcription->finish(std::nullopt);
    const std::optional<QString> name = QMTranscriptionOperationName(response->body);
    // The name becomes a path segment: "." and ".." would leave the
    // operations folder.
    if (!name || *name == QLatin1String(".") || *name == QLatin1String(".."))
        return transcription->finish(std::nullopt);
    // A slash in the name becomes "%2F" and cannot add a segment. Encoding leaves dots as they
    // are, which is why the dot names are refused above.
    const std::optional<QUrl> url
        = speechURL(transcription->settings, kOperationsPath + QString::fromLatin1(QUrl::toPercentEncoding(*name)));
    if (!url)
        return transcription->finish(std::nullopt);
    QMHTTPRequest poll;
    poll.url = *url;
    // The first poll comes after firstPollDelay, not at once. A first delay above the time limit
    // gives up without any poll.
    schedulePoll(transcription, poll, std::chrono::milliseconds(0), transcription->settings.firstPollDelay);
}

// Recognition may start only after the upload was answered with 200, because the operation reads
// the stored object by its URI.
void uploadAndRecognize(const TranscriptionRef& transcription, const QByteArray& bytes)
{
    // A fresh UUID gives each recording its own object. The name is made of hex digits, hyphens
    // and ".flac", so it can go into the strict query and the gs URI without encoding.
    const QString objectName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".flac");
    std::optional<QUrl> url = serviceURL(transcription->settings.storageServiceURL, kUploadPath);
    if (!url)
        return transcription->finish(std::nullopt);
    url->setQuery(QStringLiteral("uploadType=media&name=") + objectName, QUrl::StrictMode);
    QMHTTPRequest upload;
    upload.method = "POST";
    upload.url = *url;
    upload.headers = { { "Content-Type", "audio/flac" }, { "Content-Length", QByteArray::number(bytes.size()) } };
    upload.body = bytes;
    const std::optional<QMHTTPResponse> response
        = sendExpectingOK(*transcription, upload, QStringLiteral("Audio upload to GCS failed with httpResponseCode: "));
    if (!response)
        return transcription->finish(std::nullopt);
    // Must name the same bucket and object as the upload above; kUploadPath is built from the same
    // bucketName.
    startLongRunningRecognition(transcription,
        QStringLiteral("gs://") + QMAudioTransciptionRequest::bucketName + QLatin1Char('/') + objectName);
}

// Sends the audio inside the JSON body. Base64 turns every 3 bytes into 4 characters, so 3 MB of
// audio makes about 4 MB of text.
void recognizeInline(const TranscriptionRef& transcription, const QByteArray& bytes)
{
    const std::optional<QMHTTPRequest> request = recognitionRequest(
        *transcription, kRecognizePath, nlohmann::json { { "content", QMBase64EncodeText(bytes).toStdString() } });
    if (!request)
        return transcription->finish(std::nullopt);
    const std::optional<QMHTTPResponse> response = sendExpectingOK(*transcription, *request,
        QStringLiteral("Error transcribing audio from URL: ") + transcription->fileURL.toString()
            + QStringLiteral(". Response: "));
    if (!response)
        return transcription->finish(std::nullopt);
    // Passed on as it is: nothing for an unreadable answer, "" when the result list is empty.
    transcription->finish(QMTranscriptFromRecognitionAnswer(response->body));
}

} // namespace

// Leaves `http` and `schedule` empty; the request's constructor fills them in.
QMAudioTranscriptionSettings QMAudioTranscriptionSettings::fromSettings()
{
    QMAudioTranscriptionSettings settings;
    settings.speechServiceURL = QUrl(Secrets::speechServiceURL());
    settings.storageServiceURL = QUrl(Secrets::audioStorageServiceURL());
    settings.apiKey = Secrets::googleTranscriptAPIKey();
    return settings;
}

QMAudioTransciptionRequest::QMAudioTransciptionRequest()
    : QMAudioTransciptionRequest(QMAudioTranscriptionSettings::fromSettings())
{
}

QMAudioTransciptionRequest::QMAudioTransciptionRequest(QMAudioTranscriptionSettings settings)
    : m_settings(std::move(settings))
{
    // Later steps call `http` and `schedule` without testing them, so both must be set once this
    // constructor returns.
    if (!m_settings.http)
        m_settings.http = std::make_shared<QMNetworkHTTPClient>();
    if (!m_settings.schedule) {
        m_settings.schedule = [](std::chrono::milliseconds delay, std::function<void()> work) {
            // The dispatch call takes seconds: 1500 ms becomes 1.5.
            dispatch_after_seconds(double(delay.count()) / 1000.0, platform::DispatchQueue::global(), std::move(work));
        };
    }
}

QString QMAudioTransciptionRequest::languageCode()
{
    // The C locale names no human language, so it gets the fallback.
    const QLocale::Language language = QLocale().language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("en-US");
    // Yields the bare language without a region: a German locale gives "de".
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en-US") : code;
}

// The encoding is fixed to FLAC, so callers must supply FLAC audio. nlohmann reads a list of pairs
// that each start with a string as an object, which makes "config" and "audio" members of the
// body.
QByteArray QMAudioTransciptionRequest::recognitionBody(const nlohmann::json& audio, int sampleRate)
{
    const nlohmann::json config { { "encoding", "FLAC" }, { "sampleRateHertz", sampleRate },
        { "languageCode", languageCode().toStdString() } };
    return qm_CompactJSONText(nlohmann::json { { "config", config }, { "audio", audio } });
}

// The caller chooses the route with `underOneMinute`; the recording's length is not checked here.
void QMAudioTransciptionRequest::startTranscription(const QUrl& fileURL, bool underOneMinute, Completion completion)
{
    auto transcription = std::make_shared<Transcription>();
    transcription->settings = m_settings;
    transcription->fileURL = fileURL;
    transcription->completion = std::move(completion);
    platform::DispatchQueue::global().async([transcription, underOneMinute] {
        // Empty for a URL that is not a local file, in which case the open below fails and the
        // completion gets nothing.
        const QString path = transcription->fileURL.toLocalFile();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QMLogWarn("%@", QStringLiteral("Error: ") + file.errorString());
            return transcription->finish(std::nullopt);
        }
        const QByteArray bytes = file.readAll();
        // The rate the file was recorded at: the service refuses FLAC whose
        // header disagrees with the declared rate.
        const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(path);
        // A file recorded at 44100 Hz replaces the default 16000; an unreadable header or a rate
        // of 0 keeps it.
        if (info && info->sampleRate > 0)
            transcription->sampleRate = info->sampleRate;
        // Const from here on: the steps that follow share it across queues and must not change it.
        const TranscriptionRef ready = transcription;
        if (underOneMinute)
            recognizeInline(ready, bytes);
        else
            uploadAndRecognize(ready, bytes);
    });
}
