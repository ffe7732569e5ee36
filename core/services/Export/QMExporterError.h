#pragma once
// The failures of an export, as errors of the domain QMExporterErrorDomain.

#include "platform/foundation/QMError.h"

#include <QString>

enum class QMExporterErrorCode : int;
inline const QMErrorDomainOf<QMExporterErrorCode> QMExporterErrorDomain
    = QStringLiteral("QMCore.QMExporterErrorDomain");

enum class QMExporterErrorCode : int {
    // An output file or its stream could not be made.
    streamCreationError = 0,
    // The export was cancelled through its progress.
    userCancelled = 1,
    // An output stream refused bytes, so an output file is incomplete.
    streamWriteError = 2,
    // An entry held a value the JSON writer cannot represent.
    jsonWriterError = 3,
};

inline QMError QMExporterError(QMExporterErrorCode code, QVariantMap userInfo = {})
{
    return QMError(QMExporterErrorDomain, code, std::move(userInfo));
}
