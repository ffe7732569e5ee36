// Decoding of the client configuration document.

#include "core/model/ClientConfiguration/QMClientConfiguration.h"

#include "core/foundation/Support/QMISO8601.h"

#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

namespace {

// Turns the document's bytes into a configuration, or into one error that says where decoding
// stopped. The top-level object has its keys converted to camel case, then each of the four lists
// is decoded item by item, and each item converts its own keys again. A coding path such as
// "features[2].date" is built up on the way down and ends in the error text. Wrong types and
// unparsable text are reported as corrupt data, absent required values as missing ones. The first
// failure inside a list ends that list, and no partly filled configuration is returned.
QMError corrupt(const QString& codingPath, const QString& reason)
{
    return QMError(QMCocoaErrorDomain, QMCoderReadCorruptError,
        { { QMLocalizedDescriptionKey,
            QStringLiteral("The data couldn't be read because it isn't in the correct format (%1: %2).")
                .arg(codingPath.isEmpty() ? QStringLiteral("document") : codingPath, reason) } });
}

// The path names the enclosing item and the key is given separately, for example "features[0]: no
// value for key "id"".
QMError missing(const QString& codingPath, const QString& key)
{
    return QMError(QMCocoaErrorDomain, QMCoderValueNotFoundError,
        { { QMLocalizedDescriptionKey,
            QStringLiteral("The data couldn't be read because it is missing (%1: no value for key \"%2\").")
                .arg(codingPath, key) } });
}

// Snake case to camel case as the document's keys are matched: leading and
// trailing underscores stay, a key without inner underscores stays as it is,
// otherwise the first word is lower-cased and every later word capitalised.
std::string camelCaseKey(const std::string& key)
{
    // A key that is empty or made of underscores alone has no first word and is returned as it is.
    const size_t first = key.find_first_not_of('_');
    if (first == std::string::npos)
        return key;
    const size_t last = key.find_last_not_of('_');
    const std::string core = key.substr(first, last - first + 1);
    if (core.find('_') == std::string::npos)
        return key;

    const QString coreText = QString::fromStdString(core);
    // The core starts and ends with a non-underscore and has an underscore inside, so there are at
    // least two words and first() is valid. Skipping empty parts makes "a__b" convert like "a_b",
    // to "aB".
    const QStringList words = coreText.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QString joined = words.first().toLower();
    for (qsizetype i = 1; i < words.size(); ++i)
        joined += words[i].left(1).toUpper() + words[i].mid(1).toLower();
    // Puts the outer underscores back. For "_action_requests_", first is 1 and last is 15, giving
    // "_actionRequests_". The tail of each later word is lower-cased, so "user_ID" becomes
    // "userId".
    return key.substr(0, first) + joined.toStdString() + key.substr(last + 1);
}

// The object with its keys converted; the first of two keys that convert
// alike wins.
Json convertedObject(const Json& object)
{
    // An ordered_json object keeps document order, which is what makes "first" mean the earlier
    // key in the text. Only this level is converted; nested objects are copied unchanged and
    // converted by the item decoders.
    Json result = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string key = camelCaseKey(it.key());
        if (!result.contains(key))
            result[key] = it.value();
    }
    return result;
}

QMResult<QString> requiredString(const Json& object, const char* key, const QString& path)
{
    const auto it = object.find(key);
    // An explicit null counts as missing, while a value of another type is corrupt; callers can
    // tell the two apart by the error code.
    if (it == object.end() || it->is_null())
        return missing(path, QString::fromLatin1(key));
    if (!it->is_string())
        return corrupt(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("expected a string"));
    return QString::fromStdString(it->get<std::string>());
}

QMResult<QMClientConfiguration::BooleanItem> decodeBooleanItem(const Json& value, const QString& path)
{
    if (!value.is_object())
        return corrupt(path, QStringLiteral("expected an object"));
    const Json object = convertedObject(value);
    QMResult<QString> id = requiredString(object, "id", path);
    if (!id)
        return id.error();
    const auto enabled = object.find("enabled");
    if (enabled == object.end() || enabled->is_null())
        return missing(path, QStringLiteral("enabled"));
    // JSON numbers are not taken as booleans, so "enabled": 1 is refused.
    if (!enabled->is_boolean())
        return corrupt(path + QStringLiteral(".enabled"), QStringLiteral("expected a boolean"));
    return QMClientConfiguration::BooleanItem { *id, enabled->get<bool>() };
}

QMResult<QMClientConfiguration::DateItem> decodeDateItem(const Json& value, const QString& path)
{
    if (!value.is_object())
        return corrupt(path, QStringLiteral("expected an object"));
    const Json object = convertedObject(value);
    QMResult<QString> id = requiredString(object, "id", path);
    if (!id)
        return id.error();
    QMClientConfiguration::DateItem item { *id, std::nullopt };
    const auto date = object.find("date");
    // Unlike "enabled", the date is optional: the item is kept without one.
    if (date == object.end() || date->is_null())
        return item;
    if (!date->is_string())
        return corrupt(path + QStringLiteral(".date"), QStringLiteral("expected date text"));
    item.date = QMISO8601Parse(QString::fromStdString(date->get<std::string>()), QMISO8601InternetDateTime);
    // A failed parse gives an empty optional, which would look the same as an item without a date.
    // The check keeps a mistyped date from passing as an undated item.
    if (!item.date)
        return corrupt(path + QStringLiteral(".date"), QStringLiteral("expected an internet date-time"));
    return item;
}

// Fills `out` only after every item has decoded. A missing or null list succeeds and leaves `out`
// untouched, so it stays absent, while an empty array gives a present, empty vector.
template <typename Item, typename Decode>
QMStatus decodeList(const Json& document, const char* key, Decode decodeItem, std::optional<std::vector<Item>>& out)
{
    const auto it = document.find(key);
    if (it == document.end() || it->is_null())
        return {};
    const QString path = QString::fromLatin1(key);
    if (!it->is_array())
        return corrupt(path, QStringLiteral("expected an array"));
    std::vector<Item> items;
    items.reserve(it->size());
    for (size_t index = 0; index < it->size(); ++index) {
        // The index goes into the path, so an error in the third feature is reported under
        // "features[2]".
        QMResult<Item> item = decodeItem((*it)[index], path + QStringLiteral("[%1]").arg(index));
        if (!item)
            return item.error();
        items.push_back(std::move(*item));
    }
    out = std::move(items);
    return {};
}

} // namespace

QMResult<QMClientConfiguration> QMClientConfiguration::decode(const QByteArray& json)
{
    // The null callback and the false turn off exceptions: invalid input, including an empty body,
    // comes back as a discarded value, tested next.
    const Json parsed = Json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return corrupt({}, QStringLiteral("not valid JSON"));
    if (!parsed.is_object())
        return corrupt({}, QStringLiteral("expected an object"));
    const Json document = convertedObject(parsed);

    QMClientConfiguration configuration;
    // The braced list is evaluated completely, left to right, before the loop starts. All four
    // lists are therefore decoded even if the first fails, and the error returned is the first in
    // this order: with bad "stats" and bad "features", the one for "stats".
    for (QMStatus status : { decodeList(document, "stats", decodeBooleanItem, configuration.stats),
             decodeList(document, "actionRequests", decodeDateItem, configuration.actionRequests),
             decodeList(document, "debugSettings", decodeBooleanItem, configuration.debugSettings),
             decodeList(document, "features", decodeDateItem, configuration.features) }) {
        if (!status)
            return status.error();
    }
    return configuration;
}
