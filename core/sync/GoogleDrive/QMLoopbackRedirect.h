#pragma once
// The redirect target of a browser sign-in: an HTTP listener on an
// ephemeral port of 127.0.0.1 (never another interface) that waits for the
// browser to come back to "/quillmark2", answers it with a short page and
// hands the URL it was given to the caller. Requests for other paths get
// 404 and are otherwise ignored. Blocking: use it from one worker thread,
// never the main thread.

#include "qmcoresync_export.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QTcpServer;

class QMCORESYNC_TESTING_EXPORT QMLoopbackRedirect {
public:
    QMLoopbackRedirect();
    ~QMLoopbackRedirect();
    QMLoopbackRedirect(const QMLoopbackRedirect&) = delete;
    QMLoopbackRedirect& operator=(const QMLoopbackRedirect&) = delete;

    // Starts listening; an error when no port can be had.
    QMStatus listen();
    // "http://127.0.0.1:<port>/quillmark2".
    QString redirectURI() const;

    // The URL the browser came back with (path and query as it asked), or
    // signInTimedOut when `limit` passed first.
    QMResult<QUrl> waitForRedirect(std::chrono::milliseconds limit);

private:
    std::unique_ptr<QTcpServer> m_server;
};
