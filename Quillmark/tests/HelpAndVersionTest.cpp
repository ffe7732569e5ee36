// Each program asked for its help or its version on a new machine without
// a display: the text on standard output, status 0 at once, no window, no
// store, nothing written in the home.

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// `printedStart` is matched only as a prefix of standard output, so the version number and the
// rest of the help can change without touching the table.
struct Asking {
    const char* program;
    const char* flag;
    const char* printedStart;
};

// The launcher's usage rows splice QM_CLI_LAUNCHER into the expected text, so that macro must be a
// string literal, and the usage line must name the program exactly as it was started.
const Asking askings[] = {
    { QM_MAIN_APPLICATION, "--help", "Usage: Quillmark " },
    { QM_MAIN_APPLICATION, "-h", "Usage: Quillmark " },
    { QM_MAIN_APPLICATION, "--version", "Quillmark " },
    { QM_MAIN_APPLICATION, "-v", "Quillmark " },
    { QM_AGENT_PROGRAM, "--help", "Usage: QuillmarkAgent " },
    { QM_AGENT_PROGRAM, "--version", "QuillmarkAgent " },
    { QM_CLI_LAUNCHER, "--help", "Usage: " QM_CLI_LAUNCHER " [options] command\n" },
    { QM_CLI_LAUNCHER, "-h", "Usage: " QM_CLI_LAUNCHER " [options] command\n" },
    { QM_CLI_LAUNCHER, "--version", "    Version: " },
    { QM_CLI_LAUNCHER, "-v", "    Version: " },
};

// Every file and folder below `root`.
QStringList entriesBelow(const QString& root)
{
    QStringList found;
    // Hidden and System make dot files, sockets and broken links count too; without NoDotAndDotDot
    // an untouched folder would not give an empty list.
    QDirIterator entries(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        found.append(entries.next());
    return found;
}

TEST(HelpAndVersion, each_program_answers_at_once_without_a_store_or_a_display)
{
    for (const Asking& asking : askings) {
        const std::string named = std::string(asking.program) + " " + asking.flag;
        SCOPED_TRACE(named);
        const QString home = testsupport::makeScratchDirectory(QStringLiteral("help-and-version"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All of these lead to the one scratch folder, so a write through any of them shows up in
        // `entriesBelow`.
        for (const char* name : { "HOME", "QUILLMARK_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
            environment.insert(QString::fromLatin1(name), home);
        // An inherited QT_QPA_PLATFORM=offscreen would let a program bring up its GUI unnoticed.
        for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUILLMARK_APP_PATH" })
            environment.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QString::fromUtf8(asking.program), { QString::fromLatin1(asking.flag) });
        process.closeWriteChannel();
        // Far more than an answer takes; a program that starts instead stays.
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            // Not fatal: the remaining rows still run, while `continue` skips checks that mean
            // nothing for a killed process.
            ADD_FAILURE() << named << " did not end: it started instead of answering";
            continue;
        }
        // The channels stay separate, so an answer printed on standard error fails the prefix
        // check.
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Checked beside the exit code, which means nothing after a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(asking.printedStart))) << "printed: " << out.toStdString();
        // Even one empty folder left behind fails this.
        EXPECT_EQ(entriesBelow(home), QStringList()) << "standard error: " << err.toStdString();
    }
}

} // namespace
