// The legacy package errors: "QMErrorDomain" with a formatted description.
#include "core/services/Legacy/QMLegacyPackageErrors.h"

#include "core/entities/Journals/QMJournal.h"

QMError QMLegacyPackageError(QMErrorCode code, const QString& description, const std::optional<QMError>& underlying)
{
    QMError error = QMError::withDescription(QMErrorDomain, code, description);
    if (underlying)
        error.setUnderlyingError(*underlying);
    return error;
}
