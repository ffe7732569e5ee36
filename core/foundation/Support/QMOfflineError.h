#pragma once
// Whether an error only says the device has no internet connection, so that
// failure counts can leave it out.

#include "platform/foundation/QMError.h"

inline bool isNotConnectedToInternet(const QMError& error)
{
    return error.is(QStringLiteral("NSURLErrorDomain"), -1009);
}
