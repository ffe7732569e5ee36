// The CSV record and import errors of QMCSVErrorDomain, with column and entry index in the user
// info.
#include "core/services/Import/QMCSVError.h"

QMError QMCSVErrorMake(QMCSVError error)
{
    return QMError(QMCSVErrorDomain, error);
}

QMError QMCSVMissingHeaderError(const QString& column)
{
    return QMError(QMCSVErrorDomain, QMCSVError::missingHeader, { { QMCSVErrorColumnKey, column } });
}

QMError QMCSVDataFormatError(qint64 entryIndex, const QString& column)
{
    // makeEntries() reads the column back from this payload for its log line.
    return QMError(QMCSVErrorDomain, QMCSVError::dataFormatError,
        { { QMCSVErrorEntryIndexKey, entryIndex }, { QMCSVErrorColumnKey, column } });
}

QMError QMCSVFormatErrorMake(QMCSVFormatError error, QVariantMap payload)
{
    return QMError(QMCSVFormatErrorDomain, error, std::move(payload));
}

std::optional<QMCSVError> QMCSVErrorCase(const QMError& error)
{
    // The range is tested before the cast, so codes such as -1 or 6 give no case. The upper bound
    // names the last enumerator: a case added after journalCreationError is not recognised until
    // the bound moves with it.
    if (error.domain() != QMCSVErrorDomain || error.code() < int(QMCSVError::missingHeader)
        || error.code() > int(QMCSVError::journalCreationError))
        return std::nullopt;
    return QMCSVError(error.code());
}
