// Whether this process is a test runner, by its executable name or "XCTestConfigurationFilePath" in
// its environment.
#include "core/foundation/Support/QMTestingProcess.h"

#include "platform/foundation/Process/ProcessInfo.h"

bool isTestingProcess(const QString& processName, const QMap<QString, QString>& environment)
{
    return processName == QLatin1String("xctest") || environment.contains(QMTestConfigurationEnvironmentKey);
}

bool isTestingProcess()
{
    // Every throttled save asks this: the executable's name is read once (a
    // running process keeps its executable), the one variable afresh,
    // without a copy of the whole environment.
    static const QString processName = platform::ProcessInfo::processInfo().processName();
    static const QByteArray key = QMTestConfigurationEnvironmentKey.toUtf8();
    return processName == QLatin1String("xctest") || qEnvironmentVariableIsSet(key.constData());
}
