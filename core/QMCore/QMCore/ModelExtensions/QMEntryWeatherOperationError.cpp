// The error domain of an entry's weather lookup.
#include "QMCore/ModelExtensions/QMEntryWeatherOperationError.h"

QMError makeError(QMEntryWeatherOperationError error)
{
    return QMError(QMEntryWeatherOperationErrorDomain, static_cast<int>(error));
}
