// The preferences tests' shared pieces: a preferences class of every type, suite names, waiting and
// a helper process.
#include "core/foundation/Preferences/tests/PrefsTestSupport.h"

#include "platform/dispatch/MainQueueRunner.h"

#include "platform/testsupport/SelfProcess.h"

#include <atomic>
#include <unistd.h>

namespace prefs_test {

QString uniqueSuiteName(const QString& label)
{
    // The process ID separates processes that run at the same time, and the counter separates
    // calls: the first call with "ns" in process 321 gives "prefs-test.ns.321.0".
    static std::atomic<int> counter { 0 };
    return QStringLiteral("prefs-test.%1.%2.%3").arg(label).arg(::getpid()).arg(counter++);
}

QString uniqueNamespace(const QString& label)
{
    // No process ID is needed within one process. All labels share the count, so "Reg" gives
    // "QMRegN0" on the first call and "QMRegN1" on the next.
    static std::atomic<int> counter { 0 };
    return QStringLiteral("QM%1N%2").arg(label).arg(counter++);
}

std::shared_ptr<TestPrefs> makeTestPrefs(const std::optional<QString>& suite, const std::optional<QString>& ns)
{
    auto prefs = QMPrefsAbstract::createWithSuiteName<TestPrefs>(suite, ns);
    // The reason for a failed creation is dropped, so callers can only test for null.
    if (!prefs.ok())
        return nullptr;
    return prefs.value();
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return platform::runMainQueueUntil(done, timeout);
}

bool runHelper(const QString& mode, const QMap<QString, QString>& environment, QString* output)
{
    QMap<QString, QString> env = environment;
    // Inserted last, so the mode replaces an entry of the same name in the caller's map.
    env.insert(QString::fromLatin1(kHelperModeVariable), mode);
    const testsupport::SelfRun run = testsupport::runSelf(QStringLiteral("DISABLED_PrefsHelperProcess.run"), env);
    if (output)
        *output = run.output;
    return run.succeeded();
}

} // namespace prefs_test
