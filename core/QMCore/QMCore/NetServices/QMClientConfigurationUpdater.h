#pragma once
// Fetches the client configuration the server hands every installation.
// A registered net service: starting it gives it a web client of the
// session, stopping it takes the client away. Storing and applying the
// configuration comes with a later step; the reply is only logged for now.

#include "QMCore/NetServices/QMNetServicesRegister.h"
#include "QMCore/WebClient/QMWebClient.h"

#include <memory>
#include <mutex>

class QMClientConfigurationUpdater final : public QMNetService,
                                           public std::enable_shared_from_this<QMClientConfigurationUpdater> {
public:
    void start(const QMWebSession& session, Completion completion) override;
    void stop(Completion completion) override;
    void reset(Completion completion) override;
    QString description() const override { return QStringLiteral("QMClientConfigurationUpdater"); }

    // The client of the last start; null before and after it. Thread-safe.
    std::shared_ptr<QMWebClient> webClient() const;
    // The reply of GET "/api/config/client".
    void handleConfigurationReply(const QMResult<QByteArray>& reply);

protected:
    std::shared_ptr<QMNetService> shared() override { return shared_from_this(); }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<QMWebClient> m_client;
};
