#pragma once
// The platform-neutral URL request and reply values of the web layer: what
// a request builder hands to a transport, and what the transport reports
// back. Header names compare without case, as in HTTP.

#include "qmcoresync_export.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <optional>

using QMHTTPHeaderFields = QList<QPair<QByteArray, QByteArray>>;

struct QMCORESYNC_EXPORT QMURLRequest {
    QUrl url;
    QByteArray httpMethod = "GET";
    std::optional<QByteArray> httpBody;
    QMHTTPHeaderFields headerFields;
    double timeoutInterval = 60.0; // seconds

    // The value of the field `name`, else nothing.
    std::optional<QByteArray> value(const QByteArray& name) const;
    // Replaces the field `name` (keeping its place), or removes it when
    // `value` is nothing.
    void setValue(const QByteArray& name, const std::optional<QByteArray>& value);
    // A short description for logs: the URL.
    QString description() const { return url.toString(); }
};

// What came back. A transport that got no reply at all reports no response;
// `isHTTP` is false for a reply that is not an HTTP reply.
struct QMCORESYNC_EXPORT QMURLResponse {
    QUrl url;
    bool isHTTP = true;
    int statusCode = 0;
    QMHTTPHeaderFields headerFields;

    std::optional<QByteArray> value(const QByteArray& name) const;
};
