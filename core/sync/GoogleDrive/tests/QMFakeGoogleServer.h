#pragma once
// A fake of Google's OAuth authorization and token endpoints and of the
// Drive files API, on 127.0.0.1 over HTTPS, with a fake browser.
//
// Authorization (GET /o/oauth2/v2/auth) checks the client, the loopback
// redirect, the S256 challenge and the presence of a state, remembers them
// with a fresh code and answers a page whose whole body is the redirect URL
// (code and state in its query), which the fake browser then opens. The
// token endpoint (POST /token, form body) hands out an access token only for
// a known, unused code whose redirect matches and whose verifier hashes to
// the challenge. The Drive routes need that token as bearer.

#include "core/sync/WebClient/tests/QMFakeHTTPSServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

class QMFakeGoogleServer {
public:
    struct File {
        QString id;
        std::optional<QString> name;
        QByteArray content;
    };
    struct Failure {
        int status = 0; // 0: none
        bool drop = false;
    };

    QMFakeGoogleServer();
    ~QMFakeGoogleServer(); // joins the browser threads

    // Points the QMGoogle* settings at this server (cleared on destruction).
    void installSettings() const;

    QMFakeHTTPSServer& http() { return m_server; }
    QUrl baseURL() const { return m_server.baseURL(); }

    void addFile(const File& file);
    QList<File> files() const;
    void setNextPageToken(const std::optional<QString>& token);
    // The next request to a path starting with `prefix` fails so.
    void failNext(const QByteArray& prefix, Failure failure);

    // What the fake browser does with the redirect URL before opening it.
    void setRedirectTamper(std::function<QUrl(QUrl)> tamper);
    // A presenter for QMGoogleDriveKeyManager: opens the page in the fake
    // browser on a thread of its own and follows the page to the redirect.
    std::function<void(const QUrl&)> browser();

    // Requests whose path starts with `prefix`, in order.
    QList<QMFakeRequest> requestsTo(const QByteArray& prefix) const;
    int tokensIssued() const;
    QString lastAccessToken() const;

private:
    QMFakeReply handle(const QMFakeRequest& request);
    QMFakeReply authorize(const QMFakeRequest& request);
    QMFakeReply exchange(const QMFakeRequest& request);
    QMFakeReply drive(const QMFakeRequest& request);
    void openInBrowser(const QUrl& url);

    QMFakeHTTPSServer m_server;
    mutable std::mutex m_mutex;
    struct Grant {
        QString redirectURI;
        QString challenge;
        bool used = false;
    };
    QMap<QString, Grant> m_grants; // by code
    QList<QString> m_accessTokens;
    QList<File> m_files;
    std::optional<QString> m_nextPageToken;
    QMap<QByteArray, Failure> m_failures;
    std::function<QUrl(QUrl)> m_tamper;
    std::vector<std::thread> m_browsers;
    int m_counter = 0;
};

} // namespace testsupport
