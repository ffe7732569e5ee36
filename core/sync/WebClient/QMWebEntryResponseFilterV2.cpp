// The entry reply filter: the JSON line, then the entry blob, as a QMWebEntryResponseV2.
#include "core/sync/WebClient/QMWebEntryResponseFilterV2.h"

std::optional<std::any> QMWebEntryResponseFilterV2::filterObject(
    const std::any& object, const QMURLResponse& response, QMError* error) const
{
    const auto* body = std::any_cast<QByteArray>(&object);
    if (!body) {
        if (error)
            *error = QMNotBytesError(object, response);
        return std::nullopt;
    }
    // The split at the first line feed and the header's reading belong to
    // the reply record itself.
    QMResult<QMWebEntryResponseV2> reply = QMWebEntryResponseV2::fromReplyData(*body);
    if (!reply) {
        if (error)
            *error = reply.error();
        return std::nullopt;
    }
    return std::any(std::move(*reply));
}
