// View > Show Command Strip in the running program, chosen with real keys:
// the choice is stored, kept after quitting, and the next run's menu item
// turns it off again. The screenshot of the window with the strip goes to
// docs/screenshots/main-window/command-strip.png.

#include "Quillmark/tests/xvfb/JournalWindowTestSupport.h"
#include "Quillmark/tests/xvfb/RunningCopies.h"

#include "QMXKit/Configuration/QuillmarkConfig.h"

#include "platform/defaults/DomainFile.h"
#include "platform/ui/testing/Screenshots.h"
#include "platform/ui/testing/XvfbSupport.h"

#include <QDir>
#include <QTest>

using platform::uitest::waitUntil;
using runningcopies::RunningCopies;

namespace commandstriptest {

class CommandStripCopies : public RunningCopies {
protected:
    std::optional<bool> stored() const
    {
        platform::detail::DomainFile suite(QDir(home).filePath(
            QStringLiteral("Preferences/") + QMXGroupIdentifierQuillmarkV2 + QStringLiteral(".plist")));
        const std::optional<QVariant> value = suite.value(QStringLiteral("QMShowCommandStrip"));
        return value ? std::optional<bool>(value->toBool()) : std::nullopt;
    }
    // View's second item, after Hide Journals.
    bool chooseShowCommandStrip(const QString& window)
    {
        return keysTo(window, { QStringLiteral("alt+v") }) && journalwindowtest::pressKeys(QStringLiteral("Down"))
            && journalwindowtest::pressKeys(QStringLiteral("Return"));
    }
};

TEST_F(CommandStripCopies, view_show_command_strip_is_stored_and_the_next_run_turns_it_off)
{
    QM_REQUIRE_XVFB();
    QProcess* running = startRunningCopy();
    QString window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window";
    const QImage withoutStrip = platform::uitest::grabScreenImage(windowGeometry(window));
    ASSERT_TRUE(chooseShowCommandStrip(window));
    ASSERT_TRUE(waitUntil([&] { return stored().value_or(false); }, 20000))
        << "View > Show Command Strip stored nothing";
    // The window once it has drawn the strip: changed, and the same in two
    // grabs one after the other (the menu gone, the row settled).
    QImage withStrip;
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage now = platform::uitest::grabScreenImage(windowGeometry(window));
            const bool settled = now == withStrip && now != withoutStrip;
            withStrip = now;
            return settled;
        },
        20000));
    const platform::uitest::Screenshot shot
        = platform::uitest::saveScreenshot(withStrip, QStringLiteral("main-window"), QStringLiteral("command-strip"));
    EXPECT_TRUE(shot.ok()) << shot.problem.toStdString();
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(running->exitCode(), 0);
    EXPECT_EQ(stored(), std::optional<bool>(true));

    running = startRunningCopy();
    window = waitForJournalWindow(running);
    ASSERT_FALSE(window.isEmpty()) << "no journal window the second time";
    ASSERT_TRUE(chooseShowCommandStrip(window));
    ASSERT_TRUE(waitUntil([&] { return stored() == std::optional<bool>(false); }, 20000))
        << "the item did not turn the remembered strip off";
    ASSERT_TRUE(keysTo(window, { QStringLiteral("ctrl+q") }));
    ASSERT_TRUE(platform::uitest::processEnds(*running, 60000));
    EXPECT_EQ(stored(), std::optional<bool>(false));
}

} // namespace commandstriptest
