// The helper's menu entry: a valid desktop file that starts the program,
// with the action a desktop binds as the quick-entry shortcut.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

TEST(AgentDesktopEntry, the_desktop_file_is_valid_and_offers_the_toggle)
{
    const QString path = QStringLiteral(QM_AGENT_DESKTOP_FILE);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=QuillmarkAgent\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=QuillmarkAgent --toggle\n")));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess run;
    run.start(validator, { path });
    ASSERT_TRUE(run.waitForFinished(20000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();
    EXPECT_TRUE(run.readAllStandardOutput().trimmed().isEmpty()) << "no warnings or hints";
}

} // namespace
