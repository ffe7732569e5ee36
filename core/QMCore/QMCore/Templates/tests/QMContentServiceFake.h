#pragma once
// A content service on 127.0.0.1 for tests: answers each GraphQL operation
// (by its "operationName") with the JSON the test set, or with an HTTP
// status of its own; every request is recorded by the underlying server.

#include "QMCore/Configuration/tests/FakeHTTPServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace testsupport {

class FakeContentService {
public:
    FakeContentService()
    {
        m_server.setHandler([this](const FakeHTTPRequest& request) {
            const QString name =
                QJsonDocument::fromJson(request.body).object().value(QStringLiteral("operationName")).toString();
            const auto reply = m_replies.constFind(name);
            if (reply == m_replies.constEnd())
                return FakeHTTPReply {404, QByteArrayLiteral("<html>not here</html>"), "text/html"};
            return *reply;
        });
    }

    QUrl endpoint() const
    {
        QUrl url = m_server.baseURL();
        url.setPath(QStringLiteral("/api/graphcms"));
        return url;
    }

    // The answer body {"data": data} for the operation.
    void answer(const QString& operationName, const QJsonObject& data)
    {
        m_replies.insert(operationName,
                         {200, QJsonDocument(QJsonObject {{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact)});
    }
    void reply(const QString& operationName, FakeHTTPReply reply) { m_replies.insert(operationName, reply); }

    QList<FakeHTTPRequest> requests() const { return m_server.requests(); }
    // The requests of one operation.
    QList<FakeHTTPRequest> requests(const QString& operationName) const
    {
        QList<FakeHTTPRequest> matching;
        for (const FakeHTTPRequest& request : m_server.requests()) {
            if (QJsonDocument::fromJson(request.body).object().value(QStringLiteral("operationName")).toString()
                == operationName)
                matching.append(request);
        }
        return matching;
    }

private:
    FakeHTTPServer m_server;
    QHash<QString, FakeHTTPReply> m_replies;
};

} // namespace testsupport
