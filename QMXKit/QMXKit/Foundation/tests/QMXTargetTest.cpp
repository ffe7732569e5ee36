// The process kind: read from case-sensitive keys in the path and from a running program's own
// executable.
#include "QMXKit/Foundation/QMXTarget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

TEST(QMXTarget, the_process_kind_comes_from_case_sensitive_keys_in_the_path)
{
    const struct {
        const char* path;
        QMXTarget expected;
    } cases[] = {
        { "/opt/Quillmark.app/Contents/PlugIns/Quillmark Safari Extension.appex/Contents/MacOS/ext",
            QMXTarget::safari },
        { "/opt/Quillmark.app/Contents/PlugIns/Quillmark Share Extension.appex/x", QMXTarget::share },
        { "/usr/lib/quillmark/quillmark agent/bin/helper", QMXTarget::agent },
        { "/usr/lib/quillmark/Quillmark Agent/bin/helper", QMXTarget::mac },
        { "/usr/bin/QuillmarkAgent", QMXTarget::agent },
        { "/usr/bin/Quillmark_Share_Extension", QMXTarget::share },
        { "/usr/bin/Quillmark_Safari_Extension", QMXTarget::safari },
        // Only the program's own name counts, not a folder or a longer name.
        { "/opt/QuillmarkAgent/bin/Quillmark", QMXTarget::mac },
        { "/usr/bin/QuillmarkAgent-old", QMXTarget::mac },
        { "/usr/bin/quillmarkagent", QMXTarget::mac },
        { "/usr/bin/Quillmark", QMXTarget::mac },
        { "", QMXTarget::unknown },
    };
    for (const auto& row : cases)
        EXPECT_EQ(QMXTargets::forExecutablePath(QString::fromUtf8(row.path)), row.expected) << row.path;
    EXPECT_EQ(QMXTargets::current(), QMXTarget::mac) << "a test program";
}

TEST(QMXTargetChild, DISABLED_PrintsItsKind)
{
    std::printf(
        "kind=%d exe=%s\n", static_cast<int>(QMXTargets::current()), QMXTargets::executablePath().toUtf8().constData());
}

// The kind is read from the executable the kernel runs, so a process started
// through a copy named like the helper knows it is the helper.
TEST(QMXTarget, a_running_program_reads_its_kind_from_its_own_executable)
{
    const QString self = QMXTargets::executablePath();
    ASSERT_FALSE(self.isEmpty());
    EXPECT_EQ(
        QFileInfo(self).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());

    // A hard link keeps the run cheap and lives on the same file system.
    QTemporaryDir root(QFileInfo(self).absolutePath() + QStringLiteral("/qmxtarget-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const struct {
        const char* relativePath;
        QMXTarget expected;
    } cases[] = {
        { "bin/QuillmarkAgent", QMXTarget::agent },
        { "Quillmark Share Extension/bin/ext", QMXTarget::share },
        { "bin/Quillmark", QMXTarget::mac },
    };
    for (const auto& c : cases) {
        const QString path = root.filePath(QString::fromUtf8(c.relativePath));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_EQ(::link(QFile::encodeName(self).constData(), QFile::encodeName(path).constData()), 0)
            << path.toStdString();
        // A link to the program does not change what the kernel runs.
        const QString viaSymlink = path + QStringLiteral("-link");
        ASSERT_TRUE(QFile::link(path, viaSymlink));

        for (const QString& start : { path, viaSymlink }) {
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The libraries are found relative to the real program, not the link.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
                QFileInfo(self).absolutePath() + QStringLiteral("/../lib:")
                    + environment.value(QStringLiteral("LD_LIBRARY_PATH")));
            child.setProcessEnvironment(environment);
            child.start(start,
                { QStringLiteral("--gtest_filter=QMXTargetChild.DISABLED_PrintsItsKind"),
                    QStringLiteral("--gtest_also_run_disabled_tests") });
            ASSERT_TRUE(child.waitForFinished(120000)) << c.relativePath;
            const QString output = QString::fromUtf8(child.readAll());
            EXPECT_TRUE(output.contains(QStringLiteral("kind=%1 exe=%2\n").arg(static_cast<int>(c.expected)).arg(path)))
                << c.relativePath << "\n"
                << output.toStdString();
        }
    }
}
