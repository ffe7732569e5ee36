// The register of a signed-in user's services: adding and removing them, and walking start, stop
// and reset in order.
#include "core/sync/NetServices/QMNetServicesRegister.h"

#include "core/model/SyncRecords/QMSyncLog.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>

void QMNetServicesRegister::registerService(const std::shared_ptr<QMNetService>& service)
{
    // A null pointer or an already registered object is dropped silently, so walk can dereference
    // each entry and reaches no service twice.
    if (service && !hasService(service))
        m_services.push_back(service);
}

void QMNetServicesRegister::unregisterService(const std::shared_ptr<QMNetService>& service)
{
    // Removing a service that is not listed does nothing. A walk already under way has its own
    // copy of the list and still reaches the removed service.
    std::erase(m_services, service);
}

bool QMNetServicesRegister::hasService(const std::shared_ptr<QMNetService>& service) const
{
    // Pointers are compared, so two separate services with the same description count as
    // different.
    return std::find(m_services.begin(), m_services.end(), service) != m_services.end();
}

void QMNetServicesRegister::start(const QMWebSession& session, Completion completion) const
{
    // The step keeps its own copy of the session, because later services start from the main queue
    // after this call has returned and the caller's reference may be gone.
    walk(
        m_services, 0,
        [session](QMNetService& service, Completion next) {
            QMSyncEngineLogVerbose("Starting net service %@", service.description());
            service.start(session, std::move(next));
        },
        std::move(completion));
}

void QMNetServicesRegister::stop(Completion completion) const
{
    walk(
        m_services, 0,
        [](QMNetService& service, Completion next) {
            QMSyncEngineLogVerbose("Stopping net service %@", service.description());
            service.stop(std::move(next));
        },
        std::move(completion));
}

void QMNetServicesRegister::reset(Completion completion) const
{
    walk(
        m_services, 0,
        [](QMNetService& service, Completion next) {
            QMSyncEngineLogVerbose("Resetting net service %@", service.description());
            service.reset(std::move(next));
        },
        std::move(completion));
}

void QMNetServicesRegister::walk(
    std::vector<std::shared_ptr<QMNetService>> services, size_t index, Step step, Completion completion)
{
    // An empty register gets here on the first call, so the completion then runs before start,
    // stop or reset returns.
    if (index >= services.size()) {
        if (completion)
            completion();
        return;
    }
    std::shared_ptr<QMNetService> service = services[index];
    // The continuation always hops to the main queue, so a service that
    // completes before returning never runs the next one inside itself.
    step(*service, [services, index, step, completion] {
        // With three services, indexes 0, 1 and 2 each run a step and index 3 runs the completion.
        // The captured list keeps the services alive between steps, and walk is static, so the
        // register itself need not outlive it.
        platform::DispatchQueue::main().async(
            [services, index, step, completion] { walk(services, index + 1, step, completion); });
    });
}
