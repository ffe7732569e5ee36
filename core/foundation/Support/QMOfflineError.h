#pragma once
// Whether an error only says the device has no internet connection, so that
// failure counts can leave it out.

#include "core/foundation/Support/QMURLError.h"

#include "platform/foundation/QMError.h"

inline bool isNotConnectedToInternet(const QMError& error)
{
    return error.is(QMURLErrorDomain, QMURLErrorNotConnectedToInternet);
}
