#include "platform/defaults/tests/HelperProcess.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <atomic>
#include <unistd.h>

namespace defaults_test {

std::unique_ptr<QProcess> startHelper(const QString& mode, const QMap<QString, QString>& environment)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHelperModeVariable), mode);
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral("/proc/self/exe"),
        { QStringLiteral("--gtest_filter=DISABLED_DefaultsHelperProcess.run"),
            QStringLiteral("--gtest_also_run_disabled_tests") });
    return process;
}

bool finishHelper(QProcess& process, QString* output)
{
    if (!process.waitForStarted(60000))
        return false;
    const bool finished = process.waitForFinished(240000);
    const QString text = QString::fromUtf8(process.readAll());
    if (output)
        *output = text;
    if (!finished) {
        process.kill();
        process.waitForFinished(10000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool runHelper(const QString& mode, const QMap<QString, QString>& environment, QString* output)
{
    auto process = startHelper(mode, environment);
    return finishHelper(*process, output);
}

QString uniqueSuiteName(const QString& label)
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("test.%1.%2.%3").arg(label).arg(::getpid()).arg(counter++);
}

} // namespace defaults_test
