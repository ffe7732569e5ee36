/*
 * Serves the kit's resources and translated texts from one bundle, which is chosen on the first
 * call and kept for the rest of the process.
 */
#include "QMXKit/Support/QMXKitBundle.h"

#include <QtGlobal>

platform::Bundle& QMXKitBundle::bundle()
{
    // Initialising a static local is thread-safe and happens once, so the warning is not repeated.
    static platform::Bundle* const bundle = [] {
        if (platform::Bundle* own = QM_OWN_BUNDLE(QStringLiteral("QMXKit")))
            return own;
        qWarning("QMXKit: the kit's resource directory is missing; using the main bundle");
        return &platform::Bundle::main();
    }();
    return *bundle;
}

QString QMXKitLocalizedString(const QString& key, const QString& /*comment*/)
{
    return QMXKitBundle::bundle().localizedString(key);
}
