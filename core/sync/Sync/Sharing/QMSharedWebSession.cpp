// The default session the sharing controllers use.
#include "core/sync/Sync/Sharing/QMSharedWebSession.h"

#include "core/sync/NetServices/QMBaseNetServices.h"

std::optional<QMWebSession> QMSharedAuthorizedSession()
{
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    return services ? services->createAuthorizedSession() : std::nullopt;
}
