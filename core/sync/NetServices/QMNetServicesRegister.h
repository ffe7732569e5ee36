#pragma once
// The long-lived network services of a signed-in user, in a fixed order.
// start, stop and reset walk the services one after another: each waits
// for the previous one's completion. The first service of a walk runs on
// the caller's thread, every later one and the final completion on the main
// queue. A walk works on the list as it was when it began.

#include "qmcoresync_export.h"
#include "core/sync/WebClient/QMWebSession.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMCORESYNC_EXPORT QMNetService {
public:
    using Completion = std::function<void()>;
    virtual ~QMNetService() = default;
    // Each calls its completion exactly once, from any thread.
    virtual void start(const QMWebSession& session, Completion completion) = 0;
    virtual void stop(Completion completion) = 0;
    // Forgets the service's local sync state.
    virtual void reset(Completion completion) = 0;
    virtual QString description() const = 0;

    void storeIn(std::vector<std::shared_ptr<QMNetService>>& services) { services.push_back(shared()); }

protected:
    virtual std::shared_ptr<QMNetService> shared() = 0;
};

class QMCORESYNC_EXPORT QMNetServicesRegister {
public:
    using Completion = std::function<void()>;

    // Appends the service unless that same object is registered.
    void registerService(const std::shared_ptr<QMNetService>& service);
    void unregisterService(const std::shared_ptr<QMNetService>& service);
    bool hasService(const std::shared_ptr<QMNetService>& service) const;
    std::vector<std::shared_ptr<QMNetService>> services() const { return m_services; }

    void start(const QMWebSession& session, Completion completion) const;
    void stop(Completion completion) const;
    void reset(Completion completion) const;

private:
    using Step = std::function<void(QMNetService&, Completion)>;
    static void walk(
        std::vector<std::shared_ptr<QMNetService>> services, size_t index, Step step, Completion completion);

    std::vector<std::shared_ptr<QMNetService>> m_services;
};
