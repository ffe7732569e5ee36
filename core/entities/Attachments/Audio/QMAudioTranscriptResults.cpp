// Parsing speech-service answers: the recognised text of a result list, an accepted operation's
// name and a polled operation's state.
#include "core/entities/Attachments/Audio/QMAudioTranscriptResults.h"

#include "core/foundation/JSON/QMJSONMember.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QLocale>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// The first alternative's transcript of one result, when the result has the
// expected shape.
std::optional<QString> firstTranscriptOfResult(const json& result)
{
    if (!result.is_object() || result.empty())
        return std::nullopt;
    const json& alternatives = QMJSONMember(result, "alternatives");
    // The order matters: front() on an empty array is undefined, so emptiness is ruled out first.
    // Later alternatives are ignored.
    if (!alternatives.is_array() || alternatives.empty() || !alternatives.front().is_object())
        return std::nullopt;
    const json& transcript = QMJSONMember(alternatives.front(), "transcript");
    // get<std::string>() throws on any other JSON type, so the type is tested before the read.
    if (!transcript.is_string())
        return std::nullopt;
    return QString::fromStdString(transcript.get<std::string>());
}

// The parse of a body that must be JSON: nothing (logged) when it is not.
std::optional<json> transcriptionJSON(const QByteArray& body)
{
    QMResult<json> parsed = qm_ParseJSON(body);
    if (!parsed) {
        QMLogWarn("%@", QStringLiteral("Unable to serialize json object. Error: ") + parsed.error().description());
        return std::nullopt;
    }
    return std::move(*parsed);
}

} // namespace

QString QMCapitalizedFirstCharacter(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A character outside the basic plane takes two code units.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    // Upper-casing can lengthen the text, "ß" becoming "SS", so the result is joined from two
    // parts instead of being changed in place. The rest keeps its case.
    return QLocale().toUpper(text.left(length)) + text.mid(length);
}

std::optional<QString> QMTranscriptFromResults(const json& results, bool strict)
{
    QString joined;
    // Anything but an array gives the empty text, even when strict, so both callers check the type
    // first.
    if (results.is_array()) {
        for (const json& result : results) {
            const std::optional<QString> transcript = firstTranscriptOfResult(result);
            // For results with "a", no text and "b", the lenient mode gives "Ab" and the strict
            // mode gives nothing.
            if (!transcript && strict)
                return std::nullopt;
            // Joined without a separator, so spaces must come from the transcripts: "hello" and "
            // world" give "Hello world".
            if (transcript)
                joined += *transcript;
        }
    }
    return QMCapitalizedFirstCharacter(joined);
}

std::optional<QString> QMTranscriptFromRecognitionAnswer(const QByteArray& body)
{
    const std::optional<json> document = transcriptionJSON(body);
    if (!document)
        return std::nullopt;
    const json& results = QMJSONMember(*document, "results");
    // A missing list is a failure, while an empty one is an answer and gives "".
    if (!document->is_object() || document->empty() || !results.is_array())
        return std::nullopt;
    return QMTranscriptFromResults(results, false);
}

std::optional<QString> QMTranscriptionOperationName(const QByteArray& body)
{
    // Returns before the parse, so an empty body leaves no log line.
    if (body.isEmpty())
        return std::nullopt;
    const std::optional<json> document = transcriptionJSON(body);
    if (!document || !document->is_object())
        return std::nullopt;
    // Iterating an object visits its values. One that is not a string rejects the whole answer:
    // {"name":"7","done":false} gives no name.
    for (const json& value : *document) {
        if (!value.is_string())
            return std::nullopt;
    }
    const json& name = QMJSONMember(*document, "name");
    // An empty name would make the poll address the operations folder itself.
    if (!name.is_string() || name.get_ref<const std::string&>().empty())
        return std::nullopt;
    return QString::fromStdString(name.get<std::string>());
}

QMTranscriptionPoll QMTranscriptionPollFromAnswer(const QByteArray& body)
{
    // The default state is pending, so an empty body leads to another poll and not to a failure.
    if (body.isEmpty())
        return {};
    const std::optional<json> document = transcriptionJSON(body);
    if (!document)
        return { QMTranscriptionPoll::State::failed, QString() };
    const json& done = QMJSONMember(*document, "done");
    // A "done" that is absent or not a boolean also counts as pending: {"name":"7"} is polled
    // again.
    if (!done.is_boolean() || !done.get<bool>())
        return {};
    const json& response = QMJSONMember(*document, "response");
    const json& results = QMJSONMember(response, "results");
    // Finished without a result list, as in {"done":true}, is a failure and ends the polling.
    if (!response.is_object() || !results.is_array())
        return { QMTranscriptionPoll::State::failed, QString() };
    // Strict, so one unreadable result fails the operation instead of leaving a gap in the text.
    const std::optional<QString> text = QMTranscriptFromResults(results, true);
    if (!text)
        return { QMTranscriptionPoll::State::failed, QString() };
    return { QMTranscriptionPoll::State::done, *text };
}
