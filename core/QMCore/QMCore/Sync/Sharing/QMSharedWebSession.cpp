// The default session the sharing controllers use.
#include "QMCore/Sync/Sharing/QMSharedWebSession.h"

#include "QMCore/NetServices/QMBaseNetServices.h"

std::optional<QMWebSession> QMSharedAuthorizedSession()
{
    const std::shared_ptr<QMBaseNetServices> services = QMBaseNetServices::sharedNetServices();
    return services ? services->createAuthorizedSession() : std::nullopt;
}
