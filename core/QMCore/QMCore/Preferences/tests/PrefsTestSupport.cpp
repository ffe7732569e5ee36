/*
 * Helpers for preference tests: names that do not collide, ready-made preference objects, waiting
 * on the main queue, and running a test in a second process. The second process is this same test
 * binary, told by an environment variable what to do.
 */
#include "QMCore/Preferences/tests/PrefsTestSupport.h"

#include "platform/dispatch/MainQueueRunner.h"

#include <QProcessEnvironment>

#include <atomic>
#include <unistd.h>

namespace prefs_test {

QString uniqueSuiteName(const QString& label)
{
    // The counter separates calls within a process and the pid separates processes running at the
    // same time.
    static std::atomic<int> counter { 0 };
    return QStringLiteral("prefs-test.%1.%2.%3").arg(label).arg(::getpid()).arg(counter++);
}

QString uniqueNamespace(const QString& label)
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("QM%1N%2").arg(label).arg(counter++);
}

std::shared_ptr<TestPrefs> makeTestPrefs(const std::optional<QString>& suite, const std::optional<QString>& ns)
{
    auto prefs = QMPrefsAbstract::createWithSuiteName<TestPrefs>(suite, ns);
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
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHelperModeVariable), mode);
    // Applied after the mode, so an entry of the same name in `environment` replaces it.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Re-runs the current executable with just the helper test; being DISABLED_, it needs the
    // second flag to run.
    process.start(QStringLiteral("/proc/self/exe"),
        { QStringLiteral("--gtest_filter=DISABLED_PrefsHelperProcess.run"),
            QStringLiteral("--gtest_also_run_disabled_tests") });
    const bool finished = process.waitForStarted(60000) && process.waitForFinished(240000);
    // Read before the timeout check, so the caller also gets what a stuck helper had printed.
    if (output)
        *output = QString::fromUtf8(process.readAll());
    if (!finished) {
        process.kill();
        process.waitForFinished(10000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace prefs_test
