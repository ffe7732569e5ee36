// The system host resolver: looking up a host name's addresses, with abort on cancellation.
#include "core/model/HTTP/QMHostResolver.h"

#include "core/model/HTTP/QMHTTPClient.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkReply>
#include <QTimer>

#include <optional>

// Makes Qt's asynchronous look-up blocking: a local event loop runs until either the answer or the
// deadline quits it, and whether an answer was stored tells the two apart.
QMResult<QList<QMIPAddress>> QMSystemHostResolver::resolve(const QString& host, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    std::optional<QHostInfo> answer;
    // With the loop as context object, the callback runs on this thread and is dropped once the
    // loop is gone, so its references to locals cannot dangle.
    const int lookup = QHostInfo::lookupHost(host, &loop, [&answer, &loop](const QHostInfo& info) {
        answer = info;
        loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Zero or a negative time-out becomes 1 ms: it means hardly any wait, not an unlimited one.
    deadline.start(std::max(timeout, std::chrono::milliseconds(1)));
    if (!answer)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!answer) {
        QHostInfo::abortHostLookup(lookup);
        return QMError(QMHTTPClientErrorDomain, QNetworkReply::TimeoutError,
            { { QMLocalizedDescriptionKey,
                QStringLiteral("The look-up of %1 took longer than its time-out.").arg(host) } });
    }
    if (answer->error() != QHostInfo::NoError || answer->addresses().isEmpty())
        return QMError(QMHTTPClientErrorDomain, QNetworkReply::HostNotFoundError,
            { { QMLocalizedDescriptionKey, QStringLiteral("The host %1 was not found.").arg(host) } });
    QList<QMIPAddress> addresses;
    // Converting through text keeps an IPv6 scope.
    for (const QHostAddress& address : answer->addresses())
        addresses.append(QMIPAddress::fromString(address.toString()));
    return addresses;
}
