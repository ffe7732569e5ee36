// Reading a place service reply: the places of its "results" array, and its errors.
#include "core/entities/Places/Geocoding/QMPlaceServiceReply.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

// Turns a place service's HTTP reply into either its "results" array or one of the caller's two
// prepared errors, copied and given a message that names the service. An empty array counts as
// success.
QMResult<nlohmann::json> QMPlaceServiceResults(const QMHTTPResponse& response, const QMPlaceServiceErrors& errors)
{
    if (!response.isSuccess()) {
        QMError refused = errors.status;
        refused.userInfo().insert(QMLocalizedDescriptionKey,
            QStringLiteral("The %1 answered with status %2.").arg(errors.serviceName).arg(response.statusCode));
        refused.userInfo().insert(QStringLiteral("statusCode"), response.statusCode);
        return refused;
    }
    const QMResult<nlohmann::json> document = qm_ParseJSON(response.body);
    if (document && document->is_object()) {
        // A missing "results" and one of another type both fall through to the malformed error, as
        // does a body that is no JSON object.
        const auto found = document->find("results");
        if (found != document->end() && found->is_array())
            return *found;
    }
    QMError malformed = errors.malformed;
    malformed.userInfo().insert(
        QMLocalizedDescriptionKey, QStringLiteral("The %1's reply could not be read.").arg(errors.serviceName));
    return malformed;
}

QString QMPlaceServiceText(const nlohmann::json& object, const char* key)
{
    // On anything but an object, find gives end(), so an odd array entry reads as empty text.
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}
