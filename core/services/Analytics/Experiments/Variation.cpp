// Experiment variations: reading one from its text, its coded form, and decoding the service's
// assignments reply.
#include "core/services/Analytics/Experiments/Variation.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// Reads a variation from plain text or from its coded JSON, and decodes the service's assignments
// reply. Both decoders stop at the first problem and return an error instead of a partial value;
// their errors share one domain and code and differ in the description. Assignments keeps each
// variation as raw text, which Variation::fromText can turn into a case later.
QMError decodingError(const QString& description)
{
    return QMError::withDescription(kDecodingErrorDomain, VariationDecodingFailedError, description);
}

} // namespace

Variation Variation::fromText(const QString& text)
{
    if (text == QStringLiteral("control"))
        return control();
    if (text == QStringLiteral("treatment"))
        return treatment();
    // There is no failure: "Control" with a capital or an empty text also becomes a custom
    // treatment.
    return customTreatment(text);
}

nlohmann::json Variation::encoded() const
{
    switch (m_case) {
    case Case::control:
        return { { "control", nlohmann::json::object() } };
    case Case::treatment:
        return { { "treatment", nlohmann::json::object() } };
    case Case::customTreatment:
        return { { "customTreatment", { { "name", m_name.toStdString() } } } };
    }
    // The switch returns for each named case; this covers a value outside the enumeration.
    return nlohmann::json::object();
}

QMResult<Variation> Variation::decode(const nlohmann::json& object)
{
    static const char* const caseKeys[] = { "control", "treatment", "customTreatment" };
    std::string present;
    int count = 0;
    for (const char* key : caseKeys) {
        // A value that is not an object counts no keys, so it ends in the same error as an object
        // naming no case.
        if (object.is_object() && object.contains(key)) {
            present = key;
            ++count;
        }
    }
    // With "control" and "treatment" both present the count is 2 and decoding fails; "control"
    // beside an unknown key counts 1 and passes.
    if (count != 1)
        return decodingError(QStringLiteral("Invalid number of keys found, expected one."));
    // The value under "control" or "treatment" is not looked at; only customTreatment carries
    // content that is checked.
    if (present == "control")
        return control();
    if (present == "treatment")
        return treatment();
    const nlohmann::json& custom = object.at("customTreatment");
    const auto name = custom.is_object() ? custom.find("name") : custom.end();
    // The object test comes first, so the iterator is dereferenced only when it points at a real
    // member.
    if (!custom.is_object() || name == custom.end() || !name->is_string())
        return decodingError(QStringLiteral("The customTreatment case needs a string \"name\"."));
    return customTreatment(QString::fromStdString(name->get<std::string>()));
}

namespace {

// A whole number of seconds: an integer, or a floating-point number without
// a fraction (the service has sent both).
std::optional<qint64> wholeNumber(const nlohmann::json& value)
{
    // The JSON library reports unsigned numbers as integers too, and its parser stores
    // non-negative ones as unsigned. A parsed -5 is taken here, a parsed 300 in the next branch.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<quint64>();
        // A larger value would turn negative in the conversion to qint64.
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies just under 2^63 (about 9.223e18), so the conversion cannot overflow.
        // 3600.0 gives 3600, 3600.5 gives nothing.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(number);
    }
    return std::nullopt;
}

} // namespace

QMResult<Assignments> Assignments::decode(const QByteArray& json)
{
    QMResult<nlohmann::json> parsed = qm_ParseJSON(json);
    if (!parsed)
        return decodingError(QStringLiteral("The data is not valid JSON: ") + parsed.error().description());
    const nlohmann::json& object = *parsed;
    if (!object.is_object())
        return decodingError(QStringLiteral("Expected an object at the top level."));
    const auto ttl = object.find("ttl");
    const std::optional<qint64> seconds = ttl == object.end() ? std::nullopt : wholeNumber(*ttl);
    if (!seconds)
        return decodingError(QStringLiteral("The key \"ttl\" is missing or not an integer."));
    const auto variations = object.find("variations");
    if (variations == object.end() || !variations->is_object())
        return decodingError(QStringLiteral("The key \"variations\" is missing or not an object."));
    Assignments assignments;
    assignments.ttl = *seconds;
    for (auto it = variations->begin(); it != variations->end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // A null keeps its key with no text, so the experiment still counts as one the reply
        // named; Variora::store relies on this for the enrolled list.
        if (it->is_null())
            assignments.variations.insert(key, std::nullopt);
        else if (it->is_string())
            assignments.variations.insert(key, QString::fromStdString(it->get<std::string>()));
        else
            return decodingError(QStringLiteral("The variation of \"%1\" is neither text nor null.").arg(key));
    }
    return assignments;
}
