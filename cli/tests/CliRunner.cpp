// Running quillmark2 on a private QUILLMARK_HOME and collecting its output and status.
#include "CliRunner.h"

#include "platform/testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace clitest {

CliRun runCli(const QList<QByteArray>& words, const QString& home, const QString& appPath, const QString& program,
    const std::optional<QByteArray>& input, bool stdinClosed, const char* standardOutputPath)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    environment.remove(QStringLiteral("QUILLMARK_APP_PATH"));
    if (!appPath.isNull())
        environment.insert(QStringLiteral("QUILLMARK_APP_PATH"), appPath);
    QProcess process;
    process.setProcessEnvironment(environment);
    QStringList arguments;
    for (const QByteArray& word : words)
        arguments.append(QString::fromLocal8Bit(word));
    // The words go to the program byte for byte (QProcess would turn bytes
    // that are not UTF-8 into replacement characters): the child, with its
    // standard streams in place, starts the program itself.
    const QByteArray path = QFile::encodeName(program);
    QList<QByteArray> rawArguments { path };
    rawArguments.append(words);
    QList<QByteArray> rawEnvironment;
    for (const QString& variable : environment.toStringList())
        rawEnvironment.append(variable.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : rawArguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& variable : rawEnvironment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    process.setChildProcessModifier([&] {
        if (stdinClosed)
            ::close(STDIN_FILENO);
        if (standardOutputPath) {
            const int output = ::open(standardOutputPath, O_WRONLY);
            if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0)
                ::_exit(125);
        }
        ::execve(path.constData(), argv.data(), envp.data());
    });
    process.start(program, arguments);
    if (input) {
        process.waitForStarted();
        process.write(*input);
    }
    process.closeWriteChannel();
    CliRun run;
    // A watchdog only: a run takes well under a second (ten seconds when it
    // waits for a store another process keeps locked).
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString freshContainer(const char* label)
{
    return testsupport::makeScratchDirectory(QString::fromLatin1(label));
}

QStringList storeFilesBelow(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QStringLiteral(".sqlite")) || path.endsWith(QStringLiteral(".quillmarklock")))
            found.append(path);
    }
    return found;
}

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), from, to }) == 0;
}

} // namespace clitest
