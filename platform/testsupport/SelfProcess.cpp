// Running this test program again as a second process limited to one helper test, and its result.
#include "platform/testsupport/SelfProcess.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

namespace testsupport {

bool SelfRun::helperPassed() const
{
    return succeeded() && output.contains(QStringLiteral("[  PASSED  ] 1 test."))
        && !output.contains(QStringLiteral("[  SKIPPED ]"));
}

std::unique_ptr<QProcess> startSelf(const QString& gtestFilter, const QMap<QString, QString>& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + gtestFilter });
    return process;
}

SelfRun finishSelf(QProcess& process, int timeoutMs)
{
    SelfRun result;
    result.started = process.waitForStarted(timeoutMs);
    if (!result.started)
        return result;
    result.processIdentifier = process.processId();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

SelfRun runSelf(const QString& gtestFilter, const QMap<QString, QString>& environment, int timeoutMs)
{
    auto process = startSelf(gtestFilter, environment);
    return finishSelf(*process, timeoutMs);
}

} // namespace testsupport
