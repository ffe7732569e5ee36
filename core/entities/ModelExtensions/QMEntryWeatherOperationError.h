#pragma once
// Errors of an entry's weather lookup, in the error domain below with the
// case's raw value as the code.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"

#include <QString>

enum class QMEntryWeatherOperationError : int;
inline const QMErrorDomainOf<QMEntryWeatherOperationError> QMEntryWeatherOperationErrorDomain
    = QStringLiteral("QMEntryWeatherOperationError");

enum class QMEntryWeatherOperationError : int {
    missingEntry = 0,
    entryMissingInformationForWeatherUpdate = 1, // no creation date or no place
    missingEntryManagedObjectContext = 2, // the entry is in no context
};

QMCOREENTITIES_TESTING_EXPORT QMError makeError(QMEntryWeatherOperationError error);
