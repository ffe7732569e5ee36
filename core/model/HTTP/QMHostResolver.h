#pragma once
// Looking up the addresses of a host name, so a caller can check them
// before anything connects (QMPublicAddressHTTPClient.h). Tests answer with
// addresses of their own instead of asking the network.

#include "qmcoremodel_export.h"
#include "core/model/HTTP/QMIPAddress.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>

#include <chrono>

class QMCOREMODEL_EXPORT QMHostResolver {
public:
    virtual ~QMHostResolver() = default;

    // Every address `host` names; an error of QMHTTPClientErrorDomain when
    // it names none (HostNotFoundError) or the look-up outlasted `timeout`
    // (TimeoutError). Blocks; callable from any thread.
    virtual QMResult<QList<QMIPAddress>> resolve(const QString& host, std::chrono::milliseconds timeout) = 0;
};

// The system's resolver (QHostInfo), waited for in a local event loop.
class QMCOREMODEL_EXPORT QMSystemHostResolver : public QMHostResolver {
public:
    QMResult<QList<QMIPAddress>> resolve(const QString& host, std::chrono::milliseconds timeout) override;
};
