#pragma once
// Turns a FLAC recording into text with the outside speech-recognition
// service. A recording under a minute goes inline in one recognition
// request; a longer one is uploaded to the storage service first and then
// recognised by a long-running operation, polled until it is done.
//
// The completion runs exactly once, on the main queue: with the text (empty
// when the service recognised nothing) or with nothing on any failure.
//
// The API key travels percent-encoded as the query item "key" and is never
// written to the log: requests are logged without their query. Status polls
// back off (the first delay, then doubling) and give up once the next wait
// would pass the time limit.

#include "qmcoreentities_export.h"
#include "core/entities/Attachments/Audio/QMAudioTranscriptResults.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QMHTTPClient;

struct QMCOREENTITIES_EXPORT QMAudioTranscriptionSettings {
    // Origins of the speech and the storage service; an empty one makes
    // every transcription that needs it fail.
    QUrl speechServiceURL;
    QUrl storageServiceURL;
    QString apiKey;
    // The wait before the first status poll; each later wait doubles.
    std::chrono::milliseconds firstPollDelay { std::chrono::seconds(30) };
    // The longest the waits between status polls may add up to.
    std::chrono::milliseconds pollTimeLimit { std::chrono::hours(1) };
    std::chrono::milliseconds requestTimeout { std::chrono::seconds(60) };
    // Every request goes through it; the network by default.
    std::shared_ptr<QMHTTPClient> http;
    // Runs `work` once `delay` has passed; a global queue by default.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> schedule;

    // The services, key and defaults from the process's settings (Secrets).
    static QMAudioTranscriptionSettings fromSettings();
};

class QMCOREENTITIES_EXPORT QMAudioTransciptionRequest {
public:
    using Completion = std::function<void(std::optional<QString>)>;

    static inline const QString bucketName = QStringLiteral("quillmark-audio");
    // Declared when the recording's own rate cannot be read: the recorder's.
    static constexpr int fallbackSampleRate = 16000;

    QMAudioTransciptionRequest();
    explicit QMAudioTransciptionRequest(QMAudioTranscriptionSettings settings);

    // Returns at once; the work runs on global queues.
    void startTranscription(const QUrl& fileURL, bool underOneMinute, Completion completion);

    // The recognition request's JSON body for `audio` ({"content": …} or
    // {"uri": …}) at `sampleRate` in the current locale's language.
    static QByteArray recognitionBody(const nlohmann::json& audio, int sampleRate);
    // The current locale's language code, or "en-US" when it has none.
    static QString languageCode();

private:
    QMAudioTranscriptionSettings m_settings;
};
