// The entry revision error: its description and conversion to a core error.
#include "core/model/Model/RevisionError.h"

#include "core/foundation/Localization/QMLocalizedString.h"

QString RevisionError::errorDescription() const
{
    switch (m_kind) {
    case Kind::network:
        return m_message;
    case Kind::noRevisions:
        break;
    }
    return QMCoreLocalizedString(QStringLiteral("No Revisions Found"),
        QStringLiteral("Description of an error when no revisions found for entry"));
}

QMError RevisionError::toError() const
{
    return QMError::withDescription(RevisionErrorDomain, m_kind, errorDescription());
}
