#include "QMCore/WebClient/QMWebEntryResponseFilterV2.h"

QMResult<QMWebEntryReplyParts> QMSplitEntryReply(const QByteArray& body, const QMURLResponse& response)
{
    const qsizetype lineFeed = body.indexOf('\n');
    const QByteArray header = lineFeed < 0 ? body : body.left(lineFeed);
    QMWebEntryReplyParts parts;
    parts.entryBlob = lineFeed < 0 ? QByteArray() : body.mid(lineFeed + 1);
    const nlohmann::json json = nlohmann::json::parse(header.cbegin(), header.cend(), nullptr, false);
    if (json.is_discarded())
        return QMJSONParseError(QStringLiteral("The entry reply's header line is not JSON."));
    if (!json.is_object())
        return QMInvalidObjectError(QStringLiteral("NSDictionary"), QString::fromLatin1(json.type_name()), response);
    if (const auto outcome = json.find("outcome"); outcome != json.end() && outcome->is_string())
        parts.outcome = QString::fromStdString(outcome->get<std::string>());
    const auto revision = json.find("revision");
    if (revision == json.end() || !revision->is_object())
        return QMInvalidResponseWebError(response.url);
    parts.revision = *revision;
    return parts;
}

std::optional<std::any> QMWebEntryResponseFilterV2::filterObject(
    const std::any& object, const QMURLResponse& response, QMError* error) const
{
    const auto* body = std::any_cast<QByteArray>(&object);
    if (!body) {
        if (error)
            *error
                = QMInvalidObjectError(QStringLiteral("NSData"), QString::fromLatin1(object.type().name()), response);
        return std::nullopt;
    }
    QMResult<QMWebEntryReplyParts> parts = QMSplitEntryReply(*body, response);
    if (!parts) {
        if (error)
            *error = parts.error();
        return std::nullopt;
    }
    return std::any(std::move(*parts));
}
