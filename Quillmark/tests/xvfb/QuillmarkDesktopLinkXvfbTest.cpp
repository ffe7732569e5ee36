// A link followed from any program: with the application's desktop entry
// in the desktop's data folder and registered for its scheme, xdg-open
// starts it as the desktop does, and that copy hands the link to the
// running one, which makes the entry.

#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "core/entities/Entries/Entry/QMEntry.h"

#include "platform/ui/testing/XvfbSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

using namespace platform::uitest;
using runningcopies::RunningCopies;

namespace {

// Builds a throwaway desktop setup under the test's home, registers the handler there, starts one
// copy, and only then opens the link. The store is the evidence: it is polled until an entry's
// text equals the link's `entry` value, so `entry=Hi` must end as an entry reading exactly "Hi".
TEST_F(RunningCopies, xdg_open_of_a_post_link_reaches_the_running_application)
{
    QM_REQUIRE_XVFB();
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    // Both folders lie under the test's home, so the default handler that xdg-mime records does
    // not land in the user's own configuration.
    const QString data = QDir(home).filePath(QStringLiteral("xdg-data"));
    const QString config = QDir(home).filePath(QStringLiteral("xdg-config"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    ASSERT_TRUE(QDir().mkpath(config));
    // QFile::copy neither creates folders nor overwrites, so the applications folder has to exist
    // by now and hold no such entry yet.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_DESKTOP_FILE), data + QStringLiteral("/applications/quillmark.desktop")));

    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert(QStringLiteral("XDG_DATA_HOME"), data);
    desktop.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    desktop.insert(QStringLiteral("XDG_DATA_DIRS"), data + QStringLiteral(":/usr/share"));
    desktop.insert(QStringLiteral("QUILLMARK_HOME"), home);
    // The desktop entry names the program; the build's copy is the one found.
    desktop.insert(QStringLiteral("PATH"),
        QFileInfo(runningcopies::mainApplication).absolutePath() + QLatin1Char(':')
            + desktop.value(QStringLiteral("PATH")));
    // xdg-open picks a desktop's own opener from variables like these; with them removed it falls
    // back to its generic lookup, which uses the entry registered above.
    for (const char* name :
        { "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID" })
        desktop.remove(QString::fromLatin1(name));
    // Blocks for up to 60 seconds; a program that has not ended by then is recorded as a failure,
    // but the test goes on.
    const auto run = [&desktop](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(desktop);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        EXPECT_TRUE(platform::uitest::processEnds(process, 60000)) << program.toStdString();
        return process.exitCode();
    };
    ASSERT_EQ(run(QStringLiteral("xdg-mime"),
                  { QStringLiteral("default"), QStringLiteral("quillmark.desktop"),
                      QStringLiteral("x-scheme-handler/quillmark") }),
        0);

    // Has to be up before the link is opened, or there would be no running copy to receive it.
    QProcess* first = startRunningCopy();
    EXPECT_EQ(run(QStringLiteral("xdg-open"), { QStringLiteral("quillmark://post?entry=Hi") }), 0);

    bool found = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            readStore([&](QMManagedObjectContext& context) {
                for (QMEntry* entry : entriesIn(context))
                    found = found || entry->markdownText() == QStringLiteral("Hi");
            });
            return found;
        },
        30000))
        << "no entry with the text Hi in the store";
    // The entry alone would not show that the first copy survived the handover.
    EXPECT_EQ(first->state(), QProcess::Running);
}

} // namespace
