// What a real start of the widget host leaves below the cache and state
// roots (caches of the entries' pictures, the logs with their texts) is the
// user's alone: no folder others may enter, no file others may read, also
// what an earlier version left readable there.

#include "platform/testsupport/SelfProcess.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat status { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 07777;
}

// "<path> <mode>" of every folder and file below `root` (the root too) that
// others may enter or read (`all`: of every one).
QStringList openToOthers(const QString& root, bool all = false)
{
    QStringList open;
    const auto check = [&open, all](const QString& path) {
        if (all || (modeOf(path) & 077) != 0)
            open.append(path + QStringLiteral(" ") + QString::number(modeOf(path), 8));
    };
    check(root);
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext())
        check(entries.next());
    return open;
}

QString firstFileNamed(const QString& root, const QString& name)
{
    QDirIterator files(root, { name }, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

// A file readable by all in folders anyone may list, as an earlier version left it.
void leaveReadable(const QString& root, const QString& relative)
{
    const QString path = root + QLatin1Char('/') + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Lanterns along the harbour wall\n");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(root);
         folder = QFileInfo(folder).absolutePath())
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

} // namespace

TEST(WidgetsPrivateFilesTest, after_a_start_the_index_and_the_logs_are_the_users_alone)
{
    QM_REQUIRE_XVFB();
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString home = scratch.path();
    const testsupport::SelfRun made = testsupport::runSelf(QStringLiteral("WidgetsNoStoreHelper.DISABLED_placeOrMake"),
        { { QStringLiteral("QUILLMARK_HOME"), home },
            { QStringLiteral("QM_NO_STORE_HELPER"), QStringLiteral("make") } });
    ASSERT_TRUE(made.helperPassed()) << made.output.toStdString();
    const testsupport::SelfRun placed
        = testsupport::runSelf(QStringLiteral("WidgetsNoStoreHelper.DISABLED_placeOrMake"),
            { { QStringLiteral("QUILLMARK_HOME"), home },
                { QStringLiteral("QM_NO_STORE_HELPER"), QStringLiteral("place") } });
    ASSERT_TRUE(placed.helperPassed()) << placed.output.toStdString();
    const QString caches = home + QStringLiteral("/.cache");
    const QString state = home + QStringLiteral("/.state");
    // What the host makes below is its own.
    ASSERT_TRUE(QDir(caches).removeRecursively());
    ASSERT_TRUE(QDir(state).removeRecursively());
    leaveReadable(caches, QStringLiteral("earlier/Images/thumbnail.jpg"));
    leaveReadable(state, QStringLiteral("earlier/Logs/Widgets/earlier.log"));

    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    host.setProcessEnvironment(environment);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The placed widget reads the store.
    host.start(QStringLiteral(QM_WIDGETS_EXTENSION_PROGRAM), {});
    ASSERT_TRUE(host.waitForStarted(20'000));
    const auto stop = qScopeGuard([&host] {
        host.terminate();
        if (!platform::uitest::processEnds(host, 10'000))
            host.kill();
    });
    // The host has started, logged and opened the store.
    ASSERT_TRUE(platform::uitest::waitUntil(
        [&] {
            const QString log = firstFileNamed(state, QStringLiteral("QMWidgetsExtens*.log"));
            QFile file(log);
            return (!log.isEmpty() && file.open(QIODevice::ReadOnly)
                       && file.readAll().contains("Opened the store for widgets"))
                || host.state() != QProcess::Running;
        },
        120'000))
        << "the host did not open the store:\n"
        << (openToOthers(caches, true) + openToOthers(state, true)).join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(host.state(), QProcess::Running);

    const QStringList openCaches = openToOthers(caches);
    EXPECT_TRUE(openCaches.isEmpty()) << "open to others:\n" << openCaches.join(QLatin1Char('\n')).toStdString();
    const QStringList openLogs = openToOthers(state);
    EXPECT_TRUE(openLogs.isEmpty()) << "open to others:\n" << openLogs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(modeOf(caches + QStringLiteral("/earlier/Images/thumbnail.jpg")), mode_t(0600));
    EXPECT_EQ(modeOf(state + QStringLiteral("/earlier/Logs/Widgets/earlier.log")), mode_t(0600));
    QFile earlier(state + QStringLiteral("/earlier/Logs/Widgets/earlier.log"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("Lanterns along the harbour wall\n")) << "tightening changed a file";
}
