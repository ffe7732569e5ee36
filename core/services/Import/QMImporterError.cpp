// The importer error cases of QMImporterErrorDomain, known by their case number.
#include "core/services/Import/QMImporterError.h"

// Packs importer error cases into general QMError values and gets them back out. Make stores the
// case number as the code, Case reverses that after checking domain and range, and Is builds on
// Case.
QMError QMImporterErrorMake(QMImporterError error)
{
    return QMError(QMImporterErrorDomain, error);
}

std::optional<QMImporterError> QMImporterErrorCase(const QMError& error)
{
    // The bounds are the first and last enumerators, so a case added after unknownDirectoryName is
    // answered as nullopt until the upper bound moves with it. Code 5 converts; code 6 does not.
    if (error.domain() != QMImporterErrorDomain || error.code() < static_cast<int>(QMImporterError::streamCreationError)
        || error.code() > static_cast<int>(QMImporterError::unknownDirectoryName))
        return std::nullopt;
    return static_cast<QMImporterError>(error.code());
}

bool QMImporterErrorIs(const QMError& error, QMImporterError expected)
{
    // An empty optional never equals a case, so an error of another domain gives false.
    return QMImporterErrorCase(error) == expected;
}

QString QMImporterErrorName(QMImporterError error)
{
    switch (error) {
    case QMImporterError::streamCreationError:
        return QStringLiteral("streamCreationError");
    case QMImporterError::noJSONFilesFound:
        return QStringLiteral("noJSONFilesFound");
    case QMImporterError::userCancelled:
        return QStringLiteral("userCancelled");
    case QMImporterError::parsedJSONIncorrect:
        return QStringLiteral("parsedJSONIncorrect");
    case QMImporterError::journalCreationError:
        return QStringLiteral("journalCreationError");
    case QMImporterError::unknownDirectoryName:
        return QStringLiteral("unknownDirectoryName");
    }
    return QString::number(static_cast<int>(error));
}
