/*
 * Decides from the process name or one environment key whether tests are running; the overload
 * without arguments passes the current process's values to the one that compares them.
 */
#include "QMCore/Support/QMTestingProcess.h"

#include "platform/foundation/ProcessInfo.h"

bool isTestingProcess(const QString& processName, const QMap<QString, QString>& environment)
{
    return processName == QLatin1String("xctest") || environment.contains(QMTestConfigurationEnvironmentKey);
}

bool isTestingProcess()
{
    const platform::ProcessInfo& info = platform::ProcessInfo::processInfo();
    return isTestingProcess(info.processName(), info.environment());
}
