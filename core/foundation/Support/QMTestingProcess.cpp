// Whether this process is a test runner: a mark only a test program sets, and the rule that tells one by
// its name or configuration key.
#include "core/foundation/Support/QMTestingProcess.h"

#include <atomic>

namespace {

std::atomic<bool>& testingProcessMark()
{
    static std::atomic<bool> mark { false };
    return mark;
}

} // namespace

bool isTestingProcess(const QString& processName, const QMap<QString, QString>& environment)
{
    return processName == QLatin1String("xctest") || environment.contains(QMTestConfigurationEnvironmentKey);
}

bool isTestingProcess()
{
    return testingProcessMark().load(std::memory_order_relaxed);
}

void setTestingProcess(bool testing)
{
    testingProcessMark().store(testing, std::memory_order_relaxed);
}
