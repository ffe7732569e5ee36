#pragma once
// A content service on 127.0.0.1 for tests: answers each GraphQL operation
// (by its "operationName") with the JSON the test set, or with an HTTP
// status of its own; every request is recorded by the underlying server.

#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include <QByteArray>
#include <QHash>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace testsupport {

class FakeContentService {
public:
    FakeContentService()
    {
        m_server.setHandler([this](const FakeHTTPRequest& request) {
            const QString name = operationName(request);
            const auto reply = m_replies.constFind(name);
            if (reply == m_replies.constEnd())
                return FakeHTTPReply { 404, QByteArrayLiteral("<html>not here</html>"), "text/html" };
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
    void answer(const QString& operationName, const nlohmann::json& data)
    {
        m_replies.insert(operationName, { 200, QByteArray::fromStdString(nlohmann::json { { "data", data } }.dump()) });
    }
    void reply(const QString& operationName, FakeHTTPReply reply) { m_replies.insert(operationName, reply); }

    QList<FakeHTTPRequest> requests() const { return m_server.requests(); }
    // The requests of one operation.
    QList<FakeHTTPRequest> requests(const QString& name) const
    {
        QList<FakeHTTPRequest> matching;
        for (const FakeHTTPRequest& request : m_server.requests()) {
            if (operationName(request) == name)
                matching.append(request);
        }
        return matching;
    }

    // The "operationName" of a request body; empty when it has none.
    static QString operationName(const FakeHTTPRequest& request)
    {
        const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        const auto name = body.is_object() ? body.find("operationName") : body.end();
        return name != body.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
    }

private:
    FakeHTTPServer m_server;
    QHash<QString, FakeHTTPReply> m_replies;
};

} // namespace testsupport
