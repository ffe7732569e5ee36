#pragma once
// The variation of one experiment for this user, and the service's reply.

#include "qmcoreservices_export.h"
#include <QMap>
#include <QString>

#include "platform/foundation/QMError.h"

#include <optional>

#include <nlohmann/json_fwd.hpp>

// A variation or an assignments reply that does not decode.
enum VariationDecodingErrorCode : int;
inline const QMErrorDomainOf<VariationDecodingErrorCode> kDecodingErrorDomain
    = QStringLiteral("VarioraDecodingErrorDomain");
enum VariationDecodingErrorCode : int {
    VariationDecodingFailedError = 1,
};

class QMCORESERVICES_EXPORT Variation {
public:
    enum class Case { control, treatment, customTreatment };

    static Variation control() { return Variation(Case::control, {}); }
    static Variation treatment() { return Variation(Case::treatment, {}); }
    static Variation customTreatment(const QString& name) { return Variation(Case::customTreatment, name); }
    // "control", "treatment", else a custom treatment of that name (exact,
    // case-sensitive).
    static Variation fromText(const QString& text);

    Case kind() const { return m_case; }
    // The custom treatment's name; empty for the other cases.
    const QString& name() const { return m_name; }

    // {"control": {}}, {"treatment": {}} or {"customTreatment": {"name": …}}.
    nlohmann::json encoded() const;
    // Exactly one key naming a case (others ignored), else a type mismatch
    // "Invalid number of keys found, expected one.".
    static QMResult<Variation> decode(const nlohmann::json& object);

    bool operator==(const Variation&) const = default;

private:
    Variation(Case c, QString name)
        : m_case(c)
        , m_name(std::move(name))
    {
    }
    Case m_case;
    QString m_name;
};

struct QMCORESERVICES_EXPORT Assignments {
    qint64 ttl = 0;
    // Experiment name to variation text; none where the user has none.
    QMap<QString, std::optional<QString>> variations;

    // Both "ttl" (integer) and "variations" (object of strings or nulls)
    // are required.
    static QMResult<Assignments> decode(const QByteArray& json);
};
