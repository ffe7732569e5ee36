// The process's photo library: whether access is allowed, the authorization status, and the local
// and cloud identifier mappings.
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"

// Each call makes a new wrapper, so two results are different objects even when the library is the
// same. Keep the pointer where one library must serve several calls.
std::shared_ptr<QMPhotoLibrary> QMPhotoLibrary::shared()
{
    return std::make_shared<QMPhotoLibrary>(platform::PhotoLibrary::shared());
}

bool QMPhotoLibrary::sharedLibraryCanAccess()
{
    return shared()->canAccess();
}

// Limited access counts as access, so assets the user did not select may still be absent. Every
// other status refuses.
bool QMPhotoLibrary::statusAllowsAccess(platform::PhotoAuthorizationStatus status)
{
    return status == platform::PhotoAuthorizationStatus::Authorized
        || status == platform::PhotoAuthorizationStatus::Limited;
}

// The status is asked for at each call and not kept, so a changed permission shows at once.
bool QMPhotoLibrary::canAccess() const
{
    return statusAllowsAccess(authorizationStatus());
}

platform::PhotoAuthorizationStatus QMPhotoLibrary::authorizationStatus() const
{
    return m_library.authorizationStatus();
}

// Each identifier carries its own result, so check every entry before using it.
QHash<platform::PhotoCloudIdentifier, QMResult<QString>> QMPhotoLibrary::localIdentifierMappings(
    const QList<platform::PhotoCloudIdentifier>& cloudIdentifiers) const
{
    return m_library.localIdentifierMappings(cloudIdentifiers);
}

QHash<QString, QMResult<platform::PhotoCloudIdentifier>> QMPhotoLibrary::cloudIdentifierMappings(
    const QStringList& localIdentifiers) const
{
    return m_library.cloudIdentifierMappings(localIdentifiers);
}
