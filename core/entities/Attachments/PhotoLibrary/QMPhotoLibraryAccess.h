#pragma once
// The photo library as the core reaches it: whether it may be read, how its
// local and cloud identifiers map to each other, and the library of the
// process (the folder library of platform/photos) in both roles. Code that
// is tested with another library takes the two roles as dependencies.

#include "qmcoreentities_export.h"
#include "platform/foundation/QMError.h"
#include "platform/photos/PhotoLibrary.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

class QMCOREENTITIES_EXPORT PhotoLibraryAccessChecker {
public:
    virtual ~PhotoLibraryAccessChecker() = default;
    // The status for reading and writing is authorised or limited.
    virtual bool canAccess() const = 0;
    virtual platform::PhotoAuthorizationStatus authorizationStatus() const = 0;
};

class QMCOREENTITIES_EXPORT PhotoLibraryIdentifierProvider {
public:
    virtual ~PhotoLibraryIdentifierProvider() = default;
    // A map may lack an identifier it was given.
    virtual QHash<platform::PhotoCloudIdentifier, QMResult<QString>> localIdentifierMappings(
        const QList<platform::PhotoCloudIdentifier>& cloudIdentifiers) const = 0;
    virtual QHash<QString, QMResult<platform::PhotoCloudIdentifier>> cloudIdentifierMappings(
        const QStringList& localIdentifiers) const = 0;
};

class QMCOREENTITIES_EXPORT QMPhotoLibrary : public PhotoLibraryAccessChecker, public PhotoLibraryIdentifierProvider {
public:
    explicit QMPhotoLibrary(platform::PhotoLibrary library)
        : m_library(std::move(library))
    {
    }

    // The library of platform::PhotoLibrary::shared(), as the settings name
    // it at the time of the call.
    static std::shared_ptr<QMPhotoLibrary> shared();
    // canAccess() of the shared library.
    static bool sharedLibraryCanAccess();
    // Authorised (3) or limited (4).
    static bool statusAllowsAccess(platform::PhotoAuthorizationStatus status);

    const platform::PhotoLibrary& library() const { return m_library; }

    bool canAccess() const override;
    platform::PhotoAuthorizationStatus authorizationStatus() const override;
    QHash<platform::PhotoCloudIdentifier, QMResult<QString>> localIdentifierMappings(
        const QList<platform::PhotoCloudIdentifier>& cloudIdentifiers) const override;
    QHash<QString, QMResult<platform::PhotoCloudIdentifier>> cloudIdentifierMappings(
        const QStringList& localIdentifiers) const override;

private:
    platform::PhotoLibrary m_library;
};
