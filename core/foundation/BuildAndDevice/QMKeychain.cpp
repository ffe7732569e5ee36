// The keychain access group shared by the application, its extensions and helpers.
#include "core/foundation/BuildAndDevice/QMKeychain.h"

#include "platform/foundation/Process/Bundle.h"

namespace {

// Developer team identifiers (build settings of the signed products).
const QString kPrimaryTeamIdentifier = QStringLiteral("7QX3MK9P2L");
const QString kSecondaryTeamIdentifier = QStringLiteral("4FJ8R2WQ6N");

} // namespace

QString QMKeychain::accessGroup()
{
    return accessGroup(platform::Bundle::main().bundleIdentifier());
}

QString QMKeychain::accessGroup(const QString& mainBundleIdentifier)
{
    const bool secondary = mainBundleIdentifier.startsWith(QLatin1String("com.fernwright.quillmark-ios"))
        && !mainBundleIdentifier.contains(QLatin1String("-debug"));
    return (secondary ? kSecondaryTeamIdentifier : kPrimaryTeamIdentifier) + QStringLiteral(".quillmark-access-group");
}
