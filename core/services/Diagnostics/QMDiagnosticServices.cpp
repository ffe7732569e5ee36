// The process-wide report hooks: the master-key check, the sync status generator factory and the
// support address.
#include "core/services/Diagnostics/QMDiagnosticServices.h"

#include <mutex>

namespace {

// Keeps process-wide hooks and the support address behind one mutex, in an object created on first
// use. Until a setter runs, readers get the defaults: false for the key check, null for the
// generator and the built-in address.
struct Installed {
    std::mutex mutex;
    std::function<bool()> masterKeyCheck;
    QMDiagnosticServices::GeneratorFactory syncStatusFactory;
    QString supportAddress = QStringLiteral("support@quillmark.app");
};

Installed& installed()
{
    // C++ initialises a local static once, even when threads race to the first call, and it is
    // ready for callers that run during static initialisation.
    static Installed values;
    return values;
}

} // namespace

bool QMDiagnosticServices::localMasterKeyExists()
{
    // The hook is copied under the lock and called after its release, so it may use this class
    // itself without a deadlock.
    std::function<bool()> check;
    {
        std::lock_guard lock(installed().mutex);
        check = installed().masterKeyCheck;
    }
    return check ? check() : false;
}

void QMDiagnosticServices::setLocalMasterKeyCheck(std::function<bool()> check)
{
    std::lock_guard lock(installed().mutex);
    installed().masterKeyCheck = std::move(check);
}

std::shared_ptr<QMDiagnosticFileGenerator> QMDiagnosticServices::makeSyncStatusGenerator()
{
    GeneratorFactory factory;
    {
        std::lock_guard lock(installed().mutex);
        factory = installed().syncStatusFactory;
    }
    return factory ? factory() : nullptr;
}

void QMDiagnosticServices::setSyncStatusGeneratorFactory(GeneratorFactory factory)
{
    std::lock_guard lock(installed().mutex);
    installed().syncStatusFactory = std::move(factory);
}

QString QMDiagnosticServices::supportEmailAddress()
{
    std::lock_guard lock(installed().mutex);
    return installed().supportAddress;
}

void QMDiagnosticServices::setSupportEmailAddress(const QString& address)
{
    std::lock_guard lock(installed().mutex);
    installed().supportAddress = address;
}
