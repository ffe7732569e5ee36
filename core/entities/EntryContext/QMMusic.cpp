// The music record's global identifier and JSON properties.
#include "core/entities/EntryContext/QMMusic.h"

#include "core/model/ManagedObjects/QMJSONProp.h"

// Derives a music record's identifier from its entry's uuid and pairs each JSON attribute with the
// handler for its value type.
std::optional<QString> QMMusic::globalIdentifier()
{
    const QString uuid = QMManagedObject::valueForKeyPath(this, QStringLiteral("entry.uuid")).toString();
    // Without this check, records lacking a uuid would all share the identifier "-music".
    if (uuid.isEmpty())
        return std::nullopt;
    return uuid + QStringLiteral("-music");
}

QMJSONProps QMMusic::jsonProps() const
{
    const QMJSONPropRef string = QMJSONPropClass<QMJSONPropStr>();
    const QMJSONPropRef number = QMJSONPropClass<QMJSONPropNum>();
    return {
        { QMMusicAttributes::album(), string },
        { QMMusicAttributes::albumYear(), number },
        { QMMusicAttributes::artist(), string },
        { QMMusicAttributes::track(), string },
    };
}
