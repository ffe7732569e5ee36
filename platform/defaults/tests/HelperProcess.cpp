// Starting this test program again as a second process in a helper mode, sharing the parent's
// private home.
#include "platform/defaults/tests/HelperProcess.h"

#include "platform/testsupport/SelfProcess.h"

#include <atomic>
#include <unistd.h>

namespace defaults_test {

// Launches a single test of this same program as a child and collects its result; runHelper does
// both steps, while a test that needs several children at once calls startHelper and finishHelper
// itself.
std::unique_ptr<QProcess> startHelper(const QString& mode, const QMap<QString, QString>& environment)
{
    QMap<QString, QString> env = environment;
    // Inserted last, so the mode argument wins over an entry of the same name in environment.
    env.insert(QString::fromLatin1(kHelperModeVariable), mode);
    return testsupport::startSelf(QStringLiteral("DISABLED_DefaultsHelperProcess.run"), env);
}

bool finishHelper(QProcess& process, QString* output)
{
    const testsupport::SelfRun run = testsupport::finishSelf(process);
    // Filled in on failure too, so callers can print what the child said.
    if (output)
        *output = run.output;
    return run.succeeded();
}

bool runHelper(const QString& mode, const QMap<QString, QString>& environment, QString* output)
{
    auto process = startHelper(mode, environment);
    return finishHelper(*process, output);
}

QString uniqueSuiteName(const QString& label)
{
    static std::atomic<int> counter { 0 };
    // The process id separates concurrent runs, the counter separates calls within one.
    return QStringLiteral("test.%1.%2.%3").arg(label).arg(::getpid()).arg(counter++);
}

} // namespace defaults_test
