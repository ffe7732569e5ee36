/*
 * Starts the running test binary a second time with a gtest filter and turns the child's exit and
 * merged output into a ChildResult. The verdict is then read from gtest's own summary text in that
 * output.
 */
#include "HelperProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace foundationtests {

bool ChildResult::helperPassed() const
{
    // A filter that matches no test also exits with 0, so the summary line must be there too.
    return finished && exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."))
           && !output.contains(QStringLiteral("[  SKIPPED ]"));
}

ChildResult runHelperTest(const QString& gtestFilter, const QMap<QString, QString>& environment, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        // Null and empty differ: an empty, non-null value sets the variable to nothing.
        if (it.value().isNull())
            env.remove(it.key());
        else
            env.insert(it.key(), it.value());
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + gtestFilter});

    ChildResult result;
    result.started = child.waitForStarted(timeoutMs);
    if (!result.started)
        return result;
    result.processIdentifier = child.processId();
    // The timeout applies to starting and to finishing separately.
    result.finished = child.waitForFinished(timeoutMs);
    if (!result.finished) {
        child.kill();
        // Reaps the killed child, so that its output can be collected below.
        child.waitForFinished();
    }
    // A crashed or killed child gives -1.
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    result.output = QString::fromLocal8Bit(child.readAll());
    return result;
}

} // namespace foundationtests
