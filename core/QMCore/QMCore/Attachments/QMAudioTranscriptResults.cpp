#include "QMCore/Attachments/QMAudioTranscriptResults.h"

#include "QMCore/Logging/QMLog.h"

#include <QJsonParseError>
#include <QLocale>

namespace {

// The first alternative's transcript of one result, when the result has the
// expected shape.
std::optional<QString> firstTranscriptOfResult(const QJsonValue& result)
{
    const QJsonObject object = result.toObject();
    if (object.isEmpty())
        return std::nullopt;
    const QJsonArray alternatives = object.value(QStringLiteral("alternatives")).toArray();
    if (alternatives.isEmpty() || !alternatives.first().isObject())
        return std::nullopt;
    const QJsonValue transcript = alternatives.first().toObject().value(QStringLiteral("transcript"));
    if (!transcript.isString())
        return std::nullopt;
    return transcript.toString();
}

} // namespace

QString QMCapitalizedFirstCharacter(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two code units.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return QLocale().toUpper(text.left(length)) + text.mid(length);
}

std::optional<QString> QMTranscriptFromResults(const QJsonArray& results, bool strict)
{
    QString joined;
    for (const QJsonValue& result : results) {
        const std::optional<QString> transcript = firstTranscriptOfResult(result);
        if (!transcript && strict)
            return std::nullopt;
        if (transcript)
            joined += *transcript;
    }
    return QMCapitalizedFirstCharacter(joined);
}

std::optional<QJsonDocument> QMTranscriptionJSON(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        QMLogWarn("%@", QStringLiteral("Unable to serialize json object. Error: ") + error.errorString());
        return std::nullopt;
    }
    return document;
}

std::optional<QString> QMTranscriptFromRecognitionAnswer(const QByteArray& body)
{
    const std::optional<QJsonDocument> document = QMTranscriptionJSON(body);
    if (!document)
        return std::nullopt;
    const QJsonObject object = document->object();
    const QJsonValue results = object.value(QStringLiteral("results"));
    if (object.isEmpty() || !results.isArray())
        return std::nullopt;
    return QMTranscriptFromResults(results.toArray(), false);
}

std::optional<QString> QMTranscriptionOperationName(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    const std::optional<QJsonDocument> document = QMTranscriptionJSON(body);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    const QString name = object.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QMTranscriptionPoll QMTranscriptionPollFromAnswer(const QByteArray& body)
{
    if (body.isEmpty())
        return {};
    const std::optional<QJsonDocument> document = QMTranscriptionJSON(body);
    if (!document)
        return { QMTranscriptionPoll::State::failed, QString() };
    const QJsonObject object = document->object();
    if (!object.value(QStringLiteral("done")).toBool(false))
        return {};
    const QJsonValue response = object.value(QStringLiteral("response"));
    const QJsonValue results = response.toObject().value(QStringLiteral("results"));
    if (!response.isObject() || !results.isArray())
        return { QMTranscriptionPoll::State::failed, QString() };
    const std::optional<QString> text = QMTranscriptFromResults(results.toArray(), true);
    if (!text)
        return { QMTranscriptionPoll::State::failed, QString() };
    return { QMTranscriptionPoll::State::done, *text };
}
