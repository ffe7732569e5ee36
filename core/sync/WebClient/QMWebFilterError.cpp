// The one check of a raw sync server reply through the shared default web error filter.
#include "core/sync/WebClient/QMWebFilterError.h"

#include "core/sync/WebClient/QMHTTPResponseFilter.h"

#include <any>

QMError QMWebFilterErrorMake(QMWebFilterError code)
{
    return QMError(QMWebFilterErrorDomain, code);
}

QMStatus QMWebErrorFilterCheckReply(const QByteArray& data, const QMURLResponse& response)
{
    if (!response.isHTTP)
        return QMWebFilterErrorMake(QMWebFilterError::nonHTTPResponse);
    QMError error;
    if (!QMWebErrorFilter::defaultFilter()->filterObject(std::any(data), response, &error))
        return error;
    return {};
}
