// A first start of the application on a new container keeps the terminal
// quiet: warnings and errors only, and none for the normal states of a new
// user (not signed in, no content service, no lock password), which go to
// the log file at info level; "--verbose" prints every level.

#include "HelperOfferAnswered.h"

#include "platform/testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

struct FirstStart {
    int status = -1;
    QStringList terminal; // standard output and error, line by line
    QString logFiles; // every log file of the container, joined
};

FirstStart startOnce(const QStringList& arguments)
{
    const QString home = testsupport::makeScratchDirectory(QStringLiteral("first-start"));
    // The one-time helper offer is a modal alert nobody would answer here.
    EXPECT_TRUE(testsupport::presetHelperOfferAnswered(home));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLMARK_HOME"), home);
    environment.remove(QStringLiteral("QUILLMARK_APP_PATH"));
    environment.insert(QStringLiteral("QUILLMARK_QUIT_AFTER_LAUNCH"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QM_MAIN_APPLICATION), arguments);
    process.closeWriteChannel();
    FirstStart start;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return start;
    }
    start.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    start.terminal = QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QDirIterator files(home, { QStringLiteral("*.log") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            start.logFiles += QString::fromUtf8(file.readAll());
    }
    return start;
}

} // namespace

TEST(FirstStartTerminal, a_first_start_prints_only_warnings_and_errors_and_few_of_them)
{
    const FirstStart start = startOnce({});
    ASSERT_EQ(start.status, 0) << start.terminal.join(QLatin1Char('\n')).toStdString();
    const QString printed = start.terminal.join(QLatin1Char('\n'));
    EXPECT_LE(start.terminal.size(), 5) << printed.toStdString();
    const QRegularExpression normalLevel(QStringLiteral(R"(\] [IDV] <)"));
    EXPECT_FALSE(normalLevel.match(printed).hasMatch()) << printed.toStdString();
    for (const char* normalState : { "not signed in", "content service is not configured", "lock screen keychain" })
        EXPECT_FALSE(printed.contains(QString::fromLatin1(normalState), Qt::CaseInsensitive)) << normalState;
    // The log file keeps what the terminal leaves out.
    EXPECT_TRUE(start.logFiles.contains(QStringLiteral("] I <App>     **** NEW SESSION ****")));
}

TEST(FirstStartTerminal, verbose_prints_every_level)
{
    const FirstStart start = startOnce({ QStringLiteral("--verbose") });
    ASSERT_EQ(start.status, 0) << start.terminal.join(QLatin1Char('\n')).toStdString();
    const QString printed = start.terminal.join(QLatin1Char('\n'));
    EXPECT_TRUE(printed.contains(QStringLiteral("] I <App>     **** NEW SESSION ****"))) << printed.toStdString();
    EXPECT_GT(start.terminal.size(), 5);
    // "--verbose" is no file to open.
    EXPECT_FALSE(printed.contains(QStringLiteral("--verbose"))) << printed.toStdString();
}
