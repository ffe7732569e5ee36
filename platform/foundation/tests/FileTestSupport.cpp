// The file tests' helpers: a child copy of this test program, its lines, input, exit and killing.
#include "platform/foundation/tests/FileTestSupport.h"
#include "platform/testsupport/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace filetests {

namespace {
// Only to avoid hanging forever on a broken child; never a pass/fail criterion.
constexpr int kGenerousLimitMs = 60000;
constexpr int kEventWaitLimitMs = 30000;
} // namespace

ChildProcess::ChildProcess(const QString& helperTest, const QMap<QString, QString>& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + helperTest });
    m_process.waitForStarted(kGenerousLimitMs);
}

ChildProcess::~ChildProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kGenerousLimitMs);
    }
}

bool ChildProcess::started() const
{
    return m_process.state() != QProcess::NotRunning || m_process.error() != QProcess::FailedToStart;
}

bool ChildProcess::waitForLine(const QByteArray& line)
{
    const QDeadlineTimer deadline(kGenerousLimitMs);
    for (;;) {
        const bool finished = m_process.state() == QProcess::NotRunning;
        m_pending += m_process.readAllStandardOutput();
        for (const QByteArray& seen : m_pending.split('\n')) {
            if (seen.trimmed() == line)
                return true;
        }
        if (finished || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

void ChildProcess::closeInput()
{
    m_process.closeWriteChannel();
}

void ChildProcess::kill()
{
    m_process.kill();
}

bool ChildProcess::waitForExit()
{
    return m_process.waitForFinished(kGenerousLimitMs) || m_process.state() == QProcess::NotRunning;
}

void waitForParentToCloseInput()
{
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) { }
}

void tellParent(const char* line)
{
    const QByteArray text = QByteArray("\n") + line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.constData(), text.size());
}

bool spinUntil(const std::function<bool()>& done)
{
    return testsupport::waitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return done();
        },
        std::chrono::milliseconds(kEventWaitLimitMs));
}

} // namespace filetests
