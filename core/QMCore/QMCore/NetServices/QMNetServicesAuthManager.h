#pragma once
// The sign-in flows of the net services. Each flow ends, on success, with
// saveTokenAndInitializeServices on the net services it belongs to. The
// flows themselves come with the sign-in screens.

#include "QMCore/Store/QMManagedObjectContext.h"

#include <QString>

#include <memory>
#include <optional>

class QMBaseNetServices;

class QMNetServicesAuthManager {
public:
    // `context`: a private-queue context on the net services' store, marked
    // as making automated changes.
    QMNetServicesAuthManager(std::weak_ptr<QMBaseNetServices> netServices, std::unique_ptr<QMManagedObjectContext> context)
        : m_netServices(std::move(netServices))
        , m_context(std::move(context))
    {
    }

    std::shared_ptr<QMBaseNetServices> netServices() const { return m_netServices.lock(); }
    QMManagedObjectContext& context() const { return *m_context; }
    // The secret of a sign-in with an external account while it runs.
    std::optional<QString> inProgressSIWASecretToken;

private:
    std::weak_ptr<QMBaseNetServices> m_netServices;
    std::unique_ptr<QMManagedObjectContext> m_context;
};
