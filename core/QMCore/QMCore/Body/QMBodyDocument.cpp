/*
 * Turns body JSON into a checked tree and back, and translates attachment objects to moment URLs
 * and back. parseDocument settles the shape once, so its callers can walk "contents" as an array
 * of objects without testing it again. The two kind mappings are inverses, and an empty result
 * means no counterpart, on which both URL conversions give up.
 */
#include "QMCore/Body/QMBodyDocument.h"

#include "QMCore/Body/QMMomentURL.h"

namespace qm_body {

std::optional<nlohmann::json> parseDocument(const QString& json)
{
    if (json.isEmpty())
        return nlohmann::json{ { "contents", nlohmann::json::array() } };
    const QByteArray utf8 = json.toUtf8();
    // The last argument turns parse exceptions off; a syntax error yields a discarded value, which
    // the next test catches.
    nlohmann::json root = nlohmann::json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    auto contents = root.find("contents");
    // A missing or null "contents" is replaced by an empty array, while another type, such as a
    // string, rejects the whole document.
    if (contents == root.end() || contents->is_null())
        root["contents"] = nlohmann::json::array();
    else if (!contents->is_array())
        return std::nullopt;
    for (const nlohmann::json& node : root["contents"]) {
        if (!node.is_object())
            return std::nullopt;
    }
    return root;
}

QString writeDocument(const nlohmann::json& document)
{
    return QString::fromStdString(document.dump());
}

QString toQString(const nlohmann::json& string)
{
    return string.is_string() ? QString::fromStdString(string.get<std::string>()) : QString();
}

QString objectTypeForMomentType(const QString& momentType)
{
    if (momentType == QLatin1String("image"))
        return QStringLiteral("photo");
    if (momentType == QLatin1String("audio") || momentType == QLatin1String("video")
        || momentType == QLatin1String("pdfAttachment"))
        return momentType;
    return {};
}

QString momentTypeForObjectType(const QString& objectType)
{
    if (objectType == QLatin1String("photo"))
        return QStringLiteral("image");
    if (objectType == QLatin1String("audio") || objectType == QLatin1String("video")
        || objectType == QLatin1String("pdfAttachment"))
        return objectType;
    return {};
}

std::optional<QUrl> momentURLOfObject(const nlohmann::json& object)
{
    // value() throws on anything but an object, so this test must come first. A missing or
    // non-string key then reads as an empty string and ends in no URL.
    if (!object.is_object())
        return std::nullopt;
    const QString kind = momentTypeForObjectType(toQString(object.value("type", nlohmann::json())));
    const QString identifier = toQString(object.value("identifier", nlohmann::json()));
    if (kind.isEmpty() || identifier.isEmpty())
        return std::nullopt;
    return urlWithMomentType(kind, identifier);
}

std::optional<nlohmann::json> objectForMomentURL(const QUrl& url)
{
    if (url.scheme() != QMMomentURLScheme)
        return std::nullopt;
    const QString type = objectTypeForMomentType(momentType(url));
    const QString identifier = momentID(url);
    if (type.isEmpty() || identifier.isEmpty())
        return std::nullopt;
    return nlohmann::json{ { "type", type.toStdString() }, { "identifier", identifier.toStdString() } };
}

} // namespace qm_body
