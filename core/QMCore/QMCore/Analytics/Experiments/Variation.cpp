/*
 * Converts experiment variations between plain text, a JSON object and the in-memory value, and
 * reads a whole assignments document from raw JSON. In JSON the case is the key: encoded() writes
 * exactly one case key, and Variation::decode() insists on exactly one. Both decoders return
 * either a complete value or an error, never a partial result. Their errors share one domain and
 * the code 1, so only the description tells them apart.
 */
#include "QMCore/Analytics/Experiments/Variation.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

inline const QString kDecodingErrorDomain = QStringLiteral("VarioraDecodingErrorDomain");

QMError decodingError(const QString& description)
{
    return QMError::withDescription(kDecodingErrorDomain, 1, description);
}

} // namespace

// Never fails: text that matches neither word exactly becomes a custom treatment. The match is
// case-sensitive, so "Control" gives customTreatment("Control"), not control().
Variation Variation::fromText(const QString& text)
{
    if (text == QStringLiteral("control"))
        return control();
    if (text == QStringLiteral("treatment"))
        return treatment();
    return customTreatment(text);
}

QJsonObject Variation::encoded() const
{
    switch (m_case) {
    case Case::control:
        return { { QStringLiteral("control"), QJsonObject() } };
    case Case::treatment:
        return { { QStringLiteral("treatment"), QJsonObject() } };
    case Case::customTreatment:
        return { { QStringLiteral("customTreatment"), QJsonObject { { QStringLiteral("name"), m_name } } } };
    }
    // Reached only if m_case holds none of the enumerators. With no default label, a compiler can
    // warn when a new case is not handled above.
    return {};
}

QMResult<Variation> Variation::decode(const QJsonObject& object)
{
    const QStringList caseKeys { QStringLiteral("control"), QStringLiteral("treatment"),
        QStringLiteral("customTreatment") };
    QStringList present;
    for (const QString& key : caseKeys) {
        if (object.contains(key))
            present.append(key);
    }
    // Only the known keys are counted, so an unrelated extra key does no harm, while an object
    // with none or two of them is refused.
    if (present.size() != 1)
        return decodingError(QStringLiteral("Invalid number of keys found, expected one."));
    if (present.first() == QStringLiteral("control"))
        return control();
    if (present.first() == QStringLiteral("treatment"))
        return treatment();
    // A value of the wrong type turns into an empty object here, so a missing name and a malformed
    // case both end at the isString check.
    const QJsonValue name = object.value(QStringLiteral("customTreatment")).toObject().value(QStringLiteral("name"));
    if (!name.isString())
        return decodingError(QStringLiteral("The customTreatment case needs a string \"name\"."));
    return customTreatment(name.toString());
}

QMResult<Assignments> Assignments::decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return decodingError(QStringLiteral("The data is not valid JSON: ") + parseError.errorString());
    if (!document.isObject())
        return decodingError(QStringLiteral("Expected an object at the top level."));
    const QJsonObject object = document.object();
    const QJsonValue ttl = object.value(QStringLiteral("ttl"));
    // JSON numbers arrive as doubles, so the round trip through qint64 finds fractions: 3.5
    // becomes 3 and is refused, 3600.0 passes. A missing key is not a double and fails too.
    if (!ttl.isDouble() || ttl.toDouble() != double(qint64(ttl.toDouble())))
        return decodingError(QStringLiteral("The key \"ttl\" is missing or not an integer."));
    const QJsonValue variations = object.value(QStringLiteral("variations"));
    if (!variations.isObject())
        return decodingError(QStringLiteral("The key \"variations\" is missing or not an object."));
    Assignments assignments;
    assignments.ttl = qint64(ttl.toDouble());
    const QJsonObject map = variations.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Null is kept as an entry without a value, so that key stays distinct from one that is
        // not in the map at all.
        if (it.value().isNull())
            assignments.variations.insert(it.key(), std::nullopt);
        else if (it.value().isString())
            assignments.variations.insert(it.key(), it.value().toString());
        else
            return decodingError(QStringLiteral("The variation of \"%1\" is neither text nor null.").arg(it.key()));
    }
    return assignments;
}
