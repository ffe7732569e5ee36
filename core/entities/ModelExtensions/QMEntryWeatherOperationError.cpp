// The error domain of an entry's weather lookup.
#include "core/entities/ModelExtensions/QMEntryWeatherOperationError.h"

QMError makeError(QMEntryWeatherOperationError error)
{
    return QMError(QMEntryWeatherOperationErrorDomain, error);
}
