#pragma once
// The parsed form of an entry body document shared by the serializer, the
// exporter and the markdown converter.

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace qm_body {

// The document root, with "contents" an array; "" reads as an empty
// document. None for a text that is not a body document.
std::optional<nlohmann::json> parseDocument(const QString& json);
QString writeDocument(const nlohmann::json& document);
QString toQString(const nlohmann::json& string);

// The embedded-object kind of a moment kind and back ("image" <-> "photo").
QString objectTypeForMomentType(const QString& momentType);
QString momentTypeForObjectType(const QString& objectType);
// The moment URL of an attachment object; none for other objects.
std::optional<QUrl> momentURLOfObject(const nlohmann::json& object);
// An attachment object for a moment URL; none for another URL.
std::optional<nlohmann::json> objectForMomentURL(const QUrl& url);

} // namespace qm_body
