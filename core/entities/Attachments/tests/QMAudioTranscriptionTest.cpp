// Audio transcription against fake speech and storage services on
// 127.0.0.1: the inline recognition, the upload with the long-running
// operation and its polls, the answers that give a text, an empty text or
// nothing, the back-off with its time limit, and the key kept out of the log.

#include "core/entities/Attachments/Audio/QMAudioTransciptionRequest.h"

#include "core/model/HTTP/tests/FakeHTTPServer.h"
#include "core/model/Store/tests/LogCapture.h"

#include "platform/av/tests/AVFixtures.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueRunner.h"
#include "platform/testsupport/CallRecorder.h"
#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace std::chrono_literals;
using testsupport::FakeHTTPReply;
using testsupport::FakeHTTPRequest;

namespace {

// Letters, digits and the characters a query would otherwise take apart.
const QString kKey = QStringLiteral("AIzaKey+with/odd&chars=1");

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// One recognition result with a single alternative, the smallest shape that carries a text.
QJsonObject result(const QString& transcript)
{
    return QJsonObject { { QStringLiteral("alternatives"),
        QJsonArray { QJsonObject { { QStringLiteral("transcript"), transcript } } } } };
}

// An inline answer has the results at its top level. A finished operation carries the same list
// one level down, as doneAnswer builds it.
QByteArray resultsAnswer(const QJsonArray& results)
{
    return json({ { QStringLiteral("results"), results } });
}

QByteArray doneAnswer(const QJsonArray& results)
{
    return json({ { QStringLiteral("done"), true },
        { QStringLiteral("response"), QJsonObject { { QStringLiteral("results"), results } } } });
}

// The request target is a path with a query and no host. QUrl reads that as a relative reference,
// so path() gives the part before the question mark.
QString pathOf(const FakeHTTPRequest& request)
{
    return QUrl(QString::fromLatin1(request.target)).path();
}
QUrlQuery queryOf(const FakeHTTPRequest& request)
{
    return QUrlQuery(QUrl(QString::fromLatin1(request.target)));
}

// Runs a transcription against two local servers, one for each service, so a test can tell which
// of them was contacted. The settings point at both servers and replace the waits between polls
// with a recorder, which lets a back-off of several minutes finish at once. A usual test sets the
// answers, calls transcribe(), and then looks at the text, the requests received and the delays.
class QMAudioTranscriptionTest : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so a test that changes it must not pass the
    // change on.
    ~QMAudioTranscriptionTest() override { QLocale::setDefault(m_locale); }

    // A mono FLAC recording at `sampleRate`.
    QUrl recording(int sampleRate = 16000, double seconds = 0.5)
    {
        // The rate is part of the name, so recordings at two rates in one test are two files.
        const QString path = QDir(m_scratch).filePath(QStringLiteral("take-%1.flac").arg(sampleRate));
        EXPECT_TRUE(avfixtures::writeSound(path, avfixtures::tone(seconds, sampleRate, 1, "flac")));
        return QUrl::fromLocalFile(path);
    }

    // The default limit of one hour is far above the 210 s of waiting that the successful polling
    // test adds up to.
    QMAudioTranscriptionSettings settings(std::chrono::milliseconds limit = 1h)
    {
        QMAudioTranscriptionSettings made;
        made.speechServiceURL = speech.baseURL();
        made.storageServiceURL = storage.baseURL();
        made.apiKey = kKey;
        made.pollTimeLimit = limit;
        // Records every wait and runs the work at once.
        made.schedule = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            m_delays.record(delay);
            // Queued and not called directly, so the next poll does not run nested inside the call
            // that scheduled it.
            platform::DispatchQueue::global().async(std::move(work));
        };
        return made;
    }

    // Returns what the completion was given: a text, an empty text, or nothing.
    std::optional<QString> transcribe(const QUrl& file, bool underOneMinute, std::chrono::milliseconds limit = 1h)
    {
        QMAudioTransciptionRequest request(settings(limit));
        // Two levels of optional: the outer one says whether the completion has run, the inner one
        // whether it brought a text. A completion with nothing must still end the wait.
        std::optional<std::optional<QString>> outcome;
        request.startTranscription(file, underOneMinute, [&outcome](std::optional<QString> text) { outcome = text; });
        // Keeps the main queue running while waiting. The 60 s limit turns a completion that never
        // comes into a failure and not a hang.
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return outcome.has_value(); }, 60s));
        // A timeout also comes back as nothing, but by then the EXPECT above has failed the test.
        return outcome.value_or(std::nullopt);
    }

    std::vector<std::chrono::milliseconds> delays() const
    {
        const QList<std::chrono::milliseconds> delays = m_delays.calls();
        return { delays.begin(), delays.end() };
    }

    // The speech service: recognitions answered by `recognize`, the long
    // operation accepted as "op-7" and its polls answered in turn from
    // `polls` (the last one repeated).
    void serveSpeech(QByteArray recognize, QList<QByteArray> polls = {})
    {
        // The counter sits behind a shared pointer because captured copies are const inside this
        // lambda. It grows with each poll, and std::min holds the index at the last answer: with
        // three answers, the third poll and later ones get index 2.
        speech.setHandler([recognize, polls, count = std::make_shared<int>(0)](const FakeHTTPRequest& request) {
            const QString path = pathOf(request);
            if (path == QLatin1String("/v1/speech:recognize"))
                return FakeHTTPReply { 200, recognize };
            if (path == QLatin1String("/v1/speech:longrunningrecognize"))
                return FakeHTTPReply { 200, json({ { QStringLiteral("name"), QStringLiteral("op-7") } }) };
            if (path == QLatin1String("/v1/operations/op-7") && !polls.isEmpty())
                return FakeHTTPReply { 200, polls.at(std::min<qsizetype>((*count)++, polls.size() - 1)) };
            // Other paths get a 404, and so do polls when no poll answers were given, so a request
            // to a wrong address cannot pass as a success.
            return FakeHTTPReply { 404, QByteArray() };
        });
    }

    QList<FakeHTTPRequest> speechRequests(const QString& path)
    {
        QList<FakeHTTPRequest> matching;
        for (const FakeHTTPRequest& request : speech.requests()) {
            if (pathOf(request) == path)
                matching.append(request);
        }
        return matching;
    }

    testsupport::FakeHTTPServer speech;
    // Only the refused-upload test sets a handler here. In the other tests the server's default
    // answer has to count as a successful upload.
    testsupport::FakeHTTPServer storage;

private:
    // A default-constructed QLocale copies the default in force at that moment, which is before
    // the test body can change it.
    QLocale m_locale;
    QString m_scratch = testsupport::makeScratchDirectory(QStringLiteral("transcription"));
    testsupport::CallRecorder<std::chrono::milliseconds> m_delays;
};

} // namespace

TEST_F(QMAudioTranscriptionTest, a_short_recording_goes_inline_at_its_own_sample_rate)
{
    // German, so that the code sent can be told from the en-US used when the locale names no
    // language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The results are joined without a separator, so the space has to come from the second one:
    // "hello" and " world" give "hello world", and then the first letter is raised.
    serveSpeech(resultsAnswer({ result(QStringLiteral("hello")), result(QStringLiteral(" world")) }));
    for (const int rate : { 16000, 44100 }) {
        const QUrl file = recording(rate);
        EXPECT_EQ(transcribe(file, true), QStringLiteral("Hello world")) << rate;
        // The server keeps the requests of both passes, so the last one belongs to the current
        // rate.
        const QList<FakeHTTPRequest> sent = speechRequests(QStringLiteral("/v1/speech:recognize"));
        ASSERT_FALSE(sent.isEmpty());
        const FakeHTTPRequest& request = sent.last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.value("content-type"), "application/json");
        EXPECT_EQ(queryOf(request).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded), kKey);
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        const QJsonObject config = body.value(QStringLiteral("config")).toObject();
        EXPECT_EQ(config.value(QStringLiteral("encoding")).toString(), QStringLiteral("FLAC"));
        EXPECT_EQ(config.value(QStringLiteral("sampleRateHertz")).toInt(), rate);
        EXPECT_EQ(config.value(QStringLiteral("languageCode")).toString(), QStringLiteral("de"));
        QFile bytes(file.toLocalFile());
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        // The audio travels as the base64 text of the file's own bytes, with no conversion in
        // between.
        EXPECT_EQ(body.value(QStringLiteral("audio")).toObject().value(QStringLiteral("content")).toString().toLatin1(),
            bytes.readAll().toBase64());
    }
    // A recording under one minute does not go through storage at all.
    EXPECT_TRUE(storage.requests().isEmpty());
}

TEST_F(QMAudioTranscriptionTest, the_key_is_percent_encoded_in_the_query)
{
    serveSpeech(resultsAnswer({}));
    // An empty result list gives an empty text, which is enough here because the test is about the
    // request.
    ASSERT_EQ(transcribe(recording(), true), QString());
    const QList<FakeHTTPRequest> sent = speechRequests(QStringLiteral("/v1/speech:recognize"));
    ASSERT_EQ(sent.size(), 1);
    // A bare + in a query is often read as a space, and a bare & would end the value. So + goes as
    // %2B, / as %2F, & as %26 and = as %3D.
    EXPECT_EQ(QUrl(QString::fromLatin1(sent.first().target)).query(QUrl::FullyEncoded),
        QStringLiteral("key=AIzaKey%2Bwith%2Fodd%26chars%3D1"));
}

TEST_F(QMAudioTranscriptionTest, inline_answers_give_a_text_an_empty_text_or_nothing)
{
    // Two answers without words are told apart: with no `results` member the outcome is nothing,
    // with an empty list it is an empty text.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        std::optional<QString> expected;
    } cases[] = {
        { "no speech: an empty object", 200, "{}", std::nullopt },
        { "an empty result list", 200, resultsAnswer({}), QString() },
        { "a result without alternatives is skipped", 200,
            resultsAnswer(
                { QJsonObject { { QStringLiteral("alternatives"), QJsonArray() } }, result(QStringLiteral("ok")) }),
            QStringLiteral("Ok") },
        { "only the first character is raised", 200, resultsAnswer({ result(QStringLiteral("élan VITAL x")) }),
            QStringLiteral("Élan VITAL x") },
        { "not JSON", 200, "<html>", std::nullopt },
        { "a refusal", 400, "{}", std::nullopt },
    };
    const QUrl file = recording();
    for (const auto& row : cases) {
        // The handler refers to the current row. That holds because transcribe() finishes within
        // this pass and the next pass sets a new handler.
        speech.setHandler([&row](const FakeHTTPRequest&) { return FakeHTTPReply { row.status, row.body }; });
        EXPECT_EQ(transcribe(file, true), row.expected) << row.name;
    }
}

TEST_F(QMAudioTranscriptionTest, a_long_recording_is_uploaded_and_polled_with_backoff_until_done)
{
    // The first two poll answers have no `done` member, and one of them is an empty object. Both
    // have to count as still running and not as a failure.
    serveSpeech(QByteArray(),
        { json({ { QStringLiteral("name"), QStringLiteral("op-7") } }), QByteArray("{}"),
            doneAnswer({ result(QStringLiteral("long")), result(QStringLiteral(" talk")) }) });
    const QUrl file = recording();
    EXPECT_EQ(transcribe(file, false), QStringLiteral("Long talk"));

    ASSERT_EQ(storage.requests().size(), 1);
    const FakeHTTPRequest upload = storage.requests().first();
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(pathOf(upload), QStringLiteral("/upload/storage/v1/b/quillmark-audio/o"));
    const QUrlQuery uploadQuery = queryOf(upload);
    // Checks the position too: uploadType has to be the first item of the query.
    EXPECT_EQ(uploadQuery.queryItems().first().first, QStringLiteral("uploadType"));
    EXPECT_EQ(uploadQuery.queryItemValue(QStringLiteral("uploadType")), QStringLiteral("media"));
    const QString objectName = uploadQuery.queryItemValue(QStringLiteral("name"));
    // The object gets an upper-case UUID in the 8-4-4-4-12 form as its name, not the name of the
    // local file, and keeps the flac extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.flac$"))
                    .match(objectName)
                    .hasMatch())
        << objectName.toStdString();
    EXPECT_FALSE(uploadQuery.hasQueryItem(QStringLiteral("key"))) << "the key is the speech service's";
    EXPECT_FALSE(upload.headers.contains("authorization"));
    EXPECT_EQ(upload.headers.value("content-type"), "audio/flac");
    QFile bytes(file.toLocalFile());
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QByteArray recorded = bytes.readAll();
    EXPECT_EQ(upload.body, recorded);
    // The length of the raw file is announced up front, and the body is the file alone with no
    // form data around it.
    EXPECT_EQ(upload.headers.value("content-length"), QByteArray::number(recorded.size()));

    const QList<FakeHTTPRequest> started = speechRequests(QStringLiteral("/v1/speech:longrunningrecognize"));
    ASSERT_EQ(started.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(started.first().body).object();
    // The recognition has to point at the object just uploaded, so the one generated name goes
    // into both requests.
    EXPECT_EQ(body.value(QStringLiteral("audio")).toObject().value(QStringLiteral("uri")).toString(),
        QStringLiteral("gs://quillmark-audio/") + objectName);
    EXPECT_EQ(body.value(QStringLiteral("config")).toObject().value(QStringLiteral("sampleRateHertz")).toInt(), 16000);

    const QList<FakeHTTPRequest> polls = speechRequests(QStringLiteral("/v1/operations/op-7"));
    ASSERT_EQ(polls.size(), 3) << "done after two polls that were not";
    for (const FakeHTTPRequest& poll : polls) {
        EXPECT_EQ(poll.method, "GET");
        EXPECT_EQ(queryOf(poll).queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded), kKey);
    }
    // There is a wait before every poll, the first included, and each wait is twice the one
    // before.
    EXPECT_EQ(delays(), (std::vector<std::chrono::milliseconds> { 30s, 60s, 120s }));
}

TEST_F(QMAudioTranscriptionTest, a_finished_operation_gives_a_text_an_empty_text_or_nothing)
{
    // A result without alternatives is treated differently here than in an inline answer, which
    // skips it and keeps the rest. A change to one reading of the results must not carry over to
    // the other.
    const struct {
        const char* name;
        QByteArray done;
        std::optional<QString> expected;
    } cases[] = {
        { "an empty result list", doneAnswer({}), QString() },
        { "a result without alternatives fails the whole text",
            doneAnswer({ result(QStringLiteral("a")), QJsonObject {} }), std::nullopt },
        { "no response", json({ { QStringLiteral("done"), true } }), std::nullopt },
        { "not JSON", "done!", std::nullopt },
    };
    const QUrl file = recording();
    for (const auto& row : cases) {
        // Setting the handler again for each row also starts its poll counter at 0.
        serveSpeech(QByteArray(), { row.done });
        EXPECT_EQ(transcribe(file, false), row.expected) << row.name;
    }
}

TEST_F(QMAudioTranscriptionTest, an_operation_that_never_finishes_is_given_up_at_the_time_limit)
{
    // A single answer, which the handler repeats for each poll.
    serveSpeech(QByteArray(), { json({ { QStringLiteral("done"), false } }) });
    storeside::LogCapture log;
    EXPECT_EQ(transcribe(recording(), false, 10min), std::nullopt);
    // 30 + 60 + 120 + 240 s make 450 s; the next wait of 480 s would pass 600 s.
    EXPECT_EQ(delays(), (std::vector<std::chrono::milliseconds> { 30s, 60s, 120s, 240s }));
    // One poll for each wait, and no further poll once the next wait would pass the limit.
    EXPECT_EQ(speechRequests(QStringLiteral("/v1/operations/op-7")).size(), 4);
    // One message for four unfinished polls: it is logged on giving up, not after each poll.
    EXPECT_TRUE(log.messages().filter(QStringLiteral("Transcription operation not done")).size() == 1);
}

TEST_F(QMAudioTranscriptionTest, a_refused_upload_ends_without_text_or_recognition)
{
    // The speech service stands ready with a text, so an inline recognition sent in spite of the
    // refusal would show in the outcome as well as in the request list.
    serveSpeech(resultsAnswer({ result(QStringLiteral("never")) }));
    storage.setHandler([](const FakeHTTPRequest&) { return FakeHTTPReply { 403, "{\"error\":\"forbidden\"}" }; });
    storeside::LogCapture log;
    EXPECT_EQ(transcribe(recording(), false), std::nullopt);
    EXPECT_EQ(storage.requests().size(), 1);
    EXPECT_TRUE(speech.requests().isEmpty());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Audio upload to GCS failed with httpResponseCode: 403")));
}

TEST_F(QMAudioTranscriptionTest, the_key_never_reaches_the_log)
{
    serveSpeech(QByteArray());
    // Replaces the handler set just above. The operation is accepted and its poll then gets a 500,
    // so the logged failure concerns a request whose URL carries the key.
    speech.setHandler([](const FakeHTTPRequest& request) {
        if (pathOf(request) == QLatin1String("/v1/speech:longrunningrecognize"))
            return FakeHTTPReply { 200, json({ { QStringLiteral("name"), QStringLiteral("op-7") } }) };
        return FakeHTTPReply { 500, QByteArray() };
    });
    storeside::LogCapture log;
    EXPECT_EQ(transcribe(recording(), false), std::nullopt);
    const QStringList messages = log.messages();
    // Makes sure the failure was logged at all. With an empty log the search for the key below
    // would prove nothing.
    ASSERT_EQ(messages.filter(QStringLiteral("Response: 500")).size(), 1) << messages.join('\n').toStdString();
    // A logged URL would hold the key in its encoded form, so a search for the plain key alone
    // could miss it.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(kKey));
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(kKey)) << message.toStdString();
        EXPECT_FALSE(message.contains(encoded)) << message.toStdString();
    }
}

TEST_F(QMAudioTranscriptionTest, without_a_readable_file_or_a_service_nothing_is_sent)
{
    serveSpeech(resultsAnswer({ result(QStringLiteral("x")) }));
    EXPECT_EQ(transcribe(QUrl::fromLocalFile(QStringLiteral("/nonexistent/take.flac")), true), std::nullopt);
    // Built by hand because transcribe() offers no way to leave out one service address.
    QMAudioTranscriptionSettings unset = settings();
    unset.speechServiceURL = QUrl();
    QMAudioTransciptionRequest request(unset);
    std::optional<std::optional<QString>> outcome;
    request.startTranscription(recording(), true, [&outcome](std::optional<QString> text) { outcome = text; });
    // ASSERT, because the next line dereferences the outcome.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return outcome.has_value(); }, 60s));
    EXPECT_EQ(*outcome, std::nullopt);
    // Covers both attempts, the one with the unreadable file and the one with no service address.
    EXPECT_TRUE(speech.requests().isEmpty());
}

TEST(QMAudioTranscriptionLanguageTest, the_locale_language_or_en_us)
{
    // No fixture restores the locale here. The loop uses EXPECT, which does not leave the test, so
    // the restoring line at the end is reached after a mismatch too.
    const QLocale saved;
    // Only the language is kept: Austria gives "de" and the United Kingdom "en". The C locale
    // names no language, so it gets the full "en-US".
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        { QLocale(QLocale::German, QLocale::Austria), "de" },
        { QLocale(QLocale::English, QLocale::UnitedKingdom), "en" },
        { QLocale::c(), "en-US" },
    };
    for (const auto& row : cases) {
        QLocale::setDefault(row.locale);
        EXPECT_EQ(QMAudioTransciptionRequest::languageCode(), QString::fromLatin1(row.expected)) << row.expected;
    }
    QLocale::setDefault(saved);
}
